// Inserting the inter-model conductors into the sequences: SLKCTR for CSEQ
// (links first in each section, SLKADD; then the node's own words, SLKTRF)
// and SFLCTR for FCSEQ (own entries first, SFLTRF; then the links, SFLUPD).
// The sequences are moved to the top of their array and copied back down
// with the new entries; the copy stops with status 11 before it would write
// over a word still to be read.
#include <algorithm>
#include <optional>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "startup/links.hpp"
#include "startup/load_scratch.hpp"
#include "startup/sequences_impl.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

struct Regions {
  long long first[4] = {0, 0, 0, 0};
  long long count[4] = {0, 0, 0, 0};
  long long heads[4][3] = {};
};

// The three record regions and their head tables; false when they do not
// lie inside W.
bool take_regions(const Block<int>& W, int DYSTOR, long long N, Regions& g) {
  if (W.size() < scratch::kHeaderWords || N < 0 || DYSTOR > W.size() ||
      !detail::in_range(scratch::head_table(DYSTOR, N, 1, 1), 6 * N, W.size()))
    return false;
  for (int kind = 1; kind <= 3; ++kind) {
    const long long used = W(scratch::used_word(kind));
    g.first[kind] = W(scratch::start_word(kind));
    g.count[kind] = used / 5;
    if (used < 0 || (g.count[kind] > 0 && !detail::in_range(g.first[kind], 5 * g.count[kind], W.size())))
      return false;
    for (int e = 1; e <= 2; ++e) g.heads[kind][e] = scratch::head_table(DYSTOR, N, kind, e);
  }
  return true;
}

// Copies words down from the top of `seq` to the front, inserting entries.
struct Mover {
  Block<int>& seq;
  long long limit;
  long long r;  // next word to read
  long long w;  // next word to write
  long long shift = 0;
  bool full = false;

  void insert(int neighbour, int cw) {
    seq(w) = neighbour;
    seq(w + 1) = cw;
    w += 2;
    shift += 2;
    if (r <= w) full = true;
  }
  int peek(long long offset = 0) const {
    if (r + offset > limit) ERROR("SLKTRF");
    return seq(r + offset);
  }
  // Copies the pair at r down to w, its first word given as x.
  void copy_pair(int x) {
    seq(w) = x;
    seq(w + 1) = peek(1);
    r += 2;
    w += 2;
    if (r <= w) full = true;
  }
  // Copies entries up to and including the closing pair (-q, 0), whose
  // negative word keeps pointing at the 0 after it.
  void copy_closed_section(PassGuard& guard) {
    while (!full) {
      guard.pass();
      const int x = peek();
      copy_pair(x < 0 ? static_cast<int>(x - shift) : x);
      if (x < 0) break;
    }
  }
};

// Moves the `fill` words in use of seq (of `length` words) to its top and
// sets m to copy them back down from position 1. False when the regions or
// the fill do not fit.
bool start_move(const Block<int>& W, int DYSTOR, long long nodes, Block<int>& seq, int length, int fill,
                Regions& g, std::optional<Mover>& m) {
  const long long len = std::min<long long>(length, seq.size());
  if (!take_regions(W, DYSTOR, nodes, g) || fill < 0 || fill > len) return false;
  detail::move_words(seq, 1, len - fill + 1, fill);
  m.emplace(Mover{seq, len, len - fill + 1, 1});
  return true;
}

// SLKADD / SFLUPD: the entries of node t's records of kind k, end 1's chain
// then end 2's, as (other end, conductor word; a GF's end 1 gets its
// negative).
void add_links(const Block<int>& W, const Regions& g, int kind, long long t, Mover& m, const char* routine) {
  if (g.count[kind] == 0) return;
  for (int e = 1; e <= 2 && !m.full; ++e) {
    long long j = W(g.heads[kind][e] + t - 1);
    long long passes = 0;
    while (j != 0 && !m.full) {
      if (j < 1 || j > g.count[kind] || ++passes > g.count[kind]) ERROR(routine);
      const long long r = g.first[kind] + 5 * (j - 1);
      const int other = e == 1 ? W(r + 3) : W(r + 1);
      const int cw = (kind == 3 && e == 1) ? -W(r + 4) : W(r + 4);
      m.insert(other, cw);
      j = W(r + 2 * e - 2);
    }
  }
}

}  // namespace

void SLKCTR(int DYSTOR, int LCSEQ, int& FILL, int NFN, int NND, int NND1, Block<int>& W, int& IERR) {
  (void)NND1;
  IERR = 0;
  ModelStore& s = store();
  Regions g;
  std::optional<Mover> mover;
  if (NND > s.CSP.size() ||
      !start_move(W, DYSTOR, static_cast<long long>(NND) + NFN, s.CSEQ, LCSEQ, FILL, g, mover)) {
    IERR = 11;
    return;
  }
  Mover& m = *mover;
  PassGuard nodes("SLKCTR");
  for (int t = 1; t <= NND && !m.full; ++t) {
    nodes.pass();
    s.CSP(t) = static_cast<int>(m.w);
    for (int kind = 1; kind <= 3 && !m.full; ++kind) {
      add_links(W, g, kind, t, m, "SLKCTR");
      // SLKTRF: the node's own entries and the closing pair.
      PassGuard trf("SLKTRF");
      m.copy_closed_section(trf);
    }
  }
  if (m.full) {
    IERR = 11;
    return;
  }
  FILL += static_cast<int>(m.shift);
}

void SFLCTR(int DYSTOR, int LFCSEQ, int FFILL, int NFN, int NFN1, int NND, Block<int>& W, int& IERR) {
  (void)NFN1;
  IERR = 0;
  ModelStore& s = store();
  Regions g;
  std::optional<Mover> mover;
  if (NFN > s.FCSP.size() ||
      !start_move(W, DYSTOR, static_cast<long long>(NND) + NFN, s.FCSEQ, LFCSEQ, FFILL, g, mover)) {
    IERR = 11;
    return;
  }
  Mover& m = *mover;
  PassGuard nodes("SFLCTR");
  for (int f = 1; f <= NFN && !m.full; ++f) {
    nodes.pass();
    s.FCSP(f) = static_cast<int>(m.w);
    PassGuard trf("SFLTRF");
    // The link section with its closing pair.
    m.copy_closed_section(trf);
    for (int kind = 1; kind <= 3 && !m.full; ++kind) {
      // Own entries up to the section's 0, then the links, then the 0.
      while (!m.full) {
        trf.pass();
        const int x = m.peek();
        if (x == 0) break;
        if (x < 0) ERROR("SFLTRF");
        m.copy_pair(x);
      }
      add_links(W, g, kind, static_cast<long long>(NND) + f, m, "SFLUPD");
      if (m.full) break;
      s.FCSEQ(m.w) = 0;
      m.w += 1;
      m.r += 1;
      if (m.r <= m.w) m.full = true;
    }
  }
  if (m.full) IERR = 11;
}

}  // namespace tnet
