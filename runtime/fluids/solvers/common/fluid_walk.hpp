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

// The flow that the neighbouring link k' brings into the upstream "Q" node u
// of link k: k' is the first link of u other than k or, when that one leads
// to an "S" node, the next (again skipping k). Its flow counts, with its
// sign, only when it feeds u (positive at its end 2, or not positive at its
// end 1); a node without such a link takes no feeding flow.
inline double feeding_flow(const Block<int>& FCSEQ, const Block<int>& FCSP, const Block2<int>& FNPAIR,
                           const Block<double>& FMFLO, const Block<char>& FLSTT, int k, int u,
                           std::string_view routine) {
  int chosen = 0;
  bool passed_s = false;
  walk_links(FCSEQ, FCSP, u, routine, [&](int other, int link) {
    if (link == k) return true;
    if (!passed_s && FLSTT(other) == 'S') {
      passed_s = true;
      return true;
    }
    chosen = link;
    return false;
  });
  if (chosen == 0) return 0.0;
  const double m = FMFLO(chosen);
  const bool feeds = (m > 0.0 && FNPAIR(2, chosen) == u) || (m <= 0.0 && FNPAIR(1, chosen) == u);
  return feeds ? m : 0.0;
}

}  // namespace tnet::detail
