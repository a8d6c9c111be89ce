// The time loop and step control of the two-phase solver (step manager
// sequences, output and event times, the callback order of whole runs) and
// the pieces of one step's iteration that stand alone: the relaxation of the
// solutions, the conductance sums and the update of a thermal node.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "diagnostics/interrupt.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/two_phase/two_phase_impl.hpp"
#include "two_phase_fixture.hpp"

namespace tnet {
namespace {

using test::BlockCall;
using test::TwoPhaseTest;

// ---- Step manager ----------------------------------------------------------------

class StepManager : public TwoPhaseTest {
 protected:
  // One held water node, no link, no thermal node.
  void SetUp() override {
    TwoPhaseTest::SetUp();
    mdb::Model m("STEP");
    m.main().fnode(1, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, 'R'));
    load_two_phase(m);
    cc::TIMEND() = 100.0;
    cc::OUTINT() = 100.0;
    cc::TIMEN() = cc::TIMEM() = 0.0;
    cc::DTIMEU() = 0.0;
    fluid::TwoPhaseWork& W = vectors();
    (void)W;
    control_.output.next = control_.output.regular = 0.0;
  }

  // FFITST once after a step that converged or not; returns the next step.
  double judge(int converged) {
    control_.converged = converged;
    FFITST(w_, control_);
    return cc::DTIMEU();
  }

  fluid::StepControl control_;
};

TEST_F(StepManager, FailingStepsAreHalvedDownToTheMinimum) {
  cc::DTMIN() = 1.0;
  cc::DTIMEI() = 4.0;
  EXPECT_EQ(judge(1), 4.0);  // the initial state, first step 4 DTMIN
  EXPECT_EQ(control_.at_minimum, 1);
  ModelStore& s = store();
  const double p = s.FPRESS(1);
  s.FPRESS(1) = 999.0;  // what the failed step left
  s.FMSOR(1) = 3.0;
  w_.pnew(1) = 555.0;
  test::MessageRecorder rec;
  EXPECT_EQ(judge(0), 2.0);
  EXPECT_EQ(s.FPRESS(1), p);     // restored
  EXPECT_EQ(s.FMSOR(1), 3.0);    // not restored
  EXPECT_EQ(w_.pnew(1), 555.0);  // the iterate keeps the failed step's value
  EXPECT_EQ(cc::TIMEO(), 0.0);
  EXPECT_EQ(judge(0), 1.0);
  EXPECT_TRUE(rec.messages().empty());
  // At DTMIN the unconverged step is accepted with the WARNING, and the
  // next step grows by at most 1.5.
  EXPECT_DOUBLE_EQ(judge(0), 1.5);
  EXPECT_EQ(cc::TIMEO(), 1.0);
  EXPECT_EQ(control_.at_minimum, 1);
  ASSERT_EQ(rec.messages().size(), 1u);
  EXPECT_EQ(rec.messages()[0].severity, 2);
  EXPECT_EQ(rec.messages()[0].routine, "FFITST");
  EXPECT_EQ(
      rec.messages()[0].text,
      "Non-convergence in FGENFI@Timestep at minimum, solution cannot converge within NLOOP iterations");
}

TEST_F(StepManager, GrowthIsCappedAfterARejection) {
  cc::DTMIN() = 0.01;
  cc::DTIMEI() = 1.0;
  std::vector<double> steps;
  for (int converged : {1, 0, 1, 1, 1}) steps.push_back(judge(converged));
  EXPECT_EQ(steps, (std::vector<double>{1.0, 0.5, 0.75, 1.0, 1.0}));
  EXPECT_EQ(control_.halved, 0);
}

TEST_F(StepManager, StepLengthChoices) {
  struct Case {
    const char* what;
    double dtimei, dtmin, dtmax, expected;
  };
  const double undef = undefined_double();
  for (const Case& c :
       {Case{"DTIMEI", 2.0, undef, undef, 2.0}, Case{"DTIMEI above DTMAX", 2.0, undef, 1.5, 1.5},
        Case{"DTIMEI below DTMIN", 2.0, 3.0, undef, 3.0},
        Case{"no links and no DTIMEI: DTMAX", undef, undef, 0.75, 0.75}}) {
    SCOPED_TRACE(c.what);
    cc::DTIMEI() = c.dtimei;
    cc::DTMIN() = c.dtmin;
    cc::DTMAX() = c.dtmax;
    cc::TIMEO() = cc::TIMEN() = 0.0;
    cc::DTIMEU() = 0.0;
    control_ = {};
    // Two steps' length fits before the output time 100: the first step is
    // the chosen length itself.
    EXPECT_DOUBLE_EQ(judge(1), c.expected);
    EXPECT_EQ(cc::DTCOUR(), 0.0);
  }
}

// A step length that is not a number (here a DTIMEI that is a NaN but not
// the undefined marker) ends the run: no bound stands in for it.
TEST_F(StepManager, StepThatIsNotANumberEndsTheRun) {
  cc::DTIMEI() = std::numeric_limits<double>::quiet_NaN();
  cc::DTMAX() = 0.5;
  const test::Message msg = fatal_keeping_tops([this] { judge(1); });
  EXPECT_EQ(msg.number, 13);
  EXPECT_EQ(msg.routine, "FFITST");
  EXPECT_EQ(msg.trimmed().substr(0, 34), "FGENFI: Time step is not a number@");
}

TEST_F(StepManager, NonFiniteStateIsNotAccepted) {
  const test::Message msg = fatal_keeping_tops([this] {
    store().FENTH(1) = std::numeric_limits<double>::infinity();
    judge(1);
  });
  EXPECT_EQ(msg.number, 9);
  EXPECT_EQ(msg.routine, "FFITST");
  EXPECT_EQ(msg.trimmed(), "FGENFI: Fluid state is not a number@ Node 1 in main model");
}

// An accepted step forms a held temperature's enthalpy again at the node's
// solved pressure, and its density and derivatives with it: the next step's
// mass balance starts from the state the node holds.
TEST_F(StepManager, HeldTemperatureFormedAgainCarriesItsDensity) {
  cc::DTIMEI() = 1.0;
  EXPECT_EQ(judge(1), 1.0);
  w_.held.open();
  ModelStore& s = store();
  const double taken = s.FENTH(1);
  const int f = FTYPEI(s.FTYPE(1).view()), node = s.FLAGS(flag::kThermalNodes) + 1;
  auto density = [&](double h, double& drdh, double& drdp, double& rho) {
    XDRHO(h, f, node, cc::PABS(), s.FPRESS(1), s.FQUAL(1), cc::TABS(), s.FTEMP(1), drdh, drdp, rho);
  };
  // The pressure moved since the temperature was taken; the iterate's
  // density is the taken enthalpy's there.
  s.FPRESS(1) = 1.0e6;
  density(taken, w_.drhodh(1), w_.drhodp(1), w_.rho(1));
  judge(1);
  EXPECT_EQ(cc::TIMEO(), 1.0);
  EXPECT_GT(std::abs(s.FENTH(1) - taken), 500.0);
  EXPECT_NEAR(s.FTEMP(1), 20.0, 1.0e-3);
  double drdh = 0.0, drdp = 0.0, rho = 0.0;
  density(s.FENTH(1), drdh, drdp, rho);
  EXPECT_EQ(w_.rho0(1), rho);
  EXPECT_EQ(w_.drhodh0(1), drdh);
  EXPECT_EQ(w_.drhodp0(1), drdp);
}

// A step whose iteration left a state that is not physical is repeated
// shorter like any unconverged step; at DTMIN, where an unconverged step is
// accepted with the WARNING, it ends the run instead.
TEST_F(StepManager, StateThatIsNotPhysicalIsShortenedThenEndsTheRun) {
  cc::DTMIN() = 1.0;
  cc::DTIMEI() = 2.0;
  EXPECT_EQ(judge(1), 2.0);
  w_.unphysical = 1;
  test::MessageRecorder rec;
  EXPECT_EQ(judge(0), 1.0);
  EXPECT_EQ(cc::TIMEO(), 0.0);
  EXPECT_TRUE(rec.messages().empty());
  const test::Message msg = fatal_keeping_tops([this] { judge(0); });
  EXPECT_EQ(msg.number, 11);
  EXPECT_EQ(msg.routine, "FFITST");
  EXPECT_EQ(msg.text.size(), 255u);
  EXPECT_EQ(msg.trimmed(), "FGENFI: Fluid state is not physical@ Node 1 in main model");
}

// ---- Whole runs: times and callbacks --------------------------------------------

class TimeLoop : public TwoPhaseTest {
 protected:
  // One held water node and, when `thermal`, a capacitive thermal node with
  // nothing connected.
  void load_simple(bool thermal) {
    mdb::Model m("TIMES");
    if (thermal) m.main().node(1, {.T = 20.0, .C = 10.0});
    m.main().fnode(1, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, 'R'));
    for (const auto& [name, kind, times] : arrays_) m.main().event_array(name, kind, times);
    load_two_phase(m);
  }
  struct EventArray {
    std::string name;
    int kind;
    std::vector<double> times;
  };
  std::vector<EventArray> arrays_;
};

TEST_F(TimeLoop, OutputAndEventTimes) {
  struct Case {
    const char* what;
    double dtimei, outint, timend;
    std::vector<EventArray> events;
    std::vector<double> outputs, steps;
  };
  const std::vector<Case> cases = {
      {"output interval", 3.0, 10.0, 25.0, {}, {0, 10, 20, 25}, {3, 6, 8, 10, 13, 16, 18, 20, 22.5, 25}},
      {"events",
       3.0,
       10.0,
       25.0,
       {{"STEPEV", 5, {7.0}}, {"OUTEV", 6, {13.0}}},
       {0, 10, 13, 20, 25},
       {3, 5, 7, 10, 13, 16, 18, 20, 22.5, 25}},
      {"remainder in two halves", 4.0, 10.0, 10.0, {}, {0, 10}, {4, 7, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    arrays_ = c.events;
    load_simple(false);
    cc::DTIMEI() = c.dtimei;
    cc::OUTINT() = c.outint;
    cc::TIMEND() = c.timend;
    blocks_.clear();
    expect_tops_kept([] { FGENFI(); });
    EXPECT_EQ(blocks_.times('O'), c.outputs);
    std::vector<double> steps = blocks_.times('2');
    ASSERT_EQ(steps.size(), c.steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], c.steps[i], 1e-12) << i;
    EXPECT_EQ(cc::TIMEO(), c.timend);
    EXPECT_EQ(cc::TIMEN(), c.timend);
    EXPECT_EQ(cc::TIMEM(), c.timend);
  }
}

TEST_F(TimeLoop, CallbackOrderOfAFewSteps) {
  load_simple(true);
  cc::DTIMEI() = 5.0;
  expect_tops_kept([] { FGENFI(); });
  using Seen = std::tuple<char, std::string, double, double>;  // block, SOLTYP, TIMEM, TIMEN
  auto v1 = [](const char* soltyp, double m, double n) { return Seen{'1', soltyp, m, n}; };
  auto step = [&](std::vector<Seen>& out, double m, double n) {
    // The prediction, then one iteration: whole, energy, hydraulics, and one
    // thermal pass.
    for (const char* t : {"THERMAL", "", "THERMAL", "FLUID", "THERMAL"}) out.push_back(v1(t, m, n));
  };
  // The first OUTPUTS still sees the SOLTYP of the set-up's last call.
  std::vector<Seen> expected = {v1("", 0, 0), v1("THERMAL", 0, 0), {'O', "THERMAL", 0, 0}};
  step(expected, 2.5, 5);
  expected.push_back({'2', "", 2.5, 5});
  step(expected, 7.5, 10);
  expected.push_back({'2', "", 7.5, 10});
  expected.push_back({'O', "", 7.5, 10});
  EXPECT_EQ(blocks_.seen(&BlockCall::block, &BlockCall::soltyp, &BlockCall::timem, &BlockCall::timen),
            expected);
  EXPECT_EQ(cc::SOLTYP().trim(), "");
  EXPECT_EQ(cc::SOLVER().trim(), "");
  EXPECT_EQ(cc::MODULE().trim(), "FGENFI");
}

TEST_F(TimeLoop, ThermalPassOfTwoMakesAnotherIteration) {
  // A thermal node warmed through a GL by a held fluid node: the first
  // iteration's thermal pass needs two passes (the prediction is a forward
  // estimate, the update Crank-Nicolson), so a second iteration follows,
  // whose single pass converges the step.
  mdb::Model m("TWICE");
  m.main().node(1, {.T = 20.0, .C = 10.0});
  m.main().fnode(10, test::pipe_node("WATER", 0.0, 60.0, 0.02, 1.0, 'R'));
  m.main().gl(1, 10, 1.0);
  load_two_phase(m);
  cc::DTIMEI() = 5.0;
  std::vector<int> loops;
  blocks_.on_variables2 = [&] { loops.push_back(cc::LOOPCT()); };
  FGENFI();
  EXPECT_EQ(loops, (std::vector<int>{2, 2}));
  // Crank-Nicolson over two steps of 5 s: T - 60 shrinks by (1 - 0.25) / (1 + 0.25) per step.
  EXPECT_NEAR(store().TEMP(1) - 60.0, -40.0 * 0.36, 1e-2);
}

// A signal received during a step is acted on at the step's end, after its
// VARIABLES2 and its output: the run ends there (FATAL ERROR 1 of INTRPT),
// with the work space given back and no call of the next step.
TEST_F(TimeLoop, SignalEndsTheRunAtTheStepEnd) {
  load_simple(true);
  cc::DTIMEI() = 3.0;
  cc::OUTINT() = 10.0;
  cc::TIMEND() = 25.0;
  blocks_.clear();
  std::size_t seen = 0;
  blocks_.on_variables2 = [&] {
    if (seen != 0 || cc::TIMEN() < 10.0) return;
    seen = blocks_.calls().size();
    detail::pending_signal.store(SIGTERM);
  };
  const test::Message msg = fatal_keeping_tops([] { FGENFI(); });
  EXPECT_EQ(msg.routine, "INTRPT");
  EXPECT_EQ(msg.number, 1);
  EXPECT_EQ(msg.trimmed(), "Run interrupted by signal 15@");
  ASSERT_NE(seen, 0u);
  const std::vector<BlockCall>& calls = blocks_.calls();
  for (std::size_t i = seen; i < calls.size(); ++i) EXPECT_EQ(calls[i].block, 'O') << i;
  EXPECT_EQ(blocks_.times('O'), (std::vector<double>{0.0, 10.0}));
}

TEST_F(TimeLoop, StepThatCannotAdvanceEndsTheRun) {
  load_simple(false);
  cc::OUTINT() = 0.0;
  const test::Message msg = fatal_keeping_tops([] { FGENFI(); });
  EXPECT_EQ(msg.routine, "FGENFI");
  EXPECT_EQ(msg.number, 10);
  EXPECT_EQ(
      msg.trimmed(),
      "FGENFI: Time step too small, solution cannot advance@See User Manual description of FGENFI for a list of control constants");
  EXPECT_EQ(blocks_.times('O'), (std::vector<double>{0.0}));
}

// ---- Thermal prediction ------------------------------------------------------------

TEST_F(TwoPhaseTest, ThermalPredictionOfAStep) {
  // Node 1: C 10, at 20, GL 2 to boundary node 2 at 30: the forward
  // estimate over a step of 1 is 20 + 2 (30 - 20) / 10 = 22. Node 3: an
  // arithmetic node with GL 1 to node 2 and a load of 5 W balances at 35.
  // Node 4: arithmetic, a load and no conductor: moved by 1.0E20.
  mdb::Model m("PREDICT");
  m.main().node(1, {.T = 20.0, .C = 10.0});
  m.main().node(2, {.T = 30.0, .type = 'B'});
  m.main().node(3, {.T = 0.0, .QI = 5.0});
  m.main().node(4, {.T = 0.0, .QI = 1.0});
  m.main().gl(1, 2, 2.0);
  m.main().gl(3, 2, 1.0);
  m.main().fnode(10, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, 'R'));
  load_two_phase(m);
  fluid::TwoPhaseWork& W = vectors();
  ModelStore& s = store();
  for (int i = 1; i <= 4; ++i) W.temp0(i) = s.TEMP(i);
  W.ftemp0(1) = s.FTEMP(1);
  cc::DTIMEU() = 1.0;
  TSTAB2(W);
  EXPECT_DOUBLE_EQ(s.TEMP(thermal(1)), 22.0);
  EXPECT_DOUBLE_EQ(W.qflow0(thermal(1)), 20.0);
  EXPECT_NEAR(s.TEMP(thermal(3)), 35.0, 1e-9);
  EXPECT_EQ(s.TEMP(thermal(4)), 1.0e20);
  EXPECT_EQ(s.TEMP(thermal(2)), 30.0);
  EXPECT_DOUBLE_EQ(cc::CSGMIN(), 5.0);
  EXPECT_EQ(cc::NCSGMN(), thermal(1));
}

// ---- Relaxation -------------------------------------------------------------------

TEST(TwoPhaseRelaxation, FactorAdaptation) {
  struct Case {
    double d, dprev, r, expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {Case{1.0, -2.0, 0.5, 0.65},   // reversed: t = 0.8 x 2 x 0.5
                        Case{1.0, 4.0, 0.5, 0.7},     // t capped at 0.9
                        Case{1.0, 0.5, 0.5, 0.375},   // t = 0.25
                        Case{0.0, 4.0, 0.5, 0.5},     // no change: factor kept
                        Case{1.0, nan, 0.5, 0.7}}) {  // t not a number counts as 0.9
    double r = c.r;
    fluid::relax_factor(c.d, c.dprev, r);
    EXPECT_DOUBLE_EQ(r, c.expected) << "d " << c.d << " dprev " << c.dprev;
  }
}

TEST(TwoPhaseRelaxation, FloorUnlessAtTheMinimumStep) {
  double rh = 0.05, rp = 0.3;
  fluid::relax_floor(0, rh, rp);
  EXPECT_EQ(rh, 0.1);
  EXPECT_EQ(rp, 0.3);
  rh = 0.05;
  fluid::relax_floor(1, rh, rp);
  EXPECT_EQ(rh, 0.05);
}

// ---- Thermal pass pieces -----------------------------------------------------------

TEST_F(TwoPhaseTest, ConductanceSumsByKindOfNeighbour) {
  mdb::Model m("SUMS");
  m.main().node(1, {.T = 20.0, .C = 1.0});
  m.main().node(2, {.T = 30.0, .C = 1.0});
  m.main().node(3, {.T = 40.0, .C = 1.0});
  m.main().fnode(10, test::pipe_node("WATER", 0.0, 50.0, 0.02, 1.0));
  m.main().gl(1, 2, 2.0);
  m.main().gl(1, 3, 7.0).status = 'I';
  m.main().gr(1, 3, 0.5);
  m.main().gf(2, 1, 4.0);  // acts on node 1
  m.main().gf(1, 3, 5.0);  // acts on node 3 only
  m.main().gl(1, 10, 3.0);
  load_two_phase(m);
  ModelStore& s = store();
  double s1, s2, s3, s4, s5, s6;
  const int i = thermal(1);
  SNGSUM(s.GFLO, s.GLIN, s.GRAD, 1, 1, 1, s.FLAGS(flag::kThermalNodes), i, cc::STEFAN(), s.TEMP, cc::TABS(),
         s.FTEMP, s1, s2, s3, s4, s5, s6, s.GFST, s.GLST, s.GRST, s.FLAGS(flag::kCseqLength), s.STATUS,
         s.CSEQ, s.CSP);
  const double t2 = 30.0 + 273.15, t3 = 40.0 + 273.15;
  EXPECT_DOUBLE_EQ(s3, 2.0 + 4.0);
  EXPECT_DOUBLE_EQ(s4, 2.0 * t2 + 4.0 * t2);
  EXPECT_DOUBLE_EQ(s5, 5.67e-8 * 0.5);
  EXPECT_DOUBLE_EQ(s6, 5.67e-8 * 0.5 * t3 * t3 * t3 * t3);
  EXPECT_DOUBLE_EQ(s1, 3.0);
  EXPECT_DOUBLE_EQ(s2, 3.0 * (50.0 + 273.15));
}

TEST_F(TwoPhaseTest, ThermalNodeUpdates) {
  // Crank-Nicolson node: C 10, step 1, from 20 with a GL of 2 to a node at
  // 30: 10 (T - 20) = (2 (30 - 20) + 2 (30 - T)) / 2, so T = 240 / 11.
  const double tabs = 273.15, tn = 30.0 + tabs;
  struct Case {
    const char* what;
    double cap, s1, s2, s3, s4, s5, s6, q, qflow0, expected;
  };
  const double sigma = 5.67e-8;
  for (const Case& c : {
           Case{"capacitive", 10.0, 0, 0, 2.0, 2.0 * tn, 0, 0, 0, 20.0, 240.0 / 11.0},
           Case{"capacitive, fluid neighbour", 10.0, 2.0, 2.0 * tn, 0, 0, 0, 0, 0, 20.0, 240.0 / 11.0},
           Case{"arithmetic, conduction", 0.0, 0, 0, 2.0, 2.0 * tn, 0, 0, 10.0, 0, 35.0},
           Case{"arithmetic, radiation", 0.0, 0, 0, 0, 0, sigma, sigma * std::pow(400.0, 4), 0, 0,
                400.0 - tabs},
       }) {
    SCOPED_TRACE(c.what);
    double t = 20.0, relxcc = 0.0;
    int nrlxcc = 0, ierr = 0;
    FBTCL3(c.cap, 1.0, 1.0, 7, 0, 0, 0, c.q, 0, 0, 0, 0, c.qflow0, c.s1, c.s2, c.s3, c.s4, c.s5, c.s6, tabs,
           t, 20.0, 0, ierr, relxcc, nrlxcc);
    EXPECT_NEAR(t, c.expected, 1e-9);
    EXPECT_NEAR(relxcc, std::abs(c.expected - 20.0), 1e-9);
    EXPECT_EQ(nrlxcc, 7);
    EXPECT_EQ(ierr, 0);
  }
}

TEST_F(TwoPhaseTest, FluidCouplingDerivativeOnlySlowsTheUpdate) {
  // The fluid sums changed since the previous pass as if the fluid had
  // followed the node (D = 5 > 0): the step is smaller. A negative D counts
  // as 0.
  const double tabs = 273.15;
  auto update = [&](int deriv, double gtprev) {
    double t = 21.0, relxcc = 0.0;
    int nrlxcc = 0, ierr = 0;
    FBTCL3(10.0, 1.0, 1.0, 1, 2.0, gtprev, 20.0, 0, 0, 0, 0, 0, 0.0, 2.0, 2.0 * (40.0 + tabs), 0, 0, 0, 0,
           tabs, t, 20.0, deriv, ierr, relxcc, nrlxcc);
    return t - 21.0;
  };
  const double plain = update(0, 0.0);
  const double slowed = update(1, 2.0 * (40.0 + tabs) + 5.0);
  EXPECT_GT(plain, 0.0);
  EXPECT_LT(slowed, plain);
  EXPECT_GT(slowed, 0.0);
  EXPECT_EQ(update(1, 2.0 * (40.0 + tabs) - 5.0), plain);
}

TEST_F(TwoPhaseTest, RunawayTemperatureEndsTheRun) {
  mdb::Model m("HOT");
  m.main().node(4, {.T = 20.0});
  m.main().fnode(1, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, 'R'));
  load_two_phase(m);
  for (double start : {20.0, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(start);
    const test::Message msg = fatal_keeping_tops([&] {
      double t = start, relxcc = 0.0;
      int nrlxcc = 0, ierr = 0;
      // An arithmetic node with a load and no conductor moves by 1.0E20.
      FBTCL3(0.0, 1.0, 1.0, thermal(4), 0, 0, 0, 0, 0, 5.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 273.15, t, 20.0, 0,
             ierr, relxcc, nrlxcc);
    });
    EXPECT_EQ(msg.routine, "FBTCL3");
    EXPECT_EQ(msg.number, 1);
    EXPECT_EQ(msg.trimmed(), "FGENFI: Temperature > 1.0D10 detected@ Node 4 in main model");
    EXPECT_EQ(msg.text.size(), 255u);
  }
}

}  // namespace
}  // namespace tnet
