// SLGEAR and SLGRDJ through the blocks they call: the order of the calls and
// the times each sees, interpolated outputs, event times, the choice of the
// step, rejected steps, the runs that end at or before time 0, and every
// message. Most cases run both solvers: they share everything but the
// corrector.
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
using test::Network;

// A block call as test::Call records it, with node 1's temperature.
struct Call {
  char block;  // '1' VARIABLES1, '2' VARIABLES2, 'O' OUTPUTS
  double timem, timen, timeo, dtimeu;
  int loopct;
  double t1;  // TEMP(1)
};

bool same_times(const Call& a, const Call& b) {
  return a.block == b.block && a.timem == b.timem && a.timen == b.timen && a.timeo == b.timeo &&
         a.dtimeu == b.dtimeu && a.loopct == b.loopct;
}

std::ostream& operator<<(std::ostream& o, const Call& c) {
  return o << c.block << "(M " << c.timem << ", N " << c.timen << ", O " << c.timeo << ", U " << c.dtimeu
           << ", L " << c.loopct << ")";
}

struct Solver {
  const char* name;
  void (*run)();
};
void PrintTo(const Solver& s, std::ostream* o) { *o << s.name; }
const Solver kGear{"SLGEAR", &SLGEAR};
const Solver kGrdj{"SLGRDJ", &SLGRDJ};

class GearSteps : public test::RuntimeTest, public ::testing::WithParamInterface<Solver> {
 protected:
  // Node 1 (C 100, at 100) cooling through GL 1 to boundary node 2 at 0;
  // run 0 to 10, OUTINT 10, DTIMEI 4, no step limits.
  GearSteps() {
    test::load_cooling_node();
    controls();
    test::stub_model().variables1 = record('1');
    test::stub_model().variables2 = record('2');
    test::stub_model().outputs = record('O');
  }
  void controls() {
    test::undefined_controls();
    cc::TIMEO() = 0.0;
    cc::TIMEND() = 10.0;
    cc::OUTINT() = 10.0;
    cc::DTIMEI() = 4.0;
    cc::DTIMEU() = 0.0;
    cc::NLOOP() = 50;
    cc::RELXCA() = 1.0e-9;
  }
  std::function<void()> record(char b) {
    return [this, b] {
      calls.push_back(
          {b, cc::TIMEM(), cc::TIMEN(), cc::TIMEO(), cc::DTIMEU(), cc::LOOPCT(), store().TEMP(1)});
    };
  }
  void run() { GetParam().run(); }
  std::string name() const { return GetParam().name; }

  std::vector<Call> of(char b) const {
    std::vector<Call> r;
    for (const Call& c : calls)
      if (c.block == b) r.push_back(c);
    return r;
  }
  std::vector<double> step_ends() const {
    std::vector<double> r;
    for (const Call& c : of('2')) r.push_back(c.timen);
    return r;
  }
  std::vector<double> steps() const {
    std::vector<double> r;
    for (const Call& c : of('2')) r.push_back(c.timen - c.timeo);
    return r;
  }
  std::vector<double> output_times() const {
    std::vector<double> r;
    for (const Call& c : of('O')) r.push_back(c.timen);
    return r;
  }
  std::vector<Box> boxes() { return test::boxes_in(listing_.lines()); }
  void expect_last(const std::string& severity, int number, const std::string& routine,
                   const std::string& text) {
    const std::vector<Box> m = boxes();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().severity, severity);
    EXPECT_EQ(m.back().number, number);
    EXPECT_EQ(m.back().routine, routine);
    EXPECT_EQ(m.back().text, text);
  }

  std::vector<Call> calls;
};

// The first step is cut to two of 4 and 3 ... : 0 -> 4 (the 10 to the
// output are more than two steps of 4), 4 -> 7 -> 10 (the 6 left are more
// than one step and less than two). The linear node converges in the second
// iteration of each step; the output at 10 follows the last step's
// VARIABLES2 with a VARIABLES1 of its own.
TEST_P(GearSteps, CallOrderAndTimesOfASolution) {
  const int work = store().FLAGS(flag::kWorkTop), worki = store().FLAGS(flag::kWorkiTop);
  run();
  const std::vector<Call> expect{
      {'1', 0, 0, 0, 0, 0, 0},    {'O', 0, 0, 0, 100, 0, 0},                               // start
      {'1', 2, 4, 0, 4, 1, 0},    {'1', 2, 4, 0, 4, 2, 0},    {'2', 2, 4, 0, 4, 2, 0},     // 0 -> 4
      {'1', 5.5, 7, 4, 3, 1, 0},  {'1', 5.5, 7, 4, 3, 2, 0},  {'2', 5.5, 7, 4, 3, 2, 0},   // 4 -> 7
      {'1', 8.5, 10, 7, 3, 1, 0}, {'1', 8.5, 10, 7, 3, 2, 0}, {'2', 8.5, 10, 7, 3, 2, 0},  // 7 -> 10
      {'1', 8.5, 10, 7, 3, 2, 0}, {'O', 8.5, 10, 7, 3, 2, 0}};                             // output
  ASSERT_EQ(calls.size(), expect.size());
  for (std::size_t k = 0; k < calls.size(); ++k)
    EXPECT_TRUE(same_times(calls[k], expect[k])) << k << " " << calls[k];
  EXPECT_EQ(cc::TIMEO(), 10.0);
  EXPECT_EQ(cc::TIMEN(), 10.0);
  EXPECT_EQ(cc::TIMEM(), 10.0);
  EXPECT_EQ(cc::MODULE().trim(), name());
  EXPECT_TRUE(cc::SOLVER().blank());
  EXPECT_EQ(store().FLAGS(flag::kWorkTop), work);
  EXPECT_EQ(store().FLAGS(flag::kWorkiTop), worki);
  EXPECT_TRUE(boxes().empty());
  // The output at the end shows the temperature of the last step.
  // Afterwards TEMP is the absolute temperature of the history less TABS.
  EXPECT_EQ(calls.back().t1, of('2').back().t1);
  EXPECT_NEAR(store().TEMP(1), of('2').back().t1, 1e-12);
  // A second solver runs in the space given back.
  cc::TIMEND() = 20.0;
  calls.clear();
  run();
  EXPECT_EQ(output_times(), (std::vector<double>{10.0, 20.0}));
}

TEST_P(GearSteps, SolverKindDuringTheRunAndInACycle) {
  std::string seen;
  test::stub_model().variables2 = [&] { seen = std::string(cc::SOLVER().view()); };
  run();
  EXPECT_EQ(seen, "TRTH  ");
  cc::SOLVER() = "CYTH";
  cc::TIMEO() = 0.0;
  run();
  EXPECT_EQ(seen, "CYTH  ");
  EXPECT_EQ(cc::SOLVER().trim(), "CYTH");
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
  EXPECT_EQ(step_ends(), (std::vector<double>{2, 4, 6}));
  ASSERT_EQ(output_times(), (std::vector<double>{0, 5, 6}));
  const double t4 = of('2')[1].t1, t6 = of('2')[2].t1;
  EXPECT_NEAR(of('O')[1].t1, t6 + (5.0 - 6.0) / (6.0 - 4.0) * (t6 - t4), 1e-12);
  EXPECT_NEAR(of('O')[2].t1, t6, 1e-12);
  // VARIABLES1 runs before every output but the start's, at the output
  // time; the temperatures after an output are those of the step again.
  for (std::size_t k = 3; k < calls.size(); ++k) {
    if (calls[k].block == 'O') {
      EXPECT_EQ(calls[k - 1].block, '1');
      EXPECT_EQ(calls[k - 1].timen, calls[k].timen);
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
  const std::vector<Call> v2 = of('2'), out = of('O');
  ASSERT_EQ(out.size(), 11u);
  int between = 0;
  for (std::size_t k = 7; k < out.size(); ++k) {
    const double t = out[k].timen;
    EXPECT_EQ(t, static_cast<double>(k));
    std::size_t a = 0;
    while (a + 1 < v2.size() && v2[a + 1].timen <= t) ++a;
    between += v2[a].timen < t;
    EXPECT_NEAR(out[k].t1, v2[a].t1 * std::exp(-(t - v2[a].timen) / 100.0), 1e-6) << t;
  }
  EXPECT_GT(between, 0);
}

TEST_P(GearSteps, EventTimesEndSteps) {
  // A tolerance that lets the step grow tenfold at the first choice.
  cc::RELXCA() = 1.0;
  struct Case {
    std::vector<std::pair<int, std::vector<double>>> arrays;
    std::vector<double> ends, outputs;
  } cases[] = {
      {{}, {4, 7, 10}, {0, 10}},
      // A kind-5 time ends a step without an output; kind 6 adds one. The
      // first step is cut to the event at 5 and halved.
      {{{5, {5.0}}}, {2.5, 5, 7.5, 10}, {0, 10}},
      {{{6, {5.0}}}, {2.5, 5, 7.5, 10}, {0, 5, 10}},
  };
  for (const Case& c : cases) {
    test::event_arrays(c.arrays);
    calls.clear();
    cc::TIMEO() = 0.0;
    run();
    EXPECT_EQ(step_ends(), c.ends) << c.arrays.size();
    EXPECT_EQ(output_times(), c.outputs) << c.arrays.size();
  }
}

TEST_P(GearSteps, FirstStepWithinItsLimits) {
  struct Case {
    double dtimei, dtmin, dtmax, first;
  } cases[] = {{4.0, NAN, 2.0, 2.0},
               {0.5, 1.0, NAN, 1.0},
               {4.0, 5.0, 2.0, 5.0},
               {NAN, NAN, 3.0, 3.0},    // DTIMEI undefined: DTMAX
               {NAN, NAN, NAN, 10.0}};  // nothing limits it: the first output time
  for (const Case& c : cases) {
    calls.clear();
    cc::TIMEO() = 0.0;
    auto set = [](double& x, double v) {
      if (std::isnan(v)) {
        SETUND(x);
      } else {
        x = v;
      }
    };
    set(cc::DTIMEI(), c.dtimei);
    set(cc::DTMIN(), c.dtmin);
    set(cc::DTMAX(), c.dtmax);
    run();
    ASSERT_FALSE(of('2').empty());
    EXPECT_EQ(of('2').front().dtimeu, c.first) << c.dtimei << " " << c.dtmin << " " << c.dtmax;
  }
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
    calls.clear();
    store().TEMP(1) = 100.0;
    cc::TIMEO() = 0.0;
    cc::RELXCA() = relxca;
    run();
    counts.push_back(of('2').size());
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
  test::stub_model().variables1 = [&, rec = record('1')] {
    store().QINT(1) = jump && cc::LOOPCT() == 2 ? 1000.0 : 0.0;
    rec();
  };
  test::stub_model().variables2 = [&, rec = record('2')] {
    jump = false;
    rec();
  };
  cc::RELXCA() = 1.0e-3;
  run();
  const std::vector<Call> v1 = of('1');
  ASSERT_GE(v1.size(), 4u);
  // Iteration 1 gives the step's backward-Euler change without the load;
  // iteration 2 then moves the node by the load over its diagonal,
  // 1000 / (100 / 4 + 1): the step is given up.
  EXPECT_EQ(v1[3].loopct, 1);
  EXPECT_EQ(v1[3].timeo, 0.0);
  EXPECT_EQ(v1[3].t1, 100.0);  // the start temperatures again
  const double h = v1[3].dtimeu;
  EXPECT_EQ(v1[3].timen, h);
  EXPECT_EQ(v1[3].timem, h / 2.0);
  EXPECT_NEAR(h, 4.0 * 0.9 * 1.0e-3 / (1000.0 / 26.0), 1e-15);
  EXPECT_EQ(of('2').front().timen, h);
  EXPECT_EQ(step_ends().back(), 10.0);
  EXPECT_TRUE(boxes().empty());
}

TEST_P(GrdjSteps, RejectedStepMeetsDtmin) {
  // The load jumps in the second iteration of the attempts that end at 4.
  double jump_at = 4.0;
  test::stub_model().variables1 = [&, rec = record('1')] {
    store().QINT(1) = cc::LOOPCT() == 2 && cc::TIMEN() == jump_at ? 1000.0 : 0.0;
    rec();
  };
  cc::RELXCA() = 1.0e-3;
  cc::DTMIN() = 1.0;
  run();
  // The repeat takes DTMIN.
  EXPECT_EQ(of('1')[3].dtimeu, 1.0);
  EXPECT_EQ(of('2').front().timen, 1.0);
  // A step already at DTMIN that is rejected ends the run, with SLGEAR's
  // text for both solvers.
  jump_at = 1.0;
  cc::TIMEO() = 0.0;
  cc::DTIMEI() = 1.0;
  EXPECT_THROW(run(), test::RunEnded);
  expect_last("FATAL ERROR", 1, "S5TSET", "SLGEAR: Required timestep is less than DTMIN");
}

TEST_P(GearSteps, EndNotAfterStartSkipsTheSolution) {
  const int work = store().FLAGS(flag::kWorkTop), worki = store().FLAGS(flag::kWorkiTop);
  for (double end : {0.0, static_cast<double>(NAN)}) {
    calls.clear();
    if (std::isnan(end))
      SETUND(cc::TIMEND());
    else
      cc::TIMEND() = end;
    run();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(store().FLAGS(flag::kWorkTop), work);
    EXPECT_EQ(store().FLAGS(flag::kWorkiTop), worki);
    EXPECT_TRUE(cc::SOLVER().blank());
  }
  const std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].severity, "FAILURE");
  EXPECT_EQ(m[0].number, 1);
  EXPECT_EQ(m[0].routine, name());
  EXPECT_EQ(
      m[0].text,
      name() + ": TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions");
}

TEST_P(GearSteps, OutintDefaultWarnsOnce) {
  SETUND(cc::OUTINT());
  run();
  EXPECT_EQ(cc::OUTINT(), 10.0);
  EXPECT_EQ(output_times(), (std::vector<double>{0, 10}));
  cc::TIMEO() = 0.0;
  run();
  const std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].severity, "WARNING");
  EXPECT_EQ(m[0].number, 2);
  EXPECT_EQ(m[0].routine, name());
  EXPECT_EQ(m[0].text, name() +
                           ": Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User "
                           "Manual description of " +
                           name() + " for a list of control constants");
}

// NLOOP and RELXCA are required, DTIMEI is not.
TEST_P(GearSteps, RequiredConstants) {
  SETUND(cc::DTIMEI());
  cc::NLOOP() = SKUNDF();
  SETUND(cc::RELXCA());
  EXPECT_THROW(run(), test::RunEnded);
  expect_last("FATAL ERROR", 3, name(),
              name() +
                  ": Control constant NLOOP not specified@See User Manual "
                  "description of " +
                  name() + " for a list of required control constants");
  EXPECT_EQ(boxes().size(), 1u);
  cc::NLOOP() = 50;
  EXPECT_THROW(run(), test::RunEnded);
  expect_last("FATAL ERROR", 4, name(),
              name() +
                  ": Control constant RELXCA not specified@See User Manual "
                  "description of " +
                  name() + " for a list of required control constants");
  EXPECT_TRUE(calls.empty());
}

TEST_P(GearSteps, WorkSpaceShortage) {
  ModelStore& s = store();
  // 13 N doubles: the WORK top + 26 must not pass DYSTOR.
  s.FLAGS(flag::kWorkTop) = s.FLAGS(flag::kDystor) - 26 + 124;
  EXPECT_THROW(run(), test::RunEnded);
  expect_last("FATAL ERROR", 5, name(),
              name() +
                  ": Insufficient work space@An extra       124 words needed, increase DYSTOR on $EXECUTION "
                  "record, see User Manual description of $EXECUTION block");
  EXPECT_TRUE(calls.empty());
}

TEST_P(GearSteps, NloopExceeded) {
  cc::NLOOP() = 2;
  cc::RELXCA() = -1.0;
  EXPECT_THROW(run(), test::RunEnded);
  const bool dense = name() == "SLGEAR";
  expect_last("FATAL ERROR", 1, dense ? "S5CONV" : "S6CONV",
              name() + ": Failed to converge within NLOOP iterations");
  EXPECT_EQ(of('1').back().loopct, 2);
}

TEST_P(GearSteps, StepThatNoLongerAdvancesEndsTheRun) {
  const std::string text = name() +
                           ": Time step too small, solution cannot advance@See User Manual description of " +
                           name() + " for a list of control constants";
  cc::DTIMEI() = 0.0;  // the first step
  EXPECT_THROW(run(), test::RunEnded);
  expect_last("FATAL ERROR", 6, name(), text);
  EXPECT_EQ(of('1').size(), 1u);  // the start's VARIABLES1 only: no corrector ran
  cc::DTIMEI() = 4.0;
  cc::TIMEO() = 0.0;
  cc::OUTINT() = -1.0;  // an output time before the start
  EXPECT_THROW(run(), test::RunEnded);
  expect_last("FATAL ERROR", 6, name(), text);
}

// A rejection that shrinks the step to 0 (RELXCA 0, DTMIN not specified).
TEST_P(GrdjSteps, RejectionToAZeroStepEndsTheRun) {
  test::stub_model().variables1 = [] { store().QINT(1) = cc::LOOPCT() == 2 ? 1000.0 : 0.0; };
  cc::RELXCA() = 0.0;
  EXPECT_THROW(run(), test::RunEnded);
  expect_last("FATAL ERROR", 6, name(),
              name() + ": Time step too small, solution cannot advance@See User Manual description of " +
                  name() + " for a list of control constants");
}

TEST_P(GearSteps, TemperatureThatIsNotANumberEndsTheRun) {
  test::stub_model().variables1 = [] { store().QINT(1) = cc::LOOPCT() == 2 ? NAN : 0.0; };
  EXPECT_THROW(run(), test::RunEnded);
  expect_last("FATAL ERROR", 7, name(), name() + ": Temperature is not a number@ Node 1 in main model");
}

// A finite runaway: the step test sees only the last correction, so the
// update itself ends the run.
TEST_P(GearSteps, TemperatureAbove1E10EndsTheRun) {
  test::stub_model().variables1 = [] { store().QINT(1) = cc::LOOPCT() == 2 ? 1.0e20 : 0.0; };
  EXPECT_THROW(run(), test::RunEnded);
  expect_last("FATAL ERROR", 9, name(), name() + ": Temperature > 1.0D10 detected@ Node 1 in main model");
}

// A diffusion node without capacitance and without an active conductor has
// a zero pivot (SLGEAR: the second diffusion node, node 3) or a zero
// diagonal (SLGRDJ).
TEST_P(GearSteps, SingularMatrixEndsTheRun) {
  Network n;
  n.nodes = {1, 2, 3};
  n.gl = {{1, 2, 1.0}};
  test::load_network(n);
  ModelStore& s = store();
  s.STATUS(1) = 'B';
  s.CAP(2) = 100.0;
  s.TEMP(2) = 50.0;
  s.CAP(3) = 0.0;
  controls();
  EXPECT_THROW(run(), test::RunEnded);
  expect_last("FATAL ERROR", 8, name(), name() + ": Singular matrix in corrector@ Node 3 in main model");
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
    calls.clear();
    store().TEMP(1) = 100.0;
    cc::TIMEO() = c.start;
    cc::TIMEND() = c.end;
    cc::OUTINT() = c.outint;
    if (std::isnan(c.dtimei))
      SETUND(cc::DTIMEI());
    else
      cc::DTIMEI() = c.dtimei;
    run();
    EXPECT_EQ(output_times(), c.outputs) << c.start << " " << c.end;
    EXPECT_EQ(step_ends().back(), c.end);
    EXPECT_EQ(cc::TIMEO(), c.end);
    EXPECT_NEAR(store().TEMP(1), 100.0 * std::exp(-(c.end - c.start) / 100.0), 0.5);
  }
  EXPECT_TRUE(boxes().empty());
}

std::string solver_name(const ::testing::TestParamInfo<Solver>& p) { return p.param.name; }
INSTANTIATE_TEST_SUITE_P(Both, GearSteps, ::testing::Values(kGear, kGrdj), solver_name);
INSTANTIATE_TEST_SUITE_P(Diagonal, GrdjSteps, ::testing::Values(kGrdj), solver_name);

}  // namespace
}  // namespace tnet
