// The exact answer of a linear network over one phase of a run (between two
// changes): the massless nodes eliminated, the capacitive ones advanced by
// the matrix exponential. The reference of the solvers' switch tests.
#pragma once

#include <vector>

namespace tnet::test {

// The linear network of one phase of a run: capacitances (0: massless),
// loads, the held nodes and the active conductances between nodes.
struct Linear {
  std::vector<double> cap, load;
  std::vector<char> held;
  struct Link {
    int a, b;
    double g;
  };
  std::vector<Link> links;
};

// The temperatures of `net` at t seconds after `from`: the held nodes stay,
// the massless nodes take their balance, the others follow the matrix
// exponential of the system with the massless nodes eliminated.
[[nodiscard]] std::vector<double> exact(const Linear& net, const std::vector<double>& from, double t);

}  // namespace tnet::test
