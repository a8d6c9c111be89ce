// Conductor-sequence walkers.
#include "model/walkers.hpp"

#include "diagnostics/guard.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// One call of a walker over a sequence of `sections` sections. `skip` says
// whether a neighbour word met in a section is passed over; `zero_at_close`
// sets ICOND to 0 whenever a section closes.
template <class Skip>
void walk(const Block<int>& seq, int start, int sections, bool zero_at_close, Skip skip, const char* routine,
          int& ISECT, int& IPTR, int& ICOND, int& INODE) {
  if (IPTR == 0) {
    IPTR = start;
    ISECT = 1;
  } else {
    IPTR += 2;  // past the pair handed out last
  }
  PassGuard guard(routine);
  for (;;) {
    guard.pass();
    const int w = seq(IPTR);
    INODE = w;
    if (w < 0) {
      IPTR = -w;
    } else if (w == 0) {
      ++ISECT;
      if (zero_at_close) ICOND = 0;
      if (ISECT > sections) {
        IPTR = 0;
        return;
      }
      ++IPTR;
    } else if (skip(w, ISECT)) {
      IPTR += 2;
    } else {
      ICOND = seq(IPTR + 1);
      return;
    }
  }
}

}  // namespace

void STUNPK(int ALLX, int /*NDIM*/, int NNT, int NODE, const Block<char>& STATUS, const Block<int>& CSEQ,
            const Block<int>& CSP, int& ISECT, int& IPTR, int& ICOND, int& INODE) {
  auto skip = [&](int w, int) { return ALLX == 0 && w <= NNT && (STATUS(w) == 'X' || STATUS(w) == 'C'); };
  walk(CSEQ, CSP(NODE), 3, false, skip, "STUNPK", ISECT, IPTR, ICOND, INODE);
}

void SUNPAK(int ALLX, int /*N1*/, int /*N2*/, int NODE, const Block<char>& STATUS, const Block<int>& CSEQ,
            const Block<int>& CSP, int& ISECT, int& IPTR, int& ICOND, int& INODE) {
  const int nnt = store().FLAGS(flag::kThermalNodes);
  auto skip = [&](int w, int) { return ALLX == 0 && w <= nnt && (STATUS(w) == 'X' || STATUS(w) == 'C'); };
  walk(CSEQ, CSP(NODE), 3, true, skip, "SUNPAK", ISECT, IPTR, ICOND, INODE);
}

void SFUNPK(int ALLX, int /*NSEQ*/, int /*NFN*/, int /*NNT*/, int NODE, const Block<char>& STATUS,
            const Block<int>& FCSEQ, const Block<int>& FCSP, int& ISECT, int& IPTR, int& ICOND, int& INODE) {
  const int nnt = store().FLAGS(flag::kThermalNodes);
  auto skip = [&](int w, int sect) { return ALLX == 0 && sect > 1 && w <= nnt && STATUS(w) == 'X'; };
  walk(FCSEQ, FCSP(NODE), 4, false, skip, "SFUNPK", ISECT, IPTR, ICOND, INODE);
}

}  // namespace tnet
