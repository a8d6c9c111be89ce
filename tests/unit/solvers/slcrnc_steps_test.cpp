// SLCRNC's step control through the blocks it calls: rejected and repeated
// steps, the iterations and their VARIABLES1 calls, the statistics, the
// retry that no longer advances, and the runaway temperatures. Its frame is
// checked with the other solvers' in frame_contract_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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

class Steps : public test::TransientSteps {
 protected:
  // Node 1 (C 100, at 100) cooling through GL 1 to boundary node 2 at 0;
  // run 0 to 10, OUTINT 10, DTIMEI 4, no step limits.
  Steps() {
    test::load_cooling_node();
    run_from_zero(10.0);
    cc::DTIMEI() = 4.0;
    cc::NLOOP() = 50;
    cc::RELXCA() = 1.0e-9;
  }
};

// A step whose change breaks DTPMAX is repeated from the same start with
// DTIMEU x 0.95 x DTPMAX / change, without a new VARIABLES1 at TIMEO: the
// iterations' VARIABLES1 see TIMEM moved with TIMEN to the shorter step's
// end.
TEST_F(Steps, DtpmaxRejectsAndRepeats) {
  cc::DTPMAX() = 2.0;
  cc::TIMEND() = 4.0;
  cc::OUTINT() = 4.0;
  SLCRNC();
  // The first attempt of 0 -> 4 changes the node by about 3.9.
  const std::vector<BlockCall> v1 = rec.of('1');
  ASSERT_GE(v1.size(), 7u);
  EXPECT_EQ(v1[1].timem, 0.0);  // the step start
  EXPECT_EQ(v1[2].timem, 4.0);  // attempt 1, iterations 1 and 2
  EXPECT_EQ(v1[3].timem, 4.0);
  EXPECT_LT(v1[4].timen, 2.2);          // the repeat moves TIMEN back ...
  EXPECT_EQ(v1[4].timem, v1[4].timen);  // ... and TIMEM with it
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
  rec.on_variables1 = [] { store().QINT(1) = cc::TIMEM() >= 2.0 ? 500.0 : 0.0; };
  cc::DTROCA() = 1.0;
  SLCRNC();
  // The first step 0 -> 4 sees the load at its end: rate change 5 x 4 = 20
  // and more, so it is shortened to 4 x 0.9 x sqrt(1 / change), its
  // iterations reading the loads at the shorter step's end.
  const std::vector<BlockCall> v1 = rec.of('1');
  ASSERT_GE(v1.size(), 5u);
  EXPECT_LT(v1[4].dtimeu, 4.0);
  EXPECT_EQ(v1[4].timeo, 0.0);
  EXPECT_EQ(v1[4].timem, v1[4].timen);
  EXPECT_EQ(v1[4].timen, v1[4].dtimeu);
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
  rec.clear();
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

// Every retry of zero length (DTPMAX 0, DTMIN not specified): the step no
// longer advances.
TEST_F(Steps, RetryThatNoLongerAdvancesEndsTheRun) {
  cc::DTPMAX() = 0.0;
  EXPECT_THROW(SLCRNC(), test::RunEnded);
  const std::vector<Box> m = boxes();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back().severity, "FATAL ERROR");
  EXPECT_EQ(m.back().number, 9);
  EXPECT_EQ(m.back().routine, "SLCRNC");
  EXPECT_EQ(
      m.back().text,
      "SLCRNC: Time step too small, solution cannot advance@See User Manual description of SLCRNC for a list of control constants");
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
  rec.on_variables1 = [] {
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
  rec.on_variables1 = [] { store().TEMP(2) = 1.0e12; };
  EXPECT_THROW(SLCRNC(), test::RunEnded);
  std::vector<Box> m = boxes();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back().routine, "S9LOP1");
  EXPECT_EQ(m.back().text, "SLCRNC: Temperature > 1.0D10 detected@ Node 1 in main model");
}

}  // namespace
}  // namespace tnet
