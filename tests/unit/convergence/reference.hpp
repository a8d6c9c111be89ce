// The reference of the convergence checks: a model's equations integrated by
// the trapezoidal rule on steps of h and h / 2 between consecutive event and
// output times, combined by Richardson extrapolation (the rule's error is
// even in h), each step solved by Newton's method on a finite-difference
// Jacobian, the massless nodes balanced at every step end. Nothing of the
// runtime's own solvers is used.
#pragma once

#include <vector>

#include "models.hpp"

namespace tnet::test::convergence {

// Every node's temperature at each output time of `m` (m.output_times()), a
// massless node at an event time as it stands before the change, on steps
// of `h` (the model's reference_step when not given).
[[nodiscard]] std::vector<std::vector<double>> reference(const Model& m, double h);
[[nodiscard]] inline std::vector<std::vector<double>> reference(const Model& m) {
  return reference(m, m.reference_step);
}

}  // namespace tnet::test::convergence
