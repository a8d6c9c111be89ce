// Dense symmetric eigen solution of the modal solver: G v = lambda C v with C
// diagonal and positive, reduced to the standard form A = C^-1/2 G C^-1/2 =
// U diag(lambda) U^T by plane rotations (tridiagonalisation, then QR sweeps
// without shift), and scaled back to the mode shapes V = C^-1/2 U, so that
// V^T C V = I and V^T G V = diag(lambda).
//
// Storage of the m x m matrices, for 1-based indices i, j:
//   A is held row by row:         A(i, j) at [(i - 1) m + j - 1];
//   U and V column by column:     U(i, j) at [(j - 1) m + i - 1] (mode j is
//                                 contiguous).
// The matrices are never larger than 999 x 999 (the caller's copy limits
// them), so the loops here need no pass guards.
#pragma once

#include <cmath>
#include <span>

namespace tnet::numeric {

struct Rotation {
  double c = 1.0;
  double s = 0.0;
};

// The rotation that annihilates q against the pivot p (rows p and q become
// c p + s q and c q - s p): c = 0 and s = +-1 with the sign of q when |p| is
// below 1.0E-37; otherwise t = q / p, c = 1 / sqrt(1 + t^2), s = t c.
[[nodiscard]] Rotation annihilating(double p, double q);

// The rotation of position m of the QR sweeps from A(m, m) and A(m + 1, m):
// none (c = 1, s = 0) when |A(m + 1, m)| is below 1.0E-37, else annihilating.
[[nodiscard]] Rotation S8RCSC(double diag, double sub);

// A position whose rotation has |c| > 0.999999 counts as converged.
[[nodiscard]] inline bool settled(Rotation r) { return std::abs(r.c) > 0.999999; }

// Reduces the symmetric A to tridiagonal form by rotations of rows and
// columns j + 1 and k, rotating the columns of U alike (A_in = U A_out U^T
// when U enters as the identity).
void LTRIDG(int m, std::span<double> a, std::span<double> u);

// QR sweeps without shift on the tridiagonal A until every position has
// settled, at most 30 m sweeps; rotates the columns of U alike. False when
// the sweeps ran out. `sweeps` gives the number made.
[[nodiscard]] bool LDIAGN(int m, std::span<double> a, std::span<double> u, int& sweeps);

// lambda(i) = A(i, i), in diagonal order. lambda may start where a starts:
// every diagonal element is read before its place can be written.
void LSRTEV(int m, std::span<const double> a, std::span<double> lambda);

enum class EigenStatus { kSolved, kInvalidDimension, kNoConvergence };

// The whole solution. On entry a holds G (destroyed) and c the m
// capacitances; on return v holds V and lambda the eigenvalues (lambda may
// start where a starts). kInvalidDimension for m < 2, kNoConvergence when the
// sweeps ran out. `sweeps` gives the QR sweeps made.
[[nodiscard]] EigenStatus LEIGEN(int m, std::span<double> a, std::span<const double> c, std::span<double> v,
                                 std::span<double> lambda, int& sweeps);

}  // namespace tnet::numeric
