// SLFWBK's steps and step control through the blocks it calls: the
// trapezoidal steps, rejected steps taken again from their start, the retry
// that no longer advances, the statistics over the passes of the step loop,
// the arithmetic nodes and their messages; S4TCLC on its own, as the
// fluid-loop solvers call it; and SOLCYC running SLFWBK. Its frame is
// checked with the other solvers' in frame_contract_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cyclic/cyclic.hpp"
#include "diagnostics/undefined.hpp"
#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/block_calls.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

using test::BlockCall;
using test::Box;
using test::Network;

class FwbkSteps : public test::TransientSteps {
 protected:
  // Node 1 (C 100, at 100) cooling through GL 1 to boundary node 2 at 0;
  // run 0 to 10, OUTINT 10, DTIMEI 4, no step limits.
  FwbkSteps() {
    test::load_cooling_node();
    run_from_zero(10.0);
    cc::DTIMEI() = 4.0;
    cc::NLOOP() = 50;
    cc::RELXCA() = 1.0e-9;
  }
  // Node 1 alone with the load Q: every step of dt changes it by dt Q / 100.
  void isolated(double q) {
    store().GLST(1) = 'I';
    store().QINT(1) = q;
  }
};

// Steps of 4, 3 and 3 (the frame's): the node follows the trapezoidal rule,
// and the stability limit of the step start is C / G of node 1.
TEST_F(FwbkSteps, TrapezoidalSteps) {
  SLFWBK();
  EXPECT_EQ(rec.step_ends(), (std::vector<double>{4, 7, 10}));
  EXPECT_EQ(cc::CSGMIN(), 100.0);
  EXPECT_EQ(cc::NCSGMN(), 1);
  // The node follows (1 - dt / 200) / (1 + dt / 200) per step.
  double t = 100.0;
  for (double dt : {4.0, 3.0, 3.0}) t *= (1.0 - dt / 200.0) / (1.0 + dt / 200.0);
  EXPECT_NEAR(store().TEMP(1), t, 1e-7);
}

// A change of 4 in a step of 10 against DTPMAX 2 (DTMIN 1): the step is
// taken again from its start with 10 x 0.95 x 2 / 4 = 4.75, VARIABLES1 at
// its new middle and the node back at its saved temperature.
TEST_F(FwbkSteps, DtpmaxRejectsAndStartsAgain) {
  isolated(40.0);
  restart(10.0);
  cc::DTIMEI() = 10.0;
  cc::DTMIN() = 1.0;
  cc::DTPMAX() = 2.0;
  rec.probe = [] { return store().TEMP(1); };
  SLFWBK();
  const std::vector<BlockCall> v1 = rec.of('1');
  ASSERT_GE(v1.size(), 3u);
  EXPECT_EQ(v1[1], (BlockCall{'1', 5.0, 10.0, 0.0, 10.0, 1, "", 100.0}));
  // The node back at its saved temperature.
  EXPECT_EQ(v1[2], (BlockCall{'1', 2.375, 4.75, 0.0, 4.75, 2, "", 100.0}));
  EXPECT_EQ(rec.step_ends().front(), 4.75);
  EXPECT_NEAR(store().TEMP(1), 104.0, 1e-9);  // 10 s of 40 W into 100 J/K
  EXPECT_TRUE(boxes().empty());
}

// Within 0.01 % of DTMIN a step that breaks DTPMAX is accepted and counted.
TEST_F(FwbkSteps, DtpmaxCountedAtDtmin) {
  isolated(40.0);
  restart(1.00005);
  cc::DTIMEI() = 1.00005;
  cc::DTMIN() = 1.0;
  cc::DTPMAX() = 0.1;
  SLFWBK();
  EXPECT_EQ(rec.step_ends(), (std::vector<double>{1.00005}));
  const std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].severity, "WARNING");
  EXPECT_EQ(m[0].number, 5);
  EXPECT_EQ(m[0].routine, "S4SLVE");
  EXPECT_EQ(m[0].text, "SLFWBK: DTPMAX exceeded in more than 10% of time steps");
}

// Nothing changes: the proposal is unbounded, so the next step runs to the
// output time, or is DTMAX.
TEST_F(FwbkSteps, NoChangeProposesNoLimit) {
  store().TEMP(1) = 0.0;
  cc::DTIMEI() = 1.0;
  cc::DTPMAX() = 1.0;
  SLFWBK();
  EXPECT_EQ(rec.step_ends(), (std::vector<double>{1, 10}));
  restart(10.0);
  cc::DTMAX() = 3.0;
  SLFWBK();
  EXPECT_EQ(rec.step_ends(), (std::vector<double>{1, 4, 7, 10}));
}

// The statistics divide by the passes of the step loop, rejected attempts
// included. A first attempt of 2 s (a change of 0.8) breaks DTPMAX 0.41 and
// is taken again with DTMIN, 1 s, as are all later steps (changes of 0.4,
// proposals of 0.97); VARIABLES1 makes the step from 4 to 5 miss RELXCA. Of 10 steps
// and the rejected attempt, 1 / 11 is "up to 10%"; of 9 and the rejected
// one, 1 / 10 is "more than"; of 10 without a rejection, 1 / 10 again.
TEST_F(FwbkSteps, StatisticsCountThePasses) {
  isolated(40.0);
  cc::NLOOP() = 3;
  rec.on_variables1 = [] { cc::RELXCA() = cc::TIMEM() > 4.0 && cc::TIMEM() < 5.0 ? -1.0 : 1.0e-9; };
  struct Case {
    double end, dtimei;
    int number;
    std::string text;
  } cases[] = {{10.0, 2.0, 2, "SLFWBK: RELXCA exceeded in up to 10% of time steps"},
               {9.0, 2.0, 3, "SLFWBK: RELXCA exceeded in more than 10% of time steps"},
               {10.0, 1.0, 3, "SLFWBK: RELXCA exceeded in more than 10% of time steps"}};
  for (const Case& c : cases) {
    restart(c.end);
    cc::DTIMEI() = c.dtimei;
    cc::DTMIN() = 1.0;
    cc::DTPMAX() = 0.41;
    const std::size_t before = boxes().size();
    SLFWBK();
    const std::vector<Box> m = boxes();
    ASSERT_EQ(m.size(), before + 2);
    EXPECT_EQ(m[before].severity, "FAILURE");
    EXPECT_EQ(m[before].number, 2);
    EXPECT_EQ(m[before].routine, "S4NEWT");
    EXPECT_EQ(m[before].text, "SLFWBK: Solution failed to converge for this time step@NLOOP count exceeded");
    EXPECT_EQ(m.back().severity, "WARNING");
    EXPECT_EQ(m.back().routine, "S4SLVE");
    EXPECT_EQ(m.back().number, c.number);
    EXPECT_EQ(m.back().text, c.text);
  }
}

// The repeat of zero length (DTPMAX 0, DTMIN not specified) no longer
// advances.
TEST_F(FwbkSteps, RetryThatNoLongerAdvancesEndsTheRun) {
  cc::DTPMAX() = 0.0;
  EXPECT_THROW(SLFWBK(), test::RunEnded);
  const std::vector<Box> m = boxes();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back().severity, "FATAL ERROR");
  EXPECT_EQ(m.back().number, 7);
  EXPECT_EQ(m.back().routine, "SLFWBK");
  EXPECT_EQ(
      m.back().text,
      "SLFWBK: Time step too small, solution cannot advance@See User Manual description of SLFWBK for a list of control constants");
}

// An arithmetic node whose conductors are all switched off and which carries
// a load ends the run at the step start.
TEST_F(FwbkSteps, IsolatedArithmeticNodeWithALoad) {
  isolated(1.0);
  store().CAP(1) = 0.0;
  EXPECT_THROW(SLFWBK(), test::RunEnded);
  const std::vector<Box> m = boxes();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back().severity, "FATAL ERROR");
  EXPECT_EQ(m.back().number, 2);
  EXPECT_EQ(m.back().routine, "S4LOP1");
  EXPECT_EQ(m.back().text, "SLFWBK: Temperature > 1.0D10 detected@ Node 1 in main model");
}

// A temperature that is not a number is a runaway one: a boundary neighbour
// that VARIABLES1 makes NaN spoils the predictor.
TEST_F(FwbkSteps, NotANumberInThePredictor) {
  rec.on_variables1 = [] {
    if (cc::TIMEO() > 0.0) store().TEMP(2) = NAN;
  };
  EXPECT_THROW(SLFWBK(), test::RunEnded);
  const std::vector<Box> m = boxes();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back().routine, "S4LOP1");
  EXPECT_EQ(m.back().number, 1);
  EXPECT_EQ(m.back().text, "SLFWBK: Temperature > 1.0D10 detected@ Node 1 in main model");
}

// A node without capacitance joined to a boundary by GL and GR: its balance
// G (T - Tb) + R (Ta^4 - Tb^4) = Q has a single root, which the step start
// and the iterations find; with METHOD bit 1024 each makes one Newton pass
// per call, which still converges over the iterations.
TEST_F(FwbkSteps, ArithmeticNodeReachesItsBalance) {
  Network n;
  n.nodes = {1, 2};
  n.gl = {{1, 2, 0.5}};
  n.gr = {{1, 2, 0.01}};
  test::load_network(n);
  ModelStore& s = store();
  s.STATUS(2) = 'B';
  s.CAP(1) = 0.0;
  s.TEMP(1) = 0.0;
  s.TEMP(2) = 20.0;
  s.QINT(1) = 30.0;
  test::undefined_controls();
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 1.0;
  cc::OUTINT() = 1.0;
  cc::DTIMEI() = 1.0;
  cc::NLOOP() = 100;
  cc::RELXCA() = 1.0e-10;
  const double sigma = 5.67e-8, tb = 20.0 + 273.15;
  for (int method : {0, 1024}) {
    cc::METHOD() = method;
    cc::TIMEO() = 0.0;
    s.TEMP(1) = 0.0;
    SLFWBK();
    const double ta = s.TEMP(1) + 273.15;
    EXPECT_NEAR(0.5 * (ta - tb) + 0.01 * sigma * (std::pow(ta, 4) - std::pow(tb, 4)), 30.0, 1e-6) << method;
  }
}

// S4TCLC as the fluid-loop solvers call it: a temperature array and a work
// array of their own, with the positions of the start-of-step flows and
// temperatures.
TEST_F(FwbkSteps, S4tclcUpdatesOneNode) {
  cc::METHOD() = 0;
  std::vector<double> t{50.0, 7.0}, work(20, 0.0);
  const std::vector<double> cap{10.0, 0.0}, zero{0.0, 0.0}, qint{3.0, 2.0};
  // Node 1: start temperature 40 at work(5 + 1), start flow 46 at
  // work(10 + 1); sums G 2, H 2 x (20 + TABS), no radiation; DTIMEU 5.
  const double tabs = 273.15;
  work[5] = 40.0;
  work[10] = 46.0;
  double relxcc = 0.5, change = 0.0;
  int nrlxcc = 0;
  S4TCLC(cap, 1.0, 5.0, 20, 10, 2, 1, zero, zero, qint, 10, zero, zero, 1e-9, 2.0, 2.0 * (20.0 + tabs), 0.0,
         0.0, tabs, 5, t, work, relxcc, nrlxcc, change);
  // a (T - 40) = (46 + 2 (20 - T)) / 2 + 3 with a = 2: T = 42, in one step
  // as the balance is linear.
  EXPECT_NEAR(t[0], 42.0, 1e-9);
  EXPECT_NEAR(change, 8.0, 1e-9);
  EXPECT_EQ(relxcc, change);
  EXPECT_EQ(nrlxcc, 1);
  // Node 2 without capacitance, linear: T = (H + Q) / G - TABS, damped by
  // DAMPT 0.5; a change below RELXCC leaves it.
  relxcc = 100.0;
  S4TCLC(cap, 0.5, 5.0, 20, 10, 2, 2, zero, zero, qint, 10, zero, zero, 1e-9, 1.0, 30.0 + tabs, 0.0, 0.0,
         tabs, 5, t, work, relxcc, nrlxcc, change);
  EXPECT_NEAR(change, 25.0, 1e-9);
  EXPECT_NEAR(t[1], 7.0 + 12.5, 1e-9);
  EXPECT_EQ(relxcc, 100.0);
  EXPECT_EQ(nrlxcc, 1);
  // With both kinds of conductor and METHOD bit 1024: one Newton pass from
  // T, so the change is that pass's correction.
  cc::METHOD() = 1024;
  const double g = 1.0, r = 1e-8, h = g * (30.0 + tabs), sr = r * std::pow(30.0 + tabs, 4);
  const double ta = t[1] + tabs;
  const double pass = (h + 2.0 + sr - ta * (g + r * ta * ta * ta)) / (g + 4.0 * r * ta * ta * ta);
  const double before = t[1];
  S4TCLC(cap, 1.0, 5.0, 20, 10, 2, 2, zero, zero, qint, 10, zero, zero, 1e-9, g, h, r, sr, tabs, 5, t, work,
         relxcc, nrlxcc, change);
  EXPECT_NEAR(t[1] - before, pass, 1e-9);
}

TEST_F(FwbkSteps, S4tclcRunawayEndsTheRun) {
  std::vector<double> t{50.0}, work(4, 0.0);
  const std::vector<double> cap{10.0}, zero{0.0};
  double relxcc = 0.0, change = 0.0;
  int nrlxcc = 0;
  for (double h : {1.0e13, static_cast<double>(NAN)}) {
    EXPECT_THROW(S4TCLC(cap, 1.0, 5.0, 4, 10, 1, 1, zero, zero, zero, 1, zero, zero, 1e-9, 1.0, h, 0.0, 0.0,
                        0.0, 2, t, work, relxcc, nrlxcc, change),
                 test::RunEnded);
    const std::vector<Box> m = boxes();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().severity, "FATAL ERROR");
    EXPECT_EQ(m.back().number, 1);
    EXPECT_EQ(m.back().routine, "S4TCLC");
    EXPECT_EQ(m.back().text, "Temperature > 1.0D10 detected@ Node 1 in main model");
    t[0] = 50.0;
  }
}

// SOLCYC repeats SLFWBK until the node under the load 10 + 5 sin(wt) reaches
// its periodic state, T = Q0 / g - Q1 C w / (g^2 + (C w)^2) at the start of a
// period; the trapezoidal rule with steps of 5 s against 600 s leaves about
// (w dt)^2 / 12 of the swing.
TEST_F(FwbkSteps, SolcycRunsIt) {
  constexpr double kC = 1000.0, kG = 2.0, kQ0 = 10.0, kQ1 = 5.0, kPeriod = 600.0;
  ModelStore& s = store();
  s.CAP(1) = kC;
  s.GLIN(1) = kG;
  SETUND(cc::TIMEND());
  cc::OUTINT() = kPeriod;
  cc::DTIMEI() = 5.0;
  cc::RELXCA() = 1.0e-10;
  rec.on_variables1 = [] {
    store().QINT(1) = kQ0 + kQ1 * std::sin(2.0 * std::numbers::pi * cc::TIMEM() / kPeriod);
  };
  SOLCYC("SLFWBK", 1.0e-6, 1.0e10, kPeriod, 500, " ", "NONE");
  const double w = 2.0 * std::numbers::pi / kPeriod;
  EXPECT_NEAR(s.TEMP(1), kQ0 / kG - kQ1 * kC * w / (kG * kG + kC * w * kC * w), 2e-4);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(cc::MODULE().trim(), "SLFWBK");
  EXPECT_TRUE(cc::SOLVER().blank());
  EXPECT_EQ(cc::TIMEO(), 0.0);
}

}  // namespace
}  // namespace tnet
