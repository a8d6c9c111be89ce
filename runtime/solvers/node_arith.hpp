// The node arithmetic the thermal solvers share: a node's heat load, the
// change that brings a node into balance with its neighbours (arithmetic and
// quasi-steady nodes), and the largest change of a sweep or a step.
#pragma once

#include <cmath>

#include "diagnostics/undefined.hpp"
#include "solvers/arith.hpp"
#include "store/span1.hpp"
#include "store/store.hpp"

namespace tnet::solver {

// QALB + QEAR + QINT + QRES + QSOL of thermal node i, summed left to right.
[[nodiscard]] inline double node_load(const ModelStore& s, int i) {
  return s.QALB(i) + s.QEAR(i) + s.QINT(i) + s.QRES(i) + s.QSOL(i);
}

// The change of temperature t (absolute ta) that balances a node with its
// sums G, H over linear and one-way conductors, R, S over radiative ones
// (STEFAN in them) and load q: without either kind of conductor 1.0E20 when
// a load is left over (else 0); with radiation only the fourth root; with
// linear conductors only their weighted mean; with both one Newton step.
// (The fluid solvers' thermal nodes keep the order of operations of their
// own balance.)
[[nodiscard]] inline double balance_change(double g, double h, double r, double s, double q, double t,
                                           double ta, double tabs) {
  if (SMINRL(g) && SMINRL(r)) return std::abs(q) > 1.0e-37 ? 1.0e20 : 0.0;
  if (SMINRL(g)) return root4((s + q) / r) - tabs - t;
  if (SMINRL(r)) return (h + q) / g - tabs - t;
  return (h + q + s - ta * (g + r * pow3(ta))) / (g + 4.0 * r * pow3(ta));
}

// largest and node become |change| and i when |change| is above largest.
inline void keep_largest(double change, int i, double& largest, int& node) {
  const double a = std::abs(change);
  if (a > largest) {
    largest = a;
    node = i;
  }
}

// The largest |TEMP(i) - t0(i)| over the diffusion nodes (0 for none).
[[nodiscard]] inline double largest_change(const ModelStore& s, Span1<const double> t0) {
  double largest = 0.0;
  for (int i = 1; i <= t0.size(); ++i) {
    if (s.STATUS(i) != 'D') continue;
    const double d = std::abs(s.TEMP(i) - t0(i));
    if (d > largest) largest = d;
  }
  return largest;
}

}  // namespace tnet::solver
