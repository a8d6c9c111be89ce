/*
 * Lays out the loading area W of DYSTOR words by working down from its top: head tables, the
 * merged-node buffer, sequence scratch, fluid links, then the ID card list. Link regions fill the
 * space below the ID card list. The header words are written into W, and the function returns
 * whether each one fits an int and the regions keep their order.
 */
#include "startup/load_scratch.hpp"

#include <algorithm>
#include <limits>

#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

bool init_load_scratch(Block<int>& W) {
  const ModelStore& s = store();
  auto w = [&s](int i) -> long long { return s.FLAGS(i); };
  const long long dystor = w(flag::kDystor);
  W.allocate(dystor, 0);

  long long h[scratch::kHeaderWords + 1] = {};
  // Take 6 words per thermal and fluid node and 2 per merged-table entry. For example, with 1000
  // words, 10 thermal nodes, no fluid nodes and a table of 5: 1000 + 1 - 60 - 10 = 931.
  h[scratch::kMergedBuffer] =
      dystor + 1 - 6 * (w(flag::kThermalNodes) + w(flag::kFluidNodes)) - 2 * w(flag::kMergedTableLength);
  h[scratch::kSequenceScratch] =
      h[scratch::kMergedBuffer] - 3 * w(flag::kThermalNodes) - w(flag::kGL) - w(flag::kGR) - w(flag::kGF) - 6;
  h[scratch::kFluidStart] = h[scratch::kSequenceScratch] - 5 * w(flag::kLinks);
  h[scratch::kFluidUsed] = 0;
  // The ID card list needs at least 205 words, since LOADP requires exactly 205 items.
  h[scratch::kIdCard] = h[scratch::kFluidStart] - std::max(205LL, w(flag::kControlNames));
  h[scratch::kGlStart] = 12;
  h[scratch::kGlUsed] = 0;
  // GR starts a third of the way from word 12 to the ID card. For example, an ID card at 312 gives
  // 112. GF starts at the ID card and grows downward.
  h[scratch::kGrStart] = (h[scratch::kIdCard] - 12) / 3 + 12;
  h[scratch::kGrUsed] = 0;
  h[scratch::kGfStart] = h[scratch::kIdCard];
  h[scratch::kGfUsed] = 0;

  bool ok = dystor >= scratch::kHeaderWords;
  for (int i = 1; i <= scratch::kHeaderWords; ++i) {
    const long long v = h[i];
    const bool fits = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    ok = ok && fits;
    // Values that do not fit are written as 0, and ok is already false for them.
    if (i <= W.size()) W(i) = fits ? static_cast<int>(v) : 0;
  }
  // Regions in order: link regions, ID card list, fluid links, sequence
  // scratch, merged-node buffer, head tables, all inside DYSTOR words.
  ok = ok && h[scratch::kIdCard] >= 12 && h[scratch::kSequenceScratch] >= h[scratch::kFluidStart] &&
       h[scratch::kMergedBuffer] >= h[scratch::kSequenceScratch] && w(flag::kMergedTableLength) >= 0 &&
       h[scratch::kMergedBuffer] + 2 * w(flag::kMergedTableLength) <=
           dystor + 1 - 6 * (w(flag::kThermalNodes) + w(flag::kFluidNodes));
  return ok;
}

}  // namespace tnet
