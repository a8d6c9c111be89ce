// FPNTRS and FHDYAR: the solution order of the single-phase pressure system
// with its envelope pointers, and the layout of the iteration's real work.
#include <algorithm>

#include "diagnostics/guard.hpp"
#include "fluids/solvers/common/fluid_walk.hpp"
#include "fluids/solvers/single_phase/hydraulics_impl.hpp"

namespace tnet {

void FPNTRS(int NFN, Span1<int> IDIAG, Span1<int> INVORD, Span1<int> ORDER, Span1<int> FIRST, Span1<int> LAST,
            int& SIZE, const Block<int>& FCSEQ, const Block<int>& FCSP) {
  SIZE = 0;
  if (NFN <= 0) return;
  for (int i = 1; i <= NFN; ++i) INVORD(i) = 0;
  ORDER(1) = 1;
  INVORD(1) = 1;
  FIRST(1) = 1;
  LAST(1) = 1;
  IDIAG(1) = 1;
  int next = 2;  // next solution index to give
  int scan = 2;  // where the search for an unreached node goes on
  PassGuard rows("FPNTRS");
  for (int k = 1; k <= NFN; ++k) {
    rows.pass();
    if (k >= 2) LAST(k) = std::max(LAST(k - 1), k);
    detail::walk_links(FCSEQ, FCSP, ORDER(k), "FPNTRS", [&](int j, int /*link*/) {
      if (INVORD(j) == 0) {
        INVORD(j) = next;
        ORDER(next) = j;
        FIRST(next) = k;
        ++next;
      }
      LAST(k) = std::max(LAST(k), INVORD(j));
      return true;
    });
    if (k + 1 == next && k + 1 <= NFN) {
      // The component is exhausted: the next one starts at the lowest
      // numbered node not reached yet.
      FIRST(k + 1) = k + 1;
      ++next;
      PassGuard search("FPNTRS");
      while (INVORD(scan) != 0) {
        search.pass();
        ++scan;
      }
      INVORD(scan) = k + 1;
      ORDER(k + 1) = scan;
    }
    if (k + 1 <= NFN) IDIAG(k + 1) = IDIAG(k) + LAST(k) - FIRST(k + 1) + 2;
  }
  SIZE = IDIAG(NFN);
}

void FHDYAR(int NFC, int NFN, int SIZE, int& TOP, int& IMAT, int& IPRES, int& ISCON, int& IMAT2, int& IKCON,
            int& IRHS) {
  IMAT = TOP;
  IMAT2 = TOP;
  IPRES = IMAT + SIZE;
  ISCON = IPRES + NFN;
  IKCON = ISCON + NFC;
  IRHS = IKCON + NFC;
  TOP = IRHS + NFN;
}

}  // namespace tnet
