// Joining the merged nodes to their masters (LINCSP): each member's three
// sections are chained behind its master's through the negative words, and
// every neighbour's entry for a member is turned into one for the master
// (SCNPCS in CSEQ, SCFPCS in FCSEQ).
#include <algorithm>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "startup/sequences/merged.hpp"
#include "startup/sequences/sequences_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// Reads word p of a sequence of length `limit`; a position outside it means
// the sequences are broken.
int word(const Block<int>& seq, long long p, long long limit, const char* routine) {
  if (p < 1 || p > limit) ERROR(routine);
  return seq(p);
}

// In the sequence starting at `start`, section `want` (sections counted from
// `first_section`, up to `last_section`): the first entry whose neighbour is
// X gets the neighbour M.
void redirect(Block<int>& seq, long long limit, long long start, int first_section, int last_section,
              int want, int X, int M, const char* routine) {
  PassGuard guard(routine);
  long long p = start;
  int section = first_section;
  for (;;) {
    guard.pass();
    const int x = word(seq, p, limit, routine);
    if (x > 0) {
      if (section == want && x == X) {
        seq(p) = M;
        return;
      }
      p += 2;
    } else if (x < 0) {
      p = -static_cast<long long>(x);
    } else {
      if (section >= want || section >= last_section) return;
      ++section;
      ++p;
    }
  }
}

}  // namespace

void SCNPCS(int LCSEQ, int NND1, int W, int X, int M, int K) {
  (void)NND1;
  ModelStore& s = store();
  if (W < 1 || W > s.CSP.size()) ERROR("SCNPCS");
  redirect(s.CSEQ, std::min<long long>(LCSEQ, s.CSEQ.size()), s.CSP(W), 1, 3, K, X, M, "SCNPCS");
}

void SCFPCS(int LFCSEQ, int NFN1, int F, int X, int M, int K) {
  (void)NFN1;
  ModelStore& s = store();
  if (F < 1 || F > s.FCSP.size()) ERROR("SCFPCS");
  redirect(s.FCSEQ, std::min<long long>(LFCSEQ, s.FCSEQ.size()), s.FCSP(F), 0, 3, K, X, M, "SCFPCS");
}

void LINCSP(int LFCSEQ, int LCSEQ, int NFN1, int NND1, int ENTRIES, int NENT, int& IERR) {
  IERR = 0;
  ModelStore& s = store();
  const long long lc = std::min<long long>(LCSEQ, s.CSEQ.size());
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const int nfn = s.FLAGS(flag::kFluidNodes);
  if (NENT < 0 || !window_within(ENTRIES, NENT, lc)) ERROR("LINCSP");
  auto node_start = [&](int node) -> long long {
    if (node < 1 || node > nnd || node > s.CSP.size()) ERROR("LINCSP");
    return s.CSP(node);
  };

  const long long end = static_cast<long long>(ENTRIES) + NENT;
  PassGuard groups("LINCSP");
  for (long long g = ENTRIES; g < end;) {
    groups.pass();
    if (g + 1 >= end) ERROR("LINCSP");
    const int master = s.CSEQ(g);
    const int count = s.CSEQ(g + 1);
    if (count < 0 || g + 2 + count > end) ERROR("LINCSP");

    // The master's sections: the position of each 0 (e) and of the last
    // negative word before it (c).
    long long e[4] = {0, 0, 0, 0}, c[4] = {0, 0, 0, 0};
    {
      PassGuard walk("LINCSP");
      long long p = node_start(master);
      for (int k = 1; k <= 3; ++k) {
        for (;;) {
          walk.pass();
          const int x = word(s.CSEQ, p, lc, "LINCSP");
          if (x > 0) {
            p += 2;
          } else if (x < 0) {
            c[k] = p;
            p = -static_cast<long long>(x);
          } else {
            e[k] = p;
            ++p;
            break;
          }
        }
        if (c[k] == 0) ERROR("LINCSP");
      }
    }

    for (long long i = 0; i < count; ++i) {
      const int member = s.CSEQ(g + 2 + i);
      PassGuard walk("LINCSP");
      long long p = node_start(member);
      for (int k = 1; k <= 3; ++k) {
        // Reading the master's section k goes on into the member's.
        s.CSEQ(c[k]) = -static_cast<int>(p);
        long long last_negative = 0;
        for (;;) {
          walk.pass();
          const int x = word(s.CSEQ, p, lc, "LINCSP");
          if (x > 0) {
            if (x <= nnd) {
              SCNPCS(LCSEQ, NND1, x, member, master, k);
            } else {
              if (x - nnd > nfn) ERROR("LINCSP");
              SCFPCS(LFCSEQ, NFN1, x - nnd, member, master, k);
            }
            p += 2;
          } else if (x < 0) {
            last_negative = p;
            p = -static_cast<long long>(x);
          } else {
            break;
          }
        }
        if (last_negative == 0) ERROR("LINCSP");
        // ... and ends at the master's 0.
        c[k] = last_negative;
        s.CSEQ(c[k]) = -static_cast<int>(e[k]);
        ++p;
      }
    }
    g += 2 + count;
  }
}

}  // namespace tnet
