// SLFRWD's steps through the blocks it calls: the explicit update, the step
// taken from the stability limit CSGMIN and its limits, the sweeps over the
// nodes without capacitance and their statistics, the runaway temperatures;
// and SOLCYC running it. Its frame is checked with the other solvers' in
// frame_contract_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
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

using test::Box;
using test::Network;

class FrwdSteps : public test::TransientSteps {
 protected:
  // Node 1 (C 100, at 100) cooling through GL 1 to boundary node 2 at 0
  // (CSGMIN 100); run 0 to 10, OUTINT 10, DTMAX 4.
  FrwdSteps() {
    test::load_cooling_node();
    controls();
  }
  // The settings of the fixture's run, also after loading another network.
  static void controls() {
    run_from_zero(10.0);
    cc::DTMAX() = 4.0;
    cc::DTIMEU() = 0.0;
  }
};

// Steps of 4, 3 and 3 (DTMAX and the frame's halving) by Euler's explicit
// rule. Without NLOOP each step makes one sweep, and NLOOP and RELXCA keep
// their defaults after the run.
TEST_F(FrwdSteps, ExplicitStepsWithoutNloop) {
  SLFRWD();
  EXPECT_EQ(rec.step_ends(), (std::vector<double>{4, 7, 10}));
  for (const test::BlockCall& c : rec.of('2')) EXPECT_EQ(c.loopct, 1);
  EXPECT_EQ(cc::NLOOP(), 1);
  EXPECT_EQ(cc::RELXCA(), 1.0e10);
  EXPECT_TRUE(boxes().empty());
  // T (1 - dt / 100) per step.
  EXPECT_NEAR(store().TEMP(1), 100.0 * 0.96 * 0.97 * 0.97, 1e-10);
}

// The step is 0.95 x CSGMIN, the smallest C / G over the nodes at the
// temperatures the step starts from, a radiative conductor counted at the
// slope of its flow. Node 1 (C 100, at 400 K) radiates through GR 1 to space
// at 0 K: C / G = C / (4 STEFAN T^3), 6.9 s at 400 K. Each step of 0.95 of
// that takes node 1 a share 0.95 / 4 of the way to 0 K (its flow is
// STEFAN T^4), so its limit grows by (1 - 0.2375)^-3 per step until node 2
// (C 1000, GL 1: C / G = 1000) sets the step at 950 s.
TEST_F(FrwdSteps, StepFromTheStabilityLimit) {
  Network n;
  n.nodes = {1, 2, 3};
  n.gr = {{1, 3, 1.0}};
  n.gl = {{2, 3, 1.0}};
  test::load_network(n);
  ModelStore& s = store();
  s.STATUS(3) = 'B';
  s.CAP(1) = 100.0;
  s.CAP(2) = 1000.0;
  s.TEMP(1) = 400.0;
  s.TEMP(2) = 10.0;
  s.TEMP(3) = 0.0;
  controls();
  cc::TABS() = 0.0;
  SETUND(cc::DTMAX());
  restart(20000.0);
  std::vector<double> steps;
  std::vector<int> limiting;
  rec.on_variables2 = [&] {
    steps.push_back(cc::TIMEN() - cc::TIMEO());
    limiting.push_back(cc::NCSGMN());
  };
  const double sigma = cc::STEFAN();
  SLFRWD();
  // The expected steps: node 1's limit while it is below node 2's.
  std::vector<double> expected;
  for (double t = 400.0;; t *= 1.0 - 0.95 / 4.0) {
    const double step = 0.95 * 100.0 / (4.0 * sigma * t * t * t);
    if (step > 950.0) break;
    expected.push_back(step);
  }
  ASSERT_EQ(expected.size(), 7u);
  ASSERT_GE(steps.size(), expected.size() + 2);
  for (std::size_t k = 0; k < expected.size(); ++k)
    EXPECT_NEAR(steps[k], expected[k], 1e-9 * expected[k]) << k;
  EXPECT_NEAR(steps[expected.size()], 950.0, 1e-9);
  EXPECT_NEAR(steps[expected.size() + 1], 950.0, 1e-9);
  // At VARIABLES2 of a step, the node that limits the next one.
  EXPECT_EQ(limiting[expected.size() - 2], 1);
  EXPECT_EQ(limiting[expected.size() - 1], 2);
  EXPECT_EQ(cc::NCSGMN(), 2);
  EXPECT_EQ(cc::DTIMEI(), 950.0);
}

// The limit is taken on the network reduced by its nodes without
// capacitance: node 1 (C 100, GL 1 to the boundary) with a massless node 3
// tied to it by `tie` and linked to the boundary by `out`. A tie stronger
// than the massless node's other links adds only what it passes on, tie x
// out / (tie + out); a weaker one counts whole. Every step, the call's
// first as well, is 0.95 x 100 over that sum.
TEST_F(FrwdSteps, StepOfTheNetworkReducedByItsMasslessNodes) {
  struct Row {
    const char* what;
    double tie, out, sum;
  };
  const Row rows[] = {
      {"tied only to node 1", 1.0e4, 0.0, 1.0},
      {"tied more strongly than to the boundary", 1.0e4, 1.0, 1.0 + 1.0e4 / 10001.0},
      {"tied more weakly than to the boundary", 1.0, 1.0e4, 2.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test::reset_all();
    Network n;
    n.nodes = {1, 2, 3};
    n.gl = {{1, 2, 1.0}, {1, 3, row.tie}};
    if (row.out > 0.0) n.gl.push_back({3, 2, row.out});
    test::load_network(n);
    ModelStore& s = store();
    s.STATUS(2) = 'B';
    s.CAP(1) = 100.0;
    s.CAP(3) = 0.0;
    s.TEMP(1) = 100.0;
    s.TEMP(2) = 0.0;
    s.TEMP(3) = 100.0;
    controls();
    SETUND(cc::DTMAX());
    test::BlockRecorder steps;
    restart(1000.0);
    SLFRWD();
    const std::vector<double> ends = steps.step_ends();
    ASSERT_GE(ends.size(), 4u);
    const double step = 0.95 * 100.0 / row.sum;
    // The last two steps share what is left to TIMEND.
    for (std::size_t k = 0; k + 2 < ends.size(); ++k)
      EXPECT_NEAR(ends[k] - (k == 0 ? 0.0 : ends[k - 1]), step, 1e-9 * step) << k;
    EXPECT_TRUE(boxes().empty());
  }
}

// The reduced step is stable only from balanced nodes without capacitance:
// one left off its balance by d passes tie x d to its neighbour over a step
// of 0.95 C / G_reduced, about 0.95 x tie / G_reduced times d. Node 1 (C 100
// at 100, GL 1 to the boundary at 0) with a massless node 3 tied to it alone
// by 1E4 starting off its balance, out of the reach of the sweeps' settings
// (NLOOP undefined: RELXCA 1E10) or within the balance tolerance of a short
// first step (5E-4 K at RELXCA 1E-3). Node 3 follows node 1 from the start,
// and node 1 decays by (1 - dt / 100) per step (Euler's rule on
// exp(-t / 100)); at DTMAX 0.25 s within Euler's error of the closed form.
TEST_F(FrwdSteps, FirstStepFromBalancedMasslessNodes) {
  struct Row {
    const char* what;
    int nloop;  // 0: undefined
    double relxca, start;
  };
  const Row rows[] = {
      {"NLOOP undefined", 0, 0.0, 0.0},
      {"NLOOP 100, RELXCA 1E-3, 5E-4 K off", 100, 1.0e-3, 100.0 - 5.0e-4},
  };
  const double dtmaxes[] = {-1.0, 0.25};  // -1: undefined
  for (const Row& row : rows) {
    for (const double dtmax : dtmaxes) {
      SCOPED_TRACE(std::string(row.what) + (dtmax > 0.0 ? ", DTMAX 0.25" : ", DTMAX undefined"));
      test::reset_all();
      Network n;
      n.nodes = {1, 2, 3};
      n.gl = {{1, 2, 1.0}, {1, 3, 1.0e4}};
      test::load_network(n);
      ModelStore& s = store();
      s.STATUS(2) = 'B';
      s.CAP(1) = 100.0;
      s.CAP(3) = 0.0;
      s.TEMP(1) = 100.0;
      s.TEMP(2) = 0.0;
      s.TEMP(3) = row.start;
      controls();
      SETUND(cc::DTMAX());
      if (dtmax > 0.0) cc::DTMAX() = dtmax;
      if (row.nloop > 0) {
        cc::NLOOP() = row.nloop;
        cc::RELXCA() = row.relxca;
      }
      cc::OUTINT() = 25.0;
      // The largest departures from Euler's rule and of node 3 from node 1
      // at the step ends.
      double euler = 100.0, last = 0.0, off_euler = 0.0, off_follow = 0.0;
      test::BlockRecorder calls;
      calls.on_variables2 = [&] {
        euler *= 1.0 - (cc::TIMEN() - last) / 100.0;
        last = cc::TIMEN();
        off_euler = std::max(off_euler, std::abs(s.TEMP(1) - euler));
        off_follow = std::max(off_follow, std::abs(s.TEMP(3) - s.TEMP(1)));
      };
      restart(100.0);
      SLFRWD();
      EXPECT_EQ(last, 100.0);
      EXPECT_LT(off_euler, 1e-9);
      EXPECT_LT(off_follow, 1e-9);
      if (dtmax > 0.0) {
        EXPECT_NEAR(s.TEMP(1), 100.0 * std::exp(-1.0), 0.05);
      }
      EXPECT_TRUE(boxes().empty());
    }
  }
}

// DTMIN above DTMAX: the first step takes DTMAX then DTMIN, later ones DTMIN
// then DTMAX. No node with a capacitance and a conductance: CSGMIN stays
// 1.0E38 and the steps run to the output times.
TEST_F(FrwdSteps, StepLimits) {
  cc::DTMIN() = 3.0;
  cc::DTMAX() = 2.0;
  restart(10.0);
  SLFRWD();
  EXPECT_EQ(rec.step_ends(), (std::vector<double>{3, 5, 7, 8.5, 10}));
  store().GLST(1) = 'I';
  SETUND(cc::DTMIN());
  SETUND(cc::DTMAX());
  restart(10.0);
  cc::OUTINT() = 5.0;
  SLFRWD();
  EXPECT_EQ(rec.step_ends(), (std::vector<double>{5, 10}));
  EXPECT_EQ(cc::CSGMIN(), 1.0e38);
}

// Node 2 without capacitance between node 1 and the boundary: each sweep
// puts it in balance with node 1's new temperature, so the second sweep
// finds nothing to change.
TEST_F(FrwdSteps, SweepsBalanceTheNodesWithoutCapacitance) {
  Network n;
  n.nodes = {1, 2, 3};
  n.gl = {{1, 2, 2.0}, {2, 3, 1.0}};
  test::load_network(n);
  ModelStore& s = store();
  s.STATUS(3) = 'B';
  s.CAP(1) = 100.0;
  s.TEMP(1) = 100.0;
  s.TEMP(3) = 10.0;
  s.QINT(2) = 3.0;
  controls();
  cc::NLOOP() = 10;
  cc::RELXCA() = 1.0e-9;
  std::vector<int> loops;
  rec.on_variables2 = [&] {
    loops.push_back(cc::LOOPCT());
    EXPECT_NEAR(s.TEMP(2), (2.0 * s.TEMP(1) + 10.0 + 3.0) / 3.0, 1e-9);
  };
  restart(10.0);
  SLFRWD();
  EXPECT_EQ(loops, (std::vector<int>{2, 2, 2}));
  EXPECT_TRUE(boxes().empty());
  // RELXCA not specified: every step makes NLOOP sweeps and counts nothing.
  SETUND(cc::RELXCA());
  loops.clear();
  restart(10.0);
  SLFRWD();
  EXPECT_EQ(loops, (std::vector<int>{10, 10, 10}));
  EXPECT_TRUE(boxes().empty());
}

// The statistics divide by the steps: one counted step in ten is 10 %,
// "more than"; in eleven, "up to".
TEST_F(FrwdSteps, RelxcaStatistics) {
  cc::DTMAX() = 1.0;
  cc::NLOOP() = 1;
  rec.on_variables1 = [] { cc::RELXCA() = cc::TIMEM() > 4.0 && cc::TIMEM() < 5.0 ? -1.0 : 1.0e10; };
  struct Case {
    double end;
    int number;
    std::string text;
  } cases[] = {{10.0, 3, "SLFRWD: RELXCA exceeded in more than 10% of time steps"},
               {11.0, 2, "SLFRWD: RELXCA exceeded in up to 10% of time steps"}};
  for (const Case& c : cases) {
    restart(c.end);
    const std::size_t before = boxes().size();
    SLFRWD();
    EXPECT_EQ(rec.step_ends().size(), static_cast<std::size_t>(c.end));
    const std::vector<Box> m = boxes();
    ASSERT_EQ(m.size(), before + 1);
    EXPECT_EQ(m.back().severity, "WARNING");
    EXPECT_EQ(m.back().routine, "S7SLVE");
    EXPECT_EQ(m.back().number, c.number);
    EXPECT_EQ(m.back().text, c.text);
  }
}

// Runaway temperatures, NaN among them, in the explicit update ("1.0E10")
// and in the sweeps ("1.0D10").
TEST_F(FrwdSteps, RunawayTemperatures) {
  struct Case {
    double boundary;
    bool isolated;
    std::string routine, text;
  } cases[] = {{1.0e12, false, "S7DIFF", "SLFRWD: Temperature > 1.0E10 detected@ Node 1 in main model"},
               {static_cast<double>(NAN), false, "S7DIFF",
                "SLFRWD: Temperature > 1.0E10 detected@ Node 1 in main model"},
               {0.0, true, "S7ARTH", "SLFRWD: Temperature > 1.0D10 detected@ Node 1 in main model"}};
  for (const Case& c : cases) {
    ModelStore& s = store();
    s.TEMP(1) = 100.0;
    restart(10.0);
    rec.on_variables1 = [&] { s.TEMP(2) = cc::TIMEM() > 0.0 ? c.boundary : 0.0; };
    if (c.isolated) {
      s.GLST(1) = 'I';
      s.CAP(1) = 0.0;
      s.QINT(1) = 1.0;
    }
    EXPECT_THROW(SLFRWD(), test::RunEnded);
    const std::vector<Box> m = boxes();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().severity, "FATAL ERROR");
    EXPECT_EQ(m.back().number, 1);
    EXPECT_EQ(m.back().routine, c.routine);
    EXPECT_EQ(m.back().text, c.text);
  }
}

// SOLCYC repeats SLFRWD until the node under the load 10 + 5 sin(wt) reaches
// its periodic state T(t) = Q0 / g + A sin(wt - phi), tan(phi) = C w / g.
// Euler's step h with the load at its middle gains g h^2 T' / 2C per step on
// the exact solution, so its error e follows e' = -a e + a (h / 2) T'
// (a = g / C): at the start of a period e = a (h / 2) A w cos(2 phi) /
// sqrt(a^2 + w^2), about -4.3E-4 for steps of 1 s; what is left is O(h^2).
TEST_F(FrwdSteps, SolcycRunsIt) {
  constexpr double kC = 1000.0, kG = 2.0, kQ0 = 10.0, kQ1 = 5.0, kPeriod = 600.0, kStep = 1.0;
  ModelStore& s = store();
  s.CAP(1) = kC;
  s.GLIN(1) = kG;
  SETUND(cc::TIMEND());
  cc::OUTINT() = kPeriod;
  cc::DTMAX() = kStep;
  rec.on_variables1 = [] {
    store().QINT(1) = kQ0 + kQ1 * std::sin(2.0 * std::numbers::pi * cc::TIMEM() / kPeriod);
  };
  SOLCYC("SLFRWD", 1.0e-6, 1.0e10, kPeriod, 500, " ", "NONE");
  const double w = 2.0 * std::numbers::pi / kPeriod, a = kG / kC, phi = std::atan2(kC * w, kG);
  const double amplitude = kQ1 / std::sqrt(kG * kG + kC * w * kC * w);
  const double exact = kQ0 / kG - amplitude * std::sin(phi);
  const double euler = a * kStep / 2.0 * amplitude * w * std::cos(2.0 * phi) / std::sqrt(a * a + w * w);
  EXPECT_NEAR(s.TEMP(1), exact + euler, 0.05 * std::abs(euler));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(cc::MODULE().trim(), "SLFRWD");
  EXPECT_TRUE(cc::SOLVER().blank());
}

}  // namespace
}  // namespace tnet
