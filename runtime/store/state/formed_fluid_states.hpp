// Which fluid nodes hold a formed state: an enthalpy, quality, regime and
// mass-source enthalpy made from the node's descriptor (FINITS), or a state
// a fluid solver stored. The model data file leaves a fluid node's enthalpy
// at 0; a solver that starts from the enthalpy completes first the nodes
// nobody formed. Kept in the run state, cleared at load and at the restore
// of a parameter case.
#pragma once

#include <cstddef>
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
  // No fluid node holds a formed state.
  void clear() { formed_.clear(); }

 private:
  std::vector<unsigned char> formed_;  // by fluid node number; index 0 unused
};

}  // namespace tnet
