// The solver-entry clock line: absent unless asked for, and on the error
// output with a reading of the monotonic clock that other processes share.
#include "diagnostics/solver_clock.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <regex>
#include <string>

namespace tnet {
namespace {

double monotonic_seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

TEST(SolverClock, WritesOneLineOnTheErrorOutputOnlyWhenAskedFor) {
  unsetenv("TNET_SOLVER_CLOCK");
  testing::internal::CaptureStderr();
  note_solver_entry("SOLCYC");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  setenv("TNET_SOLVER_CLOCK", "1", 1);
  const double before = monotonic_seconds();
  testing::internal::CaptureStderr();
  note_solver_entry("SOLVFM");
  const std::string line = testing::internal::GetCapturedStderr();
  const double after = monotonic_seconds();
  unsetenv("TNET_SOLVER_CLOCK");

  std::smatch m;
  ASSERT_TRUE(std::regex_match(line, m, std::regex(R"(solver entry SOLVFM at (\d+\.\d{9})\n)"))) << line;
  const double at = std::stod(m[1]);
  EXPECT_GE(at, before - 1e-6);
  EXPECT_LE(at, after + 1e-6);
}

}  // namespace
}  // namespace tnet
