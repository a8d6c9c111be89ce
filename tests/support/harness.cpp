/*
 * Gives each test a fresh store, run state, units and stub model. It turns the run's exit into a
 * RunEnded exception and captures unit 6 in a temporary file that can be read back at any time. It
 * swaps the working directory into a temporary one. It runs programs or shell commands as child
 * processes, collecting their output and status. RuntimeTest ties these together by construction
 * order: reset first, then the directory and the listing members.
 */
#include "support/harness.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "diagnostics/interrupt.hpp"
#include "diagnostics/messages.hpp"
#include "io/units.hpp"
#include "startup/startup.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"
#include "support/stub_model.hpp"

namespace tnet::test {

void reset_all() {
  reset_store();
  reset_run_state();
  reset_interrupt_record();
  io::reset_units();
  // Throwing in place of the exit lets run_end catch the run's end and the test process go on.
  set_exit_hook([](int status) { throw RunEnded{status}; });
  stub_model() = StubModel{};
}

ListingCapture::ListingCapture() : f_(std::tmpfile()) { io::set_standard_output(f_); }

ListingCapture::~ListingCapture() {
  io::set_standard_output(nullptr);
  // Standard output is unhooked before the file closes, so nothing writes to a closed stream.
  std::fclose(f_);
}

std::string ListingCapture::text() {
  std::fflush(f_);
  std::string s;
  // The position is restored after reading, so later output still appends and text() can be called
  // repeatedly.
  const long pos = std::ftell(f_);
  std::rewind(f_);
  int c;
  while ((c = std::fgetc(f_)) != EOF) s.push_back(static_cast<char>(c));
  std::fseek(f_, pos, SEEK_SET);
  return s;
}

static std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  // "A\nB" gives {"A", "B"}, while "A\n" gives {"A"} with no empty last record.
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::vector<std::string> ListingCapture::lines() { return split_lines(text()); }

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tnet-XXXXXX").string();
  // mkdtemp fills in the Xs in place, which is why the buffer is writable.
  char* d = mkdtemp(tmpl.data());
  if (d == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = d;
  old_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overloads keep the destructor from throwing, and the old directory is entered
  // before the temporary one is removed.
  std::filesystem::current_path(old_, ec);
  std::filesystem::remove_all(dir_, ec);
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> read_lines(const std::filesystem::path& p) { return split_lines(read_file(p)); }

ChildResult shell(const std::string& command) {
  ChildResult r;
  // Standard error is merged into the captured text; if popen fails, status stays -1 and the
  // output stays empty.
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int st = pclose(p);
  // A command killed by a signal reports -1 here, unlike run_child.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

ChildResult run_child(const std::filesystem::path& program, const std::filesystem::path& dir) {
  ChildResult r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  const pid_t pid = fork();
  if (pid == 0) {
    // Only standard output goes to the pipe. Exit status 127 marks a failed chdir or exec.
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent closes its write end so that read returns 0 once the child's output ends.
  close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  // Death by a signal gives 128 plus the signal number, for example 137 for SIGKILL (9).
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

Message RunEnd::fatal() const {
  if (messages.empty()) {
    ADD_FAILURE() << "no message before the run ended";
    return {};
  }
  // The message is returned even when its severity is wrong, so the test can still inspect it.
  EXPECT_EQ(messages.back().severity, 4) << messages.back().trimmed();
  return messages.back();
}

RuntimeTest::RuntimeTest() { reset_all(); }
RuntimeTest::~RuntimeTest() {
  // The hook is cleared so that an exit after the test is no longer turned into a throw.
  set_exit_hook({});
  io::reset_units();
}

int run_main(std::string_view model) {
  // run_end catches an end from either MAINA or SUCCES; the status is -1 when neither ended the
  // run.
  const int status = run_end([model] {
                       MAINA(model);
                       SUCCES();
                     }).status;
  // The end of a program's process gives up the lock on its run files.
  io::release_lock();
  return status;
}

}  // namespace tnet::test
