// The mass flow links of one fluid node, in the order of its sequence
// (section 1 of FCSEQ), handed to a callback as (other fluid node, link).
// The walk stops at the first entry of a later section. `routine` names the
// caller for the pass guard.
#pragma once

#include <string_view>

#include "diagnostics/guard.hpp"
#include "model/walkers.hpp"
#include "store/store.hpp"

namespace tnet::detail {

// f(other, link) returns true to go on, false to stop the walk.
template <class F>
void walk_links(const Block<int>& FCSEQ, const Block<int>& FCSP, int node, std::string_view routine, F f) {
  ModelStore& s = store();
  int isect = 1, iptr = 0, icond = 0, inode = 0;
  PassGuard guard(routine);
  for (;;) {
    guard.pass();
    SFUNPK(0, static_cast<int>(FCSEQ.size()), 0, 0, node, s.STATUS, FCSEQ, FCSP, isect, iptr, icond, inode);
    if (isect != 1 || iptr == 0) return;
    if (!f(inode, icond)) return;
  }
}

}  // namespace tnet::detail
