// GroupedSweep (grouped_sweep.hpp): a solver's tied groups formed, and the
// node-by-node fallback of a group whose joint solve failed.
#include "solvers/grouped_sweep.hpp"

#include <algorithm>
#include <limits>

namespace tnet::solver {

void GroupedSweep::size(int n, std::initializer_list<NodeStop*> stops) {
  n_ = n;
  const std::size_t u = static_cast<std::size_t>(n > 0 ? n : 0);
  groups_.size(n);
  joint_.reset();
  stops_ = {};
  std::size_t k = 0;
  for (NodeStop* s : stops)
    if (k < stops_.size()) stops_[k++] = s;
  fallen_node_.assign(u, 0);
  fallen_group_.assign(u, 0);
  fell_back_ = group_fell_ = false;
  warm_.assign(u, std::numeric_limits<double>::infinity());
  warmed_ = false;
}

void GroupedSweep::formed(const Neighbours& net, std::span<const char> swept, std::span<const double> ta,
                          bool new_step) {
  // Only a fallback marks nodes: without one there is nothing to clear.
  if (new_step && fell_back_) {
    std::ranges::fill(fallen_node_, 0);
    fell_back_ = false;
    for (NodeStop* s : stops_)
      if (s != nullptr) s->floor_again();
  }
  if (group_fell_) std::ranges::fill(fallen_group_, 0);
  group_fell_ = false;
  if (fell_back_) {
    for (int i = 1; i <= n_; ++i) {
      const int g = groups_.group_of(i);
      if (g != 0 && fallen_node_[static_cast<std::size_t>(i - 1)] != 0) {
        fallen_group_[static_cast<std::size_t>(g - 1)] = 1;
        group_fell_ = true;
      }
    }
    // A group that took in a node that fell back is swept node by node as
    // a whole: its other members are judged by their ratios as well.
    for (int i = 1; group_fell_ && i <= n_; ++i) {
      const int g = groups_.group_of(i);
      if (g == 0 || fallen_group_[static_cast<std::size_t>(g - 1)] == 0) continue;
      fallen_node_[static_cast<std::size_t>(i - 1)] = 1;
      for (NodeStop* s : stops_)
        if (s != nullptr) s->by_ratios(i);
    }
  }
  warmed_ = false;
  const bool radiative = net.radiative();
  for (int i = 1; i <= n_; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    warm_[k] = radiative && swept[k] != 0 && net.radiates(i) ? kWarmer * ta[k]
                                                             : std::numeric_limits<double>::infinity();
  }
}

void GroupedSweep::fall_back(int g) {
  // Until now the sweeps may have been judged on their largest correction,
  // with no node's history kept: every history starts again.
  const bool was_per_node = per_node();
  fell_back_ = group_fell_ = true;
  fallen_group_[static_cast<std::size_t>(g - 1)] = 1;
  for (NodeStop* s : stops_)
    if (s != nullptr && !was_per_node) s->forget();
  for (const int m : groups_.members(g)) {
    fallen_node_[static_cast<std::size_t>(m - 1)] = 1;
    for (NodeStop* s : stops_) {
      if (s == nullptr) continue;
      // Its corrections so far were the joint step's.
      s->forget(m);
      s->by_ratios(m);
    }
  }
}

}  // namespace tnet::solver
