// Runs stopped by a signal, with the test programs run as a user runs them:
// TMDMOD and HOLD raise their signals themselves at a chosen point
// (TMDMOD_SIGNAL, HOLD_SIGNALS), so that nothing races; ORBIT stops itself
// in its second cycle (ORBIT_PAUSE), so that the test sees what its listing
// has let out through a pipe by then.
// Every run is a child process that an alarm ends should it hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "orbit/model.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "tmd/model.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kAlarmSeconds = 60;

struct Ended {
  int status = -1;  // exit status; -1 when ended by a signal
  int signal = 0;   // the signal that ended it
};

Ended ended(int st) {
  Ended e;
  if (WIFEXITED(st)) e.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) e.signal = WTERMSIG(st);
  return e;
}

// Runs TMD_PROGRAM in the current directory with TMDMOD_SIGNAL = plan
// (none when empty), its listing into listing.txt. ignore: SIGTERM is
// ignored from the start, as under nohup.
Ended run_tmdmod(const std::string& plan, bool ignore = false) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(kAlarmSeconds);
    if (ignore) signal(SIGTERM, SIG_IGN);
    if (!plan.empty()) setenv("TMDMOD_SIGNAL", plan.c_str(), 1);
    const int o = ::open("listing.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0) _exit(126);
    dup2(o, 1);
    close(o);
    execl(TMD_PROGRAM, TMD_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return ended(st);
}

// Checks with h5py that `file` opens and holds the first `outputs` output
// times of `reference`, every dataset equal to the reference's rows.
void expect_first_outputs(const std::string& file, const std::string& reference, int outputs) {
  std::string times;
  for (int k = 0; k < outputs; ++k) times += " " + std::to_string(10 * k);
  const auto check = test::shell("/usr/bin/python3 " + test::quoted(SAME_TMD_DATA_SCRIPT) + " " + file + " " +
                                 reference + times);
  EXPECT_EQ(check.status, 0) << check.out;
}

// The reference: an undisturbed run of three output times, in whole/.
void run_reference() {
  fs::create_directory("whole");
  fs::current_path("whole");
  test::write_tmd({.outputs = 3});
  ASSERT_EQ(run_tmdmod("").status, 0);
  fs::current_path("..");
}

const std::regex kEndFailure("^\\d\\d:\\d\\d:\\d\\d,END-FAILURE$");
const std::regex kEndSuccess("^\\d\\d:\\d\\d:\\d\\d,END-SUCCESS$");

std::string end_line() {
  const auto mon = test::read_lines("TMDMOD.MON");
  return mon.empty() ? "" : mon.back();
}

// Signals at a point of TMDMOD's run of three output times. SIGKILL leaves
// the file as its last flush did; SIGTERM is acted on at the end of the
// output under way (the step it belongs to has completed), so the file holds
// that output too, then the run ends as failed and the process dies by the
// signal. A second signal 2 ms after the first, of the same kind or another,
// changes nothing of that: the run still ends at the boundary, by the first.
struct SignalCase {
  const char* name;
  const char* signals;  // TMDMOD_SIGNAL's signals
  const char* point;    // and its point
  int ends_by;          // the signal the process dies by
  int outputs;          // the output times the TMD file then holds
};
TNET_PRINT_CASE_AS(SignalCase, name)

class Signals : public ::testing::TestWithParam<SignalCase> {
 protected:
  test::TempDir dir_;
};

TEST_P(Signals, KeepEveryOutputWrittenBeforeThem) {
  const SignalCase& c = GetParam();
  run_reference();
  test::write_tmd({.outputs = 3});
  const Ended r = run_tmdmod(std::string(c.signals) + ":" + c.point);
  ASSERT_EQ(r.signal, c.ends_by) << "exit status " << r.status;
  expect_first_outputs("TMDMOD.TMD", "whole/TMDMOD.TMD", c.outputs);
  if (c.ends_by == SIGKILL) return;
  EXPECT_TRUE(std::regex_match(end_line(), kEndFailure)) << end_line();
  const auto boxes = test::boxes_in(test::read_lines("listing.txt"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].severity, "FATAL ERROR");
  EXPECT_EQ(boxes[0].routine, "INTRPT");
  EXPECT_EQ(boxes[0].number, 1);
  EXPECT_EQ(test::flat(boxes[0].text), "Run interrupted by signal " + std::to_string(c.ends_by));
  // As at any failed end: the scratch and .DMP files are gone.
  EXPECT_FALSE(fs::exists("TMDMOD.DMP"));
  EXPECT_FALSE(fs::exists("TMDMOD.COM"));
}

INSTANTIATE_TEST_SUITE_P(Runs, Signals,
                         ::testing::Values(SignalCase{"KillOnceNamed", "9", "created", SIGKILL, 1},
                                           SignalCase{"TermOnceNamed", "15", "created", SIGTERM, 1},
                                           SignalCase{"KillAfterSecondOutput", "9", "output2", SIGKILL, 2},
                                           SignalCase{"TermAfterSecondOutput", "15", "output2", SIGTERM, 2},
                                           SignalCase{"SameSignalTwice2msApart", "2,2", "output2", SIGINT, 2},
                                           SignalCase{"TwoDifferentSignals2msApart", "15,1", "output2",
                                                      SIGTERM, 2}),
                         test::NameBy<&SignalCase::name>{});

// A signal ignored when the program starts stays ignored: the run goes on
// to its normal end.
TEST_F(Signals, IgnoredAtStartLeaveTheRunWhole) {
  run_reference();
  test::write_tmd({.outputs = 3});
  const Ended r = run_tmdmod("15:output2", true);
  ASSERT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(std::regex_match(end_line(), kEndSuccess)) << end_line();
  expect_first_outputs("TMDMOD.TMD", "whole/TMDMOD.TMD", 3);
}

// HOLD raises its signals itself (HOLD_SIGNALS), the second 2.5 s after the
// first by its own clock. In VARIABLES1, which then holds the run 5 s with
// no boundary, the second signal ends the process at once by its default
// action: no end line, the run files left as by a kill. In a run-end closer,
// after the last boundary, signals change nothing: the run ends as it would
// have, END-SUCCESS and status 0.
struct HoldCase {
  const char* name;
  const char* plan;  // HOLD_SIGNALS
  int ends_by;       // the signal the process dies by, 0 for an exit 0
};
TNET_PRINT_CASE_AS(HoldCase, name)

class HeldRuns : public ::testing::TestWithParam<HoldCase> {
 protected:
  test::TempDir dir_;
};

TEST_P(HeldRuns, EndByTheSecondSignalOnlyBeforeTheLastBoundary) {
  const HoldCase& c = GetParam();
  test::write_orbit();
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(kAlarmSeconds);
    setenv("HOLD_SIGNALS", c.plan, 1);
    const int o = ::open("listing.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0) _exit(126);
    dup2(o, 1);
    close(o);
    execl(HOLD_PROGRAM, HOLD_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  const Ended r = ended(st);
  const auto mon = test::read_lines("ORBIT.MON");
  const std::string last = mon.empty() ? "" : mon.back();
  const auto boxes = test::boxes_in(test::read_lines("listing.txt"));
  if (c.ends_by != 0) {
    EXPECT_EQ(r.signal, c.ends_by) << "exit status " << r.status << "\n" << test::read_file("listing.txt");
    EXPECT_EQ(last.find(",END-"), std::string::npos) << last;
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(fs::exists("ORBIT.DMP"));
  } else {
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0) << test::read_file("listing.txt");
    EXPECT_TRUE(std::regex_match(last, kEndSuccess)) << last;
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(fs::exists("ORBIT.DMP"));
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, HeldRuns,
                         ::testing::Values(HoldCase{"SameSignalInVariables1", "2,2:variables1", SIGINT},
                                           HoldCase{"OtherSignalInVariables1", "15,1:variables1", SIGHUP},
                                           HoldCase{"SignalAfterTheLastBoundary", "2:end", 0},
                                           HoldCase{"TwoSignalsAfterTheLastBoundary", "2,15:end", 0}),
                         test::NameBy<&HoldCase::name>{});

// Through a pipe, each cycle report of SOLCYC is out as its cycle ends:
// ORBIT stops itself at the start of its second cycle, and the pipe then
// holds the whole report of the first, as the last thing written.
TEST(CycleReports, ReachAPipeAsEachCycleEnds) {
  test::TempDir dir;
  test::write_orbit();
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(kAlarmSeconds);
    setenv("ORBIT_PAUSE", "1", 1);
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl(ORBIT_PROGRAM, ORBIT_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  // Read while waiting for the stop, so that a listing longer than the
  // pipe holds cannot keep the program from reaching it.
  std::string seen;
  char buf[4096];
  bool stopped = false, open = true;
  int st = 0;
  while (!stopped && open) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 10) > 0) {
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) open = false;
      if (n > 0) seen.append(buf, static_cast<std::size_t>(n));
    }
    const pid_t w = waitpid(pid, &st, WNOHANG | WUNTRACED);
    stopped = w == pid && WIFSTOPPED(st);
    if (w == pid && !stopped) break;  // ended without stopping
  }
  ASSERT_TRUE(stopped) << seen;
  // What the stopped program let out before it stopped.
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) seen.append(buf, static_cast<std::size_t>(n));
  kill(pid, SIGCONT);
  std::string rest;
  fcntl(out[0], F_SETFL, 0);
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) rest.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  waitpid(pid, &st, 0);
  EXPECT_EQ(ended(st).status, 0);

  const std::size_t report = seen.rfind("\n SOLCYC cycle number: 1\n");
  ASSERT_NE(report, std::string::npos) << seen;
  const std::string tail = seen.substr(report + 1);
  EXPECT_TRUE(std::regex_match(
      tail, std::regex(" SOLCYC cycle number: 1\n"
                       "   Max delta T = [^\n]*\n     at node [^\n]*\n     in submodel [^\n]*\n"
                       "   Max delta dT/dt = [^\n]*\n     at node [^\n]*\n"
                       "     in submodel [^\n]*\n")))
      << tail;
  EXPECT_EQ(rest.find("SOLCYC cycle number: 1\n"), std::string::npos);
  EXPECT_NE(rest.find("\n SOLCYC cycle number: 2\n"), std::string::npos);
}

}  // namespace
}  // namespace tnet
