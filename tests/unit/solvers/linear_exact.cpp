/*
 * Gives the temperatures of a linear network after t seconds. The links build a Laplacian matrix
 * and the nodes split into held, capacitive and massless. The massless balance is folded into the
 * capacitive equations by a Schur complement, which one matrix exponential advances. The massless
 * nodes are then solved from their balance at the end temperatures, and held nodes keep their
 * starting values.
 */
#include "linear_exact.hpp"

#include <Eigen/Dense>
#include <unsupported/Eigen/MatrixFunctions>

namespace tnet::test {

std::vector<double> exact(const Linear& net, const std::vector<double>& from, double t) {
  const int n = static_cast<int>(from.size());
  // Link ends are 1-based node numbers. Each link adds g to both diagonals and subtracts it from
  // both off-diagonal entries, so every row sums to zero.
  Eigen::MatrixXd l = Eigen::MatrixXd::Zero(n, n);
  for (const Linear::Link& k : net.links) {
    l(k.a - 1, k.a - 1) += k.g;
    l(k.b - 1, k.b - 1) += k.g;
    l(k.a - 1, k.b - 1) -= k.g;
    l(k.b - 1, k.a - 1) -= k.g;
  }
  std::vector<int> cap, massless, held;
  // A held flag wins whatever the capacitance. Otherwise a positive capacitance makes a node
  // capacitive, and zero or negative makes it massless.
  for (int i = 0; i < n; ++i) {
    if (net.held[static_cast<std::size_t>(i)] != 0) {
      held.push_back(i);
    } else if (net.cap[static_cast<std::size_t>(i)] > 0.0) {
      cap.push_back(i);
    } else {
      massless.push_back(i);
    }
  }
  auto block = [&](const std::vector<int>& r, const std::vector<int>& c) {
    Eigen::MatrixXd m(r.size(), c.size());
    for (std::size_t i = 0; i < r.size(); ++i)
      for (std::size_t j = 0; j < c.size(); ++j) m(i, j) = l(r[i], c[j]);
    return m;
  };
  auto values = [&](const std::vector<int>& r, const std::vector<double>& v) {
    Eigen::VectorXd x(r.size());
    for (std::size_t i = 0; i < r.size(); ++i) x(i) = v[static_cast<std::size_t>(r[i])];
    return x;
  };
  const Eigen::VectorXd th = values(held, from);
  // Massless: L_mm Tm = Qm - L_mk Tk - L_mh Th.
  const Eigen::MatrixXd lmm_inv = block(massless, massless).inverse();
  const Eigen::MatrixXd s = block(cap, cap) - block(cap, massless) * lmm_inv * block(massless, cap);
  const Eigen::VectorXd q =
      values(cap, net.load) - block(cap, held) * th -
      block(cap, massless) * lmm_inv * (values(massless, net.load) - block(massless, held) * th);
  const int k = static_cast<int>(cap.size());
  // An extra state is held at 1 by the all-zero last row, so column k adds q / c as a constant
  // rate: dT/dt = (q - s T) / c.
  Eigen::MatrixXd a = Eigen::MatrixXd::Zero(k + 1, k + 1);
  for (int i = 0; i < k; ++i) {
    const double c = net.cap[static_cast<std::size_t>(cap[static_cast<std::size_t>(i)])];
    a.row(i).head(k) = -s.row(i) / c;
    a(i, k) = q(i) / c;
  }
  Eigen::VectorXd x0(k + 1);
  x0.head(k) = values(cap, from);
  x0(k) = 1.0;
  const Eigen::VectorXd x = (a * t).exp() * x0;
  const Eigen::VectorXd tk = x.head(k);
  const Eigen::VectorXd tm =
      lmm_inv * (values(massless, net.load) - block(massless, cap) * tk - block(massless, held) * th);
  std::vector<double> out = from;
  for (int i = 0; i < k; ++i) out[static_cast<std::size_t>(cap[static_cast<std::size_t>(i)])] = tk(i);
  for (std::size_t i = 0; i < massless.size(); ++i)
    out[static_cast<std::size_t>(massless[i])] = tm(static_cast<Eigen::Index>(i));
  return out;
}

}  // namespace tnet::test
