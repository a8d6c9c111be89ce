// FSTARH over tied groups of arithmetic nodes, through FLTNEX's balance
// passes, against the answers of small networks worked out by hand: nodes
// without capacitance between boundary nodes, where the network's series
// resistances give every temperature.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fluids/solvers/single_phase/thermal_schemes_impl.hpp"
#include "mdbwriter/model.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/fluid_harness.hpp"

namespace tnet {
namespace {

Span1<double> view(std::vector<double>& v) {
  return Span1<double>(v.data(), static_cast<long long>(v.size()));
}

class TiedFstarh : public test::FluidLoopTest {
 protected:
  // Boundary node 1 at 100 C and 4 at 0 C; nodes 2, 3 and 5 without
  // capacitance at 20 C, joined as `edges` gives.
  struct Edge {
    int a, b;
    double g;
    bool radiative = false;  // a GR, else a GL
  };
  void load(const std::vector<Edge>& edges, double q2 = 0.0) {
    mdb::Model m("TIED");
    m.main().node(1, {.T = 100.0, .type = 'B'});
    m.main().node(2, {.T = 20.0, .QI = q2});
    m.main().node(3, {.T = 20.0});
    m.main().node(4, {.T = 0.0, .type = 'B'});
    m.main().node(5, {.T = 20.0});
    for (const Edge& e : edges) {
      if (e.radiative)
        m.main().gr(e.a, e.b, e.g);
      else
        m.main().gl(e.a, e.b, e.g);
    }
    load_fluid(m);
    cc::NLOOPT() = 5000;
    cc::DTIMEU() = 1.0;
    const auto n = static_cast<std::size_t>(store().FLAGS(flag::kThermalNodes));
    t0_.assign(n, 0.0);
    tn_.assign(n, 0.0);
    wnd_.assign(n, 0.0);
    tied_.open();
  }
  // FLTNEX's step: the FSTARH passes until RELXCC <= RELXCA or NLOOPT.
  int passes(bool tied = true) {
    std::vector<double> f0, fn, volc;
    fluid::TimeLag lag;
    int niter = 0;
    double dthmax = 0.0;
    if (tied) {
      FLTNEX(view(t0_), view(tn_), view(f0), view(fn), view(volc), view(wnd_), "YN", lag, tied_, niter,
             dthmax);
      return niter;
    }
    for (int i = 1; i <= static_cast<int>(tn_.size()); ++i)
      tn_[static_cast<std::size_t>(i - 1)] = store().TEMP(i);
    // Passes without groups (none formed): every node by itself, stopped on
    // the largest correction.
    fluid::TiedPasses untied;
    untied.open();
    do {
      ++niter;
      FSTARH(view(tn_), view(fn), untied);
    } while (niter < cc::NLOOPT() && cc::RELXCC() > cc::RELXCA());
    return niter;
  }
  double tn(int number) const { return tn_[static_cast<std::size_t>(thermal(number) - 1)]; }

  std::vector<double> t0_, tn_, wnd_;
  fluid::TiedPasses tied_;
};

TEST_F(TiedFstarh, TiedPairBalancesInOnePass) {
  // 1 -(1)- 2 -(1E5)- 3 -(1)- 4 (and 5 -(1)- 4): one group with κ 0, solved
  // at once; the old node-by-node pass moves it by about its imbalance over
  // the tie.
  load({{1, 2, 1.0}, {2, 3, 1.0e5}, {3, 4, 1.0}, {5, 4, 1.0}});
  cc::RELXCA() = 1.0e-3;
  const double flow = 100.0 / (2.0 + 1.0e-5);
  EXPECT_EQ(passes(), 2);  // the second pass finds nothing left
  EXPECT_FALSE(tied_.arithmetic_per_node());
  EXPECT_EQ(tied_.arithmetic_kappa(thermal(2)), 0.0);
  EXPECT_NEAR(tn(2), 100.0 - flow, 1.0e-9);
  EXPECT_NEAR(tn(3), flow, 1.0e-9);
  EXPECT_LE(cc::RELXCC(), 1.0e-9);

  (void)passes(false);
  EXPECT_GT(std::abs(tn(3) - flow), 20.0) << "the old passes stop on the first small correction";
}

TEST_F(TiedFstarh, SlowNetworksSettleNodeByNode) {
  // Each case's passes converge slowly (κ near 1): the last correction is
  // far below what is left, so each node is judged by the rate of its own
  // corrections and ends within RELXCA of the answer.
  struct Case {
    const char* name;
    std::vector<Edge> edges;
    double q2;
    double t2, t3, t5;  // the answer
  };
  // 1 -(1)- {2 -(1E5)- 3} -(190)- 5 -(20)- 4: series resistances 1,
  // 1E-5, 1/190 and 1/20; the group's κ is 190/191, node 5's 190/210.
  const double flow = 100.0 / (1.0 + 1.0e-5 + 1.0 / 190.0 + 1.0 / 20.0);
  // 2 (10 W) -(1)- 3 -(1)- 4: node 2 has no conductance to a held node
  // (κ 1); 5 -(1)- 4 alone.
  const Case cases[] = {
      {"tied group behind a slow node",
       {{1, 2, 1.0}, {2, 3, 1.0e5}, {3, 5, 190.0}, {5, 4, 20.0}},
       0.0,
       100.0 - flow,
       100.0 - flow * 1.00001,
       flow / 20.0},
      {"node without a held neighbour", {{2, 3, 1.0}, {3, 4, 1.0}, {5, 4, 1.0}}, 10.0, 20.0, 10.0, 0.0},
  };
  for (const Case& c : cases) {
    for (const double relxca : {1.0e-3, 1.0e-6}) {
      SCOPED_TRACE(std::string(c.name) + " RELXCA " + std::to_string(relxca));
      load(c.edges, c.q2);
      cc::RELXCA() = relxca;
      const int niter = passes();
      EXPECT_TRUE(tied_.arithmetic_per_node());
      EXPECT_LT(niter, cc::NLOOPT());
      EXPECT_LE(cc::RELXCC(), relxca);
      EXPECT_NEAR(tn(2), c.t2, relxca);
      EXPECT_NEAR(tn(3), c.t3, relxca);
      EXPECT_NEAR(tn(5), c.t5, relxca);
    }
  }
  // The old passes stop on a correction below RELXCA with most of the error
  // left: about 1/(1 - 0.9) times the last correction.
  load(cases[0].edges);
  cc::RELXCA() = 1.0e-3;
  (void)passes(false);
  EXPECT_GT(std::abs(tn(5) - cases[0].t5), 0.01);
}

TEST_F(TiedFstarh, UnsettledAtTheLimitLeavesRelxccAboveRelxca) {
  // Passes that end at NLOOPT before every node settled leave RELXCC above
  // RELXCA, so that the step is counted: far from the answer (the slow
  // network after 3 passes), and 1E-7 K from it, where 999 times the last
  // correction is still within RELXCA but two corrections give no rate.
  struct Case {
    const char* name;
    std::vector<Edge> edges;
    double q2;
    int nloopt;
    double t2, t3;  // the start values
  };
  const Case cases[] = {
      {"slow network", {{1, 2, 1.0}, {2, 3, 1.0e5}, {3, 5, 190.0}, {5, 4, 20.0}}, 0.0, 3, 20.0, 20.0},
      {"near the answer", {{2, 3, 1.0}, {3, 4, 1.0}, {5, 4, 1.0}}, 10.0, 2, 20.0, 10.0 + 1.0e-7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.edges, c.q2);
    store().TEMP(thermal(2)) = c.t2;
    store().TEMP(thermal(3)) = c.t3;
    store().TEMP(thermal(5)) = 0.0;
    cc::RELXCA() = 1.0e-3;
    cc::NLOOPT() = c.nloopt;
    EXPECT_EQ(passes(), c.nloopt);
    EXPECT_GT(cc::RELXCC(), cc::RELXCA());
  }
}

TEST_F(TiedFstarh, AFailedJointSolveInALooseGroupIsJudgedByItsRatios) {
  // Nodes 2 and 3 joined by 1 W/K and held only by 1E-38 W/K to 100 C and
  // 0 C: one group, κ 0, whose joint solve fails (a pivot of 2E-38), so that
  // its members are balanced one by one, each exactly onto the other. The
  // pair stays at 20 C where its balance is 50 C; the passes may not take
  // corrections of 0 for settled, and end at NLOOPT with RELXCC above
  // RELXCA.
  load({{1, 2, 1.0e-38}, {2, 3, 1.0}, {3, 4, 1.0e-38}, {5, 4, 1.0}});
  cc::RELXCA() = 1.0e-3;
  cc::NLOOPT() = 50;
  (void)passes();
  EXPECT_TRUE(std::abs(tn(2) - 50.0) <= 0.05 || cc::RELXCC() > cc::RELXCA())
      << tn(2) << " C, RELXCC " << cc::RELXCC();
}

TEST_F(TiedFstarh, GroupsFormedAgainOverTheSameNetworkAreKept) {
  // Nodes 2 and 3 radiating to each other (GR 0.01), each held by 10 W/K:
  // no group, κ about 0.006 at 20 C. Formed again with both 30 K warmer over
  // the same conductances and letters, the answer (no group, every κ well
  // below 0.5) is kept, and κ is still that of 20 C; once a letter has
  // changed, the groups are formed anew.
  load({{1, 2, 10.0}, {2, 3, 0.01, true}, {3, 4, 10.0}, {5, 4, 1.0}});
  std::vector<double> t(tn_.size()), fluid;
  for (int i = 1; i <= static_cast<int>(t.size()); ++i) t[static_cast<std::size_t>(i - 1)] = store().TEMP(i);
  tied_.rebuild_arithmetic(view(t), view(fluid));
  const double kappa = tied_.arithmetic_kappa(thermal(2));
  EXPECT_GT(kappa, 0.0);
  for (const int node : {2, 3}) t[static_cast<std::size_t>(thermal(node) - 1)] += 30.0;
  tied_.rebuild_arithmetic(view(t), view(fluid));
  EXPECT_EQ(tied_.arithmetic_kappa(thermal(2)), kappa);
  store().STATUS(thermal(5)) = 'B';
  tied_.rebuild_arithmetic(view(t), view(fluid));
  EXPECT_GT(tied_.arithmetic_kappa(thermal(2)), kappa);
}

TEST_F(TiedFstarh, RunawayAfterAJointStepEndsTheRun) {
  // A group held by 1E-8 W/K with a load of 1000 W jumps by about 1E11 K.
  load({{1, 2, 1.0e-8}, {2, 3, 1.0e5}, {5, 4, 1.0}}, 1000.0);
  const test::Message fatal = fatal_keeping_tops([&] { (void)passes(); });
  EXPECT_EQ(fatal.trimmed(), "Temperature > 1.0D10 detected@ Node 2 in main model") << fatal.text;
  EXPECT_EQ(fatal.routine, "FSTARH");
  EXPECT_EQ(fatal.number, 1);
}

}  // namespace
}  // namespace tnet
