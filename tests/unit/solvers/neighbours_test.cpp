// The solvers' neighbour table computes the node sums of S1GSUM and S4GSUM
// to rounding (it adds the same terms in four partial sums), on a random
// network with switched-off conductors, nodes taken out, boundary nodes and
// one-way conductors; and its association is the fixed one of four lanes.
#include "solvers/neighbours.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

class NeighbourTable : public test::RuntimeTest {};

// The networks below have positive terms only, so a sum taken in another
// association differs by a few units in the last place of the sum at most.
void expect_close(double table, double services, int node) {
  EXPECT_NEAR(table, services, 1e-13 * std::abs(services)) << node;
}

// Every node's sums of both forms, from the table and from the services.
void expect_same_sums(int n, std::vector<int>& lgf, std::vector<int>& lgl, std::vector<int>& lgr,
                      std::vector<int>& lnode, const std::vector<double>& other) {
  ModelStore& s = store();
  SLOGST(s.GFST.all(), s.GLST.all(), s.GRST.all(), 1, 1, 1, s.FLAGS(flag::kGF), s.FLAGS(flag::kGL),
         s.FLAGS(flag::kGR), n, s.STATUS.all(), lgf, lgl, lgr, lnode);
  solver::Neighbours table;
  table.build();
  const solver::Flags flags{lgf, lgl, lgr, lnode};
  table.flags_refreshed(flags);
  table.prepare_form4(other, cc::TABS());
  for (int i = 1; i <= n; ++i) {
    double g = 0, h = 0, r = 0, q = 0;
    S1GSUM(s.GFLO.all(), s.GLIN.all(), s.GRAD.all(), 1, lgf, lgl, lgr, lnode, s.NCSEQ.all(), s.NCSP.all(), 1,
           1, 1, n, i, cc::STEFAN(), s.TEMP.all(), cc::TABS(), g, h, r, q);
    const solver::NodeSums1 x = table.form1(i, flags, cc::STEFAN());
    expect_close(x.g, g, i);
    expect_close(x.h, h, i);
    expect_close(x.r, r, i);
    expect_close(x.s, q, i);
    double g4 = 0, h4 = 0, f4g = 0, f4h = 0;
    S4GSUM(s.GFLO.all(), s.GLIN.all(), s.GRAD.all(), 1, lgf, lgl, lgr, lnode, s.NCSEQ.all(), s.NCSP.all(), 1,
           1, 1, n, i, cc::STEFAN(), other, cc::TABS(), g4, h4);
    table.form4(i, flags, cc::STEFAN(), f4g, f4h);
    expect_close(f4g, g4, i);
    expect_close(f4h, h4, i);
  }
}

TEST_F(NeighbourTable, SumsAgreeWithTheServices) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const int n = 30;
  test::Network net;
  for (int i = 1; i <= n; ++i) net.nodes.push_back(i);
  auto pair = [&] {
    const int a = 1 + static_cast<int>(rng() % n);
    int b = 1 + static_cast<int>(rng() % n);
    if (b == a) b = a % n + 1;
    return std::pair<int, int>{a, b};
  };
  for (int k = 0; k < 60; ++k) {
    const auto [a, b] = pair();
    net.gl.push_back({a, b, u(rng) * 3});
  }
  for (int k = 0; k < 150; ++k) {
    const auto [a, b] = pair();
    net.gr.push_back({a, b, u(rng) * 1e-2});
  }
  for (int k = 0; k < 20; ++k) {
    const auto [a, b] = pair();
    net.gf.push_back({a, b, u(rng)});
  }
  test::load_network(net);
  ModelStore& s = store();
  cc::TABS() = 273.15;
  cc::STEFAN() = 5.67e-8;
  for (int i = 1; i <= n; ++i) s.TEMP(i) = -50.0 + 150.0 * u(rng);
  std::vector<int> lgf(static_cast<std::size_t>(s.FLAGS(flag::kGF))),
      lgl(static_cast<std::size_t>(s.FLAGS(flag::kGL))), lgr(static_cast<std::size_t>(s.FLAGS(flag::kGR))),
      lnode(n);
  std::vector<double> other(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) other[static_cast<std::size_t>(i)] = 10.0 * u(rng);
  // Every conductor and node active: the sums without flag tests.
  expect_same_sums(n, lgf, lgl, lgr, lnode, other);
  for (int i = 1; i <= n; i += 7) s.STATUS(i) = 'X';
  for (int i = 3; i <= n; i += 9) s.STATUS(i) = 'B';
  for (long long c = 1; c <= s.FLAGS(flag::kGR); c += 5) s.GRST(c) = 'I';
  for (long long c = 2; c <= s.FLAGS(flag::kGL); c += 6) s.GLST(c) = 'I';
  s.GFST(1) = 'I';
  expect_same_sums(n, lgf, lgl, lgr, lnode, other);

  solver::Neighbours table;
  table.build();
  const solver::Flags flags{lgf, lgl, lgr, lnode};
  // The conductance sums kept from a first call give, at new temperatures,
  // the bits of a table that sums everything afresh.
  table.flags_refreshed(flags);
  for (int i = 1; i <= n; ++i) (void)table.form1(i, flags, cc::STEFAN());
  for (int i = 1; i <= n; i += 2) table.set(i, s.TEMP(i) + 10.0 * u(rng));
  solver::Neighbours afresh;
  afresh.build();
  afresh.flags_refreshed(flags);
  for (int i = 1; i <= n; ++i) {
    const solver::NodeSums1 kept = table.form1(i, flags, cc::STEFAN()),
                            full = afresh.form1(i, flags, cc::STEFAN());
    EXPECT_EQ(kept.g, full.g) << i;
    EXPECT_EQ(kept.h, full.h) << i;
    EXPECT_EQ(kept.r, full.r) << i;
    EXPECT_EQ(kept.s, full.s) << i;
  }
  // Setting a temperature keeps the cached powers in step.
  table.set(2, 400.0);
  double g = 0, h = 0, r = 0, q = 0;
  S1GSUM(s.GFLO.all(), s.GLIN.all(), s.GRAD.all(), 1, lgf, lgl, lgr, lnode, s.NCSEQ.all(), s.NCSP.all(), 1, 1,
         1, n, 5, cc::STEFAN(), s.TEMP.all(), cc::TABS(), g, h, r, q);
  expect_close(table.form1(5, flags, cc::STEFAN()).s, q, 5);
}

// Node 1's sum g over five terms 1E16, 1, 1, 1, 1 (1E16 + 1 rounds back to
// 1E16): one chain gives 1E16; four lanes give (1E16 + 1) + (1 + 1) =
// 1E16 + 2, the fifth term joining the first lane, whether the terms are all
// GL or three GL and two one-way GF (the lanes run on across the kinds; lanes
// that restart with each kind would give 1E16 + 4). Any other association
// gives another sum.
struct LaneCase {
  int gl_terms, gf_terms;
};
[[maybe_unused]] void PrintTo(const LaneCase& c, std::ostream* os) {
  *os << c.gl_terms << " GL, " << c.gf_terms << " GF";
}

class FourLanes : public test::RuntimeTest, public ::testing::WithParamInterface<LaneCase> {};

TEST_P(FourLanes, AddInTheirFixedAssociation) {
  const LaneCase c = GetParam();
  test::Network net;
  for (int i = 1; i <= 6; ++i) net.nodes.push_back(i);
  for (int j = 2; j < 2 + c.gl_terms; ++j) net.gl.push_back({1, j, j == 2 ? 1e16 : 1.0});
  for (int j = 2 + c.gl_terms; j < 2 + c.gl_terms + c.gf_terms; ++j)
    net.gf.push_back({j, 1, 1.0});  // acts on its second node
  test::load_network(net);
  ModelStore& s = store();
  cc::TABS() = 273.15;
  std::vector<int> lgf(static_cast<std::size_t>(std::max<long long>(1, s.FLAGS(flag::kGF)))),
      lgl(static_cast<std::size_t>(s.FLAGS(flag::kGL))), lgr(1), lnode(6);
  SLOGST(s.GFST.all(), s.GLST.all(), s.GRST.all(), 1, 1, 1, s.FLAGS(flag::kGF), s.FLAGS(flag::kGL),
         s.FLAGS(flag::kGR), 6, s.STATUS.all(), lgf, lgl, lgr, lnode);
  solver::Neighbours table;
  table.build();
  const solver::Flags flags{lgf, lgl, lgr, lnode};
  table.flags_refreshed(flags);
  double g = 0, h = 0, r = 0, q = 0;
  S1GSUM(s.GFLO.all(), s.GLIN.all(), s.GRAD.all(), 1, lgf, lgl, lgr, lnode, s.NCSEQ.all(), s.NCSP.all(), 1, 1,
         1, 6, 1, cc::STEFAN(), s.TEMP.all(), cc::TABS(), g, h, r, q);
  EXPECT_EQ(g, 1e16);
  EXPECT_EQ(table.form1(1, flags, cc::STEFAN()).g, 1e16 + 2.0);
}

INSTANTIATE_TEST_SUITE_P(Neighbours, FourLanes, ::testing::Values(LaneCase{5, 0}, LaneCase{3, 2}),
                         [](const ::testing::TestParamInfo<LaneCase>& p) {
                           return "GL" + std::to_string(p.param.gl_terms) + "GF" +
                                  std::to_string(p.param.gf_terms);
                         });

// Past 65,535 nodes the table keeps 32-bit neighbours: a chain of GL
// conductors, GR conductors across the whole range and a one-way GF, with
// neighbours on both sides of the 16-bit limit.
TEST_F(NeighbourTable, SumsAgreeBeyondSixteenBitNeighbours) {
  const int n = 65600;
  test::Network net;
  net.dystor = -1;
  for (int i = 1; i <= n; ++i) net.nodes.push_back(i);
  for (int i = 1; i < n; ++i) net.gl.push_back({i, i + 1, 1.0 + 0.1 * (i % 7)});
  for (int i = 1; i <= n / 2; i += 97) net.gr.push_back({i, n + 1 - i, 1e-3 * (1 + i % 5)});
  net.gf.push_back({65540, -2, 0.7});
  test::load_network(net);
  ModelStore& s = store();
  cc::TABS() = 273.15;
  cc::STEFAN() = 5.67e-8;
  for (int i = 1; i <= n; ++i) s.TEMP(i) = static_cast<double>(i % 101);
  std::vector<int> lgf(static_cast<std::size_t>(s.FLAGS(flag::kGF))),
      lgl(static_cast<std::size_t>(s.FLAGS(flag::kGL))), lgr(static_cast<std::size_t>(s.FLAGS(flag::kGR))),
      lnode(n);
  std::vector<double> other(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) other[static_cast<std::size_t>(i)] = static_cast<double>(i % 13);
  expect_same_sums(n, lgf, lgl, lgr, lnode, other);
  s.STATUS(65537) = 'X';
  s.GRST(3) = 'I';
  expect_same_sums(n, lgf, lgl, lgr, lnode, other);
}

}  // namespace
}  // namespace tnet
