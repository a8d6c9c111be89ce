// Massless nodes tied into a group. An antenna of two massless nodes (3 lit,
// tied to 4, which radiates only to a space node at 0 K) is an island at
// 0 K in eclipse: every conductance out of the pair, linearised there, is
// zero. Each transient solver runs it through two orbits with no box, both
// nodes at their balance for the load of the step at every step end, the
// bodies beside it untouched. A bolted joint of two massless nodes tied by
// 1E5 is balanced as a pair under SLFRWD after every step. Every solver
// takes the same groups for islands: a pair whose only link out is a tiny
// linear one is none, and passes its load on.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "network.hpp"
#include "reference_networks.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/block_calls.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

constexpr double kSun = 20.0, kOrbit = 5400.0, kEclipse = 3600.0;
// The switch times as event times through two orbits.
const std::vector<double> kEvents = {3600.0, 5400.0, 9000.0, 10800.0};

struct Row {
  std::string name;
  std::function<void()> solve;
  double dtimei;
  double tie;
  double relxca;
};
TNET_PRINT_CASE_AS(Row, name)

Row row(const std::string& name, void (*solve)(), double dtimei, double tie, double relxca) {
  const std::string tie_name = tie > 1.0e3 ? "1E5" : "1E2";
  const std::string relxca_name = relxca > 1.0e-4 ? "1E3" : "1E6";
  return {name + "_tie" + tie_name + "_relxca" + relxca_name, solve, dtimei, tie, relxca};
}

std::vector<Row> rows() {
  const std::vector<std::pair<std::string, void (*)()>> solvers = {
      {"SLCRNC", SLCRNC}, {"SLFWBK", SLFWBK}, {"SLFRWD", SLFRWD}, {"SLMODE", SLMODE}};
  std::vector<Row> r;
  for (const auto& [name, solve] : solvers)
    for (const double tie : {1.0e2, 1.0e5})
      for (const double relxca : {1.0e-3, 1.0e-6}) r.push_back(row(name, solve, 60.0, tie, relxca));
  // The Gear solvers start from a step of 1 s.
  for (const auto& [name, solve] :
       std::vector<std::pair<std::string, void (*)()>>{{"SLGEAR", SLGEAR}, {"SLGRDJ", SLGRDJ}})
    for (const double tie : {1.0e2, 1.0e5})
      for (const double relxca : {1.0e-3, 1.0e-6}) r.push_back(row(name, solve, 1.0, tie, relxca));
  return r;
}

class MasslessIsland : public test::RuntimeTest, public ::testing::WithParamInterface<Row> {
 protected:
  // The run of the antenna (tie > 0) or of the bodies alone (tie 0): the
  // bodies at every output, and with the antenna its nodes and the load of
  // the step at every step end.
  struct StepEnd {
    double time, load, t3, t4;
  };
  struct Bodies {
    double time, t1, t2;
  };
  void run(const Row& r, double tie) {
    test::reference::antenna_pair(tie, kEvents);
    test::undefined_controls();
    cc::TIMEO() = 0.0;
    cc::TIMEND() = 10800.0;
    cc::OUTINT() = 900.0;
    cc::DTIMEI() = r.dtimei;
    cc::NLOOP() = 500;
    cc::RELXCA() = r.relxca;
    test::BlockRecorder rec;
    if (tie > 0.0) {
      rec.on_variables1 = [] { store().QSOL(3) = std::fmod(cc::TIMEM(), kOrbit) < kEclipse ? kSun : 0.0; };
      rec.on_variables2 = [this] {
        const ModelStore& s = store();
        ends_.push_back({cc::TIMEN(), s.QSOL(3), s.TEMP(3) + cc::TABS(), s.TEMP(4) + cc::TABS()});
      };
    }
    rec.on_output = [this] { bodies_.push_back({cc::TIMEN(), store().TEMP(1), store().TEMP(2)}); };
    EXPECT_NO_THROW(r.solve());
    EXPECT_EQ(cc::TIMEN(), 10800.0);
    for (const test::Box& m : test::boxes_in(listing_.lines())) ADD_FAILURE() << m.severity << " " << m.text;
  }

  std::vector<StepEnd> ends_;
  std::vector<Bodies> bodies_;
};

// In the sun node 4 radiates the 20 W at (20 / (STEFAN GR))^(1/4) = 433.37
// K and node 3 sits 20 / GL 3-4 above it; in eclipse both are at 0 K.
TEST_P(MasslessIsland, AntennaPairAtItsBalanceThroughTheEclipse) {
  const Row& r = GetParam();
  run(r, r.tie);
  const std::vector<Bodies> with = bodies_;
  ASSERT_GT(ends_.size(), 10U);
  const double sunlit = std::pow(kSun / (cc::STEFAN() * test::reference::kAntennaGr), 0.25);
  const double tolerance = 5.0 * r.relxca;
  int lit = 0, dark = 0;
  for (const StepEnd& e : ends_) {
    const double t4 = e.load > 0.0 ? sunlit : 0.0;
    const double t3 = t4 + e.load / r.tie;
    EXPECT_NEAR(e.t4, t4, tolerance) << r.name << " at " << e.time;
    EXPECT_NEAR(e.t3, t3, tolerance) << r.name << " at " << e.time;
    ++(e.load > 0.0 ? lit : dark);
  }
  EXPECT_GT(lit, 0);
  EXPECT_GT(dark, 0);
  // The bodies are not linked to the antenna: under SLFRWD they take the
  // same steps; the implicit solvers iterate every node to one stop test,
  // so their bodies end their iterations within RELXCA of the other run.
  // The Gear solvers' steps are common to all nodes and chosen by the
  // antenna's error as well, so its bodies are integrated on other steps:
  // each run within its own error control (45 RELXCA apart at most here).
  const bool gear = r.name.starts_with("SLG");
  const double bodies = r.name.starts_with("SLFRWD") ? 1e-9 : (gear ? 100.0 : 1.0) * r.relxca;
  bodies_.clear();
  test::reset_all();
  run(r, 0.0);
  ASSERT_EQ(bodies_.size(), with.size());
  for (std::size_t k = 0; k < with.size(); ++k) {
    EXPECT_EQ(bodies_[k].time, with[k].time);
    EXPECT_NEAR(bodies_[k].t1, with[k].t1, bodies) << r.name << " at " << with[k].time;
    EXPECT_NEAR(bodies_[k].t2, with[k].t2, bodies) << r.name << " at " << with[k].time;
  }
}

INSTANTIATE_TEST_SUITE_P(Solvers, MasslessIsland, ::testing::ValuesIn(rows()), test::NameBy<&Row::name>{});

// Two massless pairs beside two bodies (1: C 100, 2: C 200, each GL 0.01 to
// boundary 98 at 20 C, all from 20 C). Pair 3-4, tied by 1E9, takes QI 0.02 W
// on node 3 and has one link out, GL 4-2 of 2E-5, a part in 5E13 of its tie
// (its rows are singular within 64 epsilon of their diagonal, yet resolved):
// no island, it passes its load to body 2, which rises as one node,
// 20 + (Q / G)(1 - exp(-G t / C)), and node 4 sits Q / 2E-5 = 1000 K above
// it. Pair 5-6, tied by 1E5, radiates only to space at 0 K from 0 K: an
// island at 0 K throughout.
struct SolverCase {
  std::string name;
  void (*solve)();
};
TNET_PRINT_CASE_AS(SolverCase, name)

class IslandOrNot : public test::RuntimeTest, public ::testing::WithParamInterface<SolverCase> {};

TEST_P(IslandOrNot, OnlyTheRadiatingPairIsAnIsland) {
  const auto& [name, solve] = GetParam();
  constexpr double kQ = 0.02, kLink = 2.0e-5, kG = 0.01, kC = 200.0;
  test::Network n;
  n.nodes = {1, 2, 3, 4, 5, 6, 98, 99};
  n.gl = {{1, 98, kG}, {2, 98, kG}, {3, 4, 1.0e9}, {4, 2, kLink}, {5, 6, 1.0e5}};
  n.gr = {{6, 99, 0.01}};
  test::load_network(n);
  ModelStore& s = store();
  s.CAP(1) = 100.0;
  s.CAP(2) = kC;
  for (int i = 3; i <= 6; ++i) s.CAP(i) = 0.0;
  for (int i = 1; i <= 7; ++i) s.TEMP(i) = 20.0;
  s.TEMP(5) = s.TEMP(6) = s.TEMP(8) = -273.15;
  s.STATUS(7) = s.STATUS(8) = 'B';
  s.QINT(3) = kQ;
  test::undefined_controls();
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 10800.0;
  cc::OUTINT() = 900.0;
  cc::DTIMEI() = name.starts_with("SLG") ? 1.0 : 60.0;
  cc::DTMAX() = 60.0;  // steps short beside the body's 2E4 s, for every method
  cc::NLOOP() = 500;
  cc::RELXCA() = 1.0e-6;
  int outputs = 0;
  test::BlockRecorder rec;
  rec.on_output = [&] {
    ++outputs;
    const double t = cc::TIMEN();
    const double rise = kQ / kG * -std::expm1(-kG * t / kC);
    EXPECT_NEAR(s.TEMP(2), 20.0 + rise, 0.01 * rise + 1.0e-4) << name << " at " << t;
    EXPECT_NEAR(s.TEMP(4) - s.TEMP(2), kQ / kLink, 1.0e-3 * kQ / kLink) << name << " at " << t;
    EXPECT_NEAR(s.TEMP(1), 20.0, 1.0e-9) << name << " at " << t;
    EXPECT_EQ(s.TEMP(5), -273.15) << name << " at " << t;
    EXPECT_EQ(s.TEMP(6), -273.15) << name << " at " << t;
  };
  EXPECT_NO_THROW(solve());
  EXPECT_EQ(cc::TIMEN(), 10800.0);
  EXPECT_EQ(outputs, 13);
  for (const test::Box& m : test::boxes_in(listing_.lines())) ADD_FAILURE() << m.severity << " " << m.text;
}

INSTANTIATE_TEST_SUITE_P(Solvers, IslandOrNot,
                         ::testing::Values(SolverCase{"SLCRNC", SLCRNC}, SolverCase{"SLFWBK", SLFWBK},
                                           SolverCase{"SLFRWD", SLFRWD}, SolverCase{"SLMODE", SLMODE},
                                           SolverCase{"SLGEAR", SLGEAR}, SolverCase{"SLGRDJ", SLGRDJ}),
                         test::NameBy<&SolverCase::name>{});

// A massless pair tied by 1E9 whose only link out, GL 4-2 of 1E-8, is lost
// in rounding beside the tie (1E9 + 1E-8 is 1E9): its rows are singular
// though the link is linear. Body 2 (C 200, GL 0.01 to boundary 98 at 20 C,
// QI 0.02 W on it) rises as one node; the pair takes no load and stays
// between 20 C and body 2. The solvers that balance it after each step
// (SLFRWD, and SLMODE, which then leaves the pair out of its modes) do not
// stop on the pair's rows.
class LinkLostInRounding : public test::RuntimeTest, public ::testing::WithParamInterface<SolverCase> {};

TEST_P(LinkLostInRounding, ThePairDoesNotStopTheRun) {
  const auto& [name, solve] = GetParam();
  constexpr double kQ = 0.02, kG = 0.01, kC = 200.0;
  test::Network n;
  n.nodes = {1, 2, 3, 4, 98};
  n.gl = {{1, 98, kG}, {2, 98, kG}, {3, 4, 1.0e9}, {4, 2, 1.0e-8}};
  test::load_network(n);
  ModelStore& s = store();
  s.CAP(1) = 100.0;
  s.CAP(2) = kC;
  s.CAP(3) = s.CAP(4) = 0.0;
  for (int i = 1; i <= 5; ++i) s.TEMP(i) = 20.0;
  s.STATUS(5) = 'B';
  s.QINT(2) = kQ;
  test::undefined_controls();
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 3600.0;
  cc::OUTINT() = 900.0;
  cc::DTIMEI() = name.starts_with("SLG") ? 1.0 : 60.0;
  cc::DTMAX() = 60.0;
  cc::NLOOP() = 500;
  cc::RELXCA() = 1.0e-6;
  int outputs = 0;
  test::BlockRecorder rec;
  rec.on_output = [&] {
    ++outputs;
    const double t = cc::TIMEN();
    const double rise = kQ / kG * -std::expm1(-kG * t / kC);
    EXPECT_NEAR(s.TEMP(2), 20.0 + rise, 0.01 * rise + 1.0e-4) << name << " at " << t;
    EXPECT_NEAR(s.TEMP(1), 20.0, 1.0e-9) << name << " at " << t;
    for (int i = 3; i <= 4; ++i) {
      EXPECT_GE(s.TEMP(i), 20.0 - 1.0e-6) << name << " node " << i << " at " << t;
      EXPECT_LE(s.TEMP(i), s.TEMP(2) + 1.0e-6) << name << " node " << i << " at " << t;
    }
  };
  EXPECT_NO_THROW(solve());
  EXPECT_EQ(cc::TIMEN(), 3600.0);
  EXPECT_EQ(outputs, 5);
  for (const test::Box& m : test::boxes_in(listing_.lines())) ADD_FAILURE() << m.severity << " " << m.text;
}

INSTANTIATE_TEST_SUITE_P(Solvers, LinkLostInRounding,
                         ::testing::Values(SolverCase{"SLFRWD", SLFRWD}, SolverCase{"SLMODE", SLMODE}),
                         test::NameBy<&SolverCase::name>{});

class MasslessCut : public test::RuntimeTest {};

// A massless node whose every link VARIABLES1 sets to 0 from 500 s keeps its
// temperature under both Gear solvers: its row is empty, nothing to solve.
TEST_F(MasslessCut, GearKeepsANodeWithNoConductanceLeft) {
  for (void (*solve)() : {SLGEAR, SLGRDJ}) {
    test::reset_all();
    test::Network n;
    n.nodes = {1, 2, 99};
    n.gl = {{1, 2, 1.0}, {2, 99, 1.0}};
    test::load_network(n);
    ModelStore& s = store();
    s.STATUS(3) = 'B';
    s.CAP(1) = 100.0;
    s.TEMP(1) = 50.0;
    s.TEMP(2) = 35.0;
    s.TEMP(3) = 20.0;
    test::undefined_controls();
    cc::TIMEO() = 0.0;
    cc::TIMEND() = 2000.0;
    cc::OUTINT() = 500.0;
    cc::DTIMEI() = 1.0;
    cc::NLOOP() = 500;
    cc::RELXCA() = 1.0e-3;
    double cut = 0.0;
    test::BlockRecorder rec;
    rec.on_variables1 = [&] {
      if (cc::TIMEM() < 500.0) return;
      for (int k = 1; k <= 2; ++k) s.GLIN(k) = 0.0;
    };
    rec.on_variables2 = [&] {
      if (cc::TIMEN() <= 500.0) return;
      if (cut == 0.0) cut = s.TEMP(2);
      EXPECT_EQ(s.TEMP(2), cut) << cc::TIMEN();
    };
    EXPECT_NO_THROW(solve());
    EXPECT_EQ(cc::TIMEN(), 2000.0);
    for (const test::Box& m : test::boxes_in(listing_.lines())) ADD_FAILURE() << m.severity << " " << m.text;
    EXPECT_NE(cut, 0.0);
  }
}

class TiedJoint : public test::RuntimeTest {};

// Board 1 (C 500, 40 W) - GL 1 - lug 2 - GL 1E5 - pad 3 - GL 0.5 -
// baseplate 4 (C 20000) - GL 1 - boundary 99 at 0 C, all from 20 C: the
// joint (2, 3) is balanced as a pair after every step, so each step is
// explicit Euler on the board and the baseplate through the joint's series
// conductance.
TEST_F(TiedJoint, ForwardDifferencesBalanceTheJointAfterEveryStep) {
  test::reference::bolted_joint();
  const ModelStore& s = store();
  struct End {
    double time, t1, t2, t4;
  };
  std::vector<End> ends;
  test::BlockRecorder rec;
  rec.on_variables2 = [&] { ends.push_back({cc::TIMEN(), s.TEMP(1), s.TEMP(2), s.TEMP(4)}); };
  EXPECT_NO_THROW(SLFRWD());
  EXPECT_EQ(cc::TIMEN(), 4000.0);
  for (const test::Box& m : test::boxes_in(listing_.lines())) ADD_FAILURE() << m.severity << " " << m.text;
  ASSERT_GT(ends.size(), 8U);
  const double series = 1.0 / (1.0 + 1.0e-5 + 2.0);
  double t = 0.0, t1 = 20.0, t4 = 20.0;
  for (const End& e : ends) {
    const double dt = e.time - t, flow = series * (t1 - t4);
    t1 += dt * (40.0 - flow) / 500.0;
    t4 += dt * (flow - t4) / 20000.0;
    t = e.time;
    EXPECT_NEAR(e.t1, t1, 0.05) << e.time;
    EXPECT_NEAR(e.t4, t4, 0.05) << e.time;
    EXPECT_NEAR(e.t2, e.t1 - series * (e.t1 - e.t4), 0.05) << e.time;
  }
  // The board warms well past the 60 C a joint left at its start holds it to.
  EXPECT_GT(ends.back().t1, 100.0);
}

}  // namespace
}  // namespace tnet
