// The slowest-mode computation on networks whose answer is known.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "modelgen/slow_mode.hpp"

namespace tnet::modelgen {
namespace {

// A chain of n equal nodes (C, links g), tied to a boundary node by g at the
// first node and, when both_ends, at the last one too.
LinearNetwork chain(int n, double C, double g, bool both_ends) {
  LinearNetwork net;
  net.C.assign(static_cast<std::size_t>(n), C);
  net.fixed.assign(static_cast<std::size_t>(n), false);
  net.C.push_back(0.0);
  net.fixed.push_back(true);
  for (int i = 0; i + 1 < n; ++i) net.links.push_back({i, i + 1, g});
  net.links.push_back({n, 0, g});
  if (both_ends) net.links.push_back({n - 1, n, g});
  return net;
}

void expect_time_constant(const SlowMode& s, double expected) {
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_LE(s.lower, s.upper);
  EXPECT_NEAR(s.lower, expected, 1e-7 * expected);
  EXPECT_NEAR(s.upper, expected, 1e-7 * expected);
}

TEST(SlowestMode, OneNodeToABoundaryTakesCOverG) {
  LinearNetwork net;
  net.C = {250.0, 0.0};
  net.fixed = {false, true};
  net.links = {{0, 1, 0.5}};
  expect_time_constant(slowest_mode(net), 500.0);
}

TEST(SlowestMode, ChainOfEqualNodes) {
  // K = g tridiag(-1, 2, -1): lambda_k = (g/C) 4 sin^2(k pi / (2(n+1))).
  const double pi = std::numbers::pi;
  for (int n : {2, 10, 40}) {
    const double C = 300.0, g = 2.0;
    const double both = 4.0 * std::pow(std::sin(pi / (2.0 * (n + 1))), 2) * g / C;
    expect_time_constant(slowest_mode(chain(n, C, g, true)), 1.0 / both);
    // One end fixed: lambda_k = (g/C) 4 sin^2((2k - 1) pi / (2(2n + 1))).
    const double one = 4.0 * std::pow(std::sin(pi / (2.0 * (2 * n + 1))), 2) * g / C;
    expect_time_constant(slowest_mode(chain(n, C, g, false)), 1.0 / one);
  }
}

TEST(SlowestMode, TwoUnequalNodes) {
  // Node 0 (C 100) tied to the boundary by 1 and to node 1 (C 400) by 2:
  // det(K - lambda C) = 0 gives 40000 l^2 - 1400 l + 2 = 0.
  LinearNetwork net;
  net.C = {100.0, 400.0, 0.0};
  net.fixed = {false, false, true};
  net.links = {{0, 2, 1.0}, {0, 1, 2.0}};
  const double lambda = (1400.0 - std::sqrt(1400.0 * 1400.0 - 4 * 40000.0 * 2.0)) / (2 * 40000.0);
  expect_time_constant(slowest_mode(net), 1.0 / lambda);
}

TEST(SlowestMode, SeparateGroupsGiveTheSlowerOne) {
  LinearNetwork net = chain(5, 100.0, 1.0, true);
  const int b = static_cast<int>(net.C.size());
  net.C.push_back(3000.0);
  net.fixed.push_back(false);
  net.links.push_back({b, b - 1, 1.5});  // a lone node on the same boundary: 2000 s
  expect_time_constant(slowest_mode(net), 2000.0);
}

TEST(SlowestMode, GroupWithoutAPathToABoundaryIsReported) {
  LinearNetwork net = chain(3, 100.0, 1.0, false);
  net.C.insert(net.C.end(), {50.0, 50.0});
  net.fixed.insert(net.fixed.end(), {false, false});
  net.links.push_back({4, 5, 1.0});
  const SlowMode s = slowest_mode(net);
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.error, "");
}

TEST(SlowestMode, BoundsEncloseTheAnswerWhenStoppedEarly) {
  const double pi = std::numbers::pi;
  const double expected = 1.0 / (4.0 * std::pow(std::sin(pi / 42.0), 2) * 2.0 / 300.0);
  const SlowMode s = slowest_mode(chain(20, 300.0, 2.0, true), 1e-9, 3);
  ASSERT_TRUE(s.ok);
  EXPECT_LE(s.lower, expected * (1 + 1e-12));
  EXPECT_GE(s.upper, expected * (1 - 1e-12));
}

}  // namespace
}  // namespace tnet::modelgen
