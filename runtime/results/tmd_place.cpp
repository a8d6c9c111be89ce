// Where a new TMD file is made, how it takes its name and how the run
// claims it: created under a temporary name beside the file it replaces,
// then renamed over it in one step once it holds its first output time,
// unless another process writes that file. From its creation to its close
// the run holds the file it created on a descriptor of its own, with the
// file's exclusive lock (HDF5 has the file closed between outputs), and
// reopens it only through that descriptor (/proc/self/fd/N): no name that
// another process can change is looked up again, so a link or another file
// put at the name (or at the temporary name) never takes an output. Only a
// regular file that this process could write is ever replaced: a device,
// FIFO, socket or folder at the name (after its links), or a file
// write-protected against this process, refuses the creation, and again the
// rename. The temporary name is taken only when free (whatever stands there
// is removed first, a link never followed). A file that never took its name
// is removed when it is closed, if it is still the file the run made; a
// process killed meanwhile (or a creation that failed in HDF5) leaves it
// (NAME.<pid>.new), and the existing file as it was; the next creation in
// that folder removes such leftovers of processes that no longer run.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "io/folders.hpp"
#include "results/tmd_writer.hpp"
#include "results/tmd_writer_impl.hpp"

namespace tnet::results::TmdThermalModelDataFile {

namespace {

constexpr std::string_view kTemporaryEnd = ".new";
// The digits of a process id at most (pid_max is below 2^22).
constexpr std::size_t kPidDigits = 9;

// The process id in the temporary name NAME of TARGET (TARGET.<pid>.new),
// 0 when NAME is no such name.
pid_t temporary_owner(std::string_view name, std::string_view target) {
  if (name.size() <= target.size() + 1 + kTemporaryEnd.size() || !name.starts_with(target) ||
      name[target.size()] != '.' || !name.ends_with(kTemporaryEnd))
    return 0;
  const std::string_view digits =
      name.substr(target.size() + 1, name.size() - target.size() - 1 - kTemporaryEnd.size());
  if (digits.size() > kPidDigits || !std::all_of(digits.begin(), digits.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      }))
    return 0;
  return static_cast<pid_t>(std::stol(std::string(digits)));
}

// Removes the temporary files of TARGET in FOLDER that killed processes
// left: a regular file (a run leaves nothing else; a link, FIFO or folder
// of that name is someone else's), the process of the name no longer runs,
// and no process writes the file (a writer may run with HDF5's file
// locking off, or in another process namespace).
void remove_leftovers(int folder, std::string_view target) {
  for (const std::string& name : io::names_in(folder)) {
    const pid_t pid = temporary_owner(name, target);
    if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    if (!io::not_replaceable(folder, name).empty()) continue;
    if (io::in_use(folder, name) == io::kLockHeld) continue;
    (void)io::remove_in(folder, name);
  }
}

// Why a folder refused the creation or the rename of a file (STATUS, as
// io's calls return it), as the failure's message says it.
std::string reason(int status) {
  if (status == io::kForeignLink) return io::system_text(status);
  const int error = status - io::kPlatformBase;
  if (error == EACCES || error == EPERM) return "permission denied";
  if (error == ENOENT) return "no such folder";
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

constexpr const char* kNeedsProc = "the run needs /proc to write it";

// Whether NAME in FOLDER is free for a new file once what an earlier
// process of the same id left there is removed: nothing stands there, or a
// regular file of this process's user that no process holds (then removed).
bool left_by_this_user(int folder, const std::string& name) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || io::in_use(folder, name) == io::kLockHeld)
    return false;
  return io::remove_in(folder, name) == 0;
}

// Why NAME of FOLDER may not be replaced by a new file: what stands there
// when it is no regular file, or a file this process could not write; empty
// when it may.
std::string not_to_replace(int folder, std::string_view name) {
  if (const std::string what = io::not_replaceable(folder, name); !what.empty())
    return what + ", not a regular file";
  return io::write_protected(folder, name) ? "not writable" : std::string();
}

}  // namespace

namespace {

// Whether NAME in the file's folder is the claimed file itself (no link to
// it): a process that can write the folder may have exchanged another entry
// into the name.
bool stands_at_claim(const TmdFileState& f, const std::string& name) {
  if (f.claim < 0) return true;
  struct stat held {};
  struct stat at {};
  return ::fstat(f.claim, &held) == 0 && ::fstatat(f.folder, name.c_str(), &at, AT_SYMLINK_NOFOLLOW) == 0 &&
         at.st_dev == held.st_dev && at.st_ino == held.st_ino;
}

constexpr mode_t kOwnerReadWrite = S_IRUSR | S_IWUSR;

// The text the system gives for the error of the call that just failed.
void note_system_error(TmdFileState& f) { f.system_error = std::strerror(errno); }

// The path through which the file open on FD is opened again: the
// descriptor as /proc shows it.
std::string through_descriptor(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The run's claim on F's new file at its temporary name: the file made
// there by this process, held on a descriptor of its own with its lock, and
// F's reopen path through it; STATUS -1 (with F.system_error, or F.refused
// when /proc does not show the claim) when it cannot be made.
void claim_file(TmdFileState& f, int& status) {
  f.system_error.clear();
  // Made here, only where nothing stands and never through a link, with the
  // mode a new file takes (0666 less the umask); HDF5 then writes it
  // through this descriptor only.
  f.claim = ::openat(f.folder, f.temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  struct stat made {};
  if (f.claim < 0 || ::fstat(f.claim, &made) != 0) {
    note_system_error(f);
    status = -1;
    return;
  }
  // A umask that leaves the owner without the read or write bit: the owner
  // has them while the run writes the file (every open by HDF5 opens it
  // anew), and the umask's bits come back before the claim goes.
  const mode_t mode = made.st_mode & 07777;
  if ((mode & kOwnerReadWrite) != kOwnerReadWrite) {
    if (::fchmod(f.claim, mode | kOwnerReadWrite) != 0) {
      note_system_error(f);
      status = -1;
      return;
    }
    f.created_mode = static_cast<int>(mode);
  }
  // Held for the file's life; a file system that takes no locks leaves the
  // file unclaimed, as it leaves HDF5's own lock untaken.
  (void)flock(f.claim, LOCK_EX | LOCK_NB);
  // Opened through the claim only: without /proc showing it the file is
  // not written at all (its name could lead to another file by then).
  f.reopen = through_descriptor(f.claim);
  struct stat shown {};
  if (::stat(f.reopen.c_str(), &shown) != 0 || shown.st_dev != made.st_dev || shown.st_ino != made.st_ino) {
    f.refused = kNeedsProc;
    status = -1;
  }
}

}  // namespace

std::string begin_file(std::string_view name, TmdFileState& f, int& status) {
  end_file(f);
  release_claim(f);
  io::Place place;
  if (const int found = io::place_of(name, place); found != 0) {
    f.refused = reason(found);
    status = -1;
    return {};
  }
  f.folder = place.folder;
  f.target = place.name;
  f.refused = not_to_replace(f.folder, f.target);
  // A folder this process may not write refuses the temporary file.
  if (f.refused.empty() && faccessat(f.folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
    f.refused = reason(io::platform_error());
  // HDF5 opens files by path: only the folder's descriptor as /proc shows
  // it names this folder whatever its path leads to meanwhile.
  if (f.refused.empty() && !io::shown_by_proc(f.folder)) f.refused = kNeedsProc;
  if (!f.refused.empty()) {
    status = -1;
    return {};
  }
  remove_leftovers(f.folder, f.target);
  f.temporary = place.name + "." + std::to_string(::getpid()) + std::string(kTemporaryEnd);
  // A file an earlier process of this id left at the temporary name goes;
  // anything else there (another user's file, a link, a file in use) is
  // not the run's to remove, and refuses the creation.
  if (!left_by_this_user(f.folder, f.temporary)) {
    f.refused = "another file stands at its temporary name";
    f.temporary.clear();
    status = -1;
    return {};
  }
  claim_file(f, status);
  return status == 0 ? f.reopen : std::string();
}

void end_file(TmdFileState& f) {
  // Only the file the run made and still holds: a failed creation made
  // none, and what stands at the name now may be another process's.
  if (!f.temporary.empty() && f.claim >= 0 && stands_at_claim(f, f.temporary))
    (void)io::remove_in(f.folder, f.temporary);
  io::close_folder(f.folder);
  f.folder = -1;
  f.target.clear();
  f.temporary.clear();
  f.refused.clear();
}

bool release_claim(TmdFileState& f) {
  bool given_back = true;
  if (f.claim >= 0 && f.created_mode >= 0)
    given_back = ::fchmod(f.claim, static_cast<mode_t>(f.created_mode)) == 0;
  if (!given_back) note_system_error(f);
  if (f.claim >= 0) ::close(f.claim);
  f.claim = -1;
  f.created_mode = -1;
  f.reopen.clear();
  if (f.access != kNoId) (void)H5Pclose(f.access);
  f.access = kNoId;
  return given_back;
}

Publish publish_file(int index) {
  TmdFileState& f = file_state(index);
  // What stands at the temporary name is another process's: never given the
  // file's name, nor removed when the file is let go.
  if (!stands_at_claim(f, f.temporary)) {
    f.refused = "another file stands at its temporary name";
    f.temporary.clear();
    return Publish::Failed;
  }
  auto replaceable = [&f] {
    f.refused = not_to_replace(f.folder, f.target);
    return f.refused.empty();
  };
  if (!replaceable()) return Publish::Failed;
  if (io::in_use(f.folder, f.target) == io::kLockHeld) return Publish::InUse;
  if (!replaceable()) return Publish::Failed;
  // A sticky folder refuses the rename over another user's file.
  if (const int renamed = io::rename_in(f.folder, f.temporary, f.target); renamed != 0) {
    f.refused = reason(renamed);
    return Publish::Failed;
  }
  f.temporary.clear();
  // An exchange between the check above and the rename gives another file
  // the name: the run's outputs are not under it, so the run says so.
  if (!stands_at_claim(f, f.target)) {
    f.refused = "another file took its name";
    return Publish::Failed;
  }
  end_file(f);
  if (tmd_state().created_observer) tmd_state().created_observer();
  return Publish::Done;
}

std::string refusal(int index) {
  const std::string& why = file_state(index).refused;
  return why.empty() ? std::string() : " (" + why + ")";
}

}  // namespace tnet::results::TmdThermalModelDataFile
