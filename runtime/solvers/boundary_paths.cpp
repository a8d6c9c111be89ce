// BoundaryPaths: whether a node of the steady-state network has a path to a
// boundary node, for the factorisation's pivot test. The path follows the
// conductors the assembly counts (active GL and GR, active GF that act on
// the node) through nodes whose flag is 1; it ends at a node of status "B".
#include "solvers/steady_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// Node states of one factorisation.
constexpr int kUnknown = 0, kSeen = 1, kGrounded = 2, kFloating = 3;

}  // namespace

BoundaryPaths::BoundaryPaths(const SteadyIntArrays& W, int N, Span1<int> state, Span1<int> queue,
                             Span1<int> parent)
    : w_(W), n_(N), state_(state), queue_(queue), parent_(parent) {}

// A search from the row's node, breadth first. Nodes it finds grounded (the
// path back to the start) and floating (everything a failed search saw:
// nothing they reach leads to a boundary) keep their state for later rows.
bool BoundaryPaths::grounded(int row) {
  if (!cleared_) {
    for (int k = 1; k <= n_; ++k) state_(k) = kUnknown;
    cleared_ = true;
  }
  const ModelStore& s = store();
  const int start = w_.INODE(row);
  if (state_(start) == kGrounded) return true;
  if (state_(start) == kFloating) return false;
  int head = 1, tail = 1;
  queue_(tail++) = start;
  state_(start) = kSeen;
  parent_(start) = 0;
  auto counted = [&](Section kind, const ConductorEntry& e) {
    const int v = e.neighbour;
    if (v < 1 || v > n_ || w_.LNODE(v) != 1) return false;
    switch (kind) {
      case Section::GL:
        return w_.LGL(e.word) == 1;
      case Section::GR:
        return w_.LGR(e.word) == 1;
      case Section::GF:
        return e.word > 0 && w_.LGF(e.word) == 1;
    }
    return false;
  };
  int found = 0;
  while (head < tail && found == 0) {
    const int v = queue_(head++);
    for (const Section kind : {Section::GL, Section::GR, Section::GF}) {
      for (const ConductorEntry e : conductors(s, v, kind)) {
        if (!counted(kind, e)) continue;
        const int x = e.neighbour;
        if (state_(x) == kSeen || state_(x) == kFloating) continue;
        if (s.STATUS(x) == 'B' || state_(x) == kGrounded) {
          found = v;
          break;
        }
        if (s.STATUS(x) != 'D') continue;
        state_(x) = kSeen;
        parent_(x) = v;
        queue_(tail++) = x;
      }
      if (found != 0) break;
    }
  }
  // The states of what was seen: the path found is grounded, the rest of a
  // successful search unknown again; all of a failed one floating.
  for (int k = 1; k < tail; ++k) state_(queue_(k)) = found != 0 ? kUnknown : kFloating;
  for (int v = found; v != 0; v = parent_(v)) state_(v) = kGrounded;
  return found != 0;
}

}  // namespace tnet
