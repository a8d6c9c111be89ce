// The few pieces of arithmetic every thermal solver shares, written once so
// that the services and the solvers' fast paths compute bit for bit the same.
#pragma once

#include <cmath>
#include <limits>

namespace tnet::solver {

// x to the fourth power, as two squarings.
[[nodiscard]] inline double pow4(double x) {
  const double x2 = x * x;
  return x2 * x2;
}

// x cubed, left to right.
[[nodiscard]] inline double pow3(double x) { return x * x * x; }

// The fourth root (NaN below 0).
[[nodiscard]] inline double root4(double x) { return std::pow(x, 0.25); }

// A radiative conductor linearised about the absolute temperatures of its two
// ends: STEFAN x GR x (Tai^2 + Taj^2) x (Tai + Taj).
[[nodiscard]] inline double radiative_linear(double stefan, double gr, double tai, double taj) {
  return stefan * gr * (tai * tai + taj * taj) * (tai + taj);
}

// One unit in the last place of |x|, 0 for 0 or a value that is not finite:
// the rounding that a time summed from steps carries.
[[nodiscard]] inline double unit_in_last_place(double x) {
  const double a = std::abs(x);
  if (a == 0.0 || !std::isfinite(a)) return 0.0;
  return std::ldexp(1.0, std::ilogb(a) - (std::numeric_limits<double>::digits - 1));
}

// A node (or tied group) with no conductance left and a load above
// kRunawayLoad in magnitude has no balance: it moves by (or to) kRunawayMove, so
// that the runaway test below ends the run.
inline constexpr double kRunawayLoad = 1.0e-37;
inline constexpr double kRunawayMove = 1.0e20;

// The runaway test, written so that a NaN temperature counts as runaway.
[[nodiscard]] inline bool runaway(double t) { return !(t <= 1.0e10); }

}  // namespace tnet::solver
