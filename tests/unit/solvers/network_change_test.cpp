// Whether model code changed the network (NetworkWatch), and the massless
// nodes balanced again against a changed network (MasslessBalance), on small
// networks whose balances follow by hand.
#include "solvers/network_change.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "network.hpp"
#include "solvers/neighbours.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

constexpr double kStefan = 5.670374419e-8;
constexpr double kTabs = 273.15;

class NetworkChangeTest : public test::RuntimeTest {
 protected:
  // Loads the network (node k of the list is internal k), capacitances
  // `cap`, status letters `status`, temperatures `temp`; every conductor
  // active.
  void load(const test::Network& n, const std::vector<double>& cap, const std::string& status,
            const std::vector<double>& temp) {
    test::load_network(n);
    ModelStore& s = store();
    for (int i = 1; i <= static_cast<int>(n.nodes.size()); ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      s.CAP(i) = cap[k];
      s.STATUS(i) = status[k];
      s.TEMP(i) = temp[k];
    }
    ones_.assign(64, 1);
    flags_ = {ones_, ones_, ones_, ones_};
    net_.build();
    balance_.size(static_cast<int>(n.nodes.size()));
  }

  solver::MasslessBalance::Outcome balance(double relxca, int nloop,
                                           const solver::MasslessBalance::Outside* outside = nullptr) {
    const solver::MasslessBalance::Outcome out =
        balance_.balance(net_, flags_, store().TEMP.all(), kTabs, kStefan, relxca, nloop, outside);
    net_.refresh();
    return out;
  }

  std::vector<int> ones_;
  solver::Flags flags_;
  solver::Neighbours net_;
  solver::MasslessBalance balance_;
};

// A pair of nodes and two conductors: what model code may do between two
// looks, and whether the thermal solvers' watch sees a change.
TEST_F(NetworkChangeTest, WatchSeesConductancesAndLettersOnly) {
  struct Case {
    const char* name;
    void (*act)(ModelStore&);
    bool change;
  };
  const Case cases[] = {
      {"nothing", [](ModelStore&) {}, false},
      {"a load", [](ModelStore& s) { s.QINT(1) = 40.0; }, false},
      {"a capacitance", [](ModelStore& s) { s.CAP(1) = 7.0; }, false},
      {"a temperature", [](ModelStore& s) { s.TEMP(2) = 50.0; }, false},
      {"a conductance read through a writable access", [](ModelStore& s) { s.GLIN(1) = s.GLIN(1); }, false},
      {"a conductance written back unchanged", [](ModelStore& s) { s.GLIN(2) = 0.5 * 2.0 * s.GLIN(2); },
       false},
      {"a GL value", [](ModelStore& s) { s.GLIN(1) = 1.0e5; }, true},
      {"a GR value", [](ModelStore& s) { s.GRAD(1) = 0.25; }, true},
      {"a conductor's letter", [](ModelStore& s) { s.GLST(2) = 'N'; }, true},
      {"a node's letter", [](ModelStore& s) { s.STATUS(1) = 'B'; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::reset_all();
    test::Network n;
    n.nodes = {1, 2, 99};
    n.gl = {{1, 2, 1.0}, {2, 99, 0.5}};
    n.gr = {{1, 99, 0.1}};
    load(n, {100.0, 100.0, 0.0}, "DDB", {20.0, 20.0, 0.0});
    solver::NetworkWatch watch;
    watch.open(run_state().thermal_network_seen);
    EXPECT_FALSE(watch.check()) << "the run's first look";
    EXPECT_FALSE(watch.check());
    c.act(store());
    EXPECT_EQ(watch.check(), c.change);
    EXPECT_FALSE(watch.check()) << "a change is seen once";
  }
}

// The switch rule on the same pair (conductances GL 1-2 1, GL 2-99 0.5, GR
// 1-99 0.1; node 2 massless in the last cases): after an accepted step,
// what model code does before the next look, and whether SwitchWatch calls
// it a switch. `before` is done and accepted first (the step before).
TEST_F(NetworkChangeTest, SwitchWatchCallsSwitchesByTheRule) {
  struct Case {
    const char* name;
    void (*before)(ModelStore&);
    void (*act)(ModelStore&);
    bool switched;
  };
  auto none = [](ModelStore&) {};
  const Case cases[] = {
      {"nothing", none, none, false},
      {"a load and a temperature", none,
       [](ModelStore& s) {
         s.QINT(1) = 40.0;
         s.TEMP(2) = 50.0;
       },
       false},
      {"a GL up by 20 %", none, [](ModelStore& s) { s.GLIN(1) = 1.25; }, false},
      {"a GL down by 20 %", none, [](ModelStore& s) { s.GLIN(1) = 0.8; }, false},
      {"a GL up by 30 %", none, [](ModelStore& s) { s.GLIN(1) = 1.3; }, true},
      {"a GL closed to 1E5", none, [](ModelStore& s) { s.GLIN(1) = 1.0e5; }, true},
      {"a GL opened to 0", none, [](ModelStore& s) { s.GLIN(1) = 0.0; }, true},
      {"a GR halved", none, [](ModelStore& s) { s.GRAD(1) = 0.05; }, true},
      {"a GL that changed the step before, then closed", [](ModelStore& s) { s.GLIN(1) = 1.01; },
       [](ModelStore& s) { s.GLIN(1) = 1.0e5; }, true},
      {"a closing undone at the next step", [](ModelStore& s) { s.GLIN(1) = 1.0e5; },
       [](ModelStore& s) { s.GLIN(1) = 1.0; }, true},
      {"a law's small steps", [](ModelStore& s) { s.GLIN(1) = 1.1; }, [](ModelStore& s) { s.GLIN(1) = 1.2; },
       false},
      {"a conductor's letter", none, [](ModelStore& s) { s.GLST(2) = 'N'; }, true},
      {"a node's letter", none, [](ModelStore& s) { s.STATUS(1) = 'B'; }, true},
      {"a capacitance up by 15 %", none, [](ModelStore& s) { s.CAP(1) = 115.0; }, false},
      {"a capacitance up by 30 %", none, [](ModelStore& s) { s.CAP(1) = 130.0; }, true},
      {"a capacitance down to 7 %", none, [](ModelStore& s) { s.CAP(1) = 7.0; }, true},
      {"a capacitance's small steps", [](ModelStore& s) { s.CAP(1) = 110.0; },
       [](ModelStore& s) { s.CAP(1) = 125.0; }, false},
      {"a capacitance set to zero", none, [](ModelStore& s) { s.CAP(1) = 0.0; }, true},
      {"a massless node given a capacitance", [](ModelStore& s) { s.CAP(2) = 0.0; },
       [](ModelStore& s) { s.CAP(2) = 200.0; }, true},
      {"a capacitance below 1E-37 is zero", [](ModelStore& s) { s.CAP(2) = 0.0; },
       [](ModelStore& s) { s.CAP(2) = 1.0e-38; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::reset_all();
    test::Network n;
    n.nodes = {1, 2, 99};
    n.gl = {{1, 2, 1.0}, {2, 99, 0.5}};
    n.gr = {{1, 99, 0.1}};
    load(n, {100.0, 100.0, 0.0}, "DDB", {20.0, 20.0, 0.0});
    solver::SwitchWatch watch;
    watch.start();
    EXPECT_FALSE(watch.switched());
    c.before(store());
    watch.accepted();
    EXPECT_FALSE(watch.switched());
    c.act(store());
    EXPECT_EQ(watch.switched(), c.switched);
    watch.start();
    EXPECT_FALSE(watch.switched()) << "started again on the network as it stands";
  }
}

// A change seen by one family is still news to the other, and to the next
// call of the same family (a new watch on the same slot).
TEST_F(NetworkChangeTest, EachFamilyAndTheNextCallSeeAChange) {
  test::Network n;
  n.nodes = {1, 99};
  n.gl = {{1, 99, 1.0}};
  load(n, {100.0, 0.0}, "DB", {20.0, 0.0});
  solver::NetworkWatch thermal, fluid;
  thermal.open(run_state().thermal_network_seen);
  fluid.open(run_state().fluid_network_seen);
  EXPECT_FALSE(thermal.check());
  EXPECT_FALSE(fluid.check());
  store().GLIN(1) = 2.0;
  EXPECT_TRUE(fluid.check());
  EXPECT_TRUE(thermal.check());
  store().STATUS(1) = 'B';
  solver::NetworkWatch next_call;
  next_call.open(run_state().thermal_network_seen);
  EXPECT_TRUE(next_call.check());
  EXPECT_FALSE(next_call.check());
}

// The switch board's interface: board 1 at 132.05 C, baseplate 3 at 96 C,
// massless interface 2 between them, GL 1-2 set to 1E5 (tied to the
// board: one group with it) or 1 (the interface alone). Balanced, the
// interface is the conductance-weighted mean of its neighbours; the board
// and baseplate are held.
TEST_F(NetworkChangeTest, MasslessNodeBalancedAgainstTheChangedNetwork) {
  for (const double g12 : {1.0e5, 1.0}) {
    SCOPED_TRACE(g12);
    test::reset_all();
    test::Network n;
    n.nodes = {1, 2, 3, 99};
    n.gl = {{1, 2, g12}, {2, 3, 0.5}, {3, 99, 1.0}};
    load(n, {500.0, 0.0, 20000.0, 0.0}, "DDDB", {132.05, 96.0, 96.0, 0.0});
    const auto out = balance(1.0e-3, 500);
    EXPECT_TRUE(out.settled);
    EXPECT_EQ(out.runaway, 0);
    EXPECT_NEAR(store().TEMP(2), (g12 * 132.05 + 0.5 * 96.0) / (g12 + 0.5), 1e-9);
    EXPECT_EQ(store().TEMP(1), 132.05);
    EXPECT_EQ(store().TEMP(3), 96.0);
    EXPECT_EQ(store().TEMP(4), 0.0);
  }
}

// A call's balanced start on the switch board (board 500 J/K at 100 C,
// massless interface, baseplate 20000 J/K at 40 C, boundary at 0 C): the
// interface off its balance by a share of the step's tolerance, RELXCA 1E-3
// x min(1, C / (G dt)) over its links (the board's sets it: 500 / (G12 dt)
// where that is below 1). Within it nothing moves, bit for bit; beyond it
// the interface is balanced.
TEST_F(NetworkChangeTest, CallStartBalancesOnlyBeyondTheStepsTolerance) {
  struct Case {
    double g12, dt, share;
  };
  for (const Case c :
       {Case{1.0e5, 600.0, 0.9}, Case{1.0e5, 600.0, 1.1}, Case{1.0e5, 60.0, 0.9}, Case{1.0e5, 60.0, 1.1},
        Case{1.0, 600.0, 0.9}, Case{1.0, 600.0, 1.1}, Case{1.0, 60.0, 0.9}, Case{1.0, 60.0, 1.1}}) {
    SCOPED_TRACE(testing::Message() << c.g12 << " W/K, " << c.dt << " s, " << c.share);
    test::reset_all();
    test::Network n;
    n.nodes = {1, 2, 3, 99};
    n.gl = {{1, 2, c.g12}, {2, 3, 0.5}, {3, 99, 1.0}};
    const double balanced = (c.g12 * 100.0 + 0.5 * 40.0) / (c.g12 + 0.5);
    const double tolerance = 1.0e-3 * std::min(1.0, 500.0 / (c.g12 * c.dt));
    const double start = balanced + c.share * tolerance;
    load(n, {500.0, 0.0, 20000.0, 0.0}, "DDDB", {100.0, start, 40.0, 0.0});
    const auto s =
        balance_.balance_start(net_, flags_, store().TEMP.all(), kTabs, kStefan, 1.0e-3, 500, c.dt);
    EXPECT_EQ(s.moved, c.share > 1.0);
    if (s.moved) {
      EXPECT_NEAR(store().TEMP(2), balanced, 1.0e-9 * balanced);
    } else {
      EXPECT_EQ(store().TEMP(2), start);
    }
    EXPECT_EQ(store().TEMP(1), 100.0);
    EXPECT_EQ(store().TEMP(3), 40.0);
  }
}

// Two massless nodes 2, 3 tied by 1E5 between node 1 (GL 1, at 100 C) and
// the boundary (GL 1, at 0 C), node 3 with a load of 10 W: jointly solved,
// at one sweep. By hand: the pair is at T with 2 T = 100 + 10 (less the tie's
// small difference), T2 - T3 = (T2 - 100) / 1E5 ...; solved exactly below.
// Then the same with a radiative exit (GR 0.4 to a 0 C boundary in place of
// the GL) against Newton's answer computed here, and an isolated loaded
// massless node, which runs away.
TEST_F(NetworkChangeTest, TiedMasslessPairSolvedJointly) {
  {
    test::Network n;
    n.nodes = {1, 2, 3, 99};
    n.gl = {{1, 2, 1.0}, {2, 3, 1.0e5}, {3, 99, 1.0}};
    load(n, {1000.0, 0.0, 0.0, 0.0}, "DDDB", {100.0, 20.0, 20.0, 0.0});
    store().QINT(3) = 10.0;
    const auto out = balance(1.0e-9, 500);
    EXPECT_TRUE(out.settled);
    // Linear: (100 - T2) = (T2 - T3) 1E5 = T3 - 0 - 10.
    const double t3 = (100.0 + 10.0 + 10.0 / 1.0e5) / (2.0 + 1.0 / 1.0e5);
    const double t2 = 100.0 - (t3 - 10.0);
    EXPECT_NEAR(store().TEMP(3), t3, 1e-8);
    EXPECT_NEAR(store().TEMP(2), t2, 1e-8);
    EXPECT_LE(out.sweeps, 3);
  }
  {
    test::reset_all();
    test::Network n;
    n.nodes = {1, 2, 3, 99};
    n.gl = {{1, 2, 1.0}, {2, 3, 1.0e5}};
    n.gr = {{3, 99, 0.4}};
    load(n, {1000.0, 0.0, 0.0, 0.0}, "DDDB", {100.0, 20.0, 20.0, 0.0});
    const auto out = balance(1.0e-9, 500);
    EXPECT_TRUE(out.settled);
    // 100 - T2 = STEFAN 0.4 ((T3 + TABS)^4 - TABS^4) with T2 ~ T3: Newton here.
    double t = 50.0;
    for (int k = 0; k < 100; ++k) {
      const double ta = t + kTabs;
      const double f = (100.0 - t) * 1.0 - kStefan * 0.4 * (std::pow(ta, 4) - std::pow(kTabs, 4));
      const double d = 1.0 + 4.0 * kStefan * 0.4 * ta * ta * ta;
      t += f / d;
    }
    EXPECT_NEAR(store().TEMP(3), t, 1e-3);
    EXPECT_NEAR(store().TEMP(2) - store().TEMP(3), (100.0 - store().TEMP(2)) / 1.0e5, 1e-7);
  }
  {
    test::reset_all();
    test::Network n;
    n.nodes = {1, 2, 99};
    n.gl = {{1, 99, 1.0}};
    load(n, {1000.0, 0.0, 0.0}, "DDB", {100.0, 20.0, 0.0});
    store().QINT(2) = 1.0;
    const auto out = balance(1.0e-3, 500);
    EXPECT_FALSE(out.settled);
    EXPECT_EQ(out.runaway, 2);
  }
}

// A radiative chain that does not settle in one sweep reports the sweeps it
// made and its remaining error; the caller reports. Held couplings outside
// the table (a fluid node at 40 C by 2 W/K) pull a massless node to their
// mean with its table neighbours.
TEST_F(NetworkChangeTest, UnsettledSweepsAndOutsideCouplings) {
  {
    test::Network n;
    n.nodes = {1, 2, 3, 99};
    n.gr = {{1, 2, 1.0}, {2, 3, 1.0}, {3, 99, 1.0}};
    load(n, {1000.0, 0.0, 0.0, 0.0}, "DDDB", {100.0, -200.0, 200.0, -270.0});
    const auto one = balance(1.0e-6, 1);
    EXPECT_FALSE(one.settled);
    EXPECT_EQ(one.sweeps, 1);
    EXPECT_GT(one.largest, 1.0e-6);
    EXPECT_NE(one.node, 0);
    const auto rest = balance(1.0e-6, 500);
    EXPECT_TRUE(rest.settled);
    EXPECT_GT(rest.sweeps, 1);
  }
  {
    test::reset_all();
    test::Network n;
    n.nodes = {1, 2, 99};
    n.gl = {{1, 2, 1.0}};
    load(n, {1000.0, 0.0, 0.0}, "DDB", {100.0, 20.0, 0.0});
    struct Fluid final : solver::MasslessBalance::Outside {
      solver::NodeSums1 sums(int i) const override {
        if (i != 2) return {0.0, 0.0, 0.0, 0.0};
        return {2.0, 2.0 * (40.0 + kTabs), 0.0, 0.0};
      }
    } fluid;
    const auto out = balance(1.0e-9, 500, &fluid);
    EXPECT_TRUE(out.settled);
    EXPECT_NEAR(store().TEMP(2), (100.0 + 2.0 * 40.0) / 3.0, 1e-9);
  }
}

}  // namespace
}  // namespace tnet
