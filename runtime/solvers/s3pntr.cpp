// S3PNTR: the node ordering of the steady-state matrix and its skyline
// profile.
//
// Only GL conductors couple two unknowns, so only GL neighbours steer the
// ordering. Diffusion nodes join a front when a placed neighbour reaches
// them; the next position goes to the front member with the highest score,
// the sum of its neighbours' state values plus 2 for each neighbour that
// joined the front after it. Nodes of other statuses take positions only as
// node 1 or through the fallback to the lowest-numbered unplaced node, and
// never spread the front. Fluid neighbours (numbered above N) are passed over:
// they have no row.
#include <algorithm>

#include "diagnostics/messages.hpp"
#include "solvers/steady_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// Node states; their values enter the scores.
constexpr int kUnreached = -1;  // a diffusion node not yet in the front
constexpr int kOther = 0;       // a node whose status is not "D"
constexpr int kInFront = 1;     // reached from a placed node, not yet placed
constexpr int kPlaced = 3;      // a diffusion node with a position

}  // namespace

void S3PNTR(int N, Span1<int> IDIAG, Span1<int> ICOL, Span1<int> IPOS, Span1<int> INODE, Span1<int> FRONT,
            Span1<int> LOWEST, Span1<int> STATE, Span1<int> SCORE, std::int64_t& P) {
  const ModelStore& s = store();
  for (int k = 1; k <= N; ++k) {
    LOWEST(k) = N;
    SCORE(k) = 0;
    IPOS(k) = 0;
    STATE(k) = s.STATUS(k) == 'D' ? kUnreached : kOther;
  }
  int front_end = 0;        // the front list is FRONT(1 .. front_end)
  int lowest_unplaced = 1;  // no node below it lacks a position

  INODE(1) = 1;
  IPOS(1) = 1;
  if (STATE(1) == kUnreached) STATE(1) = kPlaced;

  for (int p = 1; p <= N; ++p) {
    const int v = INODE(p);
    for (const ConductorEntry e : conductors(s, v, Section::GL)) {
      const int w = e.neighbour;
      if (w < 1 || w > N) continue;
      LOWEST(w) = std::min(LOWEST(w), p);
      if (STATE(v) == kOther || s.STATUS(w) != 'D') continue;
      if (STATE(w) == kUnreached) {
        STATE(w) = kInFront;
        FRONT(++front_end) = w;
        int score = 0;
        for (const ConductorEntry f : conductors(s, w, Section::GL)) {
          const int u = f.neighbour;
          if (u < 1 || u > N) continue;
          score += STATE(u);
          if (STATE(u) == kInFront) SCORE(u) += 2;
        }
        SCORE(w) = score;
      } else if (STATE(w) == kInFront) {
        SCORE(w) += 2;
      }
    }
    if (p == N) break;

    // The strongest front member; the earliest wins among equal scores.
    int chosen = 0;
    int best = -1'000'000;
    for (int f = 1; f <= front_end; ++f) {
      const int w = FRONT(f);
      if (STATE(w) == kInFront && SCORE(w) > best) {
        best = SCORE(w);
        chosen = w;
      }
    }
    if (p % 20 == 0) {
      // Keep only the members still in the front, in their order.
      int kept = 0;
      for (int f = 1; f <= front_end; ++f) {
        const int w = FRONT(f);
        if (STATE(w) == kInFront) FRONT(++kept) = w;
      }
      front_end = kept;
    }
    if (chosen == 0) {
      while (lowest_unplaced <= N && IPOS(lowest_unplaced) != 0) ++lowest_unplaced;
      // Cannot happen while fewer than N positions are given.
      if (lowest_unplaced > N) ERROR("S3PNTR");
      chosen = lowest_unplaced;
    }
    INODE(p + 1) = chosen;
    IPOS(chosen) = p + 1;
    if (STATE(chosen) != kOther) STATE(chosen) = kPlaced;
  }

  std::int64_t total = 0;
  for (int p = 1; p <= N; ++p) {
    const int first = std::min(LOWEST(INODE(p)), p);
    ICOL(p) = first;
    total += p - first + 1;
    // Pointers beyond the range of an integer wrap; the real-space check
    // refuses such a profile before they are used.
    IDIAG(p) = static_cast<int>(total);
  }
  P = total;
}

}  // namespace tnet
