/*
 * Bounds the slowest time constant of a thermal network by inverse power iteration. Free nodes get
 * compact indices, their conductance matrix K is built in its lower triangle and Cholesky-factored
 * in place. Each step then solves K y = C x with two triangular sweeps and takes the smallest and
 * largest y_i / x_i as the bounds, until they agree within the tolerance.
 */
#include "modelgen/slow_mode.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tnet::modelgen {

SlowMode slowest_mode(const LinearNetwork& net, double tolerance, int max_iterations) {
  SlowMode out;
  const std::size_t total = net.C.size();
  // -1 marks a fixed node; a link to one adds only to the free end's diagonal, which is how
  // boundary nodes enter K.
  std::vector<long> free_index(total, -1);
  std::size_t n = 0;
  for (std::size_t i = 0; i < total; ++i)
    if (!net.fixed[i]) free_index[i] = static_cast<long>(n++);
  if (n == 0) {
    out.ok = true;
    return out;
  }

  // K, lower triangle, row-major.
  std::vector<double> K(n * n, 0.0);
  double* k = K.data();
  for (const LinearNetwork::Link& l : net.links) {
    const long a = free_index[static_cast<std::size_t>(l.a)], b = free_index[static_cast<std::size_t>(l.b)];
    if (a >= 0) k[a * static_cast<long>(n) + a] += l.g;
    if (b >= 0) k[b * static_cast<long>(n) + b] += l.g;
    // Only the lower triangle is written, and the factorisation reads nothing above the diagonal.
    if (a >= 0 && b >= 0) k[std::max(a, b) * static_cast<long>(n) + std::min(a, b)] -= l.g;
  }
  std::vector<double> diagonal(n);
  for (std::size_t i = 0; i < n; ++i) diagonal[i] = k[i * n + i];

  // Cholesky factor L (K = L L^T) in place. A pivot that all but vanishes
  // marks a group of free nodes that no path ties to a boundary node.
  for (std::size_t i = 0; i < n; ++i) {
    double* ri = k + i * n;
    for (std::size_t j = 0; j <= i; ++j) {
      const double* rj = k + j * n;
      double s = ri[j];
      for (std::size_t q = 0; q < j; ++q) s -= ri[q] * rj[q];
      if (j < i) {
        ri[j] = s / rj[j];
      } else {
        // The test is relative to the row's diagonal before factoring: with a diagonal of 2 W/K, a
        // pivot at or below 2e-10 fails.
        if (!(s > 1e-10 * diagonal[i])) {
          out.error = "free node " + std::to_string(i + 1) + " has no path to a boundary node";
          return out;
        }
        ri[i] = std::sqrt(s);
      }
    }
  }

  std::vector<double> C(n), x(n, 1.0), y(n);
  for (std::size_t i = 0; i < total; ++i)
    if (free_index[i] >= 0) C[static_cast<std::size_t>(free_index[i])] = net.C[i];
  for (int it = 1; it <= max_iterations; ++it) {
    // y = K^-1 C x: L z = C x, then L^T y = z.
    for (std::size_t i = 0; i < n; ++i) {
      const double* ri = k + i * n;
      double s = C[i] * x[i];
      for (std::size_t q = 0; q < i; ++q) s -= ri[q] * y[q];
      y[i] = s / ri[i];
    }
    for (std::size_t i = n; i-- > 0;) {
      const double* ri = k + i * n;
      y[i] /= ri[i];
      const double yi = y[i];
      for (std::size_t q = 0; q < i; ++q) y[q] -= ri[q] * yi;
    }
    double lo = std::numeric_limits<double>::infinity(), hi = 0.0, top = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double r = y[i] / x[i];
      lo = std::min(lo, r);
      hi = std::max(hi, r);
      top = std::max(top, y[i]);
    }
    out.lower = lo;
    out.upper = hi;
    out.iterations = it;
    // A zero or negative ratio means K^-1 C is not positive on this x, so the bounds would not
    // hold.
    if (!(top > 0.0) || !(lo > 0.0)) {
      out.error = "the network is not positive definite";
      return out;
    }
    if (hi - lo <= tolerance * hi) break;
    // Dividing by the largest y keeps x in (0, 1] and positive, so no ratio divides by zero and
    // nothing overflows.
    for (std::size_t i = 0; i < n; ++i) x[i] = y[i] / top;
  }
  out.ok = true;
  return out;
}

}  // namespace tnet::modelgen
