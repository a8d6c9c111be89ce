// The modal solver's eigen solution: eigenvalues of small networks against
// their closed forms, the defining identities V^T C V = I and V^T G V =
// diag(lambda), the tridiagonal form, the rotation rules and the failures.
#include "solvers/numeric/eigen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
  int sweeps = 0;
  std::vector<double> lambda, v;  // v column by column
  double V(int i, int j, int m) const { return v[static_cast<std::size_t>(j - 1) * m + (i - 1)]; }
};

Solution solve(const Network& n) {
  Solution s;
  std::vector<double> a = n.g;
  s.v.assign(n.g.size(), 0.0);
  s.lambda.assign(static_cast<std::size_t>(std::max(n.m, 1)), 0.0);
  s.status = LEIGEN(n.m, a, n.c, s.v, s.lambda, s.sweeps);
  return s;
}

// (V^T X V)(a, b) for X = G or, with g null, X = C.
double projected(const Network& n, const Solution& s, int a, int b, bool g) {
  double sum = 0.0;
  for (int i = 1; i <= n.m; ++i) {
    double xv = 0.0;
    if (g) {
      for (int k = 1; k <= n.m; ++k)
        xv += n.g[static_cast<std::size_t>(i - 1) * n.m + (k - 1)] * s.V(k, b, n.m);
    } else {
      xv = n.c[static_cast<std::size_t>(i - 1)] * s.V(i, b, n.m);
    }
    sum += s.V(i, a, n.m) * xv;
  }
  return sum;
}

// A free chain of n nodes of capacitance c joined by g: eigenvalues
// (2 g / c)(1 - cos(k pi / n)), k = 0 .. n - 1.
TEST(Eigen, FreeChainsHaveTheirClosedFormEigenvalues) {
  for (int n : {2, 3, 5, 8, 13}) {
    Network net(n);
    for (int i = 1; i < n; ++i) net.link(i, i + 1, 2.0);
    for (double& c : net.c) c = 4.0;
    Solution s = solve(net);
    ASSERT_EQ(s.status, EigenStatus::kSolved) << n;
    std::vector<double> exact;
    for (int k = 0; k < n; ++k) exact.push_back(2.0 * 2.0 / 4.0 * (1.0 - std::cos(k * std::numbers::pi / n)));
    std::sort(exact.begin(), exact.end());
    std::vector<double> got = s.lambda;
    std::sort(got.begin(), got.end());
    // The sweeps stop once every sub-diagonal element e is below 1.414E-3
    // of its diagonal one; an eigenvalue is then good to about e^2 over its
    // gap to the nearest other one (a margin of 2 on that).
    const double e = 1.415e-3 * exact.back();
    for (std::size_t k = 0; k < exact.size(); ++k) {
      double gap = 1e300;
      if (k > 0) gap = std::min(gap, exact[k] - exact[k - 1]);
      if (k + 1 < exact.size()) gap = std::min(gap, exact[k + 1] - exact[k]);
      EXPECT_NEAR(got[k], exact[k], 2.0 * e * e / gap) << n << ' ' << k;
    }
  }
}

// Two nodes joined by g: the eigenvalues are g (1/C1 + 1/C2) and 0, the
// second mode is uniform. One sweep makes the 2 x 2 matrix diagonal.
TEST(Eigen, TwoNodesToRounding) {
  Network net(2);
  net.link(1, 2, 3.0);
  net.c = {200.0, 600.0};
  const Solution s = solve(net);
  ASSERT_EQ(s.status, EigenStatus::kSolved);
  EXPECT_EQ(s.sweeps, 1);
  EXPECT_NEAR(s.lambda[0], 3.0 * (1.0 / 200.0 + 1.0 / 600.0), 1e-17);
  EXPECT_NEAR(s.lambda[1], 0.0, 1e-17);
  // The uniform mode, normalised so that v^T C v = 1: 1 / sqrt(800).
  EXPECT_NEAR(std::abs(s.V(1, 2, 2)), 1.0 / std::sqrt(800.0), 1e-15);
  EXPECT_NEAR(s.V(1, 2, 2), s.V(2, 2, 2), 1e-15);
}

// A network with a boundary, unequal capacitances and dense coupling: the
// modes are C-orthonormal to rounding whatever the sweeps leave, and they
// diagonalise G up to what the stopping test and the band leave.
TEST(Eigen, ModesAreCOrthonormalAndDiagonaliseG) {
  const int n = 9;
  Network net(n);
  for (int i = 1; i <= n; ++i) {
    net.c[static_cast<std::size_t>(i - 1)] = 50.0 + 37.0 * i;
    net.link(i, 0, 0.1 * i);
    for (int j = i + 1; j <= n; ++j) net.link(i, j, 1.0 / (1 + (i * j) % 7));
  }
  const Solution s = solve(net);
  ASSERT_EQ(s.status, EigenStatus::kSolved);
  double largest = 0.0;
  for (double l : s.lambda) largest = std::max(largest, std::abs(l));
  for (int a = 1; a <= n; ++a) {
    for (int b = 1; b <= n; ++b) {
      EXPECT_NEAR(projected(net, s, a, b, false), a == b ? 1.0 : 0.0, 1e-13) << a << ' ' << b;
      const double expected = a == b ? s.lambda[static_cast<std::size_t>(a - 1)] : 0.0;
      EXPECT_NEAR(projected(net, s, a, b, true), expected, 1.5e-3 * largest) << a << ' ' << b;
    }
  }
  // The trace of C^-1 G is the sum of the eigenvalues.
  double trace = 0.0, sum = 0.0;
  for (int i = 1; i <= n; ++i) trace += net.G(i, i) / net.c[static_cast<std::size_t>(i - 1)];
  for (double l : s.lambda) sum += l;
  EXPECT_NEAR(sum, trace, 1e-12 * trace);
}

// Unshifted sweeps leave the eigenvalues in decreasing order down the
// diagonal for a positive definite matrix; a diagonal one is left as it is.
TEST(Eigen, DiagonalOrderWithoutSorting) {
  Network net(4);
  for (int i = 1; i <= 4; ++i) net.link(i, 0, 1.0 * i);
  net.c = {1.0, 4.0, 1.0, 2.0};
  Solution s = solve(net);
  ASSERT_EQ(s.status, EigenStatus::kSolved);
  EXPECT_EQ(s.sweeps, 0);
  EXPECT_EQ(s.lambda, (std::vector<double>{1.0, 0.5, 3.0, 2.0}));
  EXPECT_EQ(s.V(2, 2, 4), 0.5);
  EXPECT_EQ(s.V(1, 2, 4), 0.0);
  for (int i = 1; i < 4; ++i) net.link(i, i + 1, 0.5);
  s = solve(net);
  ASSERT_EQ(s.status, EigenStatus::kSolved);
  EXPECT_TRUE(std::is_sorted(s.lambda.rbegin(), s.lambda.rend()));
}

// The reduction alone: exact zeros beyond the band, and U T U^T = A.
TEST(Eigen, TridiagonalFormIsSimilar) {
  const int m = 6;
  std::vector<double> a(m * m), t, u(m * m, 0.0);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j)
      a[static_cast<std::size_t>(i * m + j)] = i == j ? 10.0 + i : 1.0 / (1 + i + j);
  a[2 * m + 0] = a[0 * m + 2] = 0.0;  // a zero below the sub-diagonal needs no rotation
  t = a;
  for (int i = 0; i < m; ++i) u[static_cast<std::size_t>(i * m + i)] = 1.0;
  LTRIDG(m, t, u);
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < m; ++j) {
      if (std::abs(i - j) > 1) {
        EXPECT_EQ(t[static_cast<std::size_t>(i * m + j)], 0.0) << i << ' ' << j;
      }
    }
  }
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < m; ++j) {
      double x = 0.0;  // (U T U^T)(i, j), U column by column
      for (int k = 0; k < m; ++k)
        for (int l = 0; l < m; ++l)
          x += u[static_cast<std::size_t>(k * m + i)] * t[static_cast<std::size_t>(k * m + l)] *
               u[static_cast<std::size_t>(l * m + j)];
      EXPECT_NEAR(x, a[static_cast<std::size_t>(i * m + j)], 1e-13) << i << ' ' << j;
    }
  }
}

TEST(Eigen, RotationRules) {
  struct Case {
    double p, q, c, s;
  } cases[] = {
      {3.0, 4.0, 0.6, 0.8},    // t = 4/3
      {-3.0, 4.0, 0.6, -0.8},  // the sign follows t
      {0.0, -2.0, 0.0, -1.0},  // no pivot: a swap with the sign of q
      {1e-38, 2.0, 0.0, 1.0},
  };
  for (const Case& k : cases) {
    const Rotation r = annihilating(k.p, k.q);
    EXPECT_NEAR(r.c, k.c, 1e-15) << k.p << ' ' << k.q;
    EXPECT_NEAR(r.s, k.s, 1e-15) << k.p << ' ' << k.q;
  }
  const Rotation none = S8RCSC(0.0, 1e-38);
  EXPECT_EQ(none.c, 1.0);
  EXPECT_EQ(none.s, 0.0);
  EXPECT_TRUE(settled(none));
  // |c| > 0.999999: a sub-diagonal below about 1.414E-3 of its diagonal.
  EXPECT_TRUE(settled(S8RCSC(1.0, 1.4e-3)));
  EXPECT_FALSE(settled(S8RCSC(1.0, 1.5e-3)));
}

TEST(Eigen, Failures) {
  for (int m : {0, 1}) {
    Network net(m);
    if (m == 1) net.link(1, 0, 1.0);
    EXPECT_EQ(solve(net).status, EigenStatus::kInvalidDimension) << m;
  }
  // Eigenvalues 1 and -1: an unshifted sweep only swaps the two rows, so
  // the 30 m sweeps run out.
  Network swap(2);
  swap.g = {0.0, 1.0, 1.0, 0.0};
  const Solution s = solve(swap);
  EXPECT_EQ(s.status, EigenStatus::kNoConvergence);
  EXPECT_EQ(s.sweeps, 60);
}

}  // namespace
}  // namespace tnet::numeric
