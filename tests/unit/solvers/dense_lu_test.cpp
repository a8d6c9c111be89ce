// The Crout factorisation of the Gear corrector: its factors against a
// straightforward column-by-column Crout written here from the formulas,
// bit for bit; solutions against known answers; the first small pivot.
#include "solvers/numeric/dense_lu.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace tnet {
namespace {

using Matrix = std::vector<double>;

// Column by column from the second (the first column of L is that of A):
// U(r, c) = (A(r, c) - sum L(r, m) U(m, c)) / L(r, r) for r < c, then
// L(r, c) = A(r, c) - sum L(r, m) U(m, c) for r >= c, each sum subtracted
// term by term in increasing m.
Matrix column_crout(Matrix a, int n) {
  auto at = [&](int r, int c) -> double& { return a[static_cast<std::size_t>(r * n + c)]; };
  for (int c = 1; c < n; ++c) {
    for (int r = 0; r < c; ++r) {
      double v = at(r, c);
      for (int m = 0; m < r; ++m) v -= at(r, m) * at(m, c);
      at(r, c) = v / at(r, r);
    }
    for (int r = c; r < n; ++r) {
      double v = at(r, c);
      for (int m = 0; m < c; ++m) v -= at(r, m) * at(m, c);
      at(r, c) = v;
    }
  }
  return a;
}

// A non-symmetric matrix with a strong diagonal, as a thermal Jacobian has,
// with entries of many magnitudes.
Matrix jacobian_like(int n) {
  Matrix a(static_cast<std::size_t>(n * n), 0.0);
  unsigned x = 12345u;
  auto next = [&] {
    x = x * 1103515245u + 12345u;
    return static_cast<double>((x >> 8) % 100000u) / 100000.0;
  };
  for (int r = 0; r < n; ++r) {
    double sum = 0.0;
    for (int c = 0; c < n; ++c) {
      if (r == c || next() < 0.6) continue;
      const double v = -std::pow(10.0, 3.0 * next() - 2.0);
      a[static_cast<std::size_t>(r * n + c)] = v;
      sum -= v;
    }
    a[static_cast<std::size_t>(r * n + r)] = sum + 0.5 + next();
  }
  return a;
}

TEST(DenseLu, FactorsAreThoseOfTheColumnByColumnFormulas) {
  for (int n : {1, 2, 3, 5, 17, 64}) {
    const Matrix a = jacobian_like(n);
    Matrix lu = a;
    ASSERT_EQ(numeric::crout_factor(lu, n), 0);
    const Matrix expect = column_crout(a, n);
    for (std::size_t k = 0; k < lu.size(); ++k) ASSERT_EQ(lu[k], expect[k]) << "n " << n << " element " << k;
  }
}

TEST(DenseLu, SmallExampleByHand) {
  // A = L U with L = [[2, 0], [1, 3]], U = [[1, 2], [0, 1]].
  Matrix a{2.0, 4.0, 1.0, 5.0};
  ASSERT_EQ(numeric::crout_factor(a, 2), 0);
  EXPECT_EQ(a, (Matrix{2.0, 2.0, 1.0, 3.0}));
  // A x = b with x = (1, -2): b = (2 - 8, 1 - 10).
  std::vector<double> b{-6.0, -9.0};
  numeric::crout_solve(a, 2, b);
  EXPECT_EQ(b, (std::vector<double>{1.0, -2.0}));
}

TEST(DenseLu, SolvesToRounding) {
  const int n = 40;
  const Matrix a = jacobian_like(n);
  std::vector<double> x(n), b(n, 0.0);
  for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = std::sin(i + 1.0) * 100.0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      b[static_cast<std::size_t>(r)] +=
          a[static_cast<std::size_t>(r * n + c)] * x[static_cast<std::size_t>(c)];
  Matrix lu = a;
  ASSERT_EQ(numeric::crout_factor(lu, n), 0);
  numeric::crout_solve(lu, n, b);
  for (int i = 0; i < n; ++i)
    EXPECT_NEAR(b[static_cast<std::size_t>(i)], x[static_cast<std::size_t>(i)], 1e-9);
}

TEST(DenseLu, FirstSmallPivotIsReported) {
  struct Case {
    Matrix a;
    int n, pivot;
  } cases[] = {
      {{0.0, 1.0, 1.0, 0.0}, 2, 1},                             // L(1, 1) = 0
      {{1.0, 2.0, 2.0, 4.0}, 2, 2},                             // L(2, 2) = 4 - 2 x 2
      {{1.0, 0.0, 0.0, 0.0, 1e-38, 0.0, 0.0, 0.0, 0.0}, 3, 2},  // below 1.0E-37
      {{1.0, 0.0, 0.0, -1e-37}, 2, 0},                          // 1.0E-37 itself is a pivot
      {{}, 0, 0},
  };
  for (Case& c : cases) EXPECT_EQ(numeric::crout_factor(c.a, c.n), c.pivot) << c.n;
}

}  // namespace
}  // namespace tnet
