// SLMODE's frame and step control through the blocks it calls: the order of
// the calls and the times each sees, output and event times, rejected and
// repeated steps, the statistics, the work space, every message, and a run
// under SOLCYC.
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
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/stub_model.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

using test::Box;
using test::Call;
using test::Network;

// Both nodes' deviation from the mean of 40 decays with this rate (the
// eigenvalue g (1/C1 + 1/C2)); the modes of this network are exact.
constexpr double kLambda = 3.0 * (1.0 / 200.0 + 1.0 / 600.0);
// 0.95 x CSGMIN, CSGMIN = C1 / g.
const double kDtimei = 0.95 * (200.0 / 3.0);

// The change of node 1 (the largest) over a step of h.
double change(double h) { return 60.0 * (1.0 - std::exp(-kLambda * h)); }

class ModalSteps : public test::RuntimeTest {
 protected:
  // Nodes 1 and 2 (C 200 and 600, at 100 and 20) joined by GL 3; run 0 to
  // 10, OUTINT 10, DTMAX 4 (steps end at 4, 7 and 10), no other limit.
  ModalSteps() {
    two_nodes();
    controls();
  }
  static void two_nodes() {
    Network n;
    n.nodes = {1, 2};
    n.gl = {{1, 2, 3.0}};
    test::load_network(n);
    ModelStore& s = store();
    s.CAP(1) = 200.0;
    s.CAP(2) = 600.0;
    s.TEMP(1) = 100.0;
    s.TEMP(2) = 20.0;
  }
  static void controls() {
    test::undefined_controls();
    cc::TIMEO() = 0.0;
    cc::TIMEND() = 10.0;
    cc::OUTINT() = 10.0;
    cc::DTIMEI() = 1.0;
    cc::DTMAX() = 4.0;
    cc::DTIMEU() = 0.0;
    cc::NLOOP() = 20;
    cc::RELXCA() = 1.0e-9;
  }
  // A fresh run from 0 at the start temperatures.
  void restart() {
    rec.calls.clear();
    store().TEMP(1) = 100.0;
    store().TEMP(2) = 20.0;
    cc::TIMEO() = 0.0;
  }

  std::vector<Box> boxes() { return test::boxes_in(listing_.lines()); }
  // The run must end with this FATAL ERROR.
  void expect_fatal(const std::string& routine, int number, const std::string& text) {
    EXPECT_THROW(SLMODE(), test::RunEnded);
    const std::vector<Box> m = boxes();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().severity, "FATAL ERROR");
    EXPECT_EQ(m.back().routine, routine);
    EXPECT_EQ(m.back().number, number);
    EXPECT_EQ(m.back().text, text);
  }

  test::CallRecorder rec;
};

// VARIABLES1 at the start time, OUTPUTS with the new DTIMEI, VARIABLES1 at
// the middle of the first step, then per step VARIABLES2 and VARIABLES1 at
// the middle of the next one (after the last step too).
TEST_F(ModalSteps, CallOrderAndTimesOfASolution) {
  const int work = store().FLAGS(flag::kWorkTop), worki = store().FLAGS(flag::kWorkiTop);
  SLMODE();
  const std::vector<Call> expect{{'1', 0, 0, 0, 0, 0},    {'O', 0, 0, 0, kDtimei, 0},  // start
                                 {'1', 2, 4, 0, 4, 0},                                 // set-up
                                 {'2', 2, 4, 0, 4, 1},    {'1', 5.5, 7, 4, 3, 1},      // 0 -> 4
                                 {'2', 5.5, 7, 4, 3, 1},  {'1', 8.5, 10, 7, 3, 1},     // 4 -> 7
                                 {'2', 8.5, 10, 7, 3, 1}, {'O', 8.5, 10, 7, 3, 1},
                                 {'1', 8.5, 10, 7, 3, 1}};  // 7 -> 10
  EXPECT_EQ(rec.calls, expect);
  EXPECT_EQ(cc::TIMEO(), 10.0);
  EXPECT_EQ(cc::TIMEN(), 10.0);
  EXPECT_EQ(cc::TIMEM(), 10.0);
  EXPECT_EQ(cc::DTIMEI(), kDtimei);
  EXPECT_DOUBLE_EQ(cc::CSGMIN(), 200.0 / 3.0);
  EXPECT_EQ(cc::NCSGMN(), 1);
  EXPECT_EQ(cc::MODULE().trim(), "SLMODE");
  EXPECT_TRUE(cc::SOLVER().blank());
  EXPECT_EQ(store().FLAGS(flag::kWorkTop), work);
  EXPECT_EQ(store().FLAGS(flag::kWorkiTop), worki);
  EXPECT_TRUE(boxes().empty());
  EXPECT_NEAR(store().TEMP(1), 40.0 + 60.0 * std::exp(-kLambda * 10.0), 1e-10);
  // A second solver runs in the space given back.
  cc::TIMEND() = 20.0;
  rec.calls.clear();
  SLMODE();
  EXPECT_EQ(rec.output_times(), (std::vector<double>{10.0, 20.0}));
}

TEST_F(ModalSteps, SolverKindDuringTheRunAndInACycle) {
  std::string seen;
  test::stub_model().variables2 = [&] { seen = std::string(cc::SOLVER().view()); };
  SLMODE();
  EXPECT_EQ(seen, "TRTH  ");
  cc::SOLVER() = "CYTH";
  restart();
  SLMODE();
  EXPECT_EQ(seen, "CYTH  ");
  EXPECT_EQ(cc::SOLVER().trim(), "CYTH");
}

TEST_F(ModalSteps, OutputIntervalAndEventTimes) {
  struct Case {
    std::vector<std::pair<int, std::vector<double>>> arrays;
    std::vector<double> ends, outputs;
  } cases[] = {
      {{}, {4, 7, 10}, {0, 10}},
      // A kind-5 time ends a step without an output; kind 6 adds one.
      {{{5, {5.0}}}, {2.5, 5, 7.5, 10}, {0, 10}},
      {{{6, {5.0}}}, {2.5, 5, 7.5, 10}, {0, 5, 10}},
      {{{6, {1.0, 3.0}}}, {1, 4, 7, 10}, {0, 1, 4, 7, 10}},
  };
  for (const Case& c : cases) {
    test::event_arrays(c.arrays);
    restart();
    SLMODE();
    EXPECT_EQ(rec.step_ends(), c.ends) << c.arrays.size();
    EXPECT_EQ(rec.output_times(), c.outputs) << c.arrays.size();
    // Whatever the steps, the answer is the exact one.
    EXPECT_NEAR(store().TEMP(1), 40.0 + 60.0 * std::exp(-kLambda * 10.0), 1e-10);
  }
  test::event_arrays({});
  restart();
  cc::OUTINT() = 3.0;
  SLMODE();
  EXPECT_EQ(rec.output_times(), (std::vector<double>{0, 3, 6, 9, 10}));
}

// DTIMEI is replaced by 0.95 x CSGMIN whatever it holds; the first step is
// that, at most DTMAX and then at least DTMIN, cut at the output time.
TEST_F(ModalSteps, FirstStepFromTheStabilityLimit) {
  struct Case {
    double dtimei, dtmin, dtmax, first;
  } cases[] = {{1.0e-3, NAN, 4.0, 4.0}, {1.0e3, NAN, 4.0, 4.0}, {1.0, NAN, NAN, 10.0}, {1.0, 5.0, 2.0, 5.0}};
  for (const Case& c : cases) {
    restart();
    cc::DTIMEI() = c.dtimei;
    if (std::isnan(c.dtmin))
      SETUND(cc::DTMIN());
    else
      cc::DTMIN() = c.dtmin;
    if (std::isnan(c.dtmax))
      SETUND(cc::DTMAX());
    else
      cc::DTMAX() = c.dtmax;
    SLMODE();
    ASSERT_FALSE(rec.of('2').empty());
    EXPECT_EQ(rec.of('2').front().dtimeu, c.first) << c.dtimei;
    EXPECT_EQ(cc::DTIMEI(), kDtimei);
  }
}

// A step whose change D breaks DTPMAX is repeated from the same start over
// DTIMEU x 0.95 x DTPMAX / D, without a block call; the step after it starts
// again from DTIMEI (limited by DTMAX).
TEST_F(ModalSteps, DtpmaxRejectsAndRepeats) {
  cc::DTPMAX() = 2.0;
  SLMODE();
  const double h = 4.0 * 0.95 * 2.0 / change(4.0);
  const std::vector<Call> v1 = rec.of('1'), v2 = rec.of('2');
  ASSERT_GE(v1.size(), 4u);
  ASSERT_GE(v2.size(), 2u);
  EXPECT_EQ(v1[1].timem, 2.0);  // set-up: the middle of the first attempt
  EXPECT_NEAR(v2[0].dtimeu, h, 1e-12);
  EXPECT_EQ(v2[0].timeo, 0.0);
  EXPECT_EQ(v2[0].timen, v2[0].dtimeu);
  EXPECT_EQ(v2[0].timem, v2[0].timen / 2.0);
  EXPECT_LE(change(v2[0].dtimeu), 2.0);
  EXPECT_EQ(v1[2].timeo, v2[0].timen);
  EXPECT_DOUBLE_EQ(v1[2].dtimeu, 4.0);
  EXPECT_EQ(rec.step_ends().back(), 10.0);
  for (const Call& c : v2) EXPECT_LE(c.dtimeu, 4.0);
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
  for (const Call& c : rec.of('2')) EXPECT_EQ(c.loopct, 4);
  std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].routine, "S8SLVE");
  EXPECT_EQ(m[0].number, 5);
  EXPECT_EQ(m[0].text, "SLMODE: RELXCA exceeded in more than 10% of time steps");

  restart();
  cc::RELXCA() = 1.0e-9;
  test::stub_model().variables2 = [] {
    if (cc::TIMEO() == 0.0) cc::RELXCC() = 1.0;
  };
  SLMODE();
  m = boxes();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[1].number, 4);
  EXPECT_EQ(m[1].text, "SLMODE: RELXCA exceeded in up to 10% of time steps");
}

TEST_F(ModalSteps, EndNotAfterStartSkipsTheSolution) {
  const int work = store().FLAGS(flag::kWorkTop), worki = store().FLAGS(flag::kWorkiTop);
  for (double end : {0.0, static_cast<double>(NAN)}) {
    rec.calls.clear();
    if (std::isnan(end))
      SETUND(cc::TIMEND());
    else
      cc::TIMEND() = end;
    SLMODE();
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(store().FLAGS(flag::kWorkTop), work);
    EXPECT_EQ(store().FLAGS(flag::kWorkiTop), worki);
    EXPECT_TRUE(cc::SOLVER().blank());
    EXPECT_EQ(cc::DTIMEI(), 1.0);
  }
  const std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].severity, "FAILURE");
  EXPECT_EQ(m[0].number, 1);
  EXPECT_EQ(m[0].routine, "SLMODE");
  EXPECT_EQ(
      m[0].text,
      "SLMODE: TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions");
}

TEST_F(ModalSteps, OutintDefaultWarnsOnce) {
  SETUND(cc::OUTINT());
  SLMODE();
  EXPECT_EQ(cc::OUTINT(), 10.0);
  EXPECT_EQ(rec.output_times(), (std::vector<double>{0, 10}));
  restart();
  SLMODE();
  const std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].severity, "WARNING");
  EXPECT_EQ(m[0].number, 2);
  EXPECT_EQ(m[0].text,
            "SLMODE: Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User Manual "
            "description of "
            "SLMODE for a list of control constants");
}

TEST_F(ModalSteps, RequiredConstants) {
  struct Case {
    std::string name;
    int number;
  } cases[] = {{"NLOOP", 3}, {"DTIMEI", 4}, {"RELXCA", 5}};
  for (const Case& c : cases) {
    if (c.name == "NLOOP") cc::NLOOP() = SKUNDF();
    if (c.name == "DTIMEI") SETUND(cc::DTIMEI());
    if (c.name == "RELXCA") SETUND(cc::RELXCA());
    expect_fatal(
        "SLMODE", c.number,
        "SLMODE: Control constant " + c.name +
            " not specified@See User Manual description of SLMODE for a list of required control constants");
    controls();
  }
  EXPECT_TRUE(rec.calls.empty());
}

// Two thermal nodes: the layout needs 2M^2 + 3M + max(M^2, 4M + N) = 24
// doubles (more than 3N(N + 1) + 2 = 20) and 20 integers are reserved.
TEST_F(ModalSteps, WorkSpaceCoversTheLayout) {
  ModelStore& s = store();
  const int dystor = s.FLAGS(flag::kDystor);
  const std::string tail =
      " words needed, increase DYSTOR on $EXECUTION record, see User Manual description of $EXECUTION block";
  s.FLAGS(flag::kWorkTop) = dystor - 24 + 1 + 123;
  expect_fatal("SLMODE", 6, "SLMODE: Insufficient work space@An extra       123" + tail);
  s.FLAGS(flag::kWorkTop) = 1;
  s.FLAGS(flag::kWorkiTop) = dystor - 20 + 1 + 7;
  expect_fatal("SLMODE", 6, "SLMODE: Insufficient work space@An extra         7" + tail);

  // Exactly enough: the run never writes past DYSTOR.
  s.FLAGS(flag::kWorkiTop) = 1;
  const int top = 50;
  s.FLAGS(flag::kWorkTop) = top;
  s.FLAGS(flag::kDystor) = top + 24 - 1;
  for (int k = 1; k <= 100; ++k) s.WORK(top + 23 + k) = 12345.0;
  restart();
  SLMODE();
  for (int k = 1; k <= 100; ++k) EXPECT_EQ(s.WORK(top + 23 + k), 12345.0) << k;
  EXPECT_NEAR(s.TEMP(1), 40.0 + 60.0 * std::exp(-kLambda * 10.0), 1e-10);
  EXPECT_EQ(s.FLAGS(flag::kWorkTop), top);
  s.FLAGS(flag::kDystor) = top + 24 - 2;
  expect_fatal("SLMODE", 6, "SLMODE: Insufficient work space@An extra         1" + tail);
}

TEST_F(ModalSteps, NetworksTheModesCannotBeFormedFor) {
  // One capacitive diffusion node (node 2 a boundary), then none.
  store().STATUS(2) = 'B';
  expect_fatal("LEIGEN", 2, "SLMODE: Invalid dimension of conductivity matrix");
  store().STATUS(1) = 'B';
  restart();
  expect_fatal("S8SLVE", 2, "SLMODE: Error copying conductance array to work space");
  // A conductance that is not a number: the decomposition fails.
  test::reset_all();
  two_nodes();
  store().GLIN(1) = NAN;
  controls();
  expect_fatal("LDIAGN", 1, "SLMODE: Failed in Eigen value solution");
}

TEST_F(ModalSteps, StepThatNoLongerAdvancesEndsTheRun) {
  const std::string text =
      "SLMODE: Time step too small, solution cannot advance@See User Manual description of SLMODE for a list "
      "of "
      "control constants";
  cc::DTPMAX() = 0.0;  // the repeat of the first step has length 0
  expect_fatal("SLMODE", 8, text);
  EXPECT_EQ(rec.of('2').size(), 0u);
  cc::DTPMAX() = 100.0;
  restart();
  cc::OUTINT() = -1.0;  // an output time before the start: the first step
  expect_fatal("SLMODE", 8, text);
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
  expect_fatal("S8ARTH", 1, text);
  s.GLST(2) = 'A';
  s.QINT(3) = 0.0;
  cc::TIMEO() = 0.0;
  test::stub_model().variables1 = [] {
    if (cc::TIMEM() > 0.0) store().TEMP(4) = NAN;
  };
  expect_fatal("S8ARTH", 1, text);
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
