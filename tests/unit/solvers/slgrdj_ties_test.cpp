// SLGRDJ on a tied pair, against the pair's closed form. Node 1 (C 10 J/K,
// QI 5 W) is tied to node 2 (C 10 J/K), node 2 joined by GL 1 to a boundary
// at 0 C, both from 20 C. Stepped node by node, the tie leaves every
// correction a tiny fraction of the node's error: the corrector stopped at
// once with both nodes at 20 C where the answer is 5 C, or never settled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/param_names.hpp"
#include "support/stub_model.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

constexpr double kC = 10.0, kQ = 5.0, kStart = 20.0;

struct Pair {
  double t1, t2;
};

// C dT/dt = A T + b with A = [[-G, G], [G, -(G + 1)]], b = (Q, 0): the
// steady state (5 + 5 / G, 5) plus the two modes. The slow rate is taken as
// det / fast (det = G / C^2 exactly), which keeps its digits at any tie.
Pair closed_form(double g, double t) {
  const double tr = -(2.0 * g + 1.0) / kC, det = g / (kC * kC);
  const double fast = (tr - std::sqrt(tr * tr - 4.0 * det)) / 2.0;
  const double slow = det / fast;
  const double s1 = kQ / g + kQ, s2 = kQ;
  // Eigenvectors (G / C, G / C + lambda); the start's departure from the
  // steady state split between them.
  const double v1 = g / kC, vf = g / kC + fast, vs = g / kC + slow;
  const double d1 = kStart - s1, d2 = kStart - s2;
  // c_f (v1, vf) + c_s (v1, vs) = (d1, d2).
  const double cs = (d2 - d1 * vf / v1) / (vs - vf);
  const double cf = (d1 - cs * v1) / v1;
  const double ef = std::exp(fast * t), es = std::exp(slow * t);
  return {s1 + cf * v1 * ef + cs * v1 * es, s2 + cf * vf * ef + cs * vs * es};
}

struct Row {
  std::string name;
  double tie, relxca;
};
TNET_PRINT_CASE_AS(Row, name);

std::vector<Row> rows() {
  std::vector<Row> r;
  for (const double tie : {1.0e2, 1.0e4, 1.0e6, 1.0e8, 1.0e10, 1.0e12})
    for (const double relxca : {1.0e-3, 1.0e-4, 1.0e-5, 1.0e-6}) {
      char name[64];
      std::snprintf(name, sizeof name, "Tie%.0e_Relxca%.0e", tie, relxca);
      std::string n = name;
      std::replace(n.begin(), n.end(), '+', 'p');
      std::replace(n.begin(), n.end(), '-', 'm');
      std::replace(n.begin(), n.end(), '.', '_');
      r.push_back({n, tie, relxca});
    }
  return r;
}

class GrdjTiedPair : public test::TransientSteps, public ::testing::WithParamInterface<Row> {};

TEST_P(GrdjTiedPair, EveryOutputNearTheClosedForm) {
  const Row& row = GetParam();
  // The reference against the pair's plain figures: at the steady state
  // node 2 passes the 5 W to 0 C through GL 1.
  EXPECT_NEAR(closed_form(row.tie, 1000.0).t2, 5.0, 1.0e-9);
  EXPECT_NEAR(closed_form(row.tie, 0.0).t1, kStart, 1.0e-9);
  EXPECT_NEAR(closed_form(row.tie, 0.0).t2, kStart, 1.0e-9);

  test::Network n;
  n.nodes = {1, 2, 99};
  n.gl = {{1, 2, row.tie}, {2, 99, 1.0}};
  test::load_network(n);
  ModelStore& s = store();
  s.CAP(1) = kC;
  s.CAP(2) = kC;
  s.STATUS(3) = 'B';
  s.TEMP(1) = s.TEMP(2) = kStart;
  s.TEMP(3) = 0.0;
  s.QINT(1) = kQ;
  test::undefined_controls();
  cc::STEFAN() = 5.670374419e-8;
  cc::DAMPT() = 1.0;
  cc::RELXCA() = row.relxca;
  cc::NLOOP() = row.relxca < 1.0e-4 ? 500 : 100;
  cc::DTIMEI() = 10.0;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 1000.0;
  cc::OUTINT() = 250.0;
  struct Output {
    double time, t1, t2;
  };
  std::vector<Output> out;
  test::stub_model().outputs = [&] { out.push_back({cc::TIMEN(), store().TEMP(1), store().TEMP(2)}); };
  SLGRDJ();
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  ASSERT_EQ(out.size(), 5u);
  // The pair moves as one node of 20 J/K: written so, SLGRDJ is 0.0151 K
  // off at RELXCA 1E-3 and 0.00109 K at 1E-4 (its first step long, then at
  // order 1 and 2 on the slow fall), as the pair is from a tie of 1E4 on
  // (0.0151 and 0.00111 K): the pair is held to that with a third to spare.
  // At 1E2 the load's node runs 0.05 K ahead of the other within a second,
  // which the first step must follow: 0.0052 and 0.00034 K.
  const double bound = row.relxca >= 1.0e-3 ? 0.02 : row.relxca >= 1.0e-4 ? 1.5e-3 : 1.0e-3;
  double worst = 0.0;
  for (const Output& o : out) {
    SCOPED_TRACE(o.time);
    const Pair e = closed_form(row.tie, o.time);
    worst = std::max({worst, std::abs(o.t1 - e.t1), std::abs(o.t2 - e.t2)});
    EXPECT_NEAR(o.t1, e.t1, bound);
    EXPECT_NEAR(o.t2, e.t2, bound);
  }
  std::printf("%s worst %.3g K\n", row.name.c_str(), worst);
}

INSTANTIATE_TEST_SUITE_P(Ties, GrdjTiedPair, ::testing::ValuesIn(rows()), test::NameBy<&Row::name>{});

// A massless antenna (node 3, 20 W in the sun) tied by GL 1E3 to a panel
// (node 4, C 10 J/K), each radiating through GR 0.01 to a space node at 0 K,
// beside two bodies with capacitance; in eclipse from 500 s to 5400 s (both
// event times), to 10800 s. When the sun returns the predictor can place
// the pair below 0 K, where the heat the antenna takes from the panel is
// negative and neither node's own balance has a bound; the joint Newton
// step from there ran to the mirror root of Ta^4 (-531 K) and the run ended
// with "Temperature below absolute zero". The pair must reach its sunlit
// balance, as under SLGEAR.
struct Sunlit {
  double antenna, panel;
};

// R Ta^4 + G (Ta - Tp) = 20 and R Tp^4 = G (Ta - Tp), by Newton's steps.
Sunlit sunlit_balance(double stefan) {
  const double r = stefan * 0.01, g = 1.0e3;
  double a = 400.0, p = 400.0;
  for (int k = 0; k < 50; ++k) {
    const double f1 = 20.0 - r * std::pow(a, 4) - g * (a - p), f2 = g * (a - p) - r * std::pow(p, 4);
    const double j11 = 4.0 * r * std::pow(a, 3) + g, j22 = 4.0 * r * std::pow(p, 3) + g;
    const double det = j11 * j22 - g * g;
    a += (f1 * j22 + g * f2) / det;
    p += (j11 * f2 + g * f1) / det;
  }
  return {a, p};
}

class TiedAntenna : public test::TransientSteps, public ::testing::WithParamInterface<bool> {};

TEST_P(TiedAntenna, ReachesItsSunlitBalanceAfterTheEclipse) {
  test::Network n;
  n.nodes = {1, 2, 3, 4, 98, 99};
  n.gl = {{1, 2, 1.0}, {2, 98, 1.0}, {3, 4, 1.0e3}};
  n.gr = {{3, 99, 0.01}, {4, 99, 0.01}};
  test::load_network(n);
  test::event_arrays({{5, {500.0}}, {5, {5400.0}}});
  ModelStore& s = store();
  s.STATUS(5) = s.STATUS(6) = 'B';
  s.CAP(1) = 100.0;
  s.CAP(2) = 200.0;
  s.CAP(3) = 0.0;
  s.CAP(4) = 10.0;
  s.TEMP(1) = 50.0;
  s.TEMP(2) = s.TEMP(3) = s.TEMP(4) = s.TEMP(5) = 20.0;
  s.TEMP(6) = -273.15;
  test::undefined_controls();
  cc::STEFAN() = 5.670374419e-8;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 10800.0;
  cc::OUTINT() = 900.0;
  cc::DTIMEI() = 1.0;
  cc::NLOOP() = 500;
  cc::RELXCA() = 1.0e-6;
  test::stub_model().variables1 = [] {
    store().QSOL(3) = cc::TIMEM() < 500.0 || cc::TIMEM() >= 5400.0 ? 20.0 : 0.0;
  };
  double lowest = 1.0e30;
  test::stub_model().variables2 = [&] {
    lowest = std::min({lowest, store().TEMP(3) + cc::TABS(), store().TEMP(4) + cc::TABS()});
  };
  const test::RunEnd end = test::run_end(GetParam() ? SLGRDJ : SLGEAR);
  EXPECT_EQ(end.status, -1) << end.fatal().text;
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  EXPECT_EQ(cc::TIMEN(), 10800.0);
  const Sunlit sun = sunlit_balance(cc::STEFAN());
  // The reference: the pair passes the 20 W to space, the panel half of it.
  EXPECT_NEAR(cc::STEFAN() * 0.01 * (std::pow(sun.antenna, 4) + std::pow(sun.panel, 4)), 20.0, 1e-9);
  EXPECT_NEAR(s.TEMP(3) + cc::TABS(), sun.antenna, 1e-3);
  EXPECT_NEAR(s.TEMP(4) + cc::TABS(), sun.panel, 1e-3);
  EXPECT_GE(lowest, -10.0 * cc::RELXCA());
}

INSTANTIATE_TEST_SUITE_P(Gear, TiedAntenna, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& p) {
  return p.param ? "SLGRDJ" : "SLGEAR";
});

// Two massless nodes tied by 1E12 with no other conductor: a pair with no
// conductance out at all, a massless island cut off from the network
// (tied_groups.hpp). Without a load it keeps its temperatures and counts
// settled under both correctors, the capacitive node beside it going on to
// TIMEND; with 1 W on one it has no balance, and the run ends as for a lone
// node with a load and no conductance, at the runaway.
class LoneTiedPair : public test::TransientSteps, public ::testing::WithParamInterface<bool> {};

TEST_P(LoneTiedPair, ACutOffPairKeepsItsTemperaturesUnlessLoaded) {
  for (const double load : {0.0, 1.0}) {
    SCOPED_TRACE(load);
    test::reset_all();
    test::Network n;
    n.nodes = {1, 2, 3, 99};
    n.gl = {{1, 2, 1.0e12}, {3, 99, 1.0}};
    test::load_network(n);
    ModelStore& s = store();
    s.STATUS(4) = 'B';
    s.CAP(1) = s.CAP(2) = 0.0;
    s.CAP(3) = 100.0;
    s.TEMP(1) = s.TEMP(2) = s.TEMP(3) = 20.0;
    s.TEMP(4) = 0.0;
    s.QINT(1) = load;
    test::undefined_controls();
    cc::TIMEO() = 0.0;
    cc::TIMEND() = 100.0;
    cc::OUTINT() = 100.0;
    cc::DTIMEI() = 10.0;
    cc::NLOOP() = 50;
    cc::RELXCA() = 1.0e-3;
    const std::string name = GetParam() ? "SLGRDJ" : "SLGEAR";
    const test::RunEnd end = test::run_end(GetParam() ? SLGRDJ : SLGEAR);
    if (load > 0.0) {
      EXPECT_EQ(end.status, 1);
      EXPECT_EQ(end.fatal().trimmed(), name + ": Temperature > 1.0D10 detected@ Node 1 in main model");
      continue;
    }
    EXPECT_EQ(end.status, -1) << end.fatal().text;
    EXPECT_TRUE(boxes().empty()) << listing_.text();
    EXPECT_EQ(cc::TIMEN(), 100.0);
    EXPECT_EQ(s.TEMP(1), 20.0);
    EXPECT_EQ(s.TEMP(2), 20.0);
    EXPECT_NEAR(s.TEMP(3), 20.0 * std::exp(-1.0), 0.2);
  }
}

INSTANTIATE_TEST_SUITE_P(Gear, LoneTiedPair, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& p) {
  return p.param ? "SLGRDJ" : "SLGEAR";
});

// A chain of 66 nodes (C 10 J/K) tied by 1E5, node 1 taking 5 W and
// node 66 joined by GL 1 to a boundary at 0 C, with a one-way GF of 1 W/K
// from node 1 to node 3: a group past the dense limit, solved on its
// sparse pattern. The corrector hands the GF's upstream end a coupling of
// value 0 to its downstream neighbour, which the neighbour table (and so
// the pattern) leaves out; that zero entry must not fail the joint solve,
// else the group is stepped node by node and never settles.
class GrdjLargeGroup : public test::TransientSteps {};

TEST_F(GrdjLargeGroup, OneWayFlowInsideAGroupPastTheDenseLimit) {
  constexpr int kChain = 66;
  test::Network n;
  for (int k = 1; k <= kChain; ++k) n.nodes.push_back(k);
  n.nodes.push_back(99);
  for (int k = 1; k < kChain; ++k) n.gl.push_back({k, k + 1, 1.0e5});
  n.gl.push_back({kChain, 99, 1.0});
  n.gf = {{1, 3, 1.0}};
  struct Out {
    double time, t1, tn;
  };
  auto run = [&](void (*solver)()) {
    test::reset_all();
    test::load_network(n);
    ModelStore& s = store();
    for (int i = 1; i <= kChain; ++i) {
      s.CAP(i) = kC;
      s.TEMP(i) = kStart;
    }
    s.STATUS(kChain + 1) = 'B';
    s.TEMP(kChain + 1) = 0.0;
    s.QINT(1) = kQ;
    test::undefined_controls();
    cc::RELXCA() = 1.0e-3;
    cc::NLOOP() = 100;
    cc::DTIMEI() = 10.0;
    cc::TIMEO() = 0.0;
    cc::TIMEND() = 1000.0;
    cc::OUTINT() = 250.0;
    std::vector<Out> out;
    test::stub_model().outputs = [&] { out.push_back({cc::TIMEN(), store().TEMP(1), store().TEMP(kChain)}); };
    const test::RunEnd end = test::run_end(solver);
    EXPECT_EQ(end.status, -1) << end.fatal().text;
    EXPECT_TRUE(boxes().empty()) << listing_.text();
    return out;
  };
  const std::vector<Out> gear = run(SLGEAR);
  const std::vector<Out> grdj = run(SLGRDJ);
  ASSERT_EQ(grdj.size(), gear.size());
  ASSERT_EQ(gear.size(), 5u);
  for (std::size_t k = 0; k < gear.size(); ++k) {
    SCOPED_TRACE(gear[k].time);
    EXPECT_NEAR(grdj[k].t1, gear[k].t1, 0.01);
    EXPECT_NEAR(grdj[k].tn, gear[k].tn, 0.01);
  }
  // The chain has cooled towards its steady state, node 66 at 5 C.
  EXPECT_LT(gear.back().tn, 15.0);
}

}  // namespace
}  // namespace tnet
