// SLMODE's steps and step control through the blocks it calls: exact modal
// steps, rejected and repeated steps, the statistics, the networks whose
// modes cannot be formed, the arithmetic sweeps and their messages, and a
// run under SOLCYC. Its frame is checked with the other solvers' in
// frame_contract_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cyclic/cyclic.hpp"
#include "diagnostics/undefined.hpp"
#include "network.hpp"
#include "reference_networks.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/block_calls.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/stub_model.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

using test::BlockCall;
using test::Box;
using test::Network;

// Both nodes' deviation from the mean of 40 decays with this rate (the
// eigenvalue g (1/C1 + 1/C2)); the modes of this network are exact.
constexpr double kLambda = test::reference::kTwoNodesRate;

// The change of node 1 (the largest) over a step of h.
double change(double h) { return 60.0 * (1.0 - std::exp(-kLambda * h)); }

class ModalSteps : public test::TransientSteps {
 protected:
  // Nodes 1 and 2 (C 200 and 600, at 100 and 20) joined by GL 3; run 0 to
  // 10, OUTINT 10, DTMAX 4 (steps end at 4, 7 and 10), no other limit.
  ModalSteps() {
    test::reference::two_nodes();
    controls();
  }
  static void controls() {
    run_from_zero(10.0);
    cc::DTIMEI() = 1.0;
    cc::DTMAX() = 4.0;
    cc::DTIMEU() = 0.0;
    cc::NLOOP() = 20;
    cc::RELXCA() = 1.0e-9;
  }
  // A fresh run from 0 at the start temperatures.
  void restart() {
    rec.clear();
    store().TEMP(1) = 100.0;
    store().TEMP(2) = 20.0;
    cc::TIMEO() = 0.0;
  }

  // The run must end with this FATAL ERROR.
  void expect_fatal_box(const std::string& routine, int number, const std::string& text) {
    test::expect_fatal(SLMODE);
    expect_last_box("FATAL ERROR", number, routine, text);
  }
};

// Whatever the steps (the frame's 4, 3, 3, or cut at event times), the
// answer is the exact one; CSGMIN is C1 / g of the last temperatures.
TEST_F(ModalSteps, ExactWhateverTheSteps) {
  const std::vector<std::pair<int, std::vector<double>>> arrays[] = {
      {}, {{5, {5.0}}}, {{6, {5.0}}}, {{6, {1.0, 3.0}}}};
  for (const auto& a : arrays) {
    test::event_arrays(a);
    restart();
    SLMODE();
    EXPECT_GE(rec.step_ends().size(), 3u);
    EXPECT_NEAR(store().TEMP(1), 40.0 + 60.0 * std::exp(-kLambda * 10.0), 1e-10) << a.size();
    EXPECT_DOUBLE_EQ(cc::CSGMIN(), 200.0 / 3.0);
    EXPECT_EQ(cc::NCSGMN(), 1);
  }
  EXPECT_TRUE(boxes().empty());
}

// A step whose change D breaks DTPMAX is repeated from the same start over
// DTIMEU x 0.95 x DTPMAX / D, with VARIABLES1 called again at the middle of
// the shorter step for its loads; the step after it starts again from
// DTIMEI (limited by DTMAX).
TEST_F(ModalSteps, DtpmaxRejectsAndRepeats) {
  cc::DTPMAX() = 2.0;
  SLMODE();
  const double h = 4.0 * 0.95 * 2.0 / change(4.0);
  const std::vector<BlockCall> v1 = rec.of('1'), v2 = rec.of('2');
  ASSERT_GE(v1.size(), 5u);
  ASSERT_GE(v2.size(), 2u);
  EXPECT_EQ(v1[1].timem, 2.0);  // set-up: the middle of the first attempt
  EXPECT_NEAR(v2[0].dtimeu, h, 1e-12);
  EXPECT_EQ(v2[0].timeo, 0.0);
  EXPECT_EQ(v2[0].timen, v2[0].dtimeu);
  EXPECT_EQ(v2[0].timem, v2[0].timen / 2.0);
  EXPECT_LE(change(v2[0].dtimeu), 2.0);
  // The repeat's loads: read at the cut step's middle.
  EXPECT_EQ(v1[2].timeo, 0.0);
  EXPECT_EQ(v1[2].timen, v2[0].timen);
  EXPECT_EQ(v1[2].timem, v2[0].timem);
  EXPECT_EQ(v1[3].timeo, v2[0].timen);
  EXPECT_DOUBLE_EQ(v1[3].dtimeu, 4.0);
  EXPECT_EQ(rec.step_ends().back(), 10.0);
  for (const BlockCall& c : v2) EXPECT_LE(c.dtimeu, 4.0);
  EXPECT_TRUE(boxes().empty());
}

// At DTMIN a step that breaks DTPMAX is accepted and counted. Per step of 1
// node 1 changes by 1.188, 1.164, 1.141, ...: with DTPMAX 0.5 all nine steps
// count (9 / 10), with 1.17 only the first: 1 / 10 reads "more than" (the
// fraction is compared with 0.1 itself), 1 / 11 "up to".
TEST_F(ModalSteps, DtpmaxStatistics) {
  struct Case {
    double dtpmax, end;
    int number;
    std::string text;
  } cases[] = {{0.5, 9.0, 7, "SLMODE: DTPMAX exceeded in more than 10% of time steps"},
               {1.17, 9.0, 7, "SLMODE: DTPMAX exceeded in more than 10% of time steps"},
               {1.17, 10.0, 6, "SLMODE: DTPMAX exceeded in up to 10% of time steps"}};
  for (const Case& c : cases) {
    restart();
    cc::DTMIN() = 1.0;
    cc::DTMAX() = 1.0;
    cc::DTPMAX() = c.dtpmax;
    cc::TIMEND() = c.end;
    cc::OUTINT() = c.end;
    const std::size_t before = boxes().size();
    SLMODE();
    EXPECT_EQ(rec.step_ends().size(), static_cast<std::size_t>(c.end));
    const std::vector<Box> m = boxes();
    ASSERT_EQ(m.size(), before + 1);
    EXPECT_EQ(m.back().severity, "WARNING");
    EXPECT_EQ(m.back().routine, "S8SLVE");
    EXPECT_EQ(m.back().number, c.number);
    EXPECT_EQ(m.back().text, c.text);
  }
}

// RELXCC above RELXCA after the sweeps counts the step. With RELXCA below
// 0 every step counts (9 / 10) and the sweeps run NLOOP + 1 times; one step
// in nine (VARIABLES2 leaves RELXCC high once) gives 1 / 10, which reads "up
// to" (the fraction is compared with 0.1 in single precision).
TEST_F(ModalSteps, RelxcaStatistics) {
  cc::DTMIN() = 1.0;
  cc::DTMAX() = 1.0;
  cc::TIMEND() = 9.0;
  cc::OUTINT() = 9.0;
  cc::RELXCA() = -1.0;
  cc::NLOOP() = 3;
  SLMODE();
  for (const BlockCall& c : rec.of('2')) EXPECT_EQ(c.loopct, 4);
  std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].routine, "S8SLVE");
  EXPECT_EQ(m[0].number, 5);
  EXPECT_EQ(m[0].text, "SLMODE: RELXCA exceeded in more than 10% of time steps");

  restart();
  cc::RELXCA() = 1.0e-9;
  rec.on_variables2 = [] {
    if (cc::TIMEO() == 0.0) cc::RELXCC() = 1.0;
  };
  SLMODE();
  m = boxes();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[1].number, 4);
  EXPECT_EQ(m[1].text, "SLMODE: RELXCA exceeded in up to 10% of time steps");
}

TEST_F(ModalSteps, NetworksTheModesCannotBeFormedFor) {
  // One capacitive diffusion node (node 2 a boundary), then none.
  store().STATUS(2) = 'B';
  expect_fatal_box("LEIGEN", 2, "SLMODE: Invalid dimension of conductivity matrix");
  store().STATUS(1) = 'B';
  restart();
  expect_fatal_box("S8SLVE", 2, "SLMODE: Error copying conductance array to work space");
  // A conductance that is not a number: the decomposition fails.
  test::reset_all();
  test::reference::two_nodes();
  store().GLIN(1) = NAN;
  controls();
  expect_fatal_box("LDIAGN", 1, "SLMODE: Failed in Eigen value solution");
}

// DTPMAX 0: the repeat of the first step has length 0.
TEST_F(ModalSteps, RetryThatNoLongerAdvancesEndsTheRun) {
  cc::DTPMAX() = 0.0;
  expect_fatal_box(
      "SLMODE", 8,
      "SLMODE: Time step too small, solution cannot advance@See User Manual description of SLMODE for a list of control constants");
  EXPECT_EQ(rec.of('2').size(), 0u);
}

// Node 3, without capacitance, is an arithmetic node: isolated with a load
// it runs away in the sweeps; joined to a boundary that VARIABLES1 makes
// not a number, its temperature is not a number, which counts as runaway.
TEST_F(ModalSteps, RunawayInTheArithmeticSweeps) {
  test::reset_all();
  Network n;
  n.nodes = {1, 2, 3, 4};
  n.gl = {{1, 2, 3.0}, {3, 4, 1.0}};
  test::load_network(n);
  ModelStore& s = store();
  s.CAP(1) = 200.0;
  s.CAP(2) = 600.0;
  s.CAP(3) = 0.0;
  s.STATUS(4) = 'B';
  controls();
  s.GLST(2) = 'I';
  s.QINT(3) = 1.0;
  const std::string text = "SLMODE: Temperature > 1.0D10 detected@ Node 3 in main model";
  expect_fatal_box("S8ARTH", 1, text);
  s.GLST(2) = 'A';
  s.QINT(3) = 0.0;
  cc::TIMEO() = 0.0;
  test::stub_model().variables1 = [] {  // the store was reset: no recorder
    if (cc::TIMEM() > 0.0) store().TEMP(4) = NAN;
  };
  expect_fatal_box("S8ARTH", 1, text);
}

// A stiff pair (node 1 of 1E-3 J/K tied by GL 1 to node 2, C 1 J/K, GL 1 to
// a boundary) steps at 0.95 ms: the step guard of 999,999 steps, reached
// near 950 s of 2000 s, ends the run with its FATAL ERROR box naming the
// guard, the steps and the time reached.
TEST_F(ModalSteps, StepGuardEndsWithItsBox) {
  test::reset_all();
  Network n;
  n.nodes = {1, 2, 3};
  n.gl = {{1, 2, 1.0}, {2, 3, 1.0}};
  test::load_network(n);
  ModelStore& s = store();
  s.CAP(1) = 1.0e-3;
  s.CAP(2) = 1.0;
  s.STATUS(3) = 'B';
  s.TEMP(1) = s.TEMP(2) = 20.0;
  s.TEMP(3) = 0.0;
  run_from_zero(2000.0);
  cc::DTIMEI() = 1.0;
  cc::NLOOP() = 20;
  cc::RELXCA() = 1.0e-3;
  test::expect_fatal(SLMODE);
  const std::vector<test::Box> m = boxes();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back().severity, "FATAL ERROR");
  EXPECT_EQ(m.back().number, 7);
  EXPECT_EQ(m.back().routine, "S8TMST");
  EXPECT_EQ(m.back().text.rfind("SLMODE: Step guard reached@999999 steps taken to TIMEO = 9.50", 0), 0u)
      << m.back().text;
  EXPECT_NE(m.back().text.find(" of TIMEND = 2.0000E+03"), std::string::npos) << m.back().text;
  EXPECT_EQ(listing_.text().find("Unrecoverable error condition"), std::string::npos);
}

// SOLCYC repeats SLMODE over the period of a load 10 + 5 sin(2 pi t / 600)
// on node 1 (C 1000, GL 2 to a boundary at 0; node 3, C 10, GL 1 to the
// boundary, makes the second matrix node): the periodic state at the start
// of a period is Q0 / g - Q1 C w / (g^2 + (C w)^2). Each step holds the
// load of its middle.
class ModalCycles : public test::RuntimeTest {};

TEST_F(ModalCycles, SolcycRunsSlmodeToItsPeriodicState) {
  constexpr double kC = 1000.0, kG = 2.0, kQ0 = 10.0, kQ1 = 5.0, kPeriod = 600.0;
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
  cc::OUTINT() = kPeriod;
  cc::DTIMEI() = 5.0;
  cc::DTMAX() = 5.0;
  cc::NLOOP() = 100;
  cc::RELXCA() = 1.0e-10;
  int runs = 0;
  test::stub_model().variables1 = [] {
    store().QINT(1) = kQ0 + kQ1 * std::sin(2.0 * std::numbers::pi * cc::TIMEM() / kPeriod);
  };
  test::stub_model().variables2 = [&] {
    if (cc::TIMEN() >= cc::TIMEND()) ++runs;
    EXPECT_EQ(cc::SOLVER().trim(), "CYTH");
  };
  SOLCYC("SLMODE", 1.0e-6, 1.0e10, kPeriod, 500, " ", "NONE");
  const double w = 2.0 * std::numbers::pi / kPeriod;
  const double exact = kQ0 / kG - kQ1 * kC * w / (kG * kG + kC * w * kC * w);
  // Swing 5 / 10.66 = 0.47, (w dt)^2 / 24 = 1.1E-4 of it. G is diagonal
  // here, so the modes are exact.
  EXPECT_NEAR(s.TEMP(1), exact, 1e-4);
  EXPECT_GT(runs, 2);
  EXPECT_EQ(cc::MODULE().trim(), "SLMODE");
  EXPECT_TRUE(cc::SOLVER().blank());
  EXPECT_TRUE(test::boxes_in(listing_.lines()).empty());
}

}  // namespace
}  // namespace tnet
