// S3SFCT and S3SSUB: the Cholesky factorisation of the steady-state matrix
// in its skyline store, and the forward and back substitution.
//
// Row i is stored from its first column c(i) to its diagonal D(i); element
// (i, j) is A(D(i) - i + j). The factor L (A = L L^T) overwrites the matrix
// in the same places.
//
// Every element is computed as written: s = a(i, j) - sum, the sum of its
// products taken in ascending k, then s / a(j, j). For speed, two rows are
// factorised side by side: the elements of rows i and i + 1 in the columns
// before i depend only on complete rows and on their own earlier elements,
// so their two sums run in one loop as independent chains; each sum keeps
// its own order, so the factor is the same to the last bit.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "solvers/steady_impl.hpp"

namespace tnet {

namespace {

// Element (i, j) of the store is a[row_base(i) + j] (0-based in the data).
inline std::int64_t row_base(Span1<const int> IDIAG, int i) {
  return static_cast<std::int64_t>(IDIAG(i)) - i - 1;
}

// Sum of a(r, k) a(q, k) over k = lo .. hi, ascending; br and bq are the row
// bases.
inline double dot(const double* a, std::int64_t br, std::int64_t bq, int lo, int hi) {
  double sum = 0.0;
  for (int k = lo; k <= hi; ++k) sum += a[br + k] * a[bq + k];
  return sum;
}

// The pivot of row i from s and the assembled diagonal. A pivot almost
// cancelled by the couplings to earlier rows marks a group without a path to
// a boundary, or a row whose own path to a boundary is small next to its
// ties; the search of `paths` tells them apart. A group without a path keeps
// the assembled value and the row is reported (the last such row wins); a
// row with a path goes on with its pivot when it is positive. A negative s
// that passes the test gives a NaN root, which the runaway test of the
// iteration catches.
inline void pivot(double* a, std::int64_t at, double s, int i, int& IERR, BoundaryPaths* paths) {
  const double diag = a[at];
  if (std::fabs(s / diag) < 1.0e-8) {
    if (paths == nullptr || !paths->grounded(i)) {
      IERR = i;
      return;
    }
    if (!(s > 0.0)) {
      if (paths->ill == 0) paths->ill = i;
      return;
    }
  }
  a[at] = std::sqrt(s);
}

// Element j of the row whose base is bi and first column ci, alone.
inline void element(double* a, Span1<const int> IDIAG, Span1<const int> ICOL, std::int64_t bi, int ci,
                    int j) {
  const std::int64_t bj = row_base(IDIAG, j);
  const double s = a[bi + j] - dot(a, bj, bi, std::max(ci, ICOL(j)), j - 1);
  a[bi + j] = s / a[bj + j];
}

// Row i alone: its elements, then its diagonal.
void factor_row(double* a, Span1<const int> IDIAG, Span1<const int> ICOL, int i, int& IERR,
                BoundaryPaths* paths) {
  const int ci = ICOL(i);
  const std::int64_t bi = row_base(IDIAG, i);
  for (int j = ci; j <= i - 1; ++j) element(a, IDIAG, ICOL, bi, ci, j);
  pivot(a, bi + i, a[bi + i] - dot(a, bi, bi, ci, i - 1), i, IERR, paths);
}

// Rows i and i + 1 side by side.
void factor_pair(double* a, Span1<const int> IDIAG, Span1<const int> ICOL, int i, int& IERR,
                 BoundaryPaths* paths) {
  const int r = i, q = i + 1;
  const int cr = ICOL(r), cq = ICOL(q);
  const std::int64_t br = row_base(IDIAG, r), bq = row_base(IDIAG, q);
  for (int j = std::min(cr, cq); j <= r - 1; ++j) {
    if (j < cr) {
      element(a, IDIAG, ICOL, bq, cq, j);
      continue;
    }
    if (j < cq) {
      element(a, IDIAG, ICOL, br, cr, j);
      continue;
    }
    const std::int64_t bj = row_base(IDIAG, j);
    const int cj = ICOL(j);
    const int lor = std::max(cr, cj), loq = std::max(cq, cj);
    double sr = 0.0, sq = 0.0;
    int k = std::min(lor, loq);
    // Where only one of the rows has elements, its sum runs alone.
    for (; k < loq; ++k) sr += a[bj + k] * a[br + k];
    for (; k < lor; ++k) sq += a[bj + k] * a[bq + k];
    for (; k <= j - 1; ++k) {
      sr += a[bj + k] * a[br + k];
      sq += a[bj + k] * a[bq + k];
    }
    const double pj = a[bj + j];
    const double s_r = a[br + j] - sr;
    a[br + j] = s_r / pj;
    const double s_q = a[bq + j] - sq;
    a[bq + j] = s_q / pj;
  }
  pivot(a, br + r, a[br + r] - dot(a, br, br, cr, r - 1), r, IERR, paths);
  if (r >= cq) element(a, IDIAG, ICOL, bq, cq, r);
  pivot(a, bq + q, a[bq + q] - dot(a, bq, bq, cq, q - 1), q, IERR, paths);
}

}  // namespace

void S3SFCT(Span1<const int> IDIAG, Span1<const int> ICOL, int N, std::int64_t /*P*/, Span1<double> A,
            int& IERR, BoundaryPaths* paths) {
  IERR = 0;
  double* a = A.data();
  int i = 1;
  for (; i + 1 <= N; i += 2) factor_pair(a, IDIAG, ICOL, i, IERR, paths);
  if (i == N) factor_row(a, IDIAG, ICOL, i, IERR, paths);
}

void S3SSUB(Span1<const int> ICOL, Span1<const int> IDIAG, Span1<const double> A, int N, std::int64_t /*P*/,
            Span1<double> B) {
  const double* a = A.data();
  double* x = B.data();        // x[i - 1] is x(i)
  const int* c = ICOL.data();  // c[j - 1] is c(j)

  for (int i = 1; i <= N; ++i) {
    const std::int64_t bi = row_base(IDIAG, i);
    double sum = 0.0;
    for (int j = c[i - 1]; j <= i - 1; ++j) sum += a[bi + j] * x[j - 1];
    x[i - 1] = (x[i - 1] - sum) / a[bi + i];
  }

  // Back: x(i) less the sum over the rows j > i whose first column is not
  // beyond i, in ascending j. Rows above the bound k all start beyond column
  // i; the rows between i and k are tested one by one, eight at a time into
  // a mask whose set bits are then taken in order.
  int k = N;
  for (int i = N; i >= 1; --i) {
    while (k > i && c[k - 1] > i) --k;
    double sum = 0.0;
    for (int j0 = i + 1; j0 <= k; j0 += 8) {
      const int n = std::min(8, k - j0 + 1);
      unsigned mask = 0;
      for (int t = 0; t < n; ++t) mask |= static_cast<unsigned>(c[j0 - 1 + t] <= i) << t;
      while (mask != 0) {
        const int j = j0 + std::countr_zero(mask);
        sum += a[row_base(IDIAG, j) + i] * x[j - 1];
        mask &= mask - 1;
      }
    }
    x[i - 1] = (x[i - 1] - sum) / a[row_base(IDIAG, i) + i];
  }
}

}  // namespace tnet
