// A preloaded library (LD_PRELOAD) that puts another file at a results
// file's name around the run's opens of it, as another process that can
// write the run's folder may do at any instant: just before the open it
// exchanges the name with another entry (renameat2 RENAME_EXCHANGE, so the
// name is never absent), just after it exchanges them back. It wraps open,
// open64, openat and openat64, and renameat. The environment:
//   TNET_EXCHANGE_NAME  the file's name (no folder)
//   TNET_EXCHANGE_WITH  the entry exchanged in (absolute path, on the same
//                       file system): a symbolic link to another file, or
//                       another file
//   TNET_EXCHANGE_AT    "name": at every open for writing that names the
//                       file, by its name or its temporary name
//                       (NAME.<digits>.new) or through /proc/self/fd/N;
//                       "temporary": at every open of the temporary name
//                       that does not create it, whatever it opens it for;
//                       "look": at every look at the name (an open with
//                       O_PATH, which reads what stands there);
//                       "final": at every other open of the name, for
//                       reading or writing (the open of the file itself,
//                       after the looks of the walk to it);
//                       "publish": just before the rename that gives the
//                       temporary file its name (renameat), and not undone
//                       "plant": just before the first open of the
//                       temporary file that does not create it (HDF5's
//                       first open, by the name or through
//                       /proc/self/fd/N), the entry is moved to the
//                       temporary name (renameat, not undone); "relink":
//                       the same just after the open that creates the
//                       temporary file (replacing it), before HDF5's open
//   TNET_EXCHANGE_LOG   a file to which every exchange adds a line
//                       "exchange PATH"
//   TNET_HIDE_PROC      when set, an open or stat of /proc/self/fd/N fails
//                       with ENOENT, as where /proc is not mounted
// Test-only: nothing of the project links it.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using OpenFn = int (*)(const char*, int, ...);
using OpenatFn = int (*)(int, const char*, int, ...);
using StatFn = int (*)(const char*, struct stat*);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using RenameatFn = int (*)(int, const char*, int, const char*);

template <class Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

constexpr std::string_view kDescriptors = "/proc/self/fd/";

bool proc_hidden(const char* path) {
  return std::getenv("TNET_HIDE_PROC") != nullptr && std::string_view(path).starts_with(kDescriptors);
}

std::string link_of(const std::string& link) {
  char target[4096];
  const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// The path PATH (opened relative to FOLDER) leads to as the run names it:
// the descriptor's file for /proc/self/fd/N, and a name in the descriptor's
// folder for /proc/self/fd/N/NAME.
std::string named_path(int folder, const char* path) {
  const std::string_view p(path);
  if (p.starts_with(kDescriptors)) {
    const std::size_t slash = p.find('/', kDescriptors.size());
    if (slash == std::string_view::npos) return link_of(std::string(p));
    const std::string base = link_of(std::string(p.substr(0, slash)));
    return base.empty() ? std::string() : base + std::string(p.substr(slash));
  }
  if (p.starts_with("/") || folder == AT_FDCWD) return std::string(p);
  const std::string base = link_of(std::string(kDescriptors) + std::to_string(folder));
  return base.empty() ? std::string() : base + "/" + std::string(p);
}

bool is_temporary(std::string_view base, std::string_view name) {
  if (!base.starts_with(name) || base.size() <= name.size() + 5 || base[name.size()] != '.' ||
      !base.ends_with(".new"))
    return false;
  const std::string_view digits = base.substr(name.size() + 1, base.size() - name.size() - 5);
  for (const char c : digits)
    if (c < '0' || c > '9') return false;
  return !digits.empty();
}

// The path to exchange around an open of PATH relative to FOLDER with
// FLAGS; empty when none.
std::string to_exchange(int folder, const char* path, int flags) {
  const char* name = std::getenv("TNET_EXCHANGE_NAME");
  const char* with = std::getenv("TNET_EXCHANGE_WITH");
  const char* at = std::getenv("TNET_EXCHANGE_AT");
  if (name == nullptr || with == nullptr || at == nullptr || *name == '\0') return {};
  const std::string target = named_path(folder, path);
  const std::size_t slash = target.rfind('/');
  const std::string_view base =
      slash == std::string::npos ? std::string_view(target) : std::string_view(target).substr(slash + 1);
  const bool writing = (flags & O_ACCMODE) != O_RDONLY;
  if (std::strcmp(at, "name") == 0 && writing && (base == name || is_temporary(base, name))) return target;
  if (std::strcmp(at, "look") == 0 && (flags & O_PATH) != 0 && base == name) return target;
  if (std::strcmp(at, "final") == 0 && (flags & O_PATH) == 0 && base == name) return target;
  if (std::strcmp(at, "temporary") == 0 && (flags & O_CREAT) == 0 && is_temporary(base, name) &&
      !std::string_view(path).starts_with(kDescriptors))
    return target;
  return {};
}

// The temporary name to put the entry at around an open of PATH relative
// to FOLDER with FLAGS (BEFORE: an open that does not create it, else one
// that does); empty when none.
std::string to_plant(int folder, const char* path, int flags, bool before) {
  const char* name = std::getenv("TNET_EXCHANGE_NAME");
  if (name == nullptr || ((flags & O_CREAT) != 0) == before) return {};
  const std::string target = named_path(folder, path);
  const std::size_t slash = target.rfind('/');
  return is_temporary(slash == std::string::npos ? std::string_view(target)
                                                 : std::string_view(target).substr(slash + 1),
                      name)
             ? target
             : std::string();
}

void log_exchange(const std::string& path) {
  const char* log = std::getenv("TNET_EXCHANGE_LOG");
  if (log == nullptr || *log == '\0') return;
  const int fd = next<OpenFn>("open")(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string line = "exchange " + path + "\n";
  (void)next<WriteFn>("write")(fd, line.data(), line.size());
  ::close(fd);
}

bool exchange(const std::string& path) {
  return !path.empty() &&
         renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, std::getenv("TNET_EXCHANGE_WITH"), RENAME_EXCHANGE) == 0;
}

// Runs OPEN with the other entry at the name when the open names the file.
template <class Open>
int around(int folder, const char* path, int flags, Open open) {
  if (proc_hidden(path)) {
    errno = ENOENT;
    return -1;
  }
  const char* at = std::getenv("TNET_EXCHANGE_AT");
  const bool plant = at != nullptr && std::strcmp(at, "plant") == 0;
  if (plant || (at != nullptr && std::strcmp(at, "relink") == 0)) {
    const std::string target = to_plant(folder, path, flags, plant);
    auto put = [&target] {
      if (!target.empty() && rename(std::getenv("TNET_EXCHANGE_WITH"), target.c_str()) == 0)
        log_exchange(target);
    };
    if (plant) put();
    const int fd = open();
    const int saved = errno;
    if (!plant && fd >= 0) put();
    errno = saved;
    return fd;
  }
  const std::string target = to_exchange(folder, path, flags);
  const bool exchanged = exchange(target);
  if (exchanged) log_exchange(target);
  const int fd = open();
  const int saved = errno;
  if (exchanged) (void)exchange(target);
  errno = saved;
  return fd;
}

mode_t mode_of(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  return around(AT_FDCWD, path, flags, [&] { return next<OpenFn>("open")(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  return around(AT_FDCWD, path, flags, [&] { return next<OpenFn>("open64")(path, flags, mode); });
}

int openat(int folder, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  return around(folder, path, flags, [&] { return next<OpenatFn>("openat")(folder, path, flags, mode); });
}

int openat64(int folder, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  return around(folder, path, flags, [&] { return next<OpenatFn>("openat64")(folder, path, flags, mode); });
}

int renameat(int from_folder, const char* from, int to_folder, const char* to) {
  const char* name = std::getenv("TNET_EXCHANGE_NAME");
  const char* at = std::getenv("TNET_EXCHANGE_AT");
  std::string target;
  if (name != nullptr && at != nullptr && std::strcmp(at, "publish") == 0) {
    const std::string path = named_path(from_folder, from);
    const std::size_t slash = path.rfind('/');
    if (is_temporary(
            slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1),
            name))
      target = path;
  }
  if (exchange(target)) log_exchange(target);
  return next<RenameatFn>("renameat")(from_folder, from, to_folder, to);
}

int stat(const char* path, struct stat* st) {
  if (proc_hidden(path)) {
    errno = ENOENT;
    return -1;
  }
  return next<StatFn>("stat")(path, st);
}

}  // extern "C"
