// The modal solver's eigen solution: its defining identities V^T C V = I and
// V^T G V = diag(lambda) to rounding, eigenvalues of small networks against
// their closed forms, the ascending order and the failures.
#include "solvers/numeric/eigen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace tnet::numeric {
namespace {

// A network's conductance matrix (row by row) and capacitances.
struct Network {
  int m = 0;
  std::vector<double> g, c;
  explicit Network(int n)
      : m(n), g(static_cast<std::size_t>(n) * n, 0.0), c(static_cast<std::size_t>(n), 1.0) {}
  double& G(int i, int j) { return g[static_cast<std::size_t>(i - 1) * m + (j - 1)]; }
  double G(int i, int j) const { return g[static_cast<std::size_t>(i - 1) * m + (j - 1)]; }
  double C(int i) const { return c[static_cast<std::size_t>(i - 1)]; }
  // A conductor between nodes i and j (1-based); j = 0 for a boundary.
  void link(int i, int j, double value) {
    G(i, i) += value;
    if (j == 0) return;
    G(j, j) += value;
    G(i, j) -= value;
    G(j, i) -= value;
  }
};

struct Solution {
  EigenStatus status = EigenStatus::kSolved;
  std::vector<double> lambda, v;  // v column by column
  double V(int i, int j, int m) const { return v[static_cast<std::size_t>(j - 1) * m + (i - 1)]; }
};

// The solver's call: lambda in the place where the copy of G starts.
Solution solve(const Network& n) {
  Solution s;
  std::vector<double> a = n.g;
  a.resize(std::max<std::size_t>(a.size(), 1));
  s.v.assign(a.size(), 0.0);
  s.status = LEIGEN(n.m, a, n.c, s.v, a);
  if (s.status == EigenStatus::kSolved) s.lambda.assign(a.begin(), a.begin() + n.m);
  return s;
}

// The largest |V^T C V - I| and |V^T G V - diag(lambda)| over all elements.
struct Residuals {
  double c = 0.0, g = 0.0;
};
Residuals residuals(const Network& n, const Solution& s) {
  Residuals r;
  for (int a = 1; a <= n.m; ++a) {
    for (int b = 1; b <= n.m; ++b) {
      double vcv = 0.0, vgv = 0.0;
      for (int i = 1; i <= n.m; ++i) {
        vcv += s.V(i, a, n.m) * n.C(i) * s.V(i, b, n.m);
        for (int k = 1; k <= n.m; ++k) vgv += s.V(i, a, n.m) * n.G(i, k) * s.V(k, b, n.m);
      }
      r.c = std::max(r.c, std::abs(vcv - (a == b ? 1.0 : 0.0)));
      r.g = std::max(r.g, std::abs(vgv - (a == b ? s.lambda[static_cast<std::size_t>(a - 1)] : 0.0)));
    }
  }
  return r;
}

double largest_magnitude(const std::vector<double>& x) {
  double l = 0.0;
  for (double v : x) l = std::max(l, std::abs(v));
  return l;
}

// Dense coupling with a boundary, capacitances over three decades, a network
// without a boundary (one eigenvalue 0) and a stiff chain: the identities
// that define the modes hold to rounding.
TEST(Eigen, ModesAreCOrthonormalAndDiagonaliseG) {
  std::vector<Network> nets;
  {
    Network n(9);
    for (int i = 1; i <= 9; ++i) {
      n.c[static_cast<std::size_t>(i - 1)] = 50.0 + 37.0 * i;
      n.link(i, 0, 0.1 * i);
      for (int j = i + 1; j <= 9; ++j) n.link(i, j, 1.0 / (1 + (i * j) % 7));
    }
    nets.push_back(n);
  }
  {
    Network n(24);
    for (int i = 1; i <= 24; ++i) {
      n.c[static_cast<std::size_t>(i - 1)] = std::pow(10.0, (i % 7) / 2.0);  // 1 .. 1000
      if (i < 24) n.link(i, i + 1, 0.3 + 0.1 * (i % 4));
      if (i + 5 <= 24) n.link(i, i + 5, 0.05 * (1 + i % 3));
    }
    nets.push_back(n);  // no boundary
    n.link(24, 0, 2.0);
    nets.push_back(n);
  }
  {
    Network n(12);
    for (int i = 1; i < 12; ++i) n.link(i, i + 1, std::pow(10.0, i % 4));  // conductances 1 .. 1000
    n.link(1, 0, 1.0e-3);
    nets.push_back(n);
  }
  for (const Network& n : nets) {
    const Solution s = solve(n);
    ASSERT_EQ(s.status, EigenStatus::kSolved) << n.m;
    const Residuals r = residuals(n, s);
    EXPECT_LE(r.c, 1e-12) << n.m;
    EXPECT_LE(r.g, 1e-12 * largest_magnitude(s.lambda)) << n.m;
    EXPECT_TRUE(std::is_sorted(s.lambda.begin(), s.lambda.end())) << n.m;
    // The trace of C^-1 G is the sum of the eigenvalues.
    double trace = 0.0, sum = 0.0;
    for (int i = 1; i <= n.m; ++i) trace += n.G(i, i) / n.C(i);
    for (double l : s.lambda) sum += l;
    EXPECT_NEAR(sum, trace, 1e-12 * trace) << n.m;
  }
}

// Two nodes joined by g: the eigenvalues are 0 and g (1/C1 + 1/C2); the
// first mode is uniform, 1 / sqrt(C1 + C2), the second proportional to
// (1/C1, -1/C2).
TEST(Eigen, TwoNodesClosedForm) {
  Network net(2);
  net.link(1, 2, 3.0);
  net.c = {200.0, 600.0};
  const Solution s = solve(net);
  ASSERT_EQ(s.status, EigenStatus::kSolved);
  const double rate = 3.0 * (1.0 / 200.0 + 1.0 / 600.0);
  EXPECT_NEAR(s.lambda[0], 0.0, 1e-17);
  EXPECT_NEAR(s.lambda[1], rate, 1e-16);
  EXPECT_NEAR(std::abs(s.V(1, 1, 2)), 1.0 / std::sqrt(800.0), 1e-16);
  EXPECT_NEAR(s.V(1, 1, 2), s.V(2, 1, 2), 1e-16);
  // (1/C1, -1/C2) / sqrt(1/C1 + 1/C2) is C-normalised.
  const double norm = std::sqrt(1.0 / 200.0 + 1.0 / 600.0);
  EXPECT_NEAR(std::abs(s.V(1, 2, 2)), 1.0 / 200.0 / norm, 1e-16);
  EXPECT_NEAR(s.V(1, 2, 2) * 200.0 + s.V(2, 2, 2) * 600.0, 0.0, 1e-13);
}

// Chains of n nodes of capacitance c joined by g, in ascending order:
// free at both ends, (2 g / c)(1 - cos(k pi / n)), k = 0 .. n - 1; tied to
// a boundary at one end by g, (2 g / c)(1 - cos((2k - 1) pi / (2n + 1))),
// k = 1 .. n.
TEST(Eigen, ChainsHaveTheirKnownSpectrum) {
  for (bool tied : {false, true}) {
    for (int n : {2, 3, 5, 8, 13, 40}) {
      Network net(n);
      for (int i = 1; i < n; ++i) net.link(i, i + 1, 2.0);
      if (tied) net.link(1, 0, 2.0);
      for (double& c : net.c) c = 4.0;
      const Solution s = solve(net);
      ASSERT_EQ(s.status, EigenStatus::kSolved) << n;
      for (int k = 0; k < n; ++k) {
        const double angle = tied ? (2 * k + 1) * std::numbers::pi / (2 * n + 1) : k * std::numbers::pi / n;
        EXPECT_NEAR(s.lambda[static_cast<std::size_t>(k)], 2.0 * 2.0 / 4.0 * (1.0 - std::cos(angle)), 1e-14)
            << tied << ' ' << n << ' ' << k;
      }
    }
  }
}

// A diagonal network (each node to a boundary only) keeps its nodes as the
// modes, in ascending order of G_ii / C_i.
TEST(Eigen, UncoupledNodesInAscendingOrder) {
  Network net(4);
  for (int i = 1; i <= 4; ++i) net.link(i, 0, 1.0 * i);
  net.c = {1.0, 4.0, 1.0, 2.0};
  const Solution s = solve(net);
  ASSERT_EQ(s.status, EigenStatus::kSolved);
  EXPECT_EQ(s.lambda, (std::vector<double>{0.5, 1.0, 2.0, 3.0}));
  EXPECT_EQ(std::abs(s.V(2, 1, 4)), 0.5);  // 1 / sqrt(4)
  EXPECT_EQ(s.V(1, 1, 4), 0.0);
}

TEST(Eigen, Failures) {
  for (int m : {0, 1}) {
    Network net(m);
    if (m == 1) net.link(1, 0, 1.0);
    EXPECT_EQ(solve(net).status, EigenStatus::kInvalidDimension) << m;
  }
  // A conductance that is not a number: the decomposition does not converge.
  Network net(3);
  net.link(1, 2, 1.0);
  net.link(2, 3, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(solve(net).status, EigenStatus::kNoConvergence);
}

}  // namespace
}  // namespace tnet::numeric
