// HEATER, the switch at a set time of the user's guide (section 8.4), built
// as the guide's model programs are (add_model_program) and run as a user runs it: its model data file
// written by its own writer, then the program in that folder. The plate's
// temperature is checked against the network solved exactly: 20 C up to
// the switch, then 20 + (P / G)(1 - exp(-G (t - ts) / C)).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "support/harness.hpp"

namespace tnet {
namespace {

TEST(HeaterExample, PlateFollowsTheExactAnswerFromTheSwitchOn) {
  test::TempDir dir;
  ASSERT_EQ(test::run_child(HEATER_MDB, dir.path()).status, 0);
  const test::ChildResult r = test::run_child(HEATER_PROGRAM, dir.path());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("@@@@"), std::string::npos) << "no message box";

  constexpr double kC = 1000.0, kG = 2.0, kPower = 50.0, kSwitch = 300.0;
  std::istringstream lines(r.out);
  int outputs = 0;
  for (std::string line; std::getline(lines, line);) {
    double t = 0, temp = 0;
    if (std::sscanf(line.c_str(), " HEATER TIME %lf T %lf", &t, &temp) != 2) continue;
    EXPECT_DOUBLE_EQ(t, 100.0 * outputs) << line;
    ++outputs;
    if (t <= kSwitch) {
      EXPECT_EQ(temp, 20.0) << line;  // not a joule before the switch
    } else {
      const double exact = 20.0 + kPower / kG * (1.0 - std::exp(-kG * (t - kSwitch) / kC));
      EXPECT_NEAR(temp, exact, 1e-3) << line;  // steps of a fiftieth of C / G
    }
  }
  EXPECT_EQ(outputs, 16) << r.out;  // 0, 100, ... 1500 s
}

}  // namespace
}  // namespace tnet
