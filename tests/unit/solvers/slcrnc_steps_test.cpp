// SLCRNC's frame and step control through the blocks it calls: the order of
// the calls and the times each sees, output and event times, rejected and
// repeated steps, the step that no longer advances, and every message.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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

class Steps : public test::RuntimeTest {
 protected:
  // Node 1 (C 100, at 100) cooling through GL 1 to boundary node 2 at 0;
  // run 0 to 10, OUTINT 10, DTIMEI 4, no step limits.
  Steps() {
    test::load_cooling_node();
    test::undefined_controls();
    cc::TIMEO() = 0.0;
    cc::TIMEND() = 10.0;
    cc::OUTINT() = 10.0;
    cc::DTIMEI() = 4.0;
    cc::NLOOP() = 50;
    cc::RELXCA() = 1.0e-9;
  }

  std::vector<Box> boxes() { return test::boxes_in(listing_.lines()); }

  test::CallRecorder rec;
};

// Steps end at 4, 7 and 10: after 4 the 6 left to the output time are more
// than one step and less than two, so they are taken as two steps of 3.
TEST_F(Steps, CallOrderAndTimesOfASolution) {
  const int work = store().FLAGS(flag::kWorkTop), worki = store().FLAGS(flag::kWorkiTop);
  SLCRNC();
  // The linear node converges in the second iteration, so each step calls
  // VARIABLES1 at its start (TIMEM = TIMEO) and in iterations 1 and 2
  // (TIMEM = TIMEN), then VARIABLES2.
  const std::vector<Call> expect{
      {'1', 0, 4, 0, 4, 0},  {'O', 0, 0, 0, 4, 0},                                             // start
      {'1', 0, 4, 0, 4, 0},  {'1', 4, 4, 0, 4, 2},  {'1', 4, 4, 0, 4, 3},  {'2', 4, 4, 0, 4, 3},  // 0 -> 4
      {'1', 4, 7, 4, 3, 3},  {'1', 7, 7, 4, 3, 2},  {'1', 7, 7, 4, 3, 3},  {'2', 7, 7, 4, 3, 3},  // 4 -> 7
      {'1', 7, 10, 7, 3, 3}, {'1', 10, 10, 7, 3, 2}, {'1', 10, 10, 7, 3, 3}, {'2', 10, 10, 7, 3, 3},
      {'O', 10, 10, 7, 3, 3}};  // 7 -> 10 and the output at the end
  EXPECT_EQ(rec.calls, expect);
  EXPECT_EQ(cc::TIMEO(), 10.0);
  EXPECT_EQ(cc::TIMEN(), 10.0);
  EXPECT_EQ(cc::TIMEM(), 10.0);
  EXPECT_EQ(cc::MODULE().trim(), "SLCRNC");
  EXPECT_TRUE(cc::SOLVER().blank());
  EXPECT_EQ(store().FLAGS(flag::kWorkTop), work);
  EXPECT_EQ(store().FLAGS(flag::kWorkiTop), worki);
  EXPECT_TRUE(boxes().empty());
  // A second solver runs in the space given back.
  cc::TIMEND() = 20.0;
  rec.calls.clear();
  SLCRNC();
  EXPECT_EQ(rec.output_times(), (std::vector<double>{10.0, 20.0}));
}

TEST_F(Steps, SolverKindDuringTheRunAndInACycle) {
  std::string seen;
  test::stub_model().variables2 = [&] { seen = std::string(cc::SOLVER().view()); };
  SLCRNC();
  EXPECT_EQ(seen, "TRTH  ");
  cc::SOLVER() = "CYTH";
  cc::TIMEO() = 0.0;
  SLCRNC();
  EXPECT_EQ(seen, "CYTH  ");
  EXPECT_EQ(cc::SOLVER().trim(), "CYTH");
}

TEST_F(Steps, OutputIntervalAndEventTimes) {
  struct Case {
    std::vector<std::pair<int, std::vector<double>>> arrays;
    std::vector<double> ends, outputs;
  } cases[] = {
      {{}, {4, 7, 10}, {0, 10}},
      // A kind-5 time ends a step without an output; kind 6 adds one. The
      // 5 to the event time are more than one step: two of 2.5.
      {{{5, {5.0}}}, {2.5, 5, 7.5, 10}, {0, 10}},
      {{{6, {5.0}}}, {2.5, 5, 7.5, 10}, {0, 5, 10}},
      // A repeating kind-6 array from 1 every 3 (1, 4, 7, 10 within the run).
      {{{6, {1.0, 3.0}}}, {1, 4, 7, 10}, {0, 1, 4, 7, 10}},
  };
  for (const Case& c : cases) {
    test::event_arrays(c.arrays);
    rec.calls.clear();
    cc::TIMEO() = 0.0;
    cc::DTIMEU() = 0.0;
    SLCRNC();
    EXPECT_EQ(rec.step_ends(), c.ends) << c.arrays.size();
    EXPECT_EQ(rec.output_times(), c.outputs) << c.arrays.size();
  }
  // OUTINT 3 within 0 .. 10: outputs at every multiple and at the end.
  test::event_arrays({});
  rec.calls.clear();
  cc::TIMEO() = 0.0;
  cc::OUTINT() = 3.0;
  SLCRNC();
  EXPECT_EQ(rec.output_times(), (std::vector<double>{0, 3, 6, 9, 10}));
}

TEST_F(Steps, FirstStepWithinItsLimits) {
  struct Case {
    double dtimei, dtmin, dtmax, first;
  } cases[] = {{4.0, NAN, 2.0, 2.0}, {0.5, 1.0, NAN, 1.0}, {4.0, 5.0, 2.0, 5.0}};
  for (const Case& c : cases) {
    rec.calls.clear();
    cc::TIMEO() = 0.0;
    cc::DTIMEI() = c.dtimei;
    if (std::isnan(c.dtmin)) SETUND(cc::DTMIN()); else cc::DTMIN() = c.dtmin;
    if (std::isnan(c.dtmax)) SETUND(cc::DTMAX()); else cc::DTMAX() = c.dtmax;
    SLCRNC();
    ASSERT_FALSE(rec.of('2').empty());
    EXPECT_EQ(rec.of('2').front().dtimeu, c.first) << c.dtimei;
  }
}

// A step whose change breaks DTPMAX is repeated from the same start with
// DTIMEU x 0.95 x DTPMAX / change, without a new VARIABLES1 at TIMEO: the
// iterations' VARIABLES1 still see TIMEM at the rejected step's end.
TEST_F(Steps, DtpmaxRejectsAndRepeats) {
  cc::DTPMAX() = 2.0;
  cc::TIMEND() = 4.0;
  cc::OUTINT() = 4.0;
  SLCRNC();
  // The first attempt of 0 -> 4 changes the node by about 3.9.
  const std::vector<Call> v1 = rec.of('1');
  ASSERT_GE(v1.size(), 7u);
  EXPECT_EQ(v1[1].timem, 0.0);  // the step start
  EXPECT_EQ(v1[2].timem, 4.0);  // attempt 1, iterations 1 and 2
  EXPECT_EQ(v1[3].timem, 4.0);
  EXPECT_EQ(v1[4].timem, 4.0);  // the repeat keeps TIMEM ...
  EXPECT_LT(v1[4].timen, 2.2);  // ... while TIMEN moved back
  // The converged Crank-Nicolson change of the attempt: 100 x 0.04 / 1.02.
  const double first_change = 100.0 * 0.04 / 1.02;
  EXPECT_NEAR(v1[4].dtimeu, 4.0 * 0.95 * 2.0 / first_change, 1e-6);
  EXPECT_EQ(v1[4].timeo, 0.0);
  EXPECT_EQ(v1[4].timen, v1[4].dtimeu);
  EXPECT_EQ(rec.step_ends().front(), v1[4].timen);
  EXPECT_EQ(rec.step_ends().back(), 4.0);
  EXPECT_TRUE(boxes().empty());
}

// At DTMIN a step that breaks DTPMAX is accepted and counted; the end
// statistics say in how many.
TEST_F(Steps, DtpmaxCountsAtDtmin) {
  cc::DTIMEI() = 1.0;
  cc::DTMIN() = 1.0;
  cc::DTPMAX() = 0.5;  // every step of 1 changes the node by about 1
  cc::TIMEND() = 9.0;
  cc::OUTINT() = 9.0;
  SLCRNC();
  EXPECT_EQ(rec.step_ends().size(), 9u);
  const std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].severity, "WARNING");
  EXPECT_EQ(m[0].text, "SLCRNC: DTPMAX exceeded in more than 10% of time steps");
  EXPECT_EQ(m[0].number, 6);
  EXPECT_EQ(m[0].routine, "S9SLVE");
}

// The node's changes per step of 1 are 0.995, 0.985, ...: with DTPMAX 0.99
// only the first step breaks it. One counted step in nine gives 1 / 10 (the
// step counter is one more than the steps): "more than"; in ten, 1 / 11.
TEST_F(Steps, OneCountedStepInNineIsTenPercent) {
  struct Case {
    double end;
    int number;
    std::string text;
  } cases[] = {{9.0, 6, "SLCRNC: DTPMAX exceeded in more than 10% of time steps"},
               {10.0, 5, "SLCRNC: DTPMAX exceeded in up to 10% of time steps"}};
  for (const Case& c : cases) {
    ModelStore& s = store();
    s.TEMP(1) = 100.0;
    cc::TIMEO() = 0.0;
    cc::DTIMEI() = 1.0;
    cc::DTMIN() = 1.0;
    cc::DTMAX() = 1.0;
    cc::DTPMAX() = 0.99;
    cc::TIMEND() = c.end;
    cc::OUTINT() = c.end;
    const std::size_t before = boxes().size();
    SLCRNC();
    const std::vector<Box> m = boxes();
    ASSERT_EQ(m.size(), before + 1);
    EXPECT_EQ(m.back().text, c.text);
    EXPECT_EQ(m.back().number, c.number);
  }
}

TEST_F(Steps, DtrocaRejectsOnTheRateChange) {
  // A load switched on at 2 changes the node's rate within the step.
  test::stub_model().variables1 = [this] {
    store().QINT(1) = cc::TIMEM() >= 2.0 ? 500.0 : 0.0;
    rec.record('1')();
  };
  cc::DTROCA() = 1.0;
  SLCRNC();
  // The first step 0 -> 4 sees the load at its end: rate change 5 x 4 = 20
  // and more, so it is shortened to 4 x 0.9 x sqrt(1 / change).
  const std::vector<Call> v1 = rec.of('1');
  ASSERT_GE(v1.size(), 5u);
  EXPECT_LT(v1[4].dtimeu, 4.0);
  EXPECT_EQ(v1[4].timeo, 0.0);
  EXPECT_EQ(v1[4].timem, 4.0);
  EXPECT_EQ(rec.step_ends().back(), 10.0);
}

TEST_F(Steps, MethodBitTwoCallsVariablesOneInEveryIteration) {
  // A criterion that no change meets: NLOOP - 1 = 4 iterations.
  cc::RELXCA() = -1.0;
  cc::NLOOP() = 5;
  cc::TIMEND() = 4.0;
  cc::OUTINT() = 4.0;
  SLCRNC();
  EXPECT_EQ(rec.of('1').size(), 1u + 1u + 2u);
  rec.calls.clear();
  cc::TIMEO() = 0.0;
  cc::METHOD() = 2;
  SLCRNC();
  EXPECT_EQ(rec.of('1').size(), 1u + 1u + 4u);
  const std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 4u);  // per run: the step's FAILURE and the RELXCA warning
  EXPECT_EQ(m[0].severity, "FAILURE");
  EXPECT_EQ(m[0].text, "SLCRNC: Solution failed to converge@NLOOP exceeded");
  EXPECT_EQ(m[0].routine, "S9NewT");
  EXPECT_EQ(m[0].number, 2);
  EXPECT_EQ(m[1].text, "SLCRNC: RELXCA exceeded in more than 10% of time steps");
  EXPECT_EQ(m[1].number, 4);
}

TEST_F(Steps, NloopOfTwoMakesOneIteration) {
  cc::RELXCA() = 0.0;
  cc::NLOOP() = 2;
  cc::TIMEND() = 4.0;
  cc::OUTINT() = 4.0;
  SLCRNC();
  EXPECT_EQ(rec.of('1').size(), 3u);
  EXPECT_EQ(rec.of('2').front().loopct, 2);
}

TEST_F(Steps, EndNotAfterStartSkipsTheSolution) {
  const int work = store().FLAGS(flag::kWorkTop), worki = store().FLAGS(flag::kWorkiTop);
  for (double end : {0.0, static_cast<double>(NAN)}) {
    rec.calls.clear();
    if (std::isnan(end)) SETUND(cc::TIMEND()); else cc::TIMEND() = end;
    SLCRNC();
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(store().FLAGS(flag::kWorkTop), work);
    EXPECT_EQ(store().FLAGS(flag::kWorkiTop), worki);
    EXPECT_TRUE(cc::SOLVER().blank());
  }
  const std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].severity, "FAILURE");
  EXPECT_EQ(m[0].number, 1);
  EXPECT_EQ(m[0].routine, "SLCRNC");
  EXPECT_EQ(m[0].text, "SLCRNC: TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions");
}

TEST_F(Steps, OutintDefaultWarnsOnce) {
  SETUND(cc::OUTINT());
  SLCRNC();
  EXPECT_EQ(cc::OUTINT(), 10.0);
  EXPECT_EQ(rec.output_times(), (std::vector<double>{0, 10}));
  cc::TIMEO() = 0.0;
  SLCRNC();
  const std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].severity, "WARNING");
  EXPECT_EQ(m[0].number, 2);
  EXPECT_EQ(m[0].text,
            "SLCRNC: Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User Manual description of "
            "SLCRNC for a list of control constants");
}

TEST_F(Steps, RequiredConstants) {
  struct Case {
    std::string name;
    int number;
  } cases[] = {{"NLOOP", 3}, {"DTIMEI", 4}, {"RELXCA", 5}};
  for (const Case& c : cases) {
    if (c.name == "NLOOP") cc::NLOOP() = SKUNDF();
    if (c.name == "DTIMEI") SETUND(cc::DTIMEI());
    if (c.name == "RELXCA") SETUND(cc::RELXCA());
    EXPECT_THROW(SLCRNC(), test::RunEnded);
    const std::vector<Box> m = boxes();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().severity, "FATAL ERROR");
    EXPECT_EQ(m.back().number, c.number);
    EXPECT_EQ(m.back().text, "SLCRNC: Control constant " + c.name +
                                 " not specified@See User Manual description of SLCRNC for a list of required "
                                 "control constants");
    cc::NLOOP() = 50;
    cc::DTIMEI() = 4.0;
    cc::RELXCA() = 1e-9;
  }
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(Steps, WorkSpaceShortage) {
  ModelStore& s = store();
  // 9 N + 1 doubles: WORK top + 19 must not pass DYSTOR.
  s.FLAGS(flag::kWorkTop) = s.FLAGS(flag::kDystor) - 19 + 1 + 123;
  EXPECT_THROW(SLCRNC(), test::RunEnded);
  const std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].number, 6);
  EXPECT_EQ(m[0].text, "SLCRNC: Insufficient work space@An extra       124 words needed, increase DYSTOR on "
                       "$EXECUTION record, see User Manual description of $EXECUTION block");
}

TEST_F(Steps, StepThatNoLongerAdvancesEndsTheRun) {
  const std::string text =
      "SLCRNC: Time step too small, solution cannot advance@See User Manual description of SLCRNC for a list of "
      "control constants";
  auto expect_fatal = [&] {
    EXPECT_THROW(SLCRNC(), test::RunEnded);
    const std::vector<Box> m = boxes();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().severity, "FATAL ERROR");
    EXPECT_EQ(m.back().number, 9);
    EXPECT_EQ(m.back().routine, "SLCRNC");
    EXPECT_EQ(m.back().text, text);
  };
  cc::DTIMEI() = 0.0;  // the first step
  expect_fatal();
  cc::DTIMEI() = 4.0;
  cc::TIMEO() = 0.0;
  cc::OUTINT() = -1.0;  // an output time before the start
  expect_fatal();
  cc::OUTINT() = 10.0;
  cc::TIMEO() = 0.0;
  cc::DTPMAX() = 0.0;  // every retry of zero length, DTMIN not specified
  expect_fatal();
}

TEST_F(Steps, RunawayTemperatures) {
  // A diffusion node without capacitance and without conductors but with a
  // load: quasi-steady, it ends the run in the sweeps.
  ModelStore& s = store();
  s.GLST(1) = 'I';
  s.CAP(1) = 0.0;
  s.QINT(1) = 1.0;
  EXPECT_THROW(SLCRNC(), test::RunEnded);
  std::vector<Box> m = boxes();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back().routine, "S9ARTH");
  EXPECT_EQ(m.back().text, "SLCRNC: Temperature > 1.0D10 detected@ Node 1 in main model");

}

// A temperature that is not a number counts as a runaway one: a boundary
// neighbour that VARIABLES1 makes NaN in the iterations gives the runaway
// block and the FATAL ERROR of the iterations; at the step start, the
// predictor's.
TEST_F(Steps, NotANumberIsARunawayTemperature) {
  test::stub_model().variables1 = [] {
    if (cc::TIMEM() > 0.0) store().TEMP(2) = NAN;
  };
  EXPECT_THROW(SLCRNC(), test::RunEnded);
  const std::string text = listing_.text();
  EXPECT_NE(text.find(" TEMPERATURE GREATER THAN 1.0E10 DETECTED"), std::string::npos);
  EXPECT_NE(text.find(" AT NODE NUMBER          1 IN SUBMODEL"), std::string::npos);
  std::vector<Box> m = boxes();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back().routine, "S9NewT");
  EXPECT_EQ(m.back().number, 1);
  EXPECT_EQ(m.back().text, "SLCRNC: Temperature > 1.0D10 detected@ Node 1 in main model");
}

TEST_F(Steps, RunawayInThePredictor) {
  test::stub_model().variables1 = [] { store().TEMP(2) = 1.0e12; };
  EXPECT_THROW(SLCRNC(), test::RunEnded);
  std::vector<Box> m = boxes();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back().routine, "S9LOP1");
  EXPECT_EQ(m.back().text, "SLCRNC: Temperature > 1.0D10 detected@ Node 1 in main model");
}

}  // namespace
}  // namespace tnet
