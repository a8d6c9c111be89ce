/*
 * Wraps Eigen's SparseLU behind a private Impl. analyse copies the column pattern into a
 * compressed sparse matrix with zero values and runs the symbolic analysis once. Callers then
 * write values through values(), call factorise, and solve. analyse must come first, because the
 * matrix, factorisation and solution vector it sets up are shared by the other calls.
 */
#include "solvers/numeric/sparse_lu.hpp"

#include <Eigen/Core>
#include <Eigen/SparseCore>
#include <Eigen/SparseLU>
#include <algorithm>
#include <cstddef>

namespace tnet::numeric {

struct SparseLu::Impl {
  Eigen::SparseMatrix<double> a;
  Eigen::SparseLU<Eigen::SparseMatrix<double>, Eigen::COLAMDOrdering<int>> lu;
  Eigen::VectorXd x;
};

SparseLu::SparseLu() : impl_(std::make_unique<Impl>()) {}
SparseLu::~SparseLu() = default;
SparseLu::SparseLu(SparseLu&&) noexcept = default;
SparseLu& SparseLu::operator=(SparseLu&&) noexcept = default;

void SparseLu::analyse(int n, std::span<const int> start, std::span<const int> rows) {
  Impl& s = *impl_;
  // start[n] is the end offset of the last column, so it equals the number of entries.
  const std::size_t nnz = static_cast<std::size_t>(start[static_cast<std::size_t>(n)]);
  s.a.resize(n, n);
  s.a.resizeNonZeros(static_cast<Eigen::Index>(nnz));
  // The offsets and rows are copied straight into the compressed arrays, which matches the pattern
  // because Eigen's default storage is column-major.
  std::copy_n(start.begin(), static_cast<std::size_t>(n) + 1, s.a.outerIndexPtr());
  std::copy_n(rows.begin(), nnz, s.a.innerIndexPtr());
  std::fill_n(s.a.valuePtr(), nnz, 0.0);
  s.x.resize(n);
  s.lu.analyzePattern(s.a);
}

std::span<double> SparseLu::values() {
  return {impl_->a.valuePtr(), static_cast<std::size_t>(impl_->a.nonZeros())};
}

bool SparseLu::factorise() {
  Impl& s = *impl_;
  s.lu.factorize(s.a);
  return s.lu.info() == Eigen::Success;
}

void SparseLu::solve(std::span<double> b) {
  Impl& s = *impl_;
  const Eigen::Map<const Eigen::VectorXd> rhs(b.data(), s.a.rows());
  // The solution goes into x, sized by analyse, so b is not written while it is still being read
  // as the right-hand side.
  s.x = s.lu.solve(rhs);
  std::copy_n(s.x.data(), static_cast<std::size_t>(s.a.rows()), b.begin());
}

}  // namespace tnet::numeric
