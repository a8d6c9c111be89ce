// What a model program's process needs before its run starts: its command
// line refused when it holds arguments, its standard descriptors open, and
// the run folder taken for the run files.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "io/units.hpp"
#include "startup/startup.hpp"

namespace tnet {

namespace {

bool is_closed(int fd) { return fcntl(fd, F_GETFD) < 0 && errno == EBADF; }

// Opens a closed standard descriptor on /dev/null, so that no file opened
// later takes its number (a run file would receive the listing or the
// diagnostics written to that number). Returns whether it was closed.
bool open_on_null(int fd) {
  if (!is_closed(fd)) return false;
  const int null_fd = ::open("/dev/null", O_RDWR);
  if (null_fd >= 0 && null_fd != fd) {
    (void)dup2(null_fd, fd);
    ::close(null_fd);
  }
  return true;
}

}  // namespace

void refuse_arguments(int argc, const char* const* argv) {
  if (argc <= 1) return;
  std::string_view path = argv[0] != nullptr ? argv[0] : "";
  if (const auto slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const std::string program = printable(path);
  std::fprintf(stderr, "%.*s: takes no arguments; run it in the folder of its model data file\n",
               static_cast<int>(program.size()), program.data());
  std::exit(2);
}

void prepare_process() {
  bool listing_closed = false;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    if (open_on_null(fd) && fd == STDOUT_FILENO) listing_closed = true;
  if (listing_closed) {
    // Nothing has run: the run ends before it writes anything.
    tell_listing_lost(io::kPlatformBase + EBADF);
    EEXIT(1);
  }
  (void)io::take_run_folder();
}

}  // namespace tnet
