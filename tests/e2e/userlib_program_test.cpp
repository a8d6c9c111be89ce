// The test model program USERLIB: its blocks call the user library (node
// selection, SETNDR, STATST, FINITS, INTCYC, STORMM, INTRP1) and print what
// the store then holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "program.hpp"
#include "support/harness.hpp"
#include "userlib/model.hpp"

namespace tnet {
namespace {

class UserlibProgram : public ::testing::Test {
 protected:
  test::ChildResult run() { return test::run_child(USERLIB_PROGRAM, dir_.path()); }
  test::TempDir dir_;
};

// The orbit load QSUN over one period of 90: 0, 100, ..., 400 at 0..40,
// then down to 0 at 50 and 0 to the end.
double qsun(double t) {
  t = std::fmod(t, 90.0);
  if (t < 0) t += 90.0;
  if (t <= 40.0) return 10.0 * t;
  if (t <= 50.0) return 400.0 - 40.0 * (t - 40.0);
  return 0.0;
}

std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> v;
  std::size_t p = 0;
  for (std::size_t q; (q = out.find('\n', p)) != std::string::npos; p = q + 1)
    v.push_back(out.substr(p, q - p));
  return v;
}

std::string line_starting(const std::vector<std::string>& lines, const std::string& head) {
  const auto it =
      std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
  return it == lines.end() ? "<none>" : *it;
}

std::string fixed(int w, int d, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
  return buf;
}

TEST_F(UserlibProgram, BlocksReachTheUserLibrary) {
  test::write_userlib();
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.out;
  const auto lines = lines_of(r.out);

  // Node 5 became a boundary node, PANEL node 2 (internal 7) left the
  // network; the second GL between nodes 1 and 2 is off.
  EXPECT_EQ(line_starting(lines, " STATUS "), " STATUS DDDDBDXD STAT2 DDDDBDXD GLST AIAAA OFF 1");
  // QI 7.5 on the alias HOT (node 3); QS 2 on every node labelled PANEL.
  std::string loads = " QI QS";
  for (int n = 1; n <= 8; ++n) loads += fixed(6, 2, n == 3 ? 7.5 : 0.0) + fixed(6, 2, n >= 6 ? 2.0 : 0.0);
  EXPECT_EQ(line_starting(lines, " QI QS"), loads);
  // Two boxes only: the unknown entity, and POWER read at its first x.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '|'), 2 * 2) << r.out;
  EXPECT_NE(r.out.find("SETNDR: Invalid entity type NOPE"), std::string::npos);
  EXPECT_NE(r.out.find("(LS1INT,   1)"), std::string::npos);

  // The steps: the orbit load folded over the period (offset 0), the
  // doublet array linear at t / 5, the table's parabola at t / 50.
  const double power[] = {0.0, 50.0, 100.0, 125.0};
  for (int k = 0; k < 4; ++k) {
    const double t = 25.0 * k;
    const std::string want = " STEP" + fixed(8, 2, t) + " QSUN" + fixed(10, 4, qsun(t)) + " POWER" +
                             fixed(10, 4, power[k]) + " CURVE" + fixed(10, 4, (t / 50.0) * (t / 50.0));
    EXPECT_EQ(line_starting(lines, " STEP" + fixed(8, 2, t)), want);
  }
  // Extremes over the four steps of T(n) = n + QSUN(t + 10 n), with the
  // times at which they were first reached.
  for (int n = 1; n <= 8; ++n) {
    double tmin = 1e30, tmax = -1e30, when_min = 0, when_max = 0;
    for (int k = 0; k < 4; ++k) {
      const double v = n + qsun(25.0 * k + 10.0 * n);
      if (v > tmax) tmax = v, when_max = 25.0 * k;
      if (v < tmin) tmin = v, when_min = 25.0 * k;
    }
    char head[16];
    std::snprintf(head, sizeof head, " NODE%3d", n);
    EXPECT_EQ(line_starting(lines, head), std::string(head) + fixed(10, 2, tmin) + fixed(10, 2, when_min) +
                                              fixed(10, 2, tmax) + fixed(10, 2, when_max));
  }
}

}  // namespace
}  // namespace tnet
