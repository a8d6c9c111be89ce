// SPCSA: the thermal conductor sequences of one submodel in local numbering.
//
// Both builds give every node, per kind, one entry for each conductor that
// touches it, in ascending conductor index: a GL or GR pair (a, b) gives a
// the entry (b, +c) and b the entry (a, +c), whichever number is the larger;
// a GF pair (a, b) gives a (b, -c) and b (a, +c), and when b < 0 (two-way) a
// gets (|b|, +c). Rather than following chains and cursors through the pair
// lists, the entries are counted per node and section first and then written
// straight into place: one pass over the pairs per stage, whatever the order
// of the lists, with 3n counters and a word per pair in the sequence build area.
//
// Chain build (no thermal-fluid conductors): sections closed by (-q, 0); the
// GR section ends with the entries of the GV pairs. Scanning build: a
// neighbour that is a fluid node of the submodel is written n + its fluid
// position; sections end with a single 0; no GV entries.
#include <algorithm>
#include <array>

#include "diagnostics/edit.hpp"
#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "startup/loading/loading_area.hpp"
#include "startup/sequences/sequences.hpp"
#include "startup/sequences/sequences_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

[[noreturn]] void report_pcs_failure(int S) {
  fatal("Failed to create PCS for model " + edit::I(3, S), 2, "SPCSA");
}

// The sequence build area: counters, then write cursors, of the three sections
// of the n nodes (kind k, node p at W(first + (k - 1) n + p - 1)), followed
// by one word per pair of each kind, GV pairs after the GR ones, which keeps
// the position of the pair's second node from the counting pass for the
// writing pass.
struct SectionCounters {
  Block<int>& W;
  long long first;
  int n;
  int& at(int kind, int p) { return W(first + static_cast<long long>(kind - 1) * n + p - 1); }
  int* memo(const detail::SubmodelPairs& sp, int kind) {
    long long offset = 3LL * n;
    if (kind >= 2) offset += sp.count[1];
    if (kind >= 3) offset += sp.count[2] + sp.nv;
    if (kind == 4) offset = 3LL * n + sp.count[1] + sp.count[2];  // the GV pairs
    return W.data() + (first - 1) + offset;
  }
};

// Count, lay out and write submodel sp's sections at CSEQ(FILL + 1 ...).
// Returns 0, 4 (a node not found) or 11 (CSEQ full); USED the words written.
int build(const detail::SubmodelPairs& sp, bool scan, SectionCounters cnt, long long FILL, long long LC,
          long long& USED) {
  ModelStore& s = store();
  const int n = sp.n;
  for (int k = 1; k <= 3; ++k)
    for (int p = 1; p <= n; ++p) cnt.at(k, p) = 0;

  // Count. Entries go to thermal ends only (a fluid end's entries are the
  // fluid build's).
  long long entries = 0;
  bool ok = true;
  for (int kind = 1; kind <= 3 && ok; ++kind) {
    PassGuard guard(scan ? "SPCS3" : "SPCS2", scan ? 999'999 : 2'000'000'000);
    ok = detail::for_each_entry(
        sp, kind, scan, guard,
        [&](int at, int, int) {
          if (at <= n) {
            ++cnt.at(kind, at);
            ++entries;
          }
        },
        cnt.memo(sp, kind), false);
  }
  if (ok && !scan && sp.gv_present)
    ok = detail::for_each_gv_entry(
        sp,
        [&](int at, int, int) {
          ++cnt.at(2, at);
          ++entries;
        },
        cnt.memo(sp, 4), false);
  if (!ok) return 4;

  // Capacity: the build's words, and what the relocation makes of them (a
  // single 0 becomes a closing pair).
  const long long end_words = scan ? 1 : 2;
  const long long total = 3 * end_words * n + 2 * entries;
  const long long relocated = scan ? total + 3LL * n : total;
  if (FILL + relocated > LC) return 11;

  // Lay out: CSP gets each node's start relative to the build's first word;
  // the counters become the absolute write positions of the sections.
  {
    PassGuard guard(scan ? "SPCSF" : "SPCS");
    long long pos = FILL + 1;
    for (int p = 1; p <= n; ++p) {
      guard.pass();
      s.CSP(sp.b + p) = static_cast<int>(pos - FILL);
      for (int k = 1; k <= 3; ++k) {
        const long long d = cnt.at(k, p);
        cnt.at(k, p) = static_cast<int>(pos);
        pos += 2 * d + end_words;
      }
    }
  }

  // Write the entries in ascending conductor index, then the section ends.
  auto writer = [&s, &cnt, n](int kind) {
    return [&s, &cnt, n, kind](int at, int neighbour, int cw) {
      if (at > n) return;
      int& c = cnt.at(kind, at);
      s.CSEQ(c) = neighbour;
      s.CSEQ(c + 1) = cw;
      c += 2;
    };
  };
  for (int kind = 1; kind <= 3; ++kind) {
    PassGuard guard(scan ? "SPCS3" : "SPCS2", scan ? 999'999 : 2'000'000'000);
    detail::for_each_entry(sp, kind, scan, guard, writer(kind), cnt.memo(sp, kind), true);
  }
  if (!scan && sp.gv_present) detail::for_each_gv_entry(sp, writer(2), cnt.memo(sp, 4), true);
  for (int p = 1; p <= n; ++p)
    for (int k = 1; k <= 3; ++k) {
      const int c = cnt.at(k, p);
      if (scan) {
        s.CSEQ(c) = 0;
      } else {
        // The negative word points at the 0 after it, in local positions.
        s.CSEQ(c) = -static_cast<int>(c + 1 - FILL);
        s.CSEQ(c + 1) = 0;
      }
    }
  USED = total;
  return 0;
}

}  // namespace

void SPCSA(const Block2<int>& DIR, int NDIR1, int NDIR2, int DYSTOR, int L69, int L70, int L71, int NROW,
           int S, int NSUB, const std::array<int, 3>& TFC, Block<int>& W, int& FILL, int& BUILT, int& BUILT2,
           int& USED, int& IERR) {
  IERR = 0;
  BUILT = 0;
  BUILT2 = 0;
  USED = 0;
  const ModelStore& s = store();

  const bool list34 = NDIR1 >= 2 && NDIR2 >= 34 && DIR.rows() >= 2 && DIR.cols() >= 34 && DIR(2, 34) > 0;
  detail::SubmodelPairs sp;
  if (!detail::take_submodel(NROW, S, NSUB, L69, L70, L71, list34, sp)) report_pcs_failure(S);
  if (!sp.any_kind() && !sp.gv_present) return;

  const bool scan = static_cast<long long>(TFC[0]) + TFC[1] + TFC[2] != 0;
  if (sp.n == 0) report_pcs_failure(S);

  // Room: CSEQ after FILL, and 3n words and one per pair of sequence
  // build area from header word 11 up to word 8.
  const long long lc = std::min<long long>(s.FLAGS(flag::kCseqLength), s.CSEQ.size());
  bool room = FILL >= 0 && FILL <= lc && W.size() >= loading::kHeaderWords;
  if (room) {
    const long long first = W(loading::kBuildArea);
    const long long last =
        std::min<long long>({static_cast<long long>(W(loading::kMergedBuffer)) - 1, W.size(), DYSTOR});
    const long long need = 3LL * sp.n + sp.count[1] + sp.count[2] + sp.nv + sp.count[3];
    room = first > loading::kHeaderWords && window_within(first, need, last);
  }
  if (!room) {
    IERR = 11;
    return;
  }
  long long used = 0;
  const int status = build(sp, scan, SectionCounters{W, W(loading::kBuildArea), sp.n}, FILL, lc, used);
  if (status == 4) report_pcs_failure(S);
  if (status != 0) {
    IERR = status;
    return;
  }
  USED = static_cast<int>(used);
  FILL += USED;
  if (USED > 0) BUILT = BUILT2 = 1;
}

}  // namespace tnet
