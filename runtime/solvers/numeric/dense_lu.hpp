// Dense linear algebra of the Gear corrector: the Crout factorisation A = L U
// of a square matrix without pivoting, and the solution of L U x = b by
// forward and back substitution.
//
// The matrix is held row after row (row r of an n x n matrix from a[r n],
// 0-based here). The factorisation replaces it: L, lower triangular with its
// diagonal, on and below the diagonal; U, upper triangular with a unit
// diagonal that is not stored, above it:
//   U(r, c) = (A(r, c) - sum_{m<r} L(r, m) U(m, c)) / L(r, r)   for r < c,
//   L(r, c) =  A(r, c) - sum_{m<c} L(r, m) U(m, c)              for r >= c.
// Every sum is subtracted from its element term by term, in increasing m,
// so each element's value does not depend on the order in which the
// elements are formed.
#pragma once

#include <span>

namespace tnet::numeric {

// Pivots whose magnitude is below this count as zero.
inline constexpr double kSmallestPivot = 1.0e-37;

// Factorises the n x n matrix a in place. Returns 0, or the 1-based index r
// of the first pivot L(r, r) below kSmallestPivot in magnitude (a NaN pivot
// is not caught here); the factorisation stops there.
[[nodiscard]] int crout_factor(std::span<double> a, int n);

// Solves L U x = b with the factors of crout_factor, in place of b:
// y_r = (b_r - sum_{m<r} L(r, m) y_m) / L(r, r), then
// x_r = y_r - sum_{m>r} U(r, m) x_m.
void crout_solve(std::span<const double> a, int n, std::span<double> b);

}  // namespace tnet::numeric
