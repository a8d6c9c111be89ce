// A preloaded library (LD_PRELOAD) that kills its process before a chosen
// write to a chosen file, as a batch system's time limit or the
// out-of-memory killer may kill a run at any instant. It wraps write,
// pwrite and pwrite64 and counts the writes to the file named by
// TNET_KILL_NAME: its name in its folder, or a temporary name of it
// ("NAME.<digits>.new"). The environment:
//   TNET_KILL_NAME  the file's name (no folder)
//   TNET_KILL_AT    N: SIGKILL just before the N-th write to it (1 is the
//                   first); unset or 0: never
//   TNET_KILL_LOG   a file to which every write to it adds one line
//                   "write N OFFSET SIZE FILE_SIZE", and every open of it
//                   "open N FILE_SIZE" (N the writes before it), FILE_SIZE
//                   the file's size at that moment
// Test-only: nothing of the project links it.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);
using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);
using OpenFn = int (*)(const char*, int, ...);
using OpenatFn = int (*)(int, const char*, int, ...);

long writes = 0;
int log_fd = -2;  // -2: not opened yet, -1: no log

template <class Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Whether descriptor FD is open on the file TNET_KILL_NAME names.
bool watched(int fd) {
  const char* want = std::getenv("TNET_KILL_NAME");
  if (want == nullptr || *want == '\0') return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  std::string_view base(path, static_cast<std::size_t>(n));
  if (const std::size_t slash = base.rfind('/'); slash != std::string_view::npos)
    base.remove_prefix(slash + 1);
  const std::string_view name(want);
  if (base == name) return true;
  // NAME.<digits>.new
  if (!base.starts_with(name) || base.size() <= name.size() + 5 || base[name.size()] != '.' ||
      !base.ends_with(".new"))
    return false;
  const std::string_view digits = base.substr(name.size() + 1, base.size() - name.size() - 5);
  for (const char c : digits)
    if (c < '0' || c > '9') return false;
  return !digits.empty();
}

long file_size(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

void log_line(const char* format, ...) {
  if (log_fd == -2) {
    const char* path = std::getenv("TNET_KILL_LOG");
    log_fd = path != nullptr && *path != '\0'
                 ? next<OpenFn>("open")(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)
                 : -1;
  }
  if (log_fd < 0) return;
  char line[160];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n > 0) (void)next<WriteFn>("write")(log_fd, line, static_cast<std::size_t>(n));
}

// Counts a write of SIZE at OFFSET (-1: the descriptor's position) to FD
// and kills the process when it is the planned one.
void before_write(int fd, long offset, std::size_t size) {
  if (fd == log_fd || !watched(fd)) return;
  ++writes;
  if (offset < 0) offset = static_cast<long>(lseek(fd, 0, SEEK_CUR));
  log_line("write %ld %ld %zu %ld\n", writes, offset, size, file_size(fd));
  const char* at = std::getenv("TNET_KILL_AT");
  if (at != nullptr && std::atol(at) == writes) raise(SIGKILL);
}

void after_open(int fd) {
  if (fd >= 0 && watched(fd)) log_line("open %ld %ld\n", writes, file_size(fd));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t size) {
  before_write(fd, -1, size);
  return next<WriteFn>("write")(fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  before_write(fd, static_cast<long>(offset), size);
  return next<PwriteFn>("pwrite")(fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off_t offset) {
  before_write(fd, static_cast<long>(offset), size);
  return next<PwriteFn>("pwrite64")(fd, buffer, size, offset);
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
  va_end(args);
  const int fd = next<OpenFn>("open")(path, flags, mode);
  after_open(fd);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
  va_end(args);
  const int fd = next<OpenFn>("open64")(path, flags, mode);
  after_open(fd);
  return fd;
}

}  // extern "C"
