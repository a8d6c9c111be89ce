// Internals of SLMODE shared by its files: the work-space layout of one call
// and the walks of a node's conductor sequence that form a row of the
// linearised network and the sums of an arithmetic node.
#pragma once

#include "solvers/network_change.hpp"
#include "store/span1.hpp"

namespace tnet::modal {

// Node classes, fixed at the start of a call, in the index array: a matrix
// node holds its matrix index (1..M), an arithmetic node kArithmetic, any
// other node 0.
inline constexpr int kArithmetic = -1;

// Doubles the layout of one call uses with M matrix nodes of N thermal
// nodes: G (M^2), C (M), V (M^2), b and then f (M), y (M), and an area that
// first holds the copy of G the eigen solution reduces (M^2) and afterwards
// the eigenvalues, saved amplitudes (M each), saved temperatures (N), one row
// and one scratch vector (M each).
[[nodiscard]] long long layout_doubles(long long m, long long n);

// Doubles and integers a call reserves for N thermal nodes: 3N(N + 1) + 2,
// and more doubles where the layout with M = N needs more (N of 4 or fewer).
[[nodiscard]] long long reserved_doubles(long long n);
[[nodiscard]] long long reserved_ints(long long n);

// Row of the linearised network of matrix node NODE at the current
// temperatures: row (M, zeros on entry) receives the node's row of G, the
// result is its b. `index` is the class array of the N thermal nodes.
[[nodiscard]] double S8RCLC(int node, Span1<const int> index, Span1<double> row);

// Sums of arithmetic node NODE at the current temperatures: G and H over its
// active GL and GF conductors, R and S over its GR conductors (with STEFAN);
// with `fluid_only`, over its conductors to fluid nodes only.
void S8GSUM(int node, double& g, double& h, double& r, double& s, bool fluid_only = false);

// A massless node's couplings to fluid nodes, which the neighbour table
// leaves out, held while MasslessBalance balances the node.
class FluidCouplings final : public solver::MasslessBalance::Outside {
 public:
  [[nodiscard]] solver::NodeSums1 sums(int i) const override;
};

}  // namespace tnet::modal
