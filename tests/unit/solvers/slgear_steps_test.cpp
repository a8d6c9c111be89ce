// SLGEAR and SLGRDJ through the blocks they call: interpolated outputs, the
// choice of the step, rejected steps, the runs that end at or before time 0,
// and the messages of their steps and correctors. Most cases run both
// solvers: they share everything but the corrector. Their frame is checked
// with the other solvers' in frame_contract_test.cpp.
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
#include "support/block_calls.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

using test::BlockCall;
using test::Box;
using test::Network;

struct Solver {
  const char* name;
  void (*run)();
};
TNET_PRINT_CASE_AS(Solver, name)
const Solver kGear{"SLGEAR", &SLGEAR};
const Solver kGrdj{"SLGRDJ", &SLGRDJ};

class GearSteps : public test::TransientSteps, public ::testing::WithParamInterface<Solver> {
 protected:
  // Node 1 (C 100, at 100) cooling through GL 1 to boundary node 2 at 0;
  // run 0 to 10, OUTINT 10, DTIMEI 4, no step limits. Each block call
  // records node 1's temperature.
  GearSteps() {
    test::load_cooling_node();
    controls();
    rec.probe = [] { return store().TEMP(1); };
  }
  static void controls() {
    run_from_zero(10.0);
    cc::DTIMEI() = 4.0;
    cc::DTIMEU() = 0.0;
    cc::NLOOP() = 50;
    // The iterations of the linear node settle at the second whatever
    // RELXCA; 1E-3 passes the step tests of the 4-s steps (estimates
    // about 2E-4).
    cc::RELXCA() = 1.0e-3;
  }
  void run() { GetParam().run(); }
  std::string name() const { return GetParam().name; }

  std::vector<double> steps() const {
    std::vector<double> r;
    for (const BlockCall& c : rec.of('2')) r.push_back(c.timen - c.timeo);
    return r;
  }
};

// The output at the end shows the temperature of the last step; afterwards
// TEMP is the absolute temperature of the history less TABS.
TEST_P(GearSteps, OutputAtTheEndShowsTheLastStep) {
  run();
  EXPECT_EQ(rec.step_ends(), (std::vector<double>{4, 7, 10}));
  EXPECT_EQ(rec.calls().back().block, 'O');
  EXPECT_EQ(rec.calls().back().probe, rec.of('2').back().probe);
  EXPECT_NEAR(store().TEMP(1), rec.of('2').back().probe, 1e-12);
}

// Outputs between step ends take the temperatures of the history's
// polynomial through the newest k + 1 step ends. In the first three steps
// (order 1) that is the straight line between the step's ends: steps of 2
// end at 2, 4 and 6, the output at 5 lies between 4 and 6.
TEST_P(GearSteps, OutputsAreInterpolated) {
  cc::OUTINT() = 5.0;
  cc::DTIMEI() = 2.0;
  cc::TIMEND() = 6.0;
  run();
  EXPECT_EQ(rec.step_ends(), (std::vector<double>{2, 4, 6}));
  ASSERT_EQ(rec.output_times(), (std::vector<double>{0, 5, 6}));
  const double t4 = rec.of('2')[1].probe, t6 = rec.of('2')[2].probe;
  EXPECT_NEAR(rec.of('O')[1].probe, t6 + (5.0 - 6.0) / (6.0 - 4.0) * (t6 - t4), 1e-12);
  EXPECT_NEAR(rec.of('O')[2].probe, t6, 1e-12);
  // VARIABLES1 runs before every output but the start's, at the output
  // time; the temperatures after an output are those of the step again.
  const std::vector<BlockCall>& all = rec.calls();
  for (std::size_t k = 3; k < all.size(); ++k) {
    if (all[k].block == 'O') {
      EXPECT_EQ(all[k - 1].block, '1');
      EXPECT_EQ(all[k - 1].timen, all[k].timen);
    }
  }
  EXPECT_NEAR(store().TEMP(1), t6, 1e-12);
}

// Later outputs, at every 1 s while the steps follow the tolerance: each
// lies on the exact solution through the last step end before it, within
// the error the tolerance allows a step (RELXCA x the node's scale, 373 K:
// about 4E-7).
TEST_P(GearSteps, LaterOutputsFollowTheSolution) {
  cc::OUTINT() = 1.0;
  cc::DTIMEI() = 2.0;
  cc::RELXCA() = 1.0e-9;
  run();
  const std::vector<BlockCall> v2 = rec.of('2'), out = rec.of('O');
  ASSERT_EQ(out.size(), 11u);
  int between = 0;
  for (std::size_t k = 7; k < out.size(); ++k) {
    const double t = out[k].timen;
    EXPECT_EQ(t, static_cast<double>(k));
    std::size_t a = 0;
    while (a + 1 < v2.size() && v2[a + 1].timen <= t) ++a;
    between += v2[a].timen < t;
    EXPECT_NEAR(out[k].probe, v2[a].probe * std::exp(-(t - v2[a].timen) / 100.0), 1e-6) << t;
  }
  EXPECT_GT(between, 0);
}

// A node in equilibrium with its boundary: every difference is 0, so at each
// choice every order's factor is its cap and order 1 with 10 wins. The
// first choice comes at the third step, the next ones three steps later;
// DTMAX limits the growth.
TEST_P(GearSteps, StepGrowsTenfoldWithoutErrors) {
  store().TEMP(1) = 0.0;
  cc::DTIMEI() = 1.0;
  cc::DTMAX() = 50.0;
  cc::TIMEND() = 383.0;
  cc::OUTINT() = 383.0;
  run();
  EXPECT_EQ(steps(), (std::vector<double>{1, 1, 1, 10, 10, 10, 50, 50, 50, 50, 50, 50, 50}));
}

// With an error tolerance the step follows the error estimates: a smaller
// RELXCA takes more steps, and the order rises above 1 (fewer steps than
// order 1 would need for the same accuracy).
TEST_P(GearSteps, StepFollowsTheTolerance) {
  cc::TIMEND() = 300.0;
  cc::OUTINT() = 300.0;
  cc::DTIMEI() = 1.0;
  std::vector<std::size_t> counts;
  std::vector<double> errors;
  for (double relxca : {1e-5, 1e-7}) {
    rec.clear();
    store().TEMP(1) = 100.0;
    cc::TIMEO() = 0.0;
    cc::RELXCA() = relxca;
    run();
    counts.push_back(rec.of('2').size());
    errors.push_back(std::abs(store().TEMP(1) - 100.0 * std::exp(-3.0)));
  }
  EXPECT_LT(counts[0], counts[1]);
  EXPECT_LT(errors[1], errors[0]);
  // Backward Euler (order 1) with n equal steps over 3 time constants is
  // off by about 3^2 / (2 n) of the value; the runs do far better with their
  // step counts.
  for (std::size_t k = 0; k < counts.size(); ++k)
    EXPECT_LT(errors[k], 0.1 * 9.0 / (2.0 * static_cast<double>(counts[k])) * 100.0 * std::exp(-3.0)) << k;
}

// Cases of SLGRDJ alone.
class GrdjSteps : public GearSteps {};

// SLGRDJ's corrections grow when the load jumps between iterations: the
// attempt is given up and repeated from the same start with DTIMEU x 0.9 x
// RELXCA / RELXCC, the temperatures of the start, no VARIABLES2. (SLGEAR
// does not give up; it converges on the new load.)
TEST_P(GrdjSteps, GrowingCorrectionsRejectTheStep) {
  bool jump = true;
  rec.on_variables1 = [&] { store().QINT(1) = jump && cc::LOOPCT() == 2 ? 1000.0 : 0.0; };
  rec.on_variables2 = [&] { jump = false; };
  cc::RELXCA() = 1.0e-3;
  run();
  const std::vector<BlockCall> v1 = rec.of('1');
  ASSERT_GE(v1.size(), 4u);
  // Iteration 1 gives the step's backward-Euler change without the load;
  // iteration 2 then moves the node by the load over its diagonal,
  // 1000 / (100 / 4 + 1): the step is given up.
  EXPECT_EQ(v1[3].loopct, 1);
  EXPECT_EQ(v1[3].timeo, 0.0);
  EXPECT_EQ(v1[3].probe, 100.0);  // the start temperatures again
  const double h = v1[3].dtimeu;
  EXPECT_EQ(v1[3].timen, h);
  EXPECT_EQ(v1[3].timem, h);  // the loads of the step's end
  EXPECT_NEAR(h, 4.0 * 0.9 * 1.0e-3 / (1000.0 / 26.0), 1e-15);
  EXPECT_EQ(rec.of('2').front().timen, h);
  EXPECT_EQ(rec.step_ends().back(), 10.0);
  EXPECT_TRUE(boxes().empty());
}

TEST_P(GrdjSteps, RejectedStepMeetsDtmin) {
  // The load jumps in the second iteration of the attempts that end at 4.
  double jump_at = 4.0;
  rec.on_variables1 = [&] { store().QINT(1) = cc::LOOPCT() == 2 && cc::TIMEN() == jump_at ? 1000.0 : 0.0; };
  cc::RELXCA() = 1.0e-3;
  cc::DTMIN() = 1.0;
  run();
  // The repeat takes DTMIN.
  EXPECT_EQ(rec.of('1')[3].dtimeu, 1.0);
  EXPECT_EQ(rec.of('2').front().timen, 1.0);
  // A step already at DTMIN that is rejected ends the run, with SLGEAR's
  // text for both solvers; its second line says that the corrector did not
  // converge (its corrections grew), not that a load switched inside it.
  jump_at = 1.0;
  cc::TIMEO() = 0.0;
  cc::DTIMEI() = 1.0;
  EXPECT_THROW(run(), test::RunEnded);
  // The second line says where the step stood and what to do
  // (slgear_dtmin_test.cpp).
  expect_last_box(
      "FATAL ERROR", 1, "S5TSET",
      "SLGEAR: Required timestep is less than DTMIN@The step from TIMEO = 0.000000E+00 s to "
      "1.000000E+00 s at DTMIN = 1.000000E+00 s: the corrector does not converge on it (its "
      "corrections grow); where a capacitance, a conductor or a load changes steeply with "
      "temperature (a phase band's edge, a law's kink, a thermostat), widen or smooth that change; "
      "where one changes at once within the step, give that time as an event time; or lower DTMIN");
}

// A corrector that does not settle within NLOOP iterations gives its step
// back, to be taken again a quarter as long, ten times in a row at most;
// then, or at DTMIN, the run ends.
class GearNloop : public GearSteps {
 protected:
  void expect_end(int attempts, double last_step) {
    cc::NLOOP() = 2;
    cc::RELXCA() = -1.0;
    EXPECT_THROW(run(), test::RunEnded);
    expect_last_box("FATAL ERROR", 1, name() == "SLGEAR" ? "S5CONV" : "S6CONV",
                    name() + ": Failed to converge within NLOOP iterations");
    EXPECT_EQ(rec.of('1').back().loopct, 2);
    // The start's call, then NLOOP calls on each attempt of the first step.
    EXPECT_EQ(rec.of('1').size(), 1 + 2 * attempts);
    EXPECT_EQ(rec.of('1').back().timen, last_step);
  }
};

TEST_P(GearNloop, NloopExceeded) { expect_end(11, 4.0 / 1048576.0); }

TEST_P(GearNloop, NloopExceededAtDtmin) {
  cc::DTMIN() = 4.0;
  expect_end(1, 4.0);
}

// A rejection that shrinks the step to 0 (RELXCA 0, DTMIN not specified).
TEST_P(GrdjSteps, RejectionToAZeroStepEndsTheRun) {
  rec.on_variables1 = [] { store().QINT(1) = cc::LOOPCT() == 2 ? 1000.0 : 0.0; };
  cc::RELXCA() = 0.0;
  EXPECT_THROW(run(), test::RunEnded);
  expect_last_box("FATAL ERROR", 6, name(),
                  name() + ": Time step too small, solution cannot advance@See User Manual description of " +
                      name() + " for a list of control constants");
}

TEST_P(GearSteps, TemperatureThatIsNotANumberEndsTheRun) {
  rec.on_variables1 = [] { store().QINT(1) = cc::LOOPCT() == 2 ? NAN : 0.0; };
  EXPECT_THROW(run(), test::RunEnded);
  expect_last_box("FATAL ERROR", 7, name(), name() + ": Temperature is not a number@ Node 1 in main model");
}

// A finite runaway: the step test sees only the last correction, so the
// update itself ends the run.
TEST_P(GearSteps, TemperatureAbove1E10EndsTheRun) {
  rec.on_variables1 = [] { store().QINT(1) = cc::LOOPCT() == 2 ? 1.0e20 : 0.0; };
  EXPECT_THROW(run(), test::RunEnded);
  expect_last_box("FATAL ERROR", 9, name(), name() + ": Temperature > 1.0D10 detected@ Node 1 in main model");
}

// A diffusion node without capacitance and without an active conductor
// (node 3) has nothing to balance: it keeps its temperature and counts
// settled, and the run goes on to TIMEND without a box.
TEST_P(GearSteps, MasslessNodeWithoutConductorKeepsItsTemperature) {
  Network n;
  n.nodes = {1, 2, 3};
  n.gl = {{1, 2, 1.0}};
  test::load_network(n);
  ModelStore& s = store();
  s.STATUS(1) = 'B';
  s.CAP(2) = 100.0;
  s.TEMP(2) = 50.0;
  s.CAP(3) = 0.0;
  s.TEMP(3) = 35.0;
  controls();
  run();
  EXPECT_EQ(cc::TIMEN(), cc::TIMEND());
  EXPECT_EQ(s.TEMP(3), 35.0);
  EXPECT_TRUE(test::boxes_in(listing_.lines()).empty()) << listing_.text();
}

// TIMEND at or below 0: the run still ends at TIMEND with one output at each
// output time.
TEST_P(GearSteps, RunsEndingAtOrBeforeTimeZero) {
  struct Case {
    double start, end, outint, dtimei;
    std::vector<double> outputs;
  } cases[] = {{-10.0, 0.0, 5.0, 1.0, {-10, -5, 0}},
               {-30.0, -10.0, 10.0, 1.5, {-30, -20, -10}},
               // The first step ends at 0 itself.
               {-10.0, 0.0, 10.0, NAN, {-10, 0}},
               {-10.0, 0.0, 10.0, 10.0, {-10, 0}}};
  for (const Case& c : cases) {
    rec.clear();
    store().TEMP(1) = 100.0;
    cc::TIMEO() = c.start;
    cc::TIMEND() = c.end;
    cc::OUTINT() = c.outint;
    if (std::isnan(c.dtimei))
      SETUND(cc::DTIMEI());
    else
      cc::DTIMEI() = c.dtimei;
    run();
    EXPECT_EQ(rec.output_times(), c.outputs) << c.start << " " << c.end;
    EXPECT_EQ(rec.step_ends().back(), c.end);
    EXPECT_EQ(cc::TIMEO(), c.end);
    EXPECT_NEAR(store().TEMP(1), 100.0 * std::exp(-(c.end - c.start) / 100.0), 0.5);
  }
  EXPECT_TRUE(boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Both, GearSteps, ::testing::Values(kGear, kGrdj), test::NameBy<&Solver::name>{});
INSTANTIATE_TEST_SUITE_P(Both, GearNloop, ::testing::Values(kGear, kGrdj), test::NameBy<&Solver::name>{});
INSTANTIATE_TEST_SUITE_P(Diagonal, GrdjSteps, ::testing::Values(kGrdj), test::NameBy<&Solver::name>{});

}  // namespace
}  // namespace tnet
