#pragma once

// A node's conductors summed per neighbour, so that a tie written as several
// conductors in parallel is weighed as one tie (SLFRWD's and SLMODE's
// reductions by their nodes without capacitance).

#include <cstddef>
#include <span>

#include "solvers/neighbours.hpp"

namespace tnet::solver {

// The sums live in scratch the caller owns, one entry per node (j at
// [j - 1]), all zero between uses: nothing is allocated per step. Which
// links count and what each adds (a radiative conductor at its slope, its
// secant, or not at all) are the caller's.
class ParallelSums {
 public:
  explicit ParallelSums(std::span<double> sums) : sums_(sums) {}

  // Adds measure(j, value, link) to neighbour j's sum for every active link
  // of `node` that accept(j, value, link) takes.
  template <class Accept, class Measure>
  void gather(const Neighbours& net, int node, const Flags& flags, Accept&& accept, Measure&& measure) {
    net.for_each_active(node, flags, [&](int j, double value, Neighbours::Link link) {
      if (accept(j, value, link)) sums_[at(j)] += measure(j, value, link);
    });
  }

  [[nodiscard]] double sum(int j) const { return sums_[at(j)]; }

  // visit(j, sum) once for each neighbour with a sum, in the order gather met
  // them (with the same `accept`), leaving the scratch zero again.
  template <class Accept, class Visit>
  void drain(const Neighbours& net, int node, const Flags& flags, Accept&& accept, Visit&& visit) {
    net.for_each_active(node, flags, [&](int j, double value, Neighbours::Link link) {
      if (!accept(j, value, link)) return;
      double& s = sums_[at(j)];
      if (s != 0.0) visit(j, s);
      s = 0.0;
    });
  }

  template <class Accept>
  void clear(const Neighbours& net, int node, const Flags& flags, Accept&& accept) {
    drain(net, node, flags, accept, [](int, double) {});
  }

 private:
  static std::size_t at(int j) { return static_cast<std::size_t>(j - 1); }
  std::span<double> sums_;
};

// Whether a neighbour whose conductances total `held` is tied by `tie` of
// them: the tie stronger than all its other links together, so that a node
// reaches through it tie (held - tie) / held, less than half of the tie.
[[nodiscard]] inline bool stronger_tie(double tie, double held) { return tie > 0.0 && tie > held - tie; }

}  // namespace tnet::solver
