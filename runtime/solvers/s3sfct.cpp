// S3SFCT and S3SSUB: the Cholesky factorisation of the steady-state matrix
// in its skyline store, and the forward and back substitution.
//
// Row i is stored from its first column c(i) to its diagonal D(i); element
// (i, j) is A(D(i) - i + j). The factor L (A = L L^T) overwrites the matrix
// in the same places.
#include <algorithm>
#include <cmath>

#include "solvers/steady_impl.hpp"

namespace tnet {

namespace {
// Element (i, j) of the store is a[row_base(i) + j] (0-based in the data).
inline std::int64_t row_base(Span1<const int> IDIAG, int i) { return static_cast<std::int64_t>(IDIAG(i)) - i - 1; }
}  // namespace

void S3SFCT(Span1<const int> IDIAG, Span1<const int> ICOL, int N, std::int64_t /*P*/, Span1<double> A, int& IERR) {
  IERR = 0;
  double* a = A.data();
  for (int i = 1; i <= N; ++i) {
    const int ci = ICOL(i);
    const std::int64_t bi = row_base(IDIAG, i);
    for (int j = ci; j <= i - 1; ++j) {
      const std::int64_t bj = row_base(IDIAG, j);
      double sum = 0.0;
      for (int k = std::max(ci, ICOL(j)); k <= j - 1; ++k) sum += a[bj + k] * a[bi + k];
      const double s = a[bi + j] - sum;
      a[bi + j] = s / a[bj + j];
    }
    double sum = 0.0;
    for (int k = ci; k <= i - 1; ++k) sum += a[bi + k] * a[bi + k];
    const double diag = a[bi + i];
    const double s = diag - sum;
    // A pivot almost cancelled by the couplings to earlier rows: the row
    // belongs to a group without a path to a boundary. The assembled value
    // stays, and the factorisation goes on so that the last such row is
    // reported. A negative s that passes gives a NaN root, which the
    // runaway test of the iteration catches.
    if (std::fabs(s / diag) < 1.0e-8) {
      IERR = i;
    } else {
      a[bi + i] = std::sqrt(s);
    }
  }
}

void S3SSUB(Span1<const int> ICOL, Span1<const int> IDIAG, Span1<const double> A, int N, std::int64_t /*P*/,
            Span1<double> B) {
  const double* a = A.data();
  double* x = B.data();  // x[i - 1] is x(i)

  for (int i = 1; i <= N; ++i) {
    const std::int64_t bi = row_base(IDIAG, i);
    double sum = 0.0;
    for (int j = ICOL(i); j <= i - 1; ++j) sum += a[bi + j] * x[j - 1];
    x[i - 1] = (x[i - 1] - sum) / a[bi + i];
  }

  // Rows above the bound k all start beyond column i; rows between i and k
  // are tested one by one.
  int k = N;
  for (int i = N; i >= 1; --i) {
    while (k > i && ICOL(k) > i) --k;
    double sum = 0.0;
    for (int j = i + 1; j <= k; ++j)
      if (ICOL(j) <= i) sum += a[row_base(IDIAG, j) + i] * x[j - 1];
    x[i - 1] = (x[i - 1] - sum) / a[row_base(IDIAG, i) + i];
  }
}

}  // namespace tnet
