// The node ordering and skyline profile of the steady-state matrix, on models
// written with the writer and loaded as a run loads them.
#include <gtest/gtest.h>

#include <vector>

#include "support/param_names.hpp"
#include "unit/solvers/steady_fixture.hpp"

namespace tnet {
namespace {

using test::Ordering;
using V = std::vector<int>;

class S3pntrTest : public test::SteadyTest {};

// Nodes 1..n of type D unless listed in `boundary`.
void nodes(mdb::Submodel& top, int n, const V& boundary = {}) {
  for (int k = 1; k <= n; ++k) {
    bool b = false;
    for (int x : boundary) b = b || x == k;
    top.node(k, {.T = 20.0, .type = b ? 'B' : 'D'});
  }
}

// Eight nodes, node 5 a boundary node:
//
//   1 - 2 - 4 - 5(B) - 8
//    \     /          /
//     3 --'          /
//      \            /
//       6 ---- 7 --'
//
// Worked by hand from the rule: node 1 places first and reaches 2 (score 2:
// placed 1 + unreached 4) and 3 (score 1: 3 - 1 - 1); 2 is chosen and reaches
// 4 (score 3 + 1 + 0 = 4), which gives 3, in front, 2 more (3); 4 is chosen
// and gives 3 another 2 (5); then 3, which reaches 6 (3 - 1 = 2); 6 reaches 7
// (2); 7 reaches 8 (0 + 3 = 3); the front is then empty and the fallback
// takes the boundary node 5. Positions 1 2 4 3 6 7 8 5. The lowest positions
// seen: node 1 at 2, 2 at 1, 3 at 1, 4 at 2, 5 at 3 (from 4), 6 at 4, 7 at 5,
// 8 at 6; first columns min(lowest, p): 1 1 2 1 4 5 6 3; row lengths
// 1 2 2 4 2 2 2 6; diagonal pointers 1 3 5 9 11 13 15 21.
TEST_F(S3pntrTest, HandWorkedEightNodeNetwork) {
  mdb::Model m("EIGHT");
  auto& top = m.main();
  nodes(top, 8, {5});
  for (auto [a, b] : std::vector<std::pair<int, int>>{
           {1, 2}, {1, 3}, {2, 4}, {3, 4}, {3, 6}, {4, 5}, {5, 8}, {6, 7}, {7, 8}})
    top.gl(a, b, 1.0);
  load_model(m);
  const Ordering o = order();
  EXPECT_EQ(o.inode, (V{1, 2, 4, 3, 6, 7, 8, 5}));
  EXPECT_EQ(o.ipos, (V{1, 2, 4, 3, 8, 5, 6, 7}));
  EXPECT_EQ(o.icol, (V{1, 1, 2, 1, 4, 5, 6, 3}));
  EXPECT_EQ(o.idiag, (V{1, 3, 5, 9, 11, 13, 15, 21}));
  EXPECT_EQ(o.p, 21);
}

struct OrderCase {
  const char* name;
  int n;
  V boundary;
  std::vector<std::pair<int, int>> gl;
  V inode;  // expected node at each position
  V icol;
  std::int64_t p;
};
TNET_PRINT_CASE_AS(OrderCase, name)

class S3pntrCases : public S3pntrTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(S3pntrCases, OrdersAndBuildsTheProfile) {
  const OrderCase& c = GetParam();
  mdb::Model m("ORDER");
  auto& top = m.main();
  nodes(top, c.n, c.boundary);
  for (auto [a, b] : c.gl) top.gl(a, b, 1.0);
  load_model(m);
  const Ordering o = order();
  EXPECT_EQ(o.inode, c.inode);
  EXPECT_EQ(o.icol, c.icol);
  EXPECT_EQ(o.p, c.p);
  // Every node has one position, and the pointers add up the row lengths.
  std::int64_t total = 0;
  for (int p = 1; p <= c.n; ++p) {
    EXPECT_EQ(o.ipos[static_cast<std::size_t>(o.inode[static_cast<std::size_t>(p - 1)] - 1)], p);
    total += p - o.icol[static_cast<std::size_t>(p - 1)] + 1;
    EXPECT_EQ(o.idiag[static_cast<std::size_t>(p - 1)], total);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, S3pntrCases,
    ::testing::Values(
        OrderCase{"SingleNode", 1, {}, {}, {1}, {1}, 1},
        // A chain in node order: each row reaches back one column.
        OrderCase{"ChainInNodeOrder",
                  6,
                  {},
                  {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}},
                  {1, 2, 3, 4, 5, 6},
                  {1, 1, 2, 3, 4, 5},
                  11},
        // Node 1 reaches 3 before 2 (its pairs come in conductor order), both
        // with score 3: the earlier front member wins although 2 is lower.
        OrderCase{"EqualScoresEarlierFrontMemberFirst", 3, {}, {{1, 3}, {1, 2}}, {1, 3, 2}, {1, 1, 1}, 6},
        // A boundary node 1 spreads nothing: position 2 goes to the lowest
        // unplaced node, 2, whose row still reaches back to node 1.
        OrderCase{"NodeOneABoundaryNode", 4, {1}, {{1, 3}, {3, 4}, {2, 4}}, {1, 2, 4, 3}, {1, 2, 2, 1}, 8},
        // Two groups and an isolated node: each exhausted group hands over
        // to the lowest-numbered unplaced node.
        OrderCase{"SeparateGroups", 5, {}, {{1, 4}, {2, 5}}, {1, 4, 2, 5, 3}, {1, 1, 3, 3, 5}, 7},
        // A diffusion node reached only through a boundary node is not in
        // the front: the fallback places it.
        OrderCase{"BoundaryNodesDoNotSpreadTheFront", 3, {2}, {{1, 2}, {2, 3}}, {1, 2, 3}, {1, 1, 2}, 5}),
    [](const ::testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

// GR and GF conductors do not steer the ordering or widen the profile.
TEST_F(S3pntrTest, RadiativeAndOneWayConductorsDoNotChangeTheOrdering) {
  auto build = [](bool extra) {
    auto m = std::make_unique<mdb::Model>("ORDER");
    auto& top = m->main();
    nodes(top, 6);
    for (auto [a, b] : std::vector<std::pair<int, int>>{{1, 4}, {4, 6}, {6, 2}, {2, 3}, {3, 5}})
      top.gl(a, b, 1.0);
    if (extra) {
      top.gr(1, 5, 1.0);
      top.gr(2, 6, 1.0);
      top.gf(5, 1, 1.0);
      top.gf2(3, 4, 1.0);
    }
    return m;
  };
  load_model(*build(false));
  const Ordering plain = order();
  test::reset_all();
  load_model(*build(true));
  const Ordering with = order();
  EXPECT_EQ(with.inode, plain.inode);
  EXPECT_EQ(with.icol, plain.icol);
  EXPECT_EQ(with.idiag, plain.idiag);
  EXPECT_EQ(plain.inode, (V{1, 4, 6, 2, 3, 5}));
  EXPECT_EQ(plain.p, 11);
}

// The front is compacted every 20 positions, keeping its order. A hub whose
// 45 leaves join the front in reverse node order, all with score 3, places
// them in front order across two compactions (a lost member would come back
// later through the fallback, in node order).
TEST_F(S3pntrTest, CompactionKeepsTheFrontOrder) {
  mdb::Model m("STAR");
  auto& top = m.main();
  const int leaves = 45;
  nodes(top, leaves + 1);
  for (int k = leaves + 1; k >= 2; --k) top.gl(1, k, 1.0);
  load_model(m);
  const Ordering o = order();
  V expected{1};
  for (int k = leaves + 1; k >= 2; --k) expected.push_back(k);
  EXPECT_EQ(o.inode, expected);
  EXPECT_EQ(o.p, (leaves + 1) * (leaves + 2) / 2);
}

}  // namespace
}  // namespace tnet
