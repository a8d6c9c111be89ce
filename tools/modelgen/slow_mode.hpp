// The slowest mode of a linear thermal network: the smallest eigenvalue of
// K v = lambda C v, with K the conductance matrix of the free (diffusion)
// nodes and the boundary nodes held fixed.
#pragma once

#include <string>
#include <vector>

namespace tnet::modelgen {

struct LinearNetwork {
  struct Link {
    int a, b;  // node indices, 0-based
    double g;  // conductance, W/K
  };
  std::vector<double> C;    // capacitance per node, J/K
  std::vector<bool> fixed;  // boundary nodes
  std::vector<Link> links;
};

// Bounds on the slowest time constant 1/lambda (s). K is a symmetric
// M-matrix, so K^-1 C is non-negative and, for any positive x, the ratios
// (K^-1 C x)_i / x_i enclose its largest eigenvalue 1/lambda (Collatz-
// Wielandt); power iteration on a Cholesky factor of K narrows them.
struct SlowMode {
  bool ok = false;
  std::string error;   // when not ok: a group of free nodes without a path to a boundary node
  double lower = 0.0;  // 1/lambda lies in [lower, upper]
  double upper = 0.0;
  int iterations = 0;
};
SlowMode slowest_mode(const LinearNetwork& net, double tolerance = 1e-9, int max_iterations = 20000);

}  // namespace tnet::modelgen
