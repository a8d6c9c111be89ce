// Which fluid nodes hold a formed state: an enthalpy, quality, regime and
// mass-source enthalpy made from the node's descriptor (FINITS), or a state
// a fluid solver stored. The model data file leaves a fluid node's enthalpy
// at 0; a solver that starts from the enthalpy completes first the nodes
// nobody formed. Kept in the run state, cleared at load and at the restore
// of a parameter case.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <span>
#include <vector>

namespace tnet {

class FormedFluidStates {
 public:
  // Fluid node j (1-based) holds a formed state.
  void mark(int j) {
    const auto at = static_cast<std::size_t>(j);
    if (j < 1) return;
    if (formed_.size() <= at) formed_.resize(at + 1, 0);
    formed_[at] = 1;
  }
  [[nodiscard]] bool formed(int j) const {
    const auto at = static_cast<std::size_t>(j);
    return j >= 1 && at < formed_.size() && formed_[at] != 0;
  }
  // No fluid node holds a formed state. The marks keep their room, so that
  // the solvers' marking never allocates.
  void clear() { std::fill(formed_.begin(), formed_.end(), static_cast<unsigned char>(0)); }

  // The enthalpies the model data file gave the fluid nodes (node j at
  // j - 1), kept so that one that model code set since can be told; room
  // for a mark per node.
  void note_loaded(std::span<const double> enthalpies) {
    loaded_.assign(enthalpies.begin(), enthalpies.end());
    formed_.assign(enthalpies.size() + 1, 0);
  }
  // Fluid node j's enthalpy `value` differs, bit for bit, from the loaded
  // one (false when none was noted).
  [[nodiscard]] bool changed_since_load(int j, double value) const {
    const auto at = static_cast<std::size_t>(j - 1);
    return j >= 1 && at < loaded_.size() &&
           std::bit_cast<unsigned long long>(loaded_[at]) != std::bit_cast<unsigned long long>(value);
  }

 private:
  std::vector<unsigned char> formed_;  // by fluid node number; index 0 unused
  std::vector<double> loaded_;
};

}  // namespace tnet
