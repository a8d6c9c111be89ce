// The interrupt handlers in a child process of their own (the test
// process's signal actions stay as they are): the first signal is only
// recorded; a second one, of the same kind or another, ends the process at
// once by its default action, unless it was ignored at start.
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
  bool second_ignored;  // the second signal ignored before the handlers are installed
  int killed_by;        // the signal that ends the child, 0 when it lives on
};
TNET_PRINT_CASE_AS(Pair, name)

class SecondSignals : public ::testing::TestWithParam<Pair> {};

// Exit statuses of a child that lives on: 0 when the first signal was
// recorded, 1 when it was not.
TEST_P(SecondSignals, ActAtOnceUnlessIgnoredAtStart) {
  const Pair& c = GetParam();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    alarm(30);
    if (c.second_ignored) signal(c.second, SIG_IGN);
    install_interrupt_handlers();
    raise(c.first);
    const bool recorded = detail::pending_signal.load() == c.first;
    raise(c.second);
    _exit(recorded ? 0 : 1);
  }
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

INSTANTIATE_TEST_SUITE_P(Handlers, SecondSignals,
                         ::testing::Values(Pair{"SameKind", SIGINT, SIGINT, false, SIGINT},
                                           Pair{"InterruptThenTerminate", SIGINT, SIGTERM, false, SIGTERM},
                                           Pair{"TerminateThenHangup", SIGTERM, SIGHUP, false, SIGHUP},
                                           Pair{"SecondIgnoredAtStart", SIGINT, SIGTERM, true, 0}),
                         test::NameBy<&Pair::name>{});

}  // namespace
}  // namespace tnet
