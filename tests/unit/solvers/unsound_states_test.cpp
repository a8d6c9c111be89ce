// A model holding a number that is not finite, or a negative capacitance,
// never ends in a success: each transient solver ends the run with a FATAL
// ERROR that names the node, where otherwise it would hand on NaN
// temperatures (SLMODE), freeze a node (SLCRNC, also under SOLCYC) or
// report a runaway as a result (the Gear solvers). A radiating node driven
// below absolute zero ends the run at the end of the step that took it
// there, under every solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "cyclic/cyclic.hpp"
#include "network.hpp"
#include "reference_networks.hpp"
#include "solvers/frame.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Diffusion nodes 1 (C 100, at 20, 10 W), 2 (C 50, at 20) and 3 (C 20, at
// 10, 2 W); boundary node 99 at -270; GL 1-2 of 1 and 2-3 of 0.5; GR 1-99 of
// 0.01 and 3-99 of 0.02. Nodes 1, 2, 3, 99 are internal 1 to 4; GL 1 is
// 1-2, GR 1 is 1-99.
void small_model(double dtimei) {
  test::Network n;
  n.nodes = {1, 2, 3, 99};
  n.gl = {{1, 2, 1.0}, {2, 3, 0.5}};
  n.gr = {{1, 99, 0.01}, {3, 99, 0.02}};
  test::load_network(n);
  ModelStore& s = store();
  s.STATUS(4) = 'B';
  s.CAP(1) = 100.0;
  s.CAP(2) = 50.0;
  s.CAP(3) = 20.0;
  s.TEMP(1) = 20.0;
  s.TEMP(2) = 20.0;
  s.TEMP(3) = 10.0;
  s.TEMP(4) = -270.0;
  s.QINT(1) = 10.0;
  s.QINT(3) = 2.0;
  test::undefined_controls();
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 1000.0;
  cc::OUTINT() = 250.0;
  cc::DTIMEI() = dtimei;
  cc::NLOOP() = 100;
  cc::RELXCA() = 0.01;
}

// A FATAL ERROR the run may end with.
struct Ending {
  std::string routine;
  int number;
  std::string text;
};

// A solver as the cases call it, with the model's DTIMEI.
struct Solver {
  std::string name;
  std::function<void()> solve;
  double dtimei;
};
TNET_PRINT_CASE_AS(Solver, name)

void cycles_of_slcrnc() { SOLCYC("SLCRNC", 0.01, 1.0e10, 1000.0, 20, " ", "NONE"); }

const Solver kModal{"SLMODE", SLMODE, 10.0};
const Solver kCrankNicolson{"SLCRNC", SLCRNC, 10.0};
const Solver kCycles{"SOLCYC", cycles_of_slcrnc, 10.0};
const Solver kGrdj{"SLGRDJ", SLGRDJ, 1.0};
const Solver kGear{"SLGEAR", SLGEAR, 1.0};
const Solver kForward{"SLFRWD", SLFRWD, 10.0};
const Solver kForwardBackward{"SLFWBK", SLFWBK, 10.0};

struct Case {
  std::string name;
  const Solver* solver;
  std::function<void(ModelStore&)> spoil;
  std::vector<Ending> endings;  // any one of them
};
TNET_PRINT_CASE_AS(Case, name)

const Ending kModalRunaway{"S8CTMP", 1, "SLMODE: Temperature > 1.0D10 detected@ Node 1 in main model"};
Ending time_constant(int node) {
  return {"S9LOP1", 10,
          "SLCRNC: Time constant is not a number@ Node " + std::to_string(node) + " in main model"};
}
// Node 3 (C 20, GR 3-99) with a load of -20 kW: any step takes it far below
// absolute zero, where its radiation has no meaning. The first such node in
// node order is named: node 3, but under SLMODE, whose exact step over the
// modes spreads the load to every node, node 1.
void draining_load(ModelStore& s) { s.QINT(3) = -2.0e4; }
Ending below_zero(const std::string& name, const std::string& routine, int number, int node = 3) {
  return {routine, number,
          name + ": Temperature below absolute zero@ Node " + std::to_string(node) + " in main model"};
}
Ending gear_runaway(const std::string& name) {
  return {name, 9, name + ": Temperature > 1.0D10 detected@ Node 2 in main model"};
}

const Case kCases[] = {
    // The modal step spreads the state of node 2 (or the load of node 1) to
    // every node: the first in node order is named.
    {"SLMODE_T_NaN", &kModal, [](ModelStore& s) { s.TEMP(2) = kNaN; }, {kModalRunaway}},
    {"SLMODE_C_inf", &kModal, [](ModelStore& s) { s.CAP(2) = kInf; }, {kModalRunaway}},
    {"SLMODE_QI_NaN", &kModal, [](ModelStore& s) { s.QINT(1) = kNaN; }, {kModalRunaway}},
    // GL 1-2 spoils nodes 1 and 2, GR 1-99 node 1.
    {"SLCRNC_GL_NaN", &kCrankNicolson, [](ModelStore& s) { s.GLIN(1) = kNaN; }, {time_constant(1)}},
    {"SLCRNC_GR_NaN", &kCrankNicolson, [](ModelStore& s) { s.GRAD(1) = kNaN; }, {time_constant(1)}},
    {"SLCRNC_C_NaN", &kCrankNicolson, [](ModelStore& s) { s.CAP(2) = kNaN; }, {time_constant(2)}},
    {"SOLCYC_GL_NaN", &kCycles, [](ModelStore& s) { s.GLIN(1) = kNaN; }, {time_constant(1)}},
    {"SOLCYC_GR_NaN", &kCycles, [](ModelStore& s) { s.GRAD(1) = kNaN; }, {time_constant(1)}},
    {"SOLCYC_C_NaN", &kCycles, [](ModelStore& s) { s.CAP(2) = kNaN; }, {time_constant(2)}},
    // Node 2 with a negative capacitance runs away; SLGEAR's corrector may
    // stop first for want of convergence.
    {"SLGRDJ_C_negative", &kGrdj, [](ModelStore& s) { s.CAP(2) = -50.0; }, {gear_runaway("SLGRDJ")}},
    {"SLGEAR_C_negative",
     &kGear,
     [](ModelStore& s) { s.CAP(2) = -50.0; },
     {gear_runaway("SLGEAR"), {"S5CONV", 1, "SLGEAR: Failed to converge within NLOOP iterations"}}},
    {"SLCRNC_below_zero", &kCrankNicolson, draining_load, {below_zero("SLCRNC", "S9TIME", 11)}},
    {"SLFWBK_below_zero", &kForwardBackward, draining_load, {below_zero("SLFWBK", "S4TIME", 8)}},
    {"SLFRWD_below_zero", &kForward, draining_load, {below_zero("SLFRWD", "S7TIME", 5)}},
    {"SLMODE_below_zero", &kModal, draining_load, {below_zero("SLMODE", "S8TIME", 9, 1)}},
    {"SLGEAR_below_zero", &kGear, draining_load, {below_zero("SLGEAR", "S5CHCK", 10)}},
    {"SLGRDJ_below_zero", &kGrdj, draining_load, {below_zero("SLGRDJ", "S6CHCK", 10)}},
    {"SOLCYC_below_zero", &kCycles, draining_load, {below_zero("SLCRNC", "S9TIME", 11)}},
};

class UnsoundState : public test::RuntimeTest, public ::testing::WithParamInterface<Case> {};

TEST_P(UnsoundState, EndsTheRunWithAFatalErrorNamingTheNode) {
  const Case& c = GetParam();
  small_model(c.solver->dtimei);
  c.spoil(store());
  test::expect_fatal(c.solver->solve);
  const std::vector<test::Box> m = test::boxes_in(listing_.lines());
  ASSERT_FALSE(m.empty());
  const test::Box& last = m.back();
  EXPECT_EQ(last.severity, "FATAL ERROR");
  bool matched = false;
  for (const Ending& e : c.endings)
    matched = matched || (last.routine == e.routine && last.number == e.number && last.text == e.text);
  EXPECT_TRUE(matched) << last.routine << ", " << last.number << ": " << last.text;
}

INSTANTIATE_TEST_SUITE_P(Solvers, UnsoundState, ::testing::ValuesIn(kCases), test::NameBy<&Case::name>{});

// The sound model runs to its end under each solver: what ends the spoiled
// runs is the bad number, not the model.
class SoundState : public test::RuntimeTest, public ::testing::WithParamInterface<Solver> {};

TEST_P(SoundState, RunsToTheEnd) {
  const Solver& solver = GetParam();
  small_model(solver.dtimei);
  EXPECT_NO_THROW(solver.solve());
  EXPECT_EQ(cc::TIMEN(), 1000.0);
  for (const test::Box& m : test::boxes_in(listing_.lines())) EXPECT_NE(m.severity, "FATAL ERROR") << m.text;
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(std::abs(store().TEMP(i)) < 100.0) << i;
}

// Only a node with an active radiative conductor is held above absolute
// zero: with GL 1-2 off, node 1 radiates warm on its own while node 2 (no
// radiation) and node 3 (its GR switched off) are drained far below 0 K,
// and the run goes on: a network without radiation may use any scale.
TEST_P(SoundState, NodesWithoutActiveRadiationMayGoBelowAbsoluteZero) {
  const Solver& solver = GetParam();
  small_model(solver.dtimei);
  ModelStore& s = store();
  s.GLST(1) = 'I';
  s.GRST(2) = 'I';
  s.QINT(3) = -200.0;
  EXPECT_NO_THROW(solver.solve());
  EXPECT_EQ(cc::TIMEN(), 1000.0);
  for (const test::Box& m : test::boxes_in(listing_.lines())) EXPECT_NE(m.severity, "FATAL ERROR") << m.text;
  EXPECT_LT(s.TEMP(2) + cc::TABS(), 0.0);
  EXPECT_LT(s.TEMP(3) + cc::TABS(), 0.0);
  EXPECT_GT(s.TEMP(1), 0.0);
}

// A massless antenna (node 3) radiating only to a space node at exactly 0 K:
// in the sun (20 W until 500 s, an event time) it sits at its balance
// (20 / (STEFAN GR))^(1/4), in eclipse at 0 K, a sound answer that ends no
// run. Two bodies (nodes 1 and 2, C 100 and 200) tied to a 20 C boundary
// keep a transient part.
TEST_P(SoundState, AntennaAtExactlyAbsoluteZeroRunsToTheEnd) {
  const Solver& solver = GetParam();
  test::reference::antenna({500.0});
  test::undefined_controls();
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 1000.0;
  cc::OUTINT() = 50.0;
  cc::DTIMEI() = solver.dtimei;
  cc::NLOOP() = 500;
  cc::RELXCA() = 1.0e-6;
  test::BlockRecorder rec;
  rec.on_variables1 = [] { store().QSOL(3) = cc::TIMEM() < 500.0 ? 20.0 : 0.0; };
  std::vector<std::pair<double, double>> antenna;  // output or step end time, absolute temperature
  const bool gear = solver.name == "SLGEAR" || solver.name == "SLGRDJ";
  // The Gear solvers' outputs are interpolated from the history, which
  // carries the antenna's drop at the eclipse past it: their accepted steps
  // are judged as well.
  auto record = [&] { antenna.emplace_back(cc::TIMEN(), store().TEMP(3) + cc::TABS()); };
  rec.on_output = record;
  if (gear) rec.on_variables2 = record;
  EXPECT_NO_THROW(solver.solve());
  EXPECT_EQ(cc::TIMEN(), 1000.0);
  for (const test::Box& m : test::boxes_in(listing_.lines())) EXPECT_NE(m.severity, "FATAL ERROR") << m.text;
  const double sunlit = std::pow(20.0 / (cc::STEFAN() * 0.01), 0.25);
  // The Gear solvers' corrector reaches 0 K from either side within its
  // tolerance.
  double lowest = 0.0;
  for (const auto& [t, ta] : antenna) {
    if (t > 0.0 && t <= 450.0) {
      EXPECT_NEAR(ta, sunlit, 1e-3 * sunlit) << solver.name << " " << t;
    }
    if (t >= 600.0) {
      EXPECT_NEAR(ta, 0.0, gear ? 1e-5 : 1e-9) << solver.name << " " << t;
    }
    lowest = std::min(lowest, ta);
  }
  EXPECT_GE(lowest, gear ? -1e-5 : 0.0);
  RecordProperty("lowest_K", std::to_string(lowest));
  EXPECT_GE(store().TEMP(3) + cc::TABS(), gear ? -1e-5 : 0.0);
}

INSTANTIATE_TEST_SUITE_P(Solvers, SoundState,
                         ::testing::Values(kModal, kCrankNicolson, kCycles, kGrdj, kGear, kForward,
                                           kForwardBackward),
                         test::NameBy<&Solver::name>{});

// The margin below 0 K that an accepted state may take before the FATAL
// ERROR: none for a plan without one (an exact 0 K passes, the least step
// below does not), 10 x RELXCA for a plan of 10 (the Gear correctors'), and
// none again when RELXCA is negative. Node 1 of the small model radiates.
struct Margin {
  std::string name;
  double relxcas;  // the plan's below_zero_relxca
  double relxca;
  double kelvin;  // TEMP(1) + TABS
  bool fires;
};
TNET_PRINT_CASE_AS(Margin, name)

class AbsoluteZeroMargin : public test::RuntimeTest, public ::testing::WithParamInterface<Margin> {};

TEST_P(AbsoluteZeroMargin, FiresOnlyBelowIt) {
  const Margin& m = GetParam();
  small_model(1.0);
  cc::TABS() = 273.15;
  cc::RELXCA() = m.relxca;
  store().TEMP(1) = m.kelvin - cc::TABS();
  const solver::SolverPlan plan{.name = "SLTEST",
                                .required = {},
                                .work_number = 5,
                                .work = nullptr,
                                .too_small_number = 6,
                                .middle_time = false,
                                .constants = {},
                                .below_zero_number = 10,
                                .below_zero_relxca = m.relxcas};
  const solver::Frame frame(plan);
  const test::RunEnd end = test::run_end([&] { frame.check_absolute_zero("S0TEST"); });
  if (!m.fires) {
    EXPECT_EQ(end.status, -1) << "the run ended";
    return;
  }
  EXPECT_EQ(end.status, 1);
  ASSERT_EQ(end.messages.size(), 1u);
  EXPECT_EQ(end.messages[0].routine, "S0TEST");
  EXPECT_EQ(end.messages[0].number, 10);
  EXPECT_EQ(end.messages[0].trimmed(), "SLTEST: Temperature below absolute zero@ Node 1 in main model");
}

const Margin kMargins[] = {
    {"None_Exact0K", 0.0, 1e-6, 0.0, false},         {"None_JustBelow", 0.0, 1e-6, -1e-12, true},
    {"None_JustAbove", 0.0, 1e-6, 1e-12, false},     {"Ten_Within", 10.0, 1e-6, -9e-6, false},
    {"Ten_Beyond", 10.0, 1e-6, -1.1e-5, true},       {"Ten_WithinLooser", 10.0, 1e-3, -9e-3, false},
    {"Ten_BeyondLooser", 10.0, 1e-3, -1.1e-2, true}, {"Ten_NegativeRelxca", 10.0, -1e-6, -1e-12, true},
};

INSTANTIATE_TEST_SUITE_P(Plans, AbsoluteZeroMargin, ::testing::ValuesIn(kMargins),
                         test::NameBy<&Margin::name>{});

// The Gear solvers' interpolated outputs hold a node at 0 K only where it
// is a diffusion node with an active radiative conductor: node 1 (GR to
// space); not node 2 (no GR), node 3 (its GR off) nor the boundary 99.
class HoldAtAbsoluteZero : public test::RuntimeTest {};

TEST_F(HoldAtAbsoluteZero, OnlyDiffusionNodesThatRadiate) {
  small_model(1.0);
  cc::TABS() = 273.15;
  ModelStore& s = store();
  s.GRST(2) = 'I';
  s.TEMP(1) = s.TEMP(2) = s.TEMP(3) = -300.0;
  s.TEMP(4) = -280.0;
  solver::Frame::hold_at_absolute_zero();
  EXPECT_EQ(s.TEMP(1), -273.15);
  EXPECT_EQ(s.TEMP(2), -300.0);
  EXPECT_EQ(s.TEMP(3), -300.0);
  EXPECT_EQ(s.TEMP(4), -280.0);
  s.TEMP(1) = -273.0;
  solver::Frame::hold_at_absolute_zero();
  EXPECT_EQ(s.TEMP(1), -273.0);
}

}  // namespace
}  // namespace tnet
