// The tied groups of the sweeps on small networks whose anchors, groups and
// κ follow by hand, and the per-node stop test on histories of corrections.
#include "solvers/tied_groups.hpp"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <vector>

#include "network.hpp"
#include "solvers/neighbours.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

constexpr double kStefan = 5.670374419e-8;
constexpr double kTabs = 273.15;

class TiedGroupsTest : public test::RuntimeTest {
 protected:
  // Loads the network (node k of the list is internal k; the last one a
  // boundary), every conductor and node active, capacitances `cap`, all
  // nodes at 20 C but the boundary at `sink`, and forms the groups at a
  // step of dt.
  void form(const test::Network& n, const std::vector<double>& cap, double sink, double dt) {
    test::load_network(n);
    ModelStore& s = store();
    const int count = static_cast<int>(n.nodes.size());
    for (int i = 1; i <= count; ++i) {
      s.CAP(i) = cap[static_cast<std::size_t>(i - 1)];
      s.TEMP(i) = i == count ? sink : 20.0;
      s.STATUS(i) = i == count ? 'B' : 'D';
    }
    ones_.assign(256, 1);
    flags_ = {ones_, ones_, ones_, ones_};
    net_.build();
    groups_.size(count);
    std::vector<double> ta(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      groups_.swept()[k] = s.STATUS(i) == 'D' ? 1 : 0;
      groups_.own_anchor()[k] = s.STATUS(i) == 'D' ? cap[k] / dt : 0.0;
      ta[k] = s.TEMP(i) + kTabs;
    }
    groups_.rebuild(net_, flags_, kStefan, ta);
  }

  // Forms `groups` (sized here when `fresh`) again at a step of dt with the
  // capacitances `cap`, every diffusion node at temperature t and, for each,
  // the caller's bound of its conductances (-1: none).
  void again(solver::TiedGroups& groups, bool fresh, const std::vector<double>& cap, double dt, double t,
             double bound) {
    const ModelStore& s = store();
    const int count = static_cast<int>(cap.size());
    if (fresh) groups.size(count);
    std::vector<double> ta(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      groups.swept()[k] = s.STATUS(i) == 'D' ? 1 : 0;
      groups.own_anchor()[k] = s.STATUS(i) == 'D' ? cap[k] / dt : 0.0;
      groups.bound()[k] = s.STATUS(i) == 'D' ? bound : -1.0;
      ta[k] = (s.STATUS(i) == 'D' ? t : s.TEMP(i)) + kTabs;
    }
    groups.rebuild(net_, flags_, kStefan, ta);
  }

  std::vector<int> ones_;
  solver::Flags flags_;
  solver::Neighbours net_;
  solver::TiedGroups groups_;
};

// Board: baseplate 1 (C 20000), board 2 (C 500) tied by 1E5 to the massless
// interface 3, 3 to 1 by 0.5, 1 to the boundary by 1, at a step of 600 s.
// The board and its interface form one group, whose κ is its 0.5 W/K to the
// baseplate over that and the board's 500 / 600 W/K; the baseplate's κ is
// 0.5 over 0.5 + 20000 / 600 + 1.
TEST_F(TiedGroupsTest, BoardAndInterfaceFormOneGroup) {
  test::Network n;
  n.nodes = {1, 2, 3, 99};
  n.gl = {{2, 3, 1.0e5}, {3, 1, 0.5}, {1, 99, 1.0}};
  form(n, {20000.0, 500.0, 0.0, 0.0}, 0.0, 600.0);
  ASSERT_EQ(groups_.groups(), 1);
  EXPECT_EQ(groups_.members(1).size(), 2U);
  EXPECT_EQ(groups_.members(1).front(), 2);
  EXPECT_EQ(groups_.group_of(1), 0);
  EXPECT_EQ(groups_.group_of(3), 1);
  EXPECT_NEAR(groups_.kappa(2), 0.5 / (0.5 + 500.0 / 600.0), 1e-12);
  EXPECT_NEAR(groups_.kappa(3), groups_.kappa(2), 0.0);
  EXPECT_NEAR(groups_.kappa(1), 0.5 / (0.5 + 20000.0 / 600.0 + 1.0), 1e-12);
  EXPECT_TRUE(groups_.loose());
}

// A massless radiator 2 between the baseplate 1 (GL 5) and space (GR 0.4 at
// -270 C): its anchor is the linearised GR, 4 STEFAN 0.4 (293.15 K)^3, and
// its κ 5 over 5 plus that, above 0.5. Nothing is strong.
TEST_F(TiedGroupsTest, RadiatorAnchoredByItsRadiation) {
  test::Network n;
  n.nodes = {1, 2, 99};
  n.gl = {{1, 2, 5.0}};
  n.gr = {{2, 99, 0.4}};
  form(n, {20000.0, 0.0, 0.0}, -270.0, 600.0);
  const double anchor = 4.0 * kStefan * 0.4 * 293.15 * 293.15 * 293.15;
  EXPECT_NEAR(groups_.anchor(2), anchor, 1e-12 * anchor);
  EXPECT_EQ(groups_.groups(), 0);
  EXPECT_NEAR(groups_.kappa(2), 5.0 / (5.0 + anchor), 1e-12);
  EXPECT_FALSE(groups_.loose());
}

// A one-way GF of 1E5 from node 1 into node 2 is neither strong nor an
// anchor, but counts in κ; a two-way GF of 1E5 ties like a GL.
TEST_F(TiedGroupsTest, OneWayFlowNeitherTiesNorAnchors) {
  for (const bool one_way : {true, false}) {
    SCOPED_TRACE(one_way ? "one way" : "two ways");
    test::reset_all();
    test::Network n;
    n.nodes = {1, 2, 99};
    n.gf = {{1, one_way ? 2 : -2, 1.0e5}};  // a negative end: both ways
    n.gl = {{2, 99, 1.0}};
    form(n, {100.0, 100.0, 0.0}, 0.0, 100.0);
    EXPECT_EQ(groups_.groups(), one_way ? 0 : 1);
    EXPECT_NEAR(groups_.anchor(2), 2.0, 1e-12);
    if (one_way) {
      EXPECT_NEAR(groups_.kappa(2), 1.0e5 / (1.0e5 + 2.0), 1e-12);
    }
  }
}

// Massless nodes each hanging on node 1 by a weak 0.5 W/K (far below 10
// times node 1's 500 / 3.75 W/K) join node 1's group only while it stays
// within the hanging joins' limit, in node order; those beyond are swept as
// before, and a group the strong ties formed past the limit (a chain of
// nodes of 500 J/K tied by 1E5 W/K) stays as formed and takes none.
TEST_F(TiedGroupsTest, HangingNodesJoinWithinTheirLimit) {
  constexpr int kLimit = solver::TiedGroups::kHangingLimit;
  struct Case {
    const char* name;
    int chain, hanging;
    int largest;  // and every hanging node past it swept alone
  };
  const Case cases[] = {
      {"three hang on a board", 1, 3, 4},
      {"eighty hang on a board", 1, 80, kLimit},
      {"two hang on a strongly tied chain of 20", 20, 2, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::reset_all();
    test::Network n;
    const int count = c.chain + c.hanging + 1;
    for (int k = 1; k <= count; ++k) n.nodes.push_back(k);
    for (int k = 1; k < c.chain; ++k) n.gl.push_back({k, k + 1, 1.0e5});
    n.gl.push_back({c.chain, count, 1.0});
    for (int k = c.chain + 1; k < count; ++k) n.gl.push_back({1, k, 0.5});
    std::vector<double> cap(static_cast<std::size_t>(count), 0.0);
    std::fill_n(cap.begin(), c.chain, 500.0);
    groups_.join_hanging(true);
    form(n, cap, 0.0, 3.75);
    ASSERT_EQ(groups_.groups(), 1);
    EXPECT_EQ(groups_.largest(), c.largest);
    for (int k = c.chain + 1; k < count; ++k)
      EXPECT_EQ(groups_.group_of(k), k <= c.largest ? 1 : 0) << "node " << k;
  }
}

// A rebuild may keep the answer of an earlier one that found no groups and
// small κ; it must not once the step or the temperatures have moved enough
// to tie the nodes or loosen them. Nodes 1 and 2 (C 1000) joined by a GL or
// a GR, each held by GL 0.1 to the boundary 99: formed at a step of 100 s and
// 20 C, then again at a later step or temperature, the answer must be a
// fresh rebuild's. With a bound of the GL ties (4 times their sum), the
// first rebuild screens the nodes and the second must walk them.
TEST_F(TiedGroupsTest, KeptAnswerRefusedWhenTheStepOrTemperaturesMove) {
  struct Case {
    const char* name;
    bool radiative, bounded;
    double g, dt, t;  // the tie, then the second step and temperature
    int groups;
    bool loose;
  };
  const Case cases[] = {
      {"same step", false, false, 1.0, 100.0, 20.0, 0, true},
      {"slightly longer step", false, false, 1.0, 110.0, 20.0, 0, true},
      {"much longer step ties them", false, false, 2.0, 1.0e5, 20.0, 1, true},
      {"longer step loosens them", false, false, 0.5, 1.0e5, 20.0, 0, false},
      {"screened, slightly longer step", false, true, 1.0, 110.0, 20.0, 0, true},
      {"screened, much longer step ties them", false, true, 2.0, 1.0e5, 20.0, 1, true},
      {"screened, longer step loosens them", false, true, 0.5, 1.0e5, 20.0, 0, false},
      {"hotter ties them by radiation", true, false, 0.1, 100.0, 3000.0, 1, true},
      {"warmer loosens them by radiation", true, false, 0.1, 100.0, 1200.0, 0, false},
      {"slightly warmer", true, false, 0.1, 100.0, 40.0, 0, true},
  };
  const std::vector<double> cap = {1000.0, 1000.0, 0.0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::reset_all();
    test::Network n;
    n.nodes = {1, 2, 99};
    n.gl = {{1, 99, 0.1}, {2, 99, 0.1}};
    if (c.radiative) {
      n.gr = {{1, 2, c.g}};
    } else {
      n.gl.push_back({1, 2, c.g});
    }
    form(n, cap, 20.0, 100.0);
    const double bound = c.bounded ? 4.0 * (c.g + 0.1) : -1.0;
    again(groups_, true, cap, 100.0, 20.0, bound);
    ASSERT_EQ(groups_.groups(), 0);
    ASSERT_TRUE(groups_.loose());
    again(groups_, false, cap, c.dt, c.t, bound);
    solver::TiedGroups fresh;
    again(fresh, true, cap, c.dt, c.t, bound);
    EXPECT_EQ(fresh.groups(), c.groups);
    EXPECT_EQ(fresh.loose(), c.loose);
    EXPECT_EQ(groups_.groups(), fresh.groups());
    EXPECT_EQ(groups_.loose(), fresh.loose());
    if (fresh.groups() == 1) {
      ASSERT_EQ(groups_.members(1).size(), 2U);
      EXPECT_EQ(groups_.group_of(1), 1);
      EXPECT_EQ(groups_.group_of(2), 1);
    }
  }
}

// The stop test on histories of corrections (oldest first), RELXCA 1E-3,
// the rounding of the temperatures at 1E-12; a node judged by its ratios
// only (a member of a group whose joint solve failed) is never settled at
// the rounding, and is judged at it again after floor_again().
TEST(NodeStopTest, SettlesOnAGeometricTailWithinTheTolerance) {
  struct Case {
    std::vector<double> corrections;
    bool settled;
    double estimate;
    bool ratios_only = false;
  };
  const Case cases[] = {
      {{4e-3, 2e-3, 1e-3}, true, 1e-3},             // ratios 0.5: the tail is the last correction
      {{4e-3, 2e-3, 1.1e-3}, false, 999 * 1.1e-3},  // ratios 0.5 and 0.55 disagree
      {{8e-3, 4e-3, 2e-3}, false, 2e-3},            // the tail is above the tolerance
      {{1e-3, 2e-3, 4e-3}, false, 999 * 4e-3},      // growing
      {{2e-3, 1e-3}, false, 999 * 1e-3},            // two corrections only
      {{1.0, 1e-13}, true, 1e-13},                  // at the rounding
      {{8e-4, 7.99e-4, 7.98e-4}, false, 7.98e-4 * 0.99875 / 0.00125},  // a slow tie
      {{}, false, 0.0},                                                // forgotten, not noted since
      {{1.0, 1e-13}, false, 999 * 1e-13, true},                        // at the rounding: not enough
      {{0.0, 0.0, 0.0}, false, 0.0, true},                             // never moved: no ratio
      {{4e-3, 2e-3, 1e-3}, true, 1e-3, true},                          // a tail settles as before
  };
  solver::NodeStop stop;
  stop.size(1);
  for (const Case& c : cases) {
    stop.floor_again();
    if (c.ratios_only) stop.by_ratios(1);
    stop.forget();
    for (const double x : c.corrections) stop.note(1, -x);
    const solver::NodeStop::Verdict v = stop.judge(1, 1e-12, 1e-3);
    EXPECT_EQ(v.settled, c.settled) << c.corrections.size() << (c.ratios_only ? " by ratios" : "");
    EXPECT_NEAR(v.estimate, c.estimate, 1e-3 * c.estimate) << c.corrections.size();
  }
}

// One node's history forgotten while its neighbour's is kept: that node is
// unsettled until noted again, and a sweep holding it reports an error just
// above the tolerance even when every estimate is below it.
TEST(NodeStopTest, AForgottenNodeIsUnsettledUntilNotedAgain) {
  solver::NodeStop stop;
  stop.size(2);
  for (const int i : {1, 2})
    for (const double x : {1.0, 1e-13}) stop.note(i, x);
  stop.forget(2);
  EXPECT_TRUE(stop.judge(1, 1e-12, 1e-3).settled);
  EXPECT_FALSE(stop.judge(2, 1e-12, 1e-3).settled);
  const solver::NodeStop::Sweep sweep = stop.judge_all(
      2, [](int) { return true; }, 300.0, 1e-3);
  EXPECT_FALSE(sweep.settled);
  EXPECT_GT(solver::NodeStop::reported(sweep, 1e-3), 1e-3);
  stop.note(2, 1e-13);
  const solver::NodeStop::Sweep again = stop.judge_all(
      2, [](int) { return true; }, 300.0, 1e-3);
  EXPECT_TRUE(again.settled);
  EXPECT_LE(solver::NodeStop::reported(again, 1e-3), 1e-3);
}

// A chain of 70 nodes (C 100 J/K) tied by 1E5, node 70 by 1 W/K to a
// boundary at 0 C: one group past the dense size. With the tie between 30
// and 31 switched off after the groups were formed and member 10 held, one
// backward Euler step (from 20 C, 10 W on node 1, at temperatures 20 +
// i / 10) solved jointly gives the step's exact temperatures, those of a
// dense solve here. Forming the same groups again keeps the pattern; a
// group whose members change is analysed again.
TEST_F(TiedGroupsTest, LargeGroupSolvedOnItsPatternWithAConductorOffAndAMemberHeld) {
  constexpr int kChain = 70, kHeld = 10, kCut = 30;
  constexpr double kDt = 600.0, kTie = 1.0e5, kC = 100.0, kQ = 10.0;
  test::Network n;
  for (int k = 1; k <= kChain + 1; ++k) n.nodes.push_back(k);
  for (int k = 1; k < kChain; ++k) n.gl.push_back({k, k + 1, kTie});
  n.gl.push_back({kChain, kChain + 1, 1.0});
  std::vector<double> cap(kChain + 1, kC);
  cap.back() = 0.0;
  form(n, cap, 0.0, kDt);
  ASSERT_EQ(groups_.groups(), 1);
  ASSERT_EQ(groups_.largest(), kChain);

  ModelStore& s = store();
  for (int i = 1; i <= kChain; ++i) s.TEMP(i) = 20.0 + i / 10.0;
  net_.refresh();
  std::vector<int> gl(128, 1);
  gl[kCut - 1] = 0;  // the tie kCut - kCut + 1
  const solver::Flags cut{ones_, gl, ones_, ones_};

  solver::JointStep joint;
  joint.reset();
  const double a = kC / kDt;
  auto solve = [&] {
    joint.start(net_, groups_, 1);
    for (const int i : groups_.members(1)) {
      if (i == kHeld)
        joint.hold(groups_, i);
      else
        (void)joint.row(net_, cut, kStefan, groups_, i, 1.0, a, (i == 1 ? kQ : 0.0) + a * 20.0,
                        solver::JointStep::of(net_));
    }
    return joint.solve();
  };
  ASSERT_TRUE(solve());
  EXPECT_EQ(joint.analyses(), 1);

  // The step's equations: a (x_i - 20) = q_i + sum g (x_j - x_i), x_held
  // at its temperature, the boundary at 0 C.
  Eigen::MatrixXd m = Eigen::MatrixXd::Zero(kChain, kChain);
  Eigen::VectorXd b = Eigen::VectorXd::Zero(kChain);
  for (int i = 1; i <= kChain; ++i) {
    const int r = i - 1;
    if (i == kHeld) {
      m(r, r) = 1.0;
      b[r] = s.TEMP(i);
      continue;
    }
    m(r, r) = a;
    b[r] = a * 20.0 + (i == 1 ? kQ : 0.0);
    auto tie = [&](int j) {
      m(r, r) += kTie;
      m(r, j - 1) -= kTie;
    };
    if (i > 1 && i - 1 != kCut) tie(i - 1);
    if (i < kChain && i != kCut) tie(i + 1);
    if (i == kChain) m(r, r) += 1.0;
  }
  const Eigen::VectorXd x = m.partialPivLu().solve(b);
  for (const int i : groups_.members(1)) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(s.TEMP(i) + joint.change(groups_.slot(i)), x[i - 1], 1.0e-7);
    if (i == kHeld) {
      EXPECT_EQ(joint.change(groups_.slot(i)), 0.0);
    }
  }

  // Rows that leave the matrix singular (no conductor terms, no capacitance)
  // or a change that is not finite: the solve says so.
  struct Bad {
    const char* what;
    double w, a, rest;
  };
  for (const Bad& bad : {Bad{"singular", 0.0, 0.0, 1.0}, Bad{"not finite", 1.0, a, std::nan("")}}) {
    SCOPED_TRACE(bad.what);
    joint.start(net_, groups_, 1);
    for (const int i : groups_.members(1))
      (void)joint.row(net_, cut, kStefan, groups_, i, bad.w, bad.a, bad.rest, solver::JointStep::of(net_));
    EXPECT_FALSE(joint.solve());
  }

  // The same groups formed again: the pattern kept.
  again(groups_, false, cap, kDt, 20.0, -1.0);
  ASSERT_TRUE(solve());
  EXPECT_EQ(joint.analyses(), 1);
  // Node 70 a boundary: node 69, anchored by its tie to it, leaves too; a
  // group of 68 members, analysed anew.
  s.STATUS(kChain) = 'B';
  again(groups_, false, cap, kDt, 20.0, -1.0);
  ASSERT_EQ(groups_.largest(), kChain - 2);
  joint.start(net_, groups_, 1);
  EXPECT_EQ(joint.analyses(), 2);
}

}  // namespace
}  // namespace tnet
