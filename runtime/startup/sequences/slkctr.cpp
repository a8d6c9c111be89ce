// Inserting the inter-model conductors into the sequences: SLKCTR for CSEQ
// (links first in each section, SLKADD; then the node's own words, SLKTRF)
// and SFLCTR for FCSEQ (own entries first, SFLTRF; then the links, SFLUPD).
// The sequences are moved to the top of their array and copied back down
// with the new entries; the copy stops with status 11 before it would write
// over a word still to be read.
#include <algorithm>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "startup/loading/loading_area.hpp"
#include "startup/sequences/links.hpp"
#include "startup/sequences/sequences_impl.hpp"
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
  if (W.size() < loading::kHeaderWords || N < 0 || DYSTOR > W.size() ||
      !window_within(loading::head_table(DYSTOR, N, 1, 1), 6 * N, W.size()))
    return false;
  for (int kind = 1; kind <= 3; ++kind) {
    const long long used = W(loading::used_word(kind));
    g.first[kind] = W(loading::start_word(kind));
    g.count[kind] = used / 5;
    if (used < 0 || (g.count[kind] > 0 && !window_within(g.first[kind], 5 * g.count[kind], W.size())))
      return false;
    for (int e = 1; e <= 2; ++e) g.heads[kind][e] = loading::head_table(DYSTOR, N, kind, e);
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

// The frame SLKCTR and SFLCTR share: moves the `fill` words in use of seq
// (`length` words) to its top, then for each node n = 1..count sets
// start(n) to where its entries go and lets copy_node(n, g, m) copy them back
// down with the inserted entries. Returns the words inserted, or -1 when the
// regions, the fill or the start block do not fit or the copy ran full.
template <class CopyNode>
long long relocate(const char* routine, const Block<int>& W, int DYSTOR, long long nodes, Block<int>& seq,
                   int length, int fill, Block<int>& start, int count, CopyNode&& copy_node) {
  Regions g;
  const long long len = std::min<long long>(length, seq.size());
  if (count > start.size() || !take_regions(W, DYSTOR, nodes, g) || fill < 0 || fill > len) return -1;
  detail::move_words(seq, 1, len - fill + 1, fill);
  Mover m{seq, len, len - fill + 1, 1};
  PassGuard guard(routine);
  for (int n = 1; n <= count && !m.full; ++n) {
    guard.pass();
    start(n) = static_cast<int>(m.w);
    copy_node(n, g, m);
  }
  return m.full ? -1 : m.shift;
}

}  // namespace

void SLKCTR(int DYSTOR, int LCSEQ, int& FILL, int NFN, int NND, int NND1, Block<int>& W, int& IERR) {
  (void)NND1;
  IERR = 0;
  ModelStore& s = store();
  const long long shift = relocate("SLKCTR", W, DYSTOR, static_cast<long long>(NND) + NFN, s.CSEQ, LCSEQ,
                                   FILL, s.CSP, NND, [&W](int t, const Regions& g, Mover& m) {
                                     for (int kind = 1; kind <= 3 && !m.full; ++kind) {
                                       add_links(W, g, kind, t, m, "SLKCTR");
                                       // SLKTRF: the node's own entries and the closing pair.
                                       PassGuard trf("SLKTRF");
                                       m.copy_closed_section(trf);
                                     }
                                   });
  if (shift < 0) {
    IERR = 11;
    return;
  }
  FILL += static_cast<int>(shift);
}

void SFLCTR(int DYSTOR, int LFCSEQ, int FFILL, int NFN, int NFN1, int NND, Block<int>& W, int& IERR) {
  (void)NFN1;
  IERR = 0;
  ModelStore& s = store();
  const long long shift = relocate("SFLCTR", W, DYSTOR, static_cast<long long>(NND) + NFN, s.FCSEQ, LFCSEQ,
                                   FFILL, s.FCSP, NFN, [&W, NND](int f, const Regions& g, Mover& m) {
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
                                       m.seq(m.w) = 0;
                                       m.w += 1;
                                       m.r += 1;
                                       if (m.r <= m.w) m.full = true;
                                     }
                                   });
  if (shift < 0) IERR = 11;
}

}  // namespace tnet
