#include "solvers/numeric/eigen.hpp"

#include <algorithm>
#include <cstddef>

namespace tnet::numeric {

namespace {

// x = c x + s y and y = c y - s x over n elements `stride` apart.
void rotate(double* x, double* y, std::ptrdiff_t n, std::ptrdiff_t stride, Rotation r) {
  const double c = r.c, s = r.s;
  for (std::ptrdiff_t k = 0; k < n; ++k, x += stride, y += stride) {
    const double xv = *x, yv = *y;
    *x = c * xv + s * yv;
    *y = c * yv - s * xv;
  }
}

// Element (i, j) of the row-by-row matrix a, or of the column-by-column u.
class RowMajor {
 public:
  RowMajor(std::span<double> a, int m) : a_(a.data()), m_(m) {}
  double& operator()(int i, int j) const { return a_[static_cast<std::ptrdiff_t>(i - 1) * m_ + (j - 1)]; }

 private:
  double* a_;
  std::ptrdiff_t m_;
};

class ColumnMajor {
 public:
  ColumnMajor(std::span<double> u, int m) : u_(u.data()), m_(m) {}
  double& operator()(int i, int j) const { return u_[static_cast<std::ptrdiff_t>(j - 1) * m_ + (i - 1)]; }

 private:
  double* u_;
  std::ptrdiff_t m_;
};

}  // namespace

Rotation annihilating(double p, double q) {
  if (std::abs(p) < 1.0e-37) return {0.0, std::copysign(1.0, q)};
  const double t = q / p;
  const double c = 1.0 / std::sqrt(1.0 + t * t);
  return {c, t * c};
}

Rotation S8RCSC(double diag, double sub) {
  if (std::abs(sub) < 1.0e-37) return {1.0, 0.0};
  return annihilating(diag, sub);
}

// Column j is cleared below its sub-diagonal, one row k at a time. Columns
// before j of rows j + 1 and k (and rows before j of the columns) hold only
// the zeros left by earlier columns, so the rotations start at j.
void LTRIDG(int m, std::span<double> a, std::span<double> u) {
  const RowMajor A(a, m);
  const ColumnMajor U(u, m);
  for (int j = 1; j <= m - 2; ++j) {
    const std::ptrdiff_t n = m - j + 1;
    for (int k = j + 2; k <= m; ++k) {
      if (!(std::abs(A(k, j)) >= 1.0e-37)) continue;
      const Rotation r = annihilating(A(j + 1, j), A(k, j));
      rotate(&A(j + 1, j), &A(k, j), n, 1, r);  // rows j + 1 and k
      A(k, j) = 0.0;
      rotate(&A(j, j + 1), &A(j, k), n, m, r);  // columns j + 1 and k
      A(j, k) = 0.0;
      rotate(&U(1, j + 1), &U(1, k), m, 1, r);
    }
  }
}

// One sweep applies, position by position, the rotation of the position
// from the left (rows p and p + 1) and, once the next position's rotation
// has been taken from the matrix as the left rotations leave it, the same
// rotation from the right (columns p and p + 1). Between the two the
// working matrix is P A P^T for the rotations P applied so far, hence
// symmetric: the band's upper part then takes its lower part's values.
bool LDIAGN(int m, std::span<double> a, std::span<double> u, int& sweeps) {
  const RowMajor A(a, m);
  const ColumnMajor U(u, m);
  // The first position from `from` whose rotation has not settled; 0 when
  // there is none.
  auto next = [&](int from, Rotation& r) {
    for (int p = from; p <= m - 1; ++p) {
      r = S8RCSC(A(p, p), A(p + 1, p));
      if (!settled(r)) return p;
    }
    return 0;
  };
  const long long limit = 30LL * m;
  for (sweeps = 0; sweeps < limit; ++sweeps) {
    Rotation r;
    int p = next(1, r);
    if (p == 0) return true;
    while (p != 0) {
      const int lo = std::max(1, p - 2), hi = std::min(m, p + 2);
      const std::ptrdiff_t n = hi - lo + 1;
      rotate(&A(p, lo), &A(p + 1, lo), n, 1, r);
      A(p + 1, p) = 0.0;
      Rotation r_next;
      const int p_next = next(p + 1, r_next);
      rotate(&A(lo, p), &A(lo, p + 1), n, m, r);
      for (int l = lo; l <= hi; ++l) {
        if (l < p) {
          A(l, p) = A(p, l);
          A(l, p + 1) = A(p + 1, l);
        } else if (l > p + 1) {
          A(p, l) = A(l, p);
          A(p + 1, l) = A(l, p + 1);
        }
      }
      A(p, p + 1) = A(p + 1, p);
      rotate(&U(1, p), &U(1, p + 1), m, 1, r);
      p = p_next;
      r = r_next;
    }
  }
  return false;
}

void LSRTEV(int m, std::span<const double> a, std::span<double> lambda) {
  for (std::ptrdiff_t i = 0; i < m; ++i)
    lambda[static_cast<std::size_t>(i)] = a[static_cast<std::size_t>(i * (m + 1))];
}

EigenStatus LEIGEN(int m, std::span<double> a, std::span<const double> c, std::span<double> v,
                   std::span<double> lambda, int& sweeps) {
  sweeps = 0;
  if (m < 2) return EigenStatus::kInvalidDimension;
  const RowMajor A(a, m);
  const ColumnMajor U(v, m);
  const auto cap = [&](int i) { return c[static_cast<std::size_t>(i - 1)]; };
  std::fill(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(m) * m, 0.0);
  for (int i = 1; i <= m; ++i) U(i, i) = 1.0;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) A(i, j) = A(i, j) / std::sqrt(cap(i) * cap(j));
  if (m > 2) LTRIDG(m, a, v);
  if (!LDIAGN(m, a, v, sweeps)) return EigenStatus::kNoConvergence;
  LSRTEV(m, a, lambda);
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= m; ++i) U(i, j) = U(i, j) / std::sqrt(cap(i));
  return EigenStatus::kSolved;
}

}  // namespace tnet::numeric
