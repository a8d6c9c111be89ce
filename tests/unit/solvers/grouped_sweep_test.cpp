// The node-by-node fallback of a group whose joint solve failed, across a
// forming of the groups within the same step.
#include "solvers/grouped_sweep.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "network.hpp"
#include "solvers/neighbours.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

constexpr double kStefan = 5.670374419e-8;
constexpr double kTabs = 273.15;

class GroupedSweepTest : public test::RuntimeTest {};

// Nodes 1 - 2 - 3 tied by 1E5, node 3 joined by 1 to the boundary 4. At
// the first forming node 3 is held by an anchor of 1E6 and the group is
// {1, 2}; its joint solve fails, so it is swept node by node and its nodes
// are judged by their ratios only. Within the same step the groups are
// formed again with node 3 light: the group {1, 2, 3} holds a node that
// fell back, so it is swept node by node too, and every member, node 3
// included, is still judged by its ratios only: a correction below the
// rounding settles none of them. A new step solves the group jointly again
// and judges at the rounding again.
TEST_F(GroupedSweepTest, GroupFormedAgainWithinTheStepKeepsTheFallbackForEveryMember) {
  test::Network n;
  n.nodes = {1, 2, 3, 4};
  n.gl = {{1, 2, 1.0e5}, {2, 3, 1.0e5}, {3, 4, 1.0}};
  test::load_network(n);
  ModelStore& s = store();
  for (int i = 1; i <= 3; ++i) s.TEMP(i) = 20.0;
  s.TEMP(4) = 0.0;
  s.STATUS(4) = 'B';
  std::vector<int> ones(16, 1);
  const solver::Flags flags{ones, ones, ones, ones};
  solver::Neighbours net;
  net.build();
  net.flags_refreshed(flags);
  const std::vector<double> ta(4, 20.0 + kTabs);

  solver::NodeStop stop;
  stop.size(4);
  solver::GroupedSweep sweep;
  sweep.size(4, {&stop});
  double heavy = 1.0e6;
  auto terms = [&](int i) {
    return solver::GroupedSweep::Terms{i <= 3, i == 3 ? heavy : (i <= 3 ? 1.0 : 0.0)};
  };
  auto diffusion = [](int i) { return i <= 3; };
  sweep.form(net, flags, kStefan, ta, terms);
  ASSERT_EQ(sweep.groups().groups(), 1);
  ASSERT_EQ(sweep.groups().group_of(3), 0);
  std::vector<int> swept;
  sweep.solve(
      1, diffusion, [] { return false; }, [&](int m) { swept.push_back(m); });
  EXPECT_EQ(swept, (std::vector<int>{1, 2}));
  EXPECT_TRUE(sweep.per_node());

  heavy = 1.0;
  sweep.form(net, flags, kStefan, ta, terms, false);
  ASSERT_EQ(sweep.groups().groups(), 1);
  ASSERT_EQ(sweep.groups().members(1).size(), 3u);
  EXPECT_TRUE(sweep.fallen(1));
  EXPECT_TRUE(sweep.per_node());
  swept.clear();
  sweep.solve(
      1, diffusion, [] { return true; }, [&](int m) { swept.push_back(m); });
  EXPECT_EQ(swept, (std::vector<int>{1, 2, 3}));
  // A correction far below the rounding of temperatures near 293 K.
  const double floor = solver::NodeStop::floor_of(20.0 + kTabs), tolerance = 1.0e-3;
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    stop.forget(i);
    stop.note(i, 1.0e-20);
    EXPECT_FALSE(stop.judge(i, floor, tolerance).settled);
  }

  // The next step: solved jointly, judged at the rounding.
  sweep.form(net, flags, kStefan, ta, terms, true);
  EXPECT_FALSE(sweep.fallen(1));
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(stop.judge(i, floor, tolerance).settled);
  }
}

}  // namespace
}  // namespace tnet
