// The test model program ORBIT run as a user runs it: the cycles of SOLCYC
// with SLCRNC and then the final period, with the calls of VARIABLES1,
// VARIABLES2 and OUTPUTS and what each block sees, the cycle reports and the
// run's end.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "orbit/model.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

class OrbitProgram : public ::testing::Test {
 protected:
  test::ChildResult run() { return test::run_child(ORBIT_PROGRAM, dir_.path()); }
  test::TempDir dir_;
};

// The block lines of the listing from record `first` on, with the LOOPCT
// field masked where it is the count of an earlier attempt (VARIABLES2,
// OUTPUTS and the VARIABLES1 calls at a step's start, TIMEM = TIMEO); the
// VARIABLES1 calls of iterations 1 and 2 keep theirs.
std::vector<std::string> block_lines(const std::vector<std::string>& lines, std::size_t first) {
  static const std::regex loop(" L=[ 0-9*]{3}");
  std::vector<std::string> r;
  for (std::size_t i = first; i < lines.size(); ++i) {
    std::string l = lines[i];
    const bool v1 = l.rfind(" V1 ", 0) == 0;
    if (!v1 && l.rfind(" V2 ", 0) != 0 && l.rfind(" OUT ", 0) != 0) continue;
    const bool at_start = v1 && l.substr(4, 10) == l.substr(26, 10).replace(0, 2, "M=");
    if (!v1 || at_start) l = std::regex_replace(l, loop, " L=  ?");
    r.push_back(l);
  }
  return r;
}

std::size_t index_of(const std::vector<std::string>& lines, const std::string& line) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == line) return i;
  return lines.size();
}

TEST_F(OrbitProgram, CyclesThenTheFinalPeriod) {
  test::write_orbit();
  const test::ChildResult r = run();
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> lines;
  {
    std::string cur;
    for (char c : r.out) {
      if (c == '\n') {
        lines.push_back(cur);
        cur.clear();
      } else {
        cur.push_back(c);
      }
    }
  }
  EXPECT_EQ(r.out.find("@@@@"), std::string::npos) << "no message box";

  // SOLCYC's VARIABLES1 call before the cycles, at the start time.
  const std::vector<std::string> all = block_lines(lines, 0);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0], " V1 M=   0.000 N=   0.000 O=   0.000 U=     NaN L=  ? S=   0       ");

  // Cycles: seven steps each (10, 10, 5 to the event time, 7.5, 7.5, 10,
  // 10), no OUTPUTS, SOLVER "CYTH"; STEPCT counts on through them.
  const std::size_t final = index_of(lines, " FINAL PERIOD");
  ASSERT_LT(final, lines.size());
  int reports = 0;
  for (std::size_t i = 0; i < final; ++i) {
    if (lines[i].rfind(" SOLCYC cycle number: ", 0) == 0) {
      ++reports;
      EXPECT_EQ(lines[i], " SOLCYC cycle number: " + std::to_string(reports));
      EXPECT_EQ(lines[i - 1], "");
      EXPECT_TRUE(lines[i + 2] == "     at node 1" || lines[i + 2] == "     at node 2") << lines[i + 2];
      EXPECT_EQ(lines[i + 3], "     in submodel ORBIT");
    }
  }
  EXPECT_GT(reports, 3);
  const std::vector<std::string> cycles(all.begin(), all.begin() + static_cast<long>(all.size()) - 35);
  for (std::size_t i = 1; i < cycles.size(); ++i) {
    EXPECT_EQ(cycles[i].substr(cycles[i].size() - 6), "CYTH  ") << cycles[i];
    EXPECT_NE(cycles[i].rfind(" OUT ", 0), 0u);
  }

  // The final period: outputs at 0, every OUTINT (20, 40, 60) and the
  // kind-6 event time 25; STEPCT goes on from the cycles' count.
  const int s0 = 7 * reports;
  auto S = [&](int k) {
    std::string n = std::to_string(s0 + k);
    return std::string(4 - n.size(), ' ') + n;
  };
  const std::vector<std::string> expect{
      " V1 M=   0.000 N=  10.000 O=   0.000 U=  10.000 L=  ? S=" + S(0) + " TRTH  ",
      " OUT M=   0.000 N=   0.000 O=   0.000 U=  10.000 L=  ? S=" + S(0) + " TRTH  ",
      " V1 M=   0.000 N=  10.000 O=   0.000 U=  10.000 L=  ? S=" + S(0) + " TRTH  ",
      " V1 M=  10.000 N=  10.000 O=   0.000 U=  10.000 L=  2 S=" + S(0) + " TRTH  ",
      " V1 M=  10.000 N=  10.000 O=   0.000 U=  10.000 L=  3 S=" + S(0) + " TRTH  ",
      " V2 M=  10.000 N=  10.000 O=   0.000 U=  10.000 L=  ? S=" + S(1) + " TRTH  ",
      " V1 M=  10.000 N=  20.000 O=  10.000 U=  10.000 L=  ? S=" + S(1) + " TRTH  ",
      " V1 M=  20.000 N=  20.000 O=  10.000 U=  10.000 L=  2 S=" + S(1) + " TRTH  ",
      " V1 M=  20.000 N=  20.000 O=  10.000 U=  10.000 L=  3 S=" + S(1) + " TRTH  ",
      " V2 M=  20.000 N=  20.000 O=  10.000 U=  10.000 L=  ? S=" + S(2) + " TRTH  ",
      " OUT M=  20.000 N=  20.000 O=  10.000 U=  10.000 L=  ? S=" + S(2) + " TRTH  ",
      " V1 M=  20.000 N=  25.000 O=  20.000 U=   5.000 L=  ? S=" + S(2) + " TRTH  ",
      " V1 M=  25.000 N=  25.000 O=  20.000 U=   5.000 L=  2 S=" + S(2) + " TRTH  ",
      " V1 M=  25.000 N=  25.000 O=  20.000 U=   5.000 L=  3 S=" + S(2) + " TRTH  ",
      " V2 M=  25.000 N=  25.000 O=  20.000 U=   5.000 L=  ? S=" + S(3) + " TRTH  ",
      " OUT M=  25.000 N=  25.000 O=  20.000 U=   5.000 L=  ? S=" + S(3) + " TRTH  ",
      " V1 M=  25.000 N=  32.500 O=  25.000 U=   7.500 L=  ? S=" + S(3) + " TRTH  ",
      " V1 M=  32.500 N=  32.500 O=  25.000 U=   7.500 L=  2 S=" + S(3) + " TRTH  ",
      " V1 M=  32.500 N=  32.500 O=  25.000 U=   7.500 L=  3 S=" + S(3) + " TRTH  ",
      " V2 M=  32.500 N=  32.500 O=  25.000 U=   7.500 L=  ? S=" + S(4) + " TRTH  ",
      " V1 M=  32.500 N=  40.000 O=  32.500 U=   7.500 L=  ? S=" + S(4) + " TRTH  ",
      " V1 M=  40.000 N=  40.000 O=  32.500 U=   7.500 L=  2 S=" + S(4) + " TRTH  ",
      " V1 M=  40.000 N=  40.000 O=  32.500 U=   7.500 L=  3 S=" + S(4) + " TRTH  ",
      " V2 M=  40.000 N=  40.000 O=  32.500 U=   7.500 L=  ? S=" + S(5) + " TRTH  ",
      " OUT M=  40.000 N=  40.000 O=  32.500 U=   7.500 L=  ? S=" + S(5) + " TRTH  ",
      " V1 M=  40.000 N=  50.000 O=  40.000 U=  10.000 L=  ? S=" + S(5) + " TRTH  ",
      " V1 M=  50.000 N=  50.000 O=  40.000 U=  10.000 L=  2 S=" + S(5) + " TRTH  ",
      " V1 M=  50.000 N=  50.000 O=  40.000 U=  10.000 L=  3 S=" + S(5) + " TRTH  ",
      " V2 M=  50.000 N=  50.000 O=  40.000 U=  10.000 L=  ? S=" + S(6) + " TRTH  ",
      " V1 M=  50.000 N=  60.000 O=  50.000 U=  10.000 L=  ? S=" + S(6) + " TRTH  ",
      " V1 M=  60.000 N=  60.000 O=  50.000 U=  10.000 L=  2 S=" + S(6) + " TRTH  ",
      " V1 M=  60.000 N=  60.000 O=  50.000 U=  10.000 L=  3 S=" + S(6) + " TRTH  ",
      " V2 M=  60.000 N=  60.000 O=  50.000 U=  10.000 L=  ? S=" + S(7) + " TRTH  ",
      " OUT M=  60.000 N=  60.000 O=  50.000 U=  10.000 L=  ? S=" + S(7) + " TRTH  ",
  };
  EXPECT_EQ(block_lines(lines, final), expect);
  // The cycles ended in the periodic state: the final period ends where it
  // began, within the cycle criterion.
  const std::vector<std::string> mon = test::read_lines("ORBIT.MON");
  ASSERT_FALSE(mon.empty());
  EXPECT_NE(mon.back().find("END-SUCCESS"), std::string::npos);
}

}  // namespace
}  // namespace tnet
