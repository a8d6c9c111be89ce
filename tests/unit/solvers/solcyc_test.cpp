// SOLCYC: the periodic steady state of a node under a periodic load against
// its closed form, the cycle loop and its reports, what is saved and given
// back, and the messages.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "cyclic/cyclic.hpp"
#include "diagnostics/interrupt.hpp"
#include "diagnostics/undefined.hpp"
#include "io/units.hpp"
#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/state/unit_numbers.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/stub_model.hpp"

namespace tnet {
namespace {

using test::Box;
using test::Network;

constexpr double kC = 1000.0, kG = 2.0, kQ0 = 10.0, kQ1 = 5.0, kPeriod = 600.0;

class Cycles : public test::RuntimeTest {
 protected:
  // Node 1 (C 1000) joined by GL 2 to boundary node 2 at 0, with the load
  // 10 + 5 sin(2 pi t / 600) that VARIABLES1 sets at TIMEM; node 3 (C 10,
  // at 0), joined to the boundary by GL 1, carries no load.
  Cycles() {
    Network n;
    n.nodes = {1, 2, 3};
    n.gl = {{1, 2, kG}, {3, 2, 1.0}};
    test::load_network(n);
    ModelStore& s = store();
    s.STATUS(2) = 'B';
    s.CAP(1) = kC;
    s.CAP(3) = 10.0;
    test::undefined_controls();
    cc::TIMEO() = 0.0;
    SETUND(cc::TIMEND());
    cc::OUTINT() = kPeriod;
    cc::DTIMEI() = 5.0;
    cc::NLOOP() = 100;
    cc::RELXCA() = 1.0e-10;
    test::stub_model().variables1 = [this] {
      store().QINT(1) = kQ0 + kQ1 * std::sin(2.0 * std::numbers::pi * cc::TIMEM() / kPeriod);
      ++v1;
    };
    test::stub_model().outputs = [this] { outime_at_output.push_back(std::string(cc::OUTIME().trim())); };
  }
  std::vector<Box> boxes() { return test::boxes_in(listing_.lines()); }
  // The cycle numbers of the reports in the listing.
  int reports() {
    int r = 0;
    for (const std::string& l : listing_.lines()) r += l.rfind(" SOLCYC cycle number: ", 0) == 0;
    return r;
  }
  int v1 = 0;
  std::vector<std::string> outime_at_output;
};

// The periodic steady state: T(t) = Q0 / g + Q1 sin(wt - phi) / sqrt(g^2 +
// (Cw)^2) with tan(phi) = Cw / g; at the start of a period T = Q0 / g -
// Q1 Cw / (g^2 + (Cw)^2).
TEST_F(Cycles, PeriodicLoadReachesItsPeriodicState) {
  cc::SOLVER() = "ANY";
  SOLCYC("SLCRNC", 1.0e-6, 1.0e10, kPeriod, 500, " ", "NONE");
  const double w = 2.0 * std::numbers::pi / kPeriod;
  const double exact = kQ0 / kG - kQ1 * kC * w / (kG * kG + kC * w * kC * w);
  // Crank-Nicolson with steps of 5 s against a period of 600 s: a relative
  // error of about (w dt)^2 / 12 of the swing.
  EXPECT_NEAR(store().TEMP(1), exact, 2e-4);
  EXPECT_TRUE(boxes().empty());
  const int cycles = reports();
  EXPECT_GT(cycles, 5);
  EXPECT_LT(cycles, 40);
  // VARIABLES1 once before the cycles, then the solver's own calls.
  EXPECT_GT(v1, cycles);
  // What the call gives back.
  EXPECT_EQ(cc::TIMEO(), 0.0);
  EXPECT_TRUE(SDUNDF(cc::TIMEND()));
  EXPECT_EQ(cc::TIMEN(), kPeriod);
  EXPECT_EQ(cc::TIMEM(), kPeriod);
  EXPECT_TRUE(cc::SOLVER().blank());
  EXPECT_EQ(cc::OUTIME().trim(), "ALL");
  EXPECT_EQ(cc::MODULE().trim(), "SLCRNC");
  EXPECT_EQ(store().FLAGS(flag::kWorkTop), 1);
  EXPECT_EQ(store().FLAGS(flag::kWorkiTop), 1);
  // During the cycles OUTIME was the output option.
  ASSERT_FALSE(outime_at_output.empty());
  for (const std::string& o : outime_at_output) EXPECT_EQ(o, "NONE");
}

TEST_F(Cycles, ReportsOfEveryCycle) {
  // ZLABEL selecting node 3 alone (from 50), rates compared: one cycle.
  store().TEMP(3) = 50.0;
  SOLCYC("SLCRNC", 1.0e3, 1.0e3, kPeriod, 1, "#3", "ALL");
  const std::vector<std::string> lines = listing_.lines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " SOLCYC cycle number: 1");
  EXPECT_EQ(lines[2].substr(0, 18), "   Max delta T =  ");
  EXPECT_EQ(lines[3], "     at node 3");
  EXPECT_EQ(lines[4], "     in submodel MAIN");
  EXPECT_EQ(lines[5].substr(0, 22), "   Max delta dT/dt =  ");
  EXPECT_EQ(lines[6], "     at node 3");
  EXPECT_EQ(lines[7], "     in submodel MAIN");
  EXPECT_EQ(store().PRTINF(2), 6);
  // The change printed 1PE11.4 is node 3's, which cooled from 50 to about 0.
  const double t3 = std::abs(store().TEMP(3) - 50.0);
  EXPECT_GT(t3, 49.0);
  char expect[32];
  std::snprintf(expect, sizeof expect, "%11.4E", t3);
  EXPECT_EQ(lines[2].substr(17), expect);
}

// A signal received in the last step of a period, whose end SLMODE does not
// pass through the frame's step end, is acted on once the cycle's report is
// out: the run ends there, with no call of the next cycle.
TEST_F(Cycles, SignalInTheLastStepEndsTheRunAfterTheCycleReport) {
  int ends = 0;
  test::stub_model().variables2 = [&] {
    if (cc::TIMEN() >= kPeriod && ++ends == 2) detail::pending_signal.store(SIGINT);
  };
  // The next cycle would begin with a VARIABLES1 call at its start time.
  double last_timem = -1.0;
  const std::function<void()> load = test::stub_model().variables1;
  test::stub_model().variables1 = [&] {
    last_timem = cc::TIMEM();
    load();
  };
  EXPECT_THROW(SOLCYC("SLMODE", 1.0e-9, 1.0e10, kPeriod, 50, " ", "NONE"), test::RunEnded);
  EXPECT_EQ(reports(), 2);
  EXPECT_GT(last_timem, 0.0);
  const std::vector<Box> b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].routine, "INTRPT");
  EXPECT_EQ(test::flat(b[0].text), "Run interrupted by signal 2");
}

TEST_F(Cycles, RateTestOffAndCycleLimit) {
  // MAXCYC 0 still runs one cycle, which cannot converge with DTCRIT 0.
  SOLCYC("SLCRNC", 0.0, 1.0e10, kPeriod, 0, " ", "NONE");
  const std::vector<std::string> lines = listing_.lines();
  EXPECT_EQ(reports(), 1);
  bool not_calculated = false;
  for (const std::string& l : lines) not_calculated |= l == "   Max delta dT/dt = Not calculated ";
  EXPECT_TRUE(not_calculated);
  const std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].severity, "FAILURE");
  EXPECT_EQ(m[0].number, 4);
  EXPECT_EQ(m[0].routine, "SOLCYC");
  EXPECT_EQ(m[0].text, "SOLCYC: Failed to converge within MAXCYC iterations");
  EXPECT_EQ(cc::OUTIME().trim(), "ALL");
}

// A period that is not a positive number, or a label that selects no node,
// would give cycles that are never tested: the FAILURE, no cycle run (no
// VARIABLES1, no report), the state, TIMEO, TIMEND and the work space as on
// entry; the model goes on.
TEST_F(Cycles, UntestableCyclesAreNotRun) {
  struct Case {
    double period;
    std::string zlabel;
    int number;
    std::string text;
  };
  const double nan = std::nan("");
  const std::vector<Case> cases = {
      {kPeriod, "NOSUCH", 6, "SOLCYC: ZLABEL selects no node@NOSUCH"},
      {0.0, " ", 5, "SOLCYC: PERIOD is not positive@PERIOD = 0.0000E+00"},
      {-400.0, "#3", 5, "SOLCYC: PERIOD is not positive@PERIOD = -4.0000E+02"},
      {nan, " ", 5, "SOLCYC: PERIOD is not positive@PERIOD = NaN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    store().TEMP(1) = 44.0;
    store().TEMP(3) = 7.0;
    cc::TIMEO() = 100.0;
    cc::TIMEND() = 250.0;
    v1 = 0;
    const std::size_t before = boxes().size();
    SOLCYC("SLCRNC", 0.01, 1.0e10, c.period, 50, c.zlabel, "NONE");
    const std::vector<Box> m = boxes();
    ASSERT_EQ(m.size(), before + 1) << listing_.text();
    EXPECT_EQ(m.back().severity, "FAILURE");
    EXPECT_EQ(m.back().routine, "SOLCYC");
    EXPECT_EQ(m.back().number, c.number);
    EXPECT_EQ(test::flat(m.back().text), test::flat(c.text));
    EXPECT_EQ(reports(), 0);
    EXPECT_EQ(v1, 0);
    EXPECT_EQ(store().TEMP(1), 44.0);
    EXPECT_EQ(store().TEMP(3), 7.0);
    EXPECT_EQ(cc::TIMEO(), 100.0);
    EXPECT_EQ(cc::TIMEND(), 250.0);
    EXPECT_EQ(cc::OUTIME().trim(), "ALL");
    EXPECT_EQ(store().FLAGS(flag::kWorkTop), 1);
  }
  // A label that selects one node runs the cycles.
  SOLCYC("SLCRNC", 1.0e3, 1.0e10, kPeriod, 5, "#3", "NONE");
  EXPECT_EQ(reports(), 1);
}

TEST_F(Cycles, ReportsGoToTheTraceFile) {
  cc::TRACE() = 1;
  ASSERT_EQ(io::open(unit::kTrace, "CYC.TRA", io::Form::Formatted, "UNKNOWN"), 0);
  SOLCYC("SLCRNC", 1.0e3, 1.0e10, kPeriod, 1, " ", "NONE");
  (void)io::close(unit::kTrace, true);
  EXPECT_EQ(store().PRTINF(2), 0);
  EXPECT_EQ(listing_.text(), "");
  const std::vector<std::string> trace = test::read_lines("CYC.TRA");
  ASSERT_EQ(trace.size(), 6u);
  EXPECT_EQ(trace[1], " SOLCYC cycle number: 1");
}

TEST_F(Cycles, SolverNamesOutsideTheListAreRefused) {
  for (std::string_view name : {"slcrnc", "SOLVFM", "SLXXXX"}) {
    EXPECT_THROW(SOLCYC(name, 1.0, 1.0, kPeriod, 5, " ", "NONE"), test::RunEnded);
    const std::vector<Box> m = boxes();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().severity, "FATAL ERROR");
    EXPECT_EQ(m.back().number, 2);
    EXPECT_EQ(
        m.back().text,
        "SOLCYC: Solver name incorrect@ Only transient solver can be used for cycle analysis with SOLCYC");
  }
}

TEST_F(Cycles, WorkSpaceShortage) {
  ModelStore& s = store();
  s.FLAGS(flag::kWorkTop) = s.FLAGS(flag::kDystor) - 2 * 3 - 2 + 5;
  EXPECT_THROW(SOLCYC("SLCRNC", 1.0, 1.0, kPeriod, 5, " ", "NONE"), test::RunEnded);
  const std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].number, 1);
  EXPECT_EQ(
      m[0].text,
      "SOLCYC: Insufficient work space@An extra         5 words needed, increase DYSTOR on $EXECUTION record, see User Manual description of $EXECUTION block");
  EXPECT_EQ(v1, 0);
}

}  // namespace
}  // namespace tnet
