// Dense symmetric eigen solution of the modal solver: G v = lambda C v with C
// diagonal and positive, reduced to the standard form A = C^-1/2 G C^-1/2 =
// U diag(lambda) U^T, decomposed by Eigen's self-adjoint solver (Householder
// tridiagonalisation, then implicit QR with Wilkinson shifts, to full
// precision), and scaled back to the mode shapes V = C^-1/2 U, so that
// V^T C V = I and V^T G V = diag(lambda). The modes come in ascending order of
// their eigenvalues.
//
// Storage of the m x m matrices, for 1-based indices i, j:
//   A (G on entry) is held row by row:  A(i, j) at [(i - 1) m + j - 1];
//   V column by column:                 V(i, j) at [(j - 1) m + i - 1] (mode j
//                                       is contiguous).
#pragma once

#include <span>

namespace tnet::numeric {

enum class EigenStatus { kSolved, kInvalidDimension, kNoConvergence };

// The whole solution. On entry a holds the symmetric G (overwritten by the
// scaled A) and c the m capacitances; on return v holds V and lambda the
// eigenvalues, ascending. kInvalidDimension for m < 2, kNoConvergence when
// the decomposition fails (v and lambda are then left as they were). The
// decomposition's own storage is taken from the heap: this runs once per
// call of the solver, before its steps.
[[nodiscard]] EigenStatus LEIGEN(int m, std::span<double> a, std::span<const double> c, std::span<double> v,
                                 std::span<double> lambda);

}  // namespace tnet::numeric
