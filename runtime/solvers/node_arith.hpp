// The node arithmetic the thermal solvers share: a node's heat load, the
// change that brings a node into balance with its neighbours (arithmetic and
// quasi-steady nodes), and the largest change of a sweep or a step.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "diagnostics/undefined.hpp"
#include "solvers/arith.hpp"
#include "store/span1.hpp"
#include "store/store.hpp"

namespace tnet::solver {

// The heat loads of the thermal nodes through pointers to the five load
// blocks, for loops that take them once (the store's blocks keep their place
// for a whole run).
struct NodeLoads {
  const double *qalb = nullptr, *qear = nullptr, *qint = nullptr, *qres = nullptr, *qsol = nullptr;

  NodeLoads() = default;
  explicit NodeLoads(const ModelStore& s)
      : qalb(s.QALB.data()),
        qear(s.QEAR.data()),
        qint(s.QINT.data()),
        qres(s.QRES.data()),
        qsol(s.QSOL.data()) {}
  // QALB + QEAR + QINT + QRES + QSOL of thermal node i, summed left to right.
  [[nodiscard]] double operator()(int i) const {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    return qalb[k] + qear[k] + qint[k] + qres[k] + qsol[k];
  }
};

// The load of thermal node i (NodeLoads).
[[nodiscard]] inline double node_load(const ModelStore& s, int i) { return NodeLoads(s)(i); }

// The change of temperature t (absolute ta) that balances a node with its
// sums G, H over linear and one-way conductors, R, S over radiative ones
// (STEFAN in them) and load q: without either kind of conductor 1.0E20 when
// a load is left over (else 0); with radiation only the fourth root; with
// linear conductors only their weighted mean; with both one Newton step.
// (The fluid solvers' thermal nodes keep the order of operations of their
// own balance.)
[[nodiscard]] inline double balance_change(double g, double h, double r, double s, double q, double t,
                                           double ta, double tabs) {
  if (SMINRL(g) && SMINRL(r)) return std::abs(q) > kRunawayLoad ? kRunawayMove : 0.0;
  if (SMINRL(g)) return root4((s + q) / r) - tabs - t;
  if (SMINRL(r)) return (h + q) / g - tabs - t;
  return (h + q + s - ta * (g + r * pow3(ta))) / (g + 4.0 * r * pow3(ta));
}

// The same balance for a node that keeps its capacitance within the step:
// a = C / DTIMEU and t0a the absolute temperature at the step start add
// a (T0 - T) to the heat flow, so the node takes a backward Euler step
// instead of jumping to equilibrium. Linear conductors only (or none):
// the direct solution; with radiation one Newton step.
[[nodiscard]] inline double capacitive_balance_change(double g, double h, double r, double s, double q,
                                                      double t, double ta, double tabs, double a,
                                                      double t0a) {
  if (SMINRL(r)) return (h + q + a * t0a) / (g + a) - tabs - t;
  const double r3 = r * pow3(ta);
  return (h + q + s - ta * (g + r3) + a * (t0a - ta)) / (g + 4.0 * r3 + a);
}

// When node-by-node sweeps have converged, and how far their tail reaches.
// A sweep's largest correction says little across a stiff coupling: each
// sweep moves a tied node by its error times the ratio of its other
// conductances to the tie. The remaining error is estimated from the ratio
// rho of the largest corrections of two successive sweeps as largest x rho /
// (1 - rho) (a geometric tail); the sweeps have converged when both the
// largest correction and that estimate are within the tolerance. Without a
// ratio (the first sweep, or the first after the temperatures were moved)
// or with rho >= 1 the estimate is unknown and the sweeps go on.
// Corrections at the rounding level of the temperatures (`scale` the
// largest absolute temperature swept) give no ratio worth the name: such a
// sweep is judged by its largest correction alone.
class SweepStop {
 public:
  explicit SweepStop(double tolerance, double known = -1.0) : tolerance_(tolerance), known_(known) {}

  // After a sweep whose largest |correction| is `largest`: true when the
  // sweeps have converged.
  bool converged(double largest, double scale) {
    older_ratio_ = ratio_;
    ratio_ = -1.0;
    if (largest <= kRounding * scale) {
      error_ = largest;
      previous_ = -1.0;
      return error_ <= tolerance_;
    }
    error_ = SRLMAX();
    if (previous_ > 0.0) {
      // A ratio is measured only when the largest correction falls by more
      // than the rounding of the temperatures: a fall of a few units in the
      // last place (a tie so stiff that each sweep takes almost nothing off
      // the correction) is noise. Such a sweep takes the last ratio
      // measured (`known`), a property of the network rather than of one
      // sweep; with none, the error stays unknown.
      if (previous_ - largest > kResolved * scale) {
        ratio_ = largest / previous_;
        known_ = ratio_;
      }
      const double rho = ratio_ > 0.0 ? ratio_ : known_;
      if (rho > 0.0 && rho < 1.0 && largest < previous_)
        error_ = std::max(largest, largest * rho / (1.0 - rho));
    }
    previous_ = largest;
    return error_ <= tolerance_;
  }
  // The factor of the geometric tail, rho / (1 - rho), when the last two
  // ratios agree to within 5 % of 1 - rho (the sweeps are settled on their
  // slowest mode, so each node's remaining change is its last change times
  // the factor); 0 otherwise.
  [[nodiscard]] double tail() const {
    if (!(ratio_ > 0.0 && older_ratio_ > 0.0)) return 0.0;
    if (std::abs(ratio_ - older_ratio_) > 0.05 * (1.0 - ratio_)) return 0.0;
    return ratio_ / (1.0 - ratio_);
  }
  // The temperatures were moved outside a sweep (extrapolation): the next
  // sweep gives no ratio.
  void moved() {
    previous_ = -1.0;
    ratio_ = -1.0;
  }
  // The last ratio measured (-1 for none), for the sweeps of a later call.
  [[nodiscard]] double known() const { return known_; }
  // The error bound of the last sweep: SRLMAX when unknown.
  [[nodiscard]] double error() const { return error_; }

 private:
  static constexpr double kRounding = 64.0 * std::numeric_limits<double>::epsilon();
  static constexpr double kResolved = 4.0 * std::numeric_limits<double>::epsilon();
  double tolerance_;
  double known_;
  double previous_ = -1.0;
  double ratio_ = -1.0, older_ratio_ = -1.0;
  double error_ = SRLMAX();
};

// The extrapolation of a settled sweep: node i, at t after a sweep, at
// before(i) before it and older(i) before the one ahead of that, moves by
// its last change times the tail factor when its last two changes have the
// same sign.
[[nodiscard]] inline double tail_extrapolated(double t, double before, double older, double factor) {
  const double d2 = t - before, d1 = before - older;
  return d1 * d2 > 0.0 ? t + factor * d2 : t;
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
