#include "io/folders.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "store/run_state.hpp"
#include "store/text.hpp"

namespace tnet::io {

namespace {

// Symbolic links followed at most, as the system follows them in a path.
constexpr int kLinkHops = 40;

// PATH followed by NAME, as one path; NAME alone for an empty PATH.
std::string joined(const std::string& path, std::string_view name) {
  if (path.empty()) return std::string(name);
  return path.back() == '/' ? path + std::string(name) : path + "/" + std::string(name);
}

// Whether PATH names the folder of descriptor FOLDER.
bool same_folder(const std::string& path, int folder) {
  struct stat by_path {
  }, by_descriptor{};
  return ::stat(path.c_str(), &by_path) == 0 && ::fstat(folder, &by_descriptor) == 0 &&
         by_path.st_dev == by_descriptor.st_dev && by_path.st_ino == by_descriptor.st_ino;
}

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Whether a symbolic link of OWNER that stands in FOLDER may be followed:
// only a link of the run's user or of the folder's owner is (the rule the
// system applies in sticky folders), so that another user who can write a
// folder of the run cannot make the run open a file of its own elsewhere.
// 0, or kForeignLink with the owner kept for the refusal's text.
int judged(int folder, uid_t owner) {
  if (owner == ::geteuid()) return 0;
  struct stat holder {};
  if (::fstat(folder, &holder) != 0) return platform_error();
  if (owner == holder.st_uid) return 0;
  run_state().units.foreign_link_owner = static_cast<long long>(owner);
  return kForeignLink;
}

// Whether the folder ENTERED (of status ST) that stands in FOLDER may be
// entered on the way to a file: a folder of the run's user, of the holding
// folder's owner or of root, or the run folder itself (reached again by its
// path). Another user who can write a folder of the run can put a folder of
// its own at a name on the way (and in it a link of its own, which the
// folder-owner rule would follow). Refused as a link of another user is,
// naming the folder's owner.
int judged_folder(int folder, const struct stat& st) {
  if (st.st_uid == 0) return 0;
  struct stat run {};
  if (::fstatat(run_folder(), "", &run, AT_EMPTY_PATH) == 0 && run.st_dev == st.st_dev &&
      run.st_ino == st.st_ino)
    return 0;
  return judged(folder, st.st_uid);
}

// A walk from a folder along a path, one component at a time, each opened
// relative to the folder descriptor reached so far without following a
// link: a link is judged and read through the very descriptor that was
// looked at, so a name exchanged meanwhile never leads elsewhere.
struct Walk {
  int folder = -1;
  std::string path;                // the folder reached, as a path
  std::vector<std::string> ahead;  // the components still to walk, the next one last
  int links = 0;

  Walk() = default;
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
  ~Walk() { close_folder(folder); }

  void move_to(int next) {
    close_folder(folder);
    folder = next;
  }

  // PATH's components go first; an absolute one starts again at the root,
  // the first one at the run folder.
  int take(std::string_view p) {
    if (p.starts_with('/')) {
      move_to(::open("/", kFolderFlags));
      path = "/";
    } else if (folder < 0) {
      move_to(::openat(run_folder(), ".", kFolderFlags));
    }
    const std::size_t first = ahead.size();
    for (std::size_t from = 0;;) {
      const std::size_t slash = p.find('/', from);
      ahead.emplace_back(p.substr(from, slash == std::string_view::npos ? slash : slash - from));
      if (slash == std::string_view::npos) break;
      from = slash + 1;
    }
    std::reverse(ahead.begin() + static_cast<std::ptrdiff_t>(first), ahead.end());
    return folder < 0 ? platform_error() : 0;
  }

  // Follows the link ENTRY (of status ST) that stands in the folder reached.
  int follow(int entry, const struct stat& st) {
    if (++links > kLinkHops) return kPlatformBase + ELOOP;
    if (const int refused = judged(folder, st.st_uid)) return refused;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlinkat(entry, "", target.data(), target.size());
    if (n < 0) return platform_error();
    if (static_cast<std::size_t>(n) >= target.size()) return kPlatformBase + ENAMETOOLONG;
    target.resize(static_cast<std::size_t>(n));
    return take(target);
  }

  // Walks the next component; DONE with NAME once the last one names a
  // file (existing or not) in the folder reached.
  int step(std::string& name, bool& done) {
    const std::string part = std::move(ahead.back());
    ahead.pop_back();
    const bool last = ahead.empty();
    // A name that can only be a folder.
    if (last && (part.empty() || part == "." || part == "..")) return kPlatformBase + EISDIR;
    if (part.empty() || part == ".") return 0;
    if (part == "..") {
      move_to(::openat(folder, "..", kFolderFlags));
      path = joined(path, part);
      return folder < 0 ? platform_error() : 0;
    }
    const int entry = ::openat(folder, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (entry < 0) {
      if (errno != ENOENT || !last) return platform_error();
      name = part;  // nothing there yet: made there
      done = true;
      return 0;
    }
    struct stat st {};
    int status = 0;
    if (::fstatat(entry, "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
      status = platform_error();
    } else if (S_ISLNK(st.st_mode)) {
      status = follow(entry, st);
    } else if (last) {
      name = part;
      done = true;
    } else if (!S_ISDIR(st.st_mode)) {
      status = kPlatformBase + ENOTDIR;
    } else if ((status = judged_folder(folder, st)) == 0) {
      // On from this very folder, whatever its name leads to meanwhile.
      move_to(entry);
      path = joined(path, part);
      return 0;
    }
    ::close(entry);
    return status;
  }
};

}  // namespace

int run_folder() { return run_state().units.folder >= 0 ? run_state().units.folder : AT_FDCWD; }

std::string run_folder_path() {
  std::error_code ec;
  if (run_state().units.folder >= 0) {
    const auto path =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(run_state().units.folder), ec);
    if (!ec) return path.string();
  }
  const auto path = std::filesystem::current_path(ec);
  return ec ? std::string(".") : path.string();
}

int place_of(std::string_view name, Place& place) {
  close_folder(place.folder);
  place = Place{};
  Walk walk;
  int status = walk.take(text::rtrim(name));
  bool done = false;
  while (status == 0 && !done) status = walk.step(place.name, done);
  if (status != 0) {
    place.name.clear();
    return status;
  }
  place.folder = std::exchange(walk.folder, -1);
  place.path = std::move(walk.path);
  return 0;
}

int exists(std::string_view name, bool& found) {
  Place place;
  const int status = place_of(name, place);
  found = status == kForeignLink || status == kPlatformBase + EISDIR;
  if (found || status == kPlatformBase + ENOENT || status == kPlatformBase + ENOTDIR) return 0;
  if (status != 0) return status;
  struct stat st {};
  found = ::fstatat(place.folder, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  const int looked = found || errno == ENOENT ? 0 : platform_error();
  close_folder(place.folder);
  return looked;
}

void close_folder(int folder) {
  if (folder >= 0) ::close(folder);
}

bool shown_by_proc(int folder) {
  return folder >= 0 && same_folder("/proc/self/fd/" + std::to_string(folder), folder);
}

std::string kind_of(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return {};
    case S_IFIFO:
      return "a FIFO";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
    case S_IFDIR:
      return "a directory";
    case S_IFLNK:
      return "a symbolic link";
    default:
      return "not a regular file";
  }
}

std::string not_replaceable(int folder, std::string_view name) {
  struct stat st {};
  if (fstatat(folder, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? std::string() : "a name that cannot be examined";
  return kind_of(st.st_mode);
}

bool write_protected(int folder, std::string_view name) {
  return faccessat(folder, std::string(name).c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT;
}

int in_use(int folder, std::string_view name) {
  const std::string file(name);
  // Opening a device may act on it, and a FIFO or link is no file a writer
  // holds: only what is a regular file now is opened, and only if it still
  // is one once open.
  struct stat st {};
  if (fstatat(folder, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return 0;
  const int fd = ::openat(folder, file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  const bool refused = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_SH | LOCK_NB) != 0 &&
                       errno == EWOULDBLOCK;
  ::close(fd);
  return refused ? kLockHeld : 0;
}

int in_use(std::string_view name) {
  Place place;
  const int status = place_of(name, place) == 0 ? in_use(place.folder, place.name) : 0;
  close_folder(place.folder);
  return status;
}

std::vector<std::string> names_in(int folder) {
  std::vector<std::string> names;
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return names;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view n(e->d_name);
    if (n != "." && n != "..") names.emplace_back(n);
  }
  ::closedir(dir);
  return names;
}

int rename_in(int folder, std::string_view from, std::string_view to) {
  return ::renameat(folder, std::string(from).c_str(), folder, std::string(to).c_str()) == 0
             ? 0
             : platform_error();
}

int remove_in(int folder, std::string_view name) {
  return ::unlinkat(folder, std::string(name).c_str(), 0) == 0 ? 0 : platform_error();
}

}  // namespace tnet::io
