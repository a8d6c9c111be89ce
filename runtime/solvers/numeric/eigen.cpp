#include "solvers/numeric/eigen.hpp"

#include <Eigen/Core>
#include <Eigen/Eigenvalues>
#include <cmath>
#include <cstddef>

namespace tnet::numeric {

EigenStatus LEIGEN(int m, std::span<double> a, std::span<const double> c, std::span<double> v,
                   std::span<double> lambda) {
  if (m < 2) return EigenStatus::kInvalidDimension;
  // Row by row or column by column is the same storage for a symmetric A.
  Eigen::Map<Eigen::MatrixXd> A(a.data(), m, m);
  Eigen::Map<Eigen::MatrixXd> V(v.data(), m, m);
  const auto cap = [&](int i) { return c[static_cast<std::size_t>(i)]; };
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) A(i, j) = A(i, j) / std::sqrt(cap(i) * cap(j));

  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solution(A, Eigen::ComputeEigenvectors);
  if (solution.info() != Eigen::Success) return EigenStatus::kNoConvergence;

  // lambda may start where a starts: the solution holds its own copy.
  Eigen::Map<Eigen::VectorXd>(lambda.data(), m) = solution.eigenvalues();
  const Eigen::MatrixXd& U = solution.eigenvectors();
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) V(i, j) = U(i, j) / std::sqrt(cap(i));
  return EigenStatus::kSolved;
}

}  // namespace tnet::numeric
