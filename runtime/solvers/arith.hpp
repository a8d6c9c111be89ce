// The few pieces of arithmetic every thermal solver shares, written once so
// that the services and the solvers' fast paths compute bit for bit the same.
#pragma once

#include <cmath>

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

// The runaway test, written so that a NaN temperature counts as runaway.
[[nodiscard]] inline bool runaway(double t) { return !(t <= 1.0e10); }

}  // namespace tnet::solver
