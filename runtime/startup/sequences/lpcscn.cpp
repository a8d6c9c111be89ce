// LPCSCN: the compact copy NCSP/NCSEQ of the thermal sequences, without
// continuation words, for the solvers.
#include <algorithm>

#include "diagnostics/messages.hpp"
#include "startup/sequences/sequences.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

// Copies each thermal node's GL, GR and GF sections from CSEQ into NCSEQ as packed two-word
// entries. A negative word is followed as a jump and a 0 ends the section. NCSP gets each
// section's start and entry count.
void LPCSCN(int LCSEQ, int LNCSEQ, int NND, int& IERR) {
  IERR = 0;
  ModelStore& s = store();
  const long long lc = std::min<long long>(LCSEQ, s.CSEQ.size());
  const long long ln = std::min<long long>(LNCSEQ, s.NCSEQ.size());
  // Nodes beyond any of these tables are not walked, so an undersized NCSP, CSP or STATUS bounds
  // the loop instead of being overrun.
  const long long nnd = std::min<long long>(
      {static_cast<long long>(NND), s.NCSP.size() / ncsp::kWordsPerNode, s.CSP.size(), s.STATUS.size()});
  std::fill(s.NCSP.data(), s.NCSP.data() + ncsp::ncsp_length(std::max(0LL, nnd)), 0);

  long long i = 1;
  for (long long n = 1; n <= nnd; ++n) {
    // A node lettered C, a merged member, keeps its zeroed NCSP words: start 0 and count 0.
    if (s.STATUS(n) == 'C') continue;
    long long pos = s.CSP(n);
    for (const Section k : {Section::GL, Section::GR, Section::GF}) {
      s.NCSP(ncsp::start_word(n, k)) = static_cast<int>(i);
      int count = 0;
      // A section reads at most every word of CSEQ once; more means a loop.
      for (long long words = 0;; ++words) {
        if (pos < 1 || pos > lc || words > lc) ERROR("LPCSCN");
        const int x = s.CSEQ(pos);
        if (x > 0) {
          if (pos + 1 > lc) ERROR("LPCSCN");
          if (i + ncsp::kWordsPerEntry - 1 > ln) {
            // NCSEQ is too small: IERR is 11 and the copy stops part way.
            IERR = 11;
            return;
          }
          s.NCSEQ(i) = x;
          s.NCSEQ(i + 1) = s.CSEQ(pos + 1);
          i += ncsp::kWordsPerEntry;
          ++count;
          pos += 2;
        } else if (x < 0) {
          pos = -static_cast<long long>(x);
        } else {
          ++pos;
          break;
        }
      }
      s.NCSP(ncsp::count_word(n, k)) = count;
    }
  }
}

}  // namespace tnet
