// Sparse LU of a square matrix whose pattern is fixed while its values
// change: the pattern is given once and analysed (the column ordering,
// COLAMD, and the elimination tree), then the values are factorised again
// at every solve. The factorisation pivots by rows (partial pivoting) and is
// Eigen's supernodal SparseLU; Eigen stays inside sparse_lu.cpp.
//
// The pattern is column by column (compressed sparse columns, 0-based):
// column c's rows, ascending, are rows[start[c]] .. rows[start[c + 1] - 1],
// and values()[k] is the entry of rows[k] in its column. An entry of the
// pattern whose value is 0 stays in the pattern.
#pragma once

#include <memory>
#include <span>

namespace tnet::numeric {

class SparseLu {
 public:
  SparseLu();
  ~SparseLu();
  SparseLu(SparseLu&&) noexcept;
  SparseLu& operator=(SparseLu&&) noexcept;
  SparseLu(const SparseLu&) = delete;
  SparseLu& operator=(const SparseLu&) = delete;

  // Takes the pattern of an n x n matrix (start: n + 1 offsets) and
  // analyses it; every value is 0 afterwards. Allocates.
  void analyse(int n, std::span<const int> start, std::span<const int> rows);
  // The values, in the pattern's order.
  [[nodiscard]] std::span<double> values();
  // Factorises the current values; false when the factorisation fails (a
  // zero pivot, a structurally singular matrix).
  [[nodiscard]] bool factorise();
  // Solves A x = b with the last factorisation, x in place of b (n values).
  void solve(std::span<double> b);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tnet::numeric
