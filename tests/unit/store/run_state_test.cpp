#include "store/run_state.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "diagnostics/dates.hpp"
#include "diagnostics/messages.hpp"
#include "io/units.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

using RunStateReset = test::RuntimeTest;

// One reset forgets everything of the run: files (kept on disk), message
// numbers, clock, exit hook and closers; the listing stays where standard
// output goes.
TEST_F(RunStateReset, ResetsEverythingButWhereStandardOutputGoes) {
  ASSERT_EQ(io::open(13, "RUN.TRA", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::open(6, "CASE.out", io::Form::Formatted, "UNKNOWN"), 0);
  run_state().seterx_number = 5;
  run_state().errnew_number = 7;
  set_clock([] { return LocalTime{1999, 1, 2, 3, 4, 5}; });
  at_run_end("TMD", [] {});

  reset_run_state();

  EXPECT_FALSE(io::is_open(13));
  EXPECT_TRUE(std::filesystem::exists("RUN.TRA"));
  EXPECT_EQ(run_state().seterx_number, 0);
  EXPECT_EQ(run_state().errnew_number, 0);
  EXPECT_FALSE(run_state().clock);
  EXPECT_FALSE(run_state().exit_hook);
  EXPECT_TRUE(run_state().closers.empty());
  EXPECT_EQ(io::name_of(6), "stdout");
  ASSERT_EQ(io::write(6, "still captured"), 0);
  EXPECT_EQ(listing_.text(), "still captured\n");
  test::reset_all();
}

}  // namespace
}  // namespace tnet
