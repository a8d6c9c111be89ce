// The interrupt handlers in a child process of their own (the test
// process's signal actions stay as they are). A second signal within
// kForceAfterNs of the first is recorded only and the first stays the one
// waiting for a boundary; one that late ends the process at once by its
// default action, unless it was ignored at start or the run end has passed
// its last boundary. "That late" is had without waiting: the first signal's
// recorded time is moved back by the window.
#include "diagnostics/interrupt.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/param_names.hpp"

namespace tnet {
namespace {

struct Pair {
  const char* name;
  int first;
  int second;
  bool late;            // the second comes kForceAfterNs after the first
  bool second_ignored;  // the second signal ignored before the handlers are installed
  bool checks_closed;   // the run end passes its last boundary between the two
  int killed_by;        // the signal that ends the child, 0 when it lives on
};
TNET_PRINT_CASE_AS(Pair, name)

class SecondSignals : public ::testing::TestWithParam<Pair> {};

// Exit statuses of a child that lives on: 0 when the signals were recorded
// as they should be, else the number of the first check that failed.
int child(const Pair& c) {
  alarm(30);
  // Tests run before this one in the same process may have ended runs and
  // so closed the checks: the child starts from a fresh record.
  reset_interrupt_record();
  if (c.second_ignored) signal(c.second, SIG_IGN);
  install_interrupt_handlers();
  raise(c.first);
  if (detail::pending_signal.load() != c.first || detail::first_signal_at.load() == 0) return 1;
  if (c.late) detail::first_signal_at.fetch_sub(kForceAfterNs);
  if (c.checks_closed && close_interrupt_checks() != c.first) return 2;
  const std::int64_t first_at = detail::first_signal_at.load();
  raise(c.second);
  if (c.checks_closed) {
    // Caught and nothing more: nothing waits for a boundary any more.
    if (detail::pending_signal.load() != 0 || detail::first_signal_at.load() != first_at) return 3;
  } else if (detail::pending_signal.load() != c.first) {
    return 4;  // the first stays the one the boundary acts on
  }
  return 0;
}

TEST_P(SecondSignals, ForceTheEndOnlyWhenLateAndBeforeTheLastBoundary) {
  const Pair& c = GetParam();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(child(c));
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  if (c.killed_by != 0) {
    ASSERT_TRUE(WIFSIGNALED(st)) << "exit status " << (WIFEXITED(st) ? WEXITSTATUS(st) : -1);
    EXPECT_EQ(WTERMSIG(st), c.killed_by);
  } else {
    ASSERT_TRUE(WIFEXITED(st)) << "signal " << (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
    EXPECT_EQ(WEXITSTATUS(st), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, SecondSignals,
    ::testing::Values(Pair{"SameKindSoon", SIGINT, SIGINT, false, false, false, 0},
                      Pair{"OtherKindSoon", SIGINT, SIGTERM, false, false, false, 0},
                      Pair{"SameKindLate", SIGINT, SIGINT, true, false, false, SIGINT},
                      Pair{"OtherKindLate", SIGTERM, SIGHUP, true, false, false, SIGHUP},
                      Pair{"LateButIgnoredAtStart", SIGINT, SIGTERM, true, true, false, 0},
                      Pair{"LateAfterTheLastBoundary", SIGINT, SIGINT, true, false, true, 0},
                      Pair{"OtherKindLateAfterTheLastBoundary", SIGHUP, SIGTERM, true, false, true, 0}),
    test::NameBy<&Pair::name>{});

// While the handler runs for one of the three signals, the other two wait:
// a signal of another kind cannot come between the first one's time and its
// record as the signal waiting for a boundary.
TEST(InterruptHandlers, HoldTheOtherTwoBackWhileOneIsHandled) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    install_interrupt_handlers();
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction cur {};
      if (sigaction(sig, nullptr, &cur) != 0) _exit(1);
      for (const int other : {SIGINT, SIGTERM, SIGHUP})
        if (other != sig && sigismember(&cur.sa_mask, other) != 1) _exit(2);
    }
    _exit(0);
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
}

}  // namespace
}  // namespace tnet
