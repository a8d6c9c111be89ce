#include "startup/loading/loading_area.hpp"

#include <algorithm>
#include <limits>

#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

bool init_loading_area(Block<int>& W) {
  const ModelStore& s = store();
  auto w = [&s](int i) -> long long { return s.FLAGS(i); };
  const long long dystor = w(flag::kDystor);
  W.allocate(dystor, 0);

  long long h[loading::kHeaderWords + 1] = {};
  h[loading::kMergedBuffer] =
      dystor + 1 - 6 * (w(flag::kThermalNodes) + w(flag::kFluidNodes)) - 2 * w(flag::kMergedTableLength);
  h[loading::kBuildArea] =
      h[loading::kMergedBuffer] - 3 * w(flag::kThermalNodes) - w(flag::kGL) - w(flag::kGR) - w(flag::kGF) - 6;
  h[loading::kFluidStart] = h[loading::kBuildArea] - 5 * w(flag::kLinks);
  h[loading::kFluidUsed] = 0;
  h[loading::kIdCard] = h[loading::kFluidStart] - std::max(205LL, w(flag::kControlNames));
  h[loading::kGlStart] = 12;
  h[loading::kGlUsed] = 0;
  h[loading::kGrStart] = (h[loading::kIdCard] - 12) / 3 + 12;
  h[loading::kGrUsed] = 0;
  h[loading::kGfStart] = h[loading::kIdCard];
  h[loading::kGfUsed] = 0;

  bool ok = dystor >= loading::kHeaderWords;
  for (int i = 1; i <= loading::kHeaderWords; ++i) {
    const long long v = h[i];
    const bool fits = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    ok = ok && fits;
    if (i <= W.size()) W(i) = fits ? static_cast<int>(v) : 0;
  }
  // Regions in order: link regions, ID card list, fluid links, sequence
  // build area, merged-node buffer, head tables, all inside DYSTOR words.
  ok = ok && h[loading::kIdCard] >= 12 && h[loading::kBuildArea] >= h[loading::kFluidStart] &&
       h[loading::kMergedBuffer] >= h[loading::kBuildArea] && w(flag::kMergedTableLength) >= 0 &&
       h[loading::kMergedBuffer] + 2 * w(flag::kMergedTableLength) <=
           dystor + 1 - 6 * (w(flag::kThermalNodes) + w(flag::kFluidNodes));
  return ok;
}

}  // namespace tnet
