// The step managers and time loops of the single-phase solvers: FMTIME's
// sub-step sizing and rejections, the end-of-run warnings, and the cases
// where a step could not end (a temperature jump beyond DTPMAX without
// DTMIN), would be skipped (large times), never end (negative times), carry
// a state that is not a number, or not advance (OUTINT 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <limits>
#include <string>
#include <vector>

#include "diagnostics/interrupt.hpp"
#include "fluids/solvers/single_phase/single_phase.hpp"
#include "fluids/solvers/single_phase/single_phase_impl.hpp"
#include "single_phase_fixture.hpp"

namespace tnet {
namespace {

using test::Message;
using test::SinglePhaseTest;

class Steps : public SinglePhaseTest {};

// ---- FMTIME --------------------------------------------------------------------

struct SubStepCase {
  const char* what;
  double timent;      // end of the macro-step
  double next_timen;  // expected end of the next sub-step
  int macro_done;     // expected
};

TEST_F(Steps, SubStepSizingAfterAnAcceptedSubStep) {
  // A sub-step from 0 to 1 (DTIMIF 1) is accepted; the next one is sized
  // from the remainder R = TIMENT - 1.
  const std::vector<SubStepCase> cases = {
      {"more than two sub-steps left: a nominal one", 10.0, 2.0, 0},
      {"between one and two: two equal halves", 2.5, 1.75, 0},
      {"within 1.0001 of one: the rest in one", 2.00005, 2.00005, 0},
      {"macro-step complete: the next macro-step of DTIMEI 4", 1.0, 2.0, 1},
  };
  for (const SubStepCase& c : cases) {
    SCOPED_TRACE(c.what);
    mdb::Model m("THERMAL");
    thermal_pair(m);
    load_run(m);
    blocks_.clear();
    cc::DTIMEI() = 4.0;
    cc::DTIMIF() = 1.0;
    cc::TIMEO() = 0.0;
    cc::TIMEN() = 1.0;
    cc::TIMEOT() = 0.0;
    cc::TIMENT() = c.timent;
    cc::DTIMEU() = 1.0;
    fluid::SinglePhaseRun run;
    run.solver = "FLTMTS";
    run.output.next = run.output.regular = 100.0;
    fluid::StepVectors v;
    fluid::StepState st;
    st.macro_done = 1;
    fluid::FMTIME(run, v, st);
    EXPECT_EQ(st.accepted, 1);
    EXPECT_EQ(st.macro_done, c.macro_done);
    EXPECT_DOUBLE_EQ(cc::TIMEO(), 1.0);
    EXPECT_DOUBLE_EQ(cc::TIMEN(), c.next_timen);
    EXPECT_DOUBLE_EQ(cc::DTIMEU(), c.next_timen - 1.0);
    EXPECT_DOUBLE_EQ(cc::TIMEM(), (1.0 + c.next_timen) / 2);
    if (c.macro_done == 1) {
      // min(TOUT, 1 + 8) = 9 > 5: two equal macro-steps of 4.
      EXPECT_DOUBLE_EQ(cc::TIMENT(), 5.0);
      EXPECT_DOUBLE_EQ(cc::DTIMUT(), 4.0);
    }
    EXPECT_EQ(blocks_.of('2').size(), 1u);
  }
}

TEST_F(Steps, RejectedSubStepShrinksAndKeepsTheMacroState) {
  // DTHMAX 40 above DTPMAX 10 at a sub-step from 3 to 5 of the macro-step
  // from 3. Inside the macro-step (MACRODONE 0) the sub-step becomes 2 x
  // 0.95 x 10 / 40. At its first sub-step (MACRODONE 1) the macro-step
  // becomes DTIMUT x 0.95 x 10 / 40, at least DTMIN, and its first sub-step
  // is chosen again: DTIMIF 2 while more than two remain, the rest when no
  // more than one does. Either way the sub-step's vectors go back to their
  // start values and MACRODONE is kept (1: the macro-step is solved again).
  struct Case {
    int macro_done;
    double dtimut, dtmin;
    double next_timent, next_timen;
  };
  const Case cases[] = {
      {0, 8.0, 0.0, 11.0, 3.475},  // the sub-step shrinks, the macro-step is kept
      {1, 40.0, 0.0, 12.5, 5.0},   // a macro-step of 9.5: sub-steps of DTIMIF first
      {1, 8.0, 0.0, 4.9, 4.9},     // a macro-step of 1.9 in one sub-step
      {1, 4.0, 1.5, 4.5, 4.5},     // 0.95 raised to DTMIN
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("MACRODONE " + std::to_string(c.macro_done) + " DTIMUT " + std::to_string(c.dtimut));
    mdb::Model m("THERMAL");
    thermal_pair(m);
    load_run(m);
    cc::DTPMAX() = 10.0;
    if (c.dtmin > 0.0) cc::DTMIN() = c.dtmin;
    cc::TIMEO() = 3.0;
    cc::TIMEN() = 5.0;
    cc::DTIMEU() = 2.0;
    cc::DTIMIF() = 2.0;
    cc::TIMEOT() = 3.0;
    cc::DTIMUT() = c.dtimut;
    cc::TIMENT() = 3.0 + c.dtimut;
    fluid::SinglePhaseRun run;
    run.solver = "FLTMTS";
    run.presence[0] = 'Y';
    run.step_floor = 1.0e-5;
    std::vector<double> t0{1.0, 2.0}, tsub{7.0, 8.0};
    fluid::StepVectors v;
    v.t0 = Span1<double>(t0.data(), 2);
    v.tsub = Span1<double>(tsub.data(), 2);
    fluid::StepState st;
    st.macro_done = c.macro_done;
    st.dthmax = 40.0;
    fluid::FMTIME(run, v, st);
    EXPECT_EQ(st.accepted, 0);
    EXPECT_EQ(st.macro_done, c.macro_done);
    EXPECT_DOUBLE_EQ(cc::TIMEO(), 3.0);
    EXPECT_DOUBLE_EQ(cc::TIMEOT(), 3.0);
    EXPECT_DOUBLE_EQ(cc::TIMENT(), c.next_timent);
    EXPECT_DOUBLE_EQ(cc::DTIMUT(), c.next_timent - 3.0);
    EXPECT_DOUBLE_EQ(cc::TIMEN(), c.next_timen);
    EXPECT_DOUBLE_EQ(cc::DTIMEU(), c.next_timen - 3.0);
    EXPECT_DOUBLE_EQ(cc::TIMEM(), (3.0 + c.next_timen) / 2);
    EXPECT_EQ(tsub, t0);
    EXPECT_TRUE(blocks_.of('2').empty());
  }
}

// ---- End-of-run warnings -------------------------------------------------------

TEST_F(Steps, EndOfRunWarningsSplitAtTenPercent) {
  mdb::Model m("THERMAL");
  thermal_pair(m);
  load_run(m);
  fluid::SinglePhaseRun run;
  run.solver = "FLTNTS";
  fluid::StepState st;
  st.nstep = 10;
  st.nrlx = 1;   // exactly 10 %: "more than", 2
  st.nfrx = 0;   // no message
  st.nrma = 10;  // 100 %: 6
  st.ndtp = 0;
  test::MessageRecorder rec;
  fluid::detail::report_counters(run, st, "FLTSIT");
  ASSERT_EQ(rec.messages().size(), 2u);
  EXPECT_EQ(rec.messages()[0].text, "FLTNTS: RELXCA exceeded in more than 10% of time steps      ");
  EXPECT_EQ(rec.messages()[0].number, 2);
  EXPECT_EQ(rec.messages()[0].severity, 2);
  EXPECT_EQ(rec.messages()[0].routine, "FLTSIT");
  EXPECT_EQ(rec.messages()[1].trimmed(), "FLTNTS: RELXMA exceeded in more than 10% of time steps");
  EXPECT_EQ(rec.messages()[1].number, 6);
  rec.clear();
  st = {};
  st.nstep = 11;
  st.nfrx = 1;
  st.ndtp = 1;
  run.solver = "FLTMTS";
  fluid::detail::report_counters(run, st, "FLSITM");
  ASSERT_EQ(rec.messages().size(), 2u);
  EXPECT_EQ(rec.messages()[0].text, "FLTMTS: FRLXCA exceeded in up to 10% of time steps          ");
  EXPECT_EQ(rec.messages()[0].number, 3);
  EXPECT_EQ(rec.messages()[1].trimmed(), "FLTMTS: DTPMAX exceeded in up to 10% of time steps");
  EXPECT_EQ(rec.messages()[1].number, 7);
}

// ---- Whole runs of a thermal network -------------------------------------------

// Node 1 (C 1000) joined by GL 1 to a boundary at 100, from 0: T(t) = 100
// (1 - exp(-t / 1000)).
double exact(double t) { return 100.0 * (1.0 - std::exp(-t / 1000.0)); }

TEST_F(Steps, LargeTimesRunToTheEnd) {
  // A macro-step ends at 1.0E6 with 50 left: the last macro-step, its
  // VARIABLES2 calls and the output at TIMEND are all made.
  mdb::Model m("THERMAL");
  thermal_pair(m, 1000.0);
  load_run(m);
  cc::TIMEO() = 999'900.0;
  cc::TIMEND() = 1'000'050.0;
  cc::DTIMEI() = 50.0;
  cc::OUTINT() = 50.0;
  FLTMTS();
  EXPECT_EQ(blocks_.times('2'),
            (std::vector<double>{999'925, 999'950, 999'975, 1'000'000, 1'000'025, 1'000'050}));
  EXPECT_EQ(blocks_.times('O').back(), 1'000'050.0);
  EXPECT_NEAR(store().TEMP(thermal(1)), exact(150.0), 0.01);
}

TEST_F(Steps, NegativeTimesEnd) {
  for (const char* solver : {"FLTMTS", "FLTNTF", "FLTNTS"}) {
    SCOPED_TRACE(solver);
    mdb::Model m("THERMAL");
    thermal_pair(m, 1000.0);
    load_run(m);
    blocks_.clear();
    cc::TIMEO() = -100.0;
    cc::TIMEND() = 0.0;
    cc::DTIMEI() = 10.0;
    cc::DTMAX() = 10.0;
    cc::OUTINT() = 50.0;
    test::solver_entry(solver)();
    EXPECT_EQ(blocks_.times('O'), (std::vector<double>{-100.0, -50.0, 0.0}));
    EXPECT_EQ(blocks_.times('2').back(), 0.0);
    // Steps of 10 against a time constant of 1000; FLTNTF's forward
    // difference is first order.
    EXPECT_NEAR(store().TEMP(thermal(1)), exact(100.0), 0.1);
  }
}

TEST_F(Steps, EventTimesEndStepsAndAddOutputs) {
  // A step event (kind 5) at 3.3 ends a step (in FLTMTS the macro-step:
  // the next one starts there); an output event (kind 6) at 6.6 between
  // the outputs at 5 and 10 adds an output without moving the interval.
  for (const char* solver : {"FLTMTS", "FLTNTF", "FLTNTS"}) {
    SCOPED_TRACE(solver);
    mdb::Model m("EVENTS");
    thermal_pair(m, 1000.0);
    m.main().event_array("STEPEND", 5, {3.3});
    m.main().event_array("OUTTIME", 6, {6.6});
    load_run(m);
    blocks_.clear();
    cc::TIMEND() = 20.0;
    cc::DTIMEI() = 2.0;
    cc::DTMAX() = 2.0;
    std::vector<double> macro_starts;
    blocks_.on_variables1 = [&] { macro_starts.push_back(cc::TIMEOT()); };
    test::solver_entry(solver)();
    EXPECT_EQ(blocks_.times('O'), (std::vector<double>{0.0, 5.0, 6.6, 10.0, 15.0, 20.0}));
    const std::vector<double> ends = blocks_.times('2');
    EXPECT_NE(std::find(ends.begin(), ends.end(), 3.3), ends.end());
    if (std::string_view(solver) == "FLTMTS") {
      EXPECT_NE(std::find(macro_starts.begin(), macro_starts.end(), 3.3), macro_starts.end());
    }
    EXPECT_NEAR(store().TEMP(thermal(1)), exact(20.0), 0.02);
  }
}

// A signal received during a step is acted on at the step's end, after its
// VARIABLES2 and its output: the run ends there (FATAL ERROR 1 of INTRPT),
// with the work space given back and no call of the next step.
TEST_F(Steps, SignalEndsTheRunAtTheStepEnd) {
  for (const char* solver : {"FLTMTS", "FLTNTF", "FLTNTS"}) {
    SCOPED_TRACE(solver);
    mdb::Model m("SIGNAL");
    thermal_pair(m, 1000.0);
    load_run(m);
    blocks_.clear();
    cc::TIMEND() = 20.0;
    cc::DTIMEI() = 2.0;
    cc::DTMAX() = 2.0;
    std::size_t seen = 0;
    blocks_.on_variables2 = [&] {
      if (seen != 0 || cc::TIMEN() < 5.0) return;
      seen = blocks_.calls().size();
      detail::pending_signal.store(SIGTERM);
    };
    const Message msg = fatal_keeping_tops(test::solver_entry(solver));
    EXPECT_EQ(msg.routine, "INTRPT");
    EXPECT_EQ(msg.number, 1);
    EXPECT_EQ(msg.trimmed(), "Run interrupted by signal 15@");
    ASSERT_NE(seen, 0u);
    const std::vector<test::BlockCall>& calls = blocks_.calls();
    for (std::size_t i = seen; i < calls.size(); ++i) EXPECT_EQ(calls[i].block, 'O') << i;
    EXPECT_EQ(blocks_.times('O'), (std::vector<double>{0.0, 5.0}));
  }
}

// Diffusion node 1 (C 1000), arithmetic node 3 and boundary node 2, in a
// row; the boundary jumps from 0 to 100 at t = 5, which moves node 3 by 50
// however short the step.
void jump_model(mdb::Model& m) {
  m.main().node(1, {.T = 0.0, .C = 1000.0});
  m.main().node(2, {.T = 0.0, .type = 'B'});
  m.main().node(3, {.T = 0.0});
  m.main().gl(1, 3, 1.0);
  m.main().gl(2, 3, 1.0);
}

TEST_F(Steps, AJumpBeyondDtpmaxWithoutDtminEnds) {
  // Rejected steps shrink to 1.0E-6 of the run's length and are accepted
  // there, counted against DTPMAX.
  struct Case {
    const char* solver;
    double dtimei;
    const char* warning;
    int number;
  };
  const Case cases[] = {
      {"FLTNTS", 1.0, "FLTNTS: DTPMAX exceeded in up to 10% of time steps", 7},
      {"FLTNTF", 1.0, "FLTNTF: DTPMAX exceeded in up to 10% of time steps", 7},
      // FLTMTS shortens the macro-step of the jump to the floor, and the
      // next one starts from DTIMEI again.
      {"FLTMTS", 0.01, "FLTMTS: DTPMAX exceeded in up to 10% of time steps", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.solver);
    mdb::Model m("JUMP");
    jump_model(m);
    load_run(m);
    cc::DTPMAX() = 10.0;
    cc::DTIMEI() = c.dtimei;
    cc::FSTEPS() = 1;
    cc::DTMAX() = 1.0;  // FLTNTF: the explicit limit would be 950
    blocks_.clear();
    const int boundary = thermal(2);
    blocks_.on_variables1 = [&] { store().TEMP(boundary) = cc::TIMEM() >= 5.0 ? 100.0 : 0.0; };
    test::MessageRecorder rec;
    test::solver_entry(c.solver)();
    EXPECT_EQ(cc::TIMEO(), 10.0);
    ASSERT_FALSE(rec.messages().empty());
    EXPECT_EQ(rec.messages().back().trimmed(), c.warning);
    EXPECT_EQ(rec.messages().back().number, c.number);
    // The smallest step taken is the floor, 1.0E-5.
    const std::vector<double> ends = blocks_.times('2');
    double smallest = 1.0e9;
    for (std::size_t k = 1; k < ends.size(); ++k) smallest = std::min(smallest, ends[k] - ends[k - 1]);
    EXPECT_NEAR(smallest, 1.0e-5, 1.0e-9);
    EXPECT_NEAR(store().TEMP(thermal(3)), (100.0 + store().TEMP(thermal(1))) / 2.0, 1.0e-6);
  }
}

TEST_F(Steps, AStateThatIsNotANumberIsNeverAccepted) {
  struct Case {
    const char* solver;
    bool fluid;  // inject into a fluid node's heat source, else a thermal load
    std::string text;
    const char* routine;
  };
  const Case cases[] = {
      // The implicit thermal updates end the run themselves.
      {"FLTMTS", false, "Temperature > 1.0D10 detected@ Node 10 in main model", "S4TCLC"},
      {"FLTNTS", false, "Temperature > 1.0D10 detected@ Node 10 in main model", "S4TCLC"},
      {"FLTNTF", false, "Temperature > 1.0D10 detected@ Node 10 in main model", "FSTIME"},
      {"FLTMTS", true, "FLTMTS: Fluid state is not a number@ Node 3 in main model", "FMTIME"},
      {"FLTNTS", true, "FLTNTS: Fluid state is not a number@ Node 3 in main model", "FSTIME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.solver) + (c.fluid ? " fluid" : " thermal"));
    // A pumped chain J 1 -> 2 -> 3 -> J 4 with thermal node 10 on node 2:
    // node 3 is neither coupled to a thermal node nor upstream of node 2.
    mdb::Model m("CHAIN");
    for (int n = 1; n <= 4; ++n)
      m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, n == 1 || n == 4 ? 'J' : 'F'));
    for (int n = 1; n <= 3; ++n) m.main().link(n, n + 1).gp = 1.0e-3;
    m.main().node(10, {.T = 20.0, .C = 100.0});
    m.main().gl(10, 2, 1.0);
    load_run(m);
    store().FPSRC(link(1, 2)) = 500.0;
    cc::DAMPM() = 0.5;
    const int node = c.fluid ? fluid(3) : thermal(10);
    const bool fluid_node = c.fluid;
    blocks_.on_variables1 = [=] {
      if (cc::TIMEM() < 3.0) return;
      const double nan = std::numeric_limits<double>::quiet_NaN();
      if (fluid_node)
        store().FQSOR(node) = nan;
      else
        store().QINT(node) = nan;
    };
    const Message msg = fatal_keeping_tops(test::solver_entry(c.solver));
    EXPECT_EQ(msg.trimmed().substr(0, c.text.size()), c.text);
    EXPECT_EQ(msg.number, std::string_view(c.routine) == "S4TCLC" ? 1 : 9);
    EXPECT_EQ(msg.routine, c.routine);
    EXPECT_TRUE(std::isfinite(store().TEMP(thermal(10))));
    EXPECT_TRUE(std::isfinite(store().FTEMP(fluid(3))));
  }
}

TEST_F(Steps, AStepThatDoesNotAdvanceEndsTheRun) {
  struct Case {
    const char* solver;
    int number;
  };
  for (const Case& c : {Case{"FLTMTS", 12}, Case{"FLTNTF", 9}, Case{"FLTNTS", 10}}) {
    SCOPED_TRACE(c.solver);
    mdb::Model m("THERMAL");
    thermal_pair(m);
    load_run(m);
    cc::OUTINT() = 0.0;
    const Message msg = fatal_keeping_tops(test::solver_entry(c.solver));
    EXPECT_EQ(msg.number, c.number);
    EXPECT_EQ(msg.routine, c.solver);
    EXPECT_EQ(msg.trimmed(),
              std::string(c.solver) +
                  ": Time step too small, solution cannot advance@See User Manual description of " +
                  c.solver + " for a list of control constants");
  }
}

}  // namespace
}  // namespace tnet
