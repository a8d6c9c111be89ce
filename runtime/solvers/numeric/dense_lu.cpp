#include "solvers/numeric/dense_lu.hpp"

#include <cmath>
#include <cstddef>

namespace tnet::numeric {

namespace {

// row[c] -= l * upper[c] for c in [from, to): one term of every element's
// sum in a row. The rows never overlap; four elements per pass let the
// compiler use vector instructions (each element still gets its own
// multiply and subtract, in the same order).
void subtract_scaled(double* __restrict row, const double* __restrict upper, double l, int from, int to) {
  int c = from;
  for (; c + 4 <= to; c += 4) {
    row[c] -= l * upper[c];
    row[c + 1] -= l * upper[c + 1];
    row[c + 2] -= l * upper[c + 2];
    row[c + 3] -= l * upper[c + 3];
  }
  for (; c < to; ++c) row[c] -= l * upper[c];
}

}  // namespace

// Row by row: when row r is reached, rows 0..r-1 hold their final L and U.
// Its element m < r is then final too (it has received the terms of every
// m' < m), so it can subtract its term from the rest of the row.
int crout_factor(std::span<double> a, int n) {
  if (n <= 0) return 0;
  const std::size_t un = static_cast<std::size_t>(n);
  double* base = a.subspan(0, un * un).data();
  for (int r = 0; r < n; ++r) {
    double* row = base + static_cast<std::size_t>(r) * un;
    for (int m = 0; m < r; ++m)
      subtract_scaled(row, base + static_cast<std::size_t>(m) * un, row[m], m + 1, n);
    const double pivot = row[r];
    if (std::abs(pivot) < kSmallestPivot) return r + 1;
    for (int c = r + 1; c < n; ++c) row[c] /= pivot;
  }
  return 0;
}

void crout_solve(std::span<const double> a, int n, std::span<double> b) {
  if (n <= 0) return;
  const std::size_t un = static_cast<std::size_t>(n);
  const double* base = a.subspan(0, un * un).data();
  double* x = b.subspan(0, un).data();
  for (int r = 0; r < n; ++r) {
    const double* row = base + static_cast<std::size_t>(r) * un;
    double y = x[r];
    for (int m = 0; m < r; ++m) y -= row[m] * x[m];
    x[r] = y / row[r];
  }
  for (int r = n - 2; r >= 0; --r) {
    const double* row = base + static_cast<std::size_t>(r) * un;
    double y = x[r];
    for (int m = r + 1; m < n; ++m) y -= row[m] * x[m];
    x[r] = y;
  }
}

}  // namespace tnet::numeric
