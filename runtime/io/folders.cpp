#include "io/folders.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "store/run_state.hpp"
#include "store/text.hpp"

namespace tnet::io {

namespace {

// Symbolic links followed at most, as the system follows them in a path.
constexpr int kLinkHops = 40;

// The folder part (up to the last "/", "/" alone for a file of the root;
// empty without one) and the name part of PATH.
std::pair<std::string, std::string> split(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string(), std::string(path)};
  return {std::string(slash == 0 ? std::string_view("/") : path.substr(0, slash)),
          std::string(path.substr(slash + 1))};
}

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

// A descriptor of FOLDER (empty: the folder itself) taken from FROM.
int open_folder(int from, const std::string& folder) {
  return ::openat(from, folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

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
  auto [folder_part, file] = split(text::rtrim(name));
  int folder = open_folder(run_folder(), folder_part);
  if (folder < 0) return platform_error();
  std::string path = folder_part;
  for (int hop = 0;; ++hop) {
    struct stat st {};
    if (file.empty() || file == "." || file == "..") {
      // A name that can only be a folder.
      close_folder(folder);
      return kPlatformBase + EISDIR;
    }
    if (fstatat(folder, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) break;
    if (hop == kLinkHops) {
      close_folder(folder);
      return kPlatformBase + ELOOP;
    }
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlinkat(folder, file.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
      const int status = n < 0 ? platform_error() : kPlatformBase + ENAMETOOLONG;
      close_folder(folder);
      return status;
    }
    target.resize(static_cast<std::size_t>(n));
    auto [target_folder, target_file] = split(target);
    const int next = open_folder(folder, target_folder);
    const int status = next < 0 ? platform_error() : 0;
    close_folder(folder);
    if (status != 0) return status;
    folder = next;
    if (target_folder.starts_with('/'))
      path = target_folder;
    else if (!target_folder.empty())
      path = joined(path, target_folder);
    file = std::move(target_file);
  }
  place.folder = folder;
  place.name = std::move(file);
  place.path = std::move(path);
  return 0;
}

void close_folder(int folder) {
  if (folder >= 0) ::close(folder);
}

std::string path_in(const Place& place, std::string_view name) {
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(place.folder);
  if (place.folder >= 0 && same_folder(by_descriptor, place.folder)) return joined(by_descriptor, name);
  return joined(place.path, name);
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
