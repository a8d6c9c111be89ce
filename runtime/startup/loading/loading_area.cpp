#include "startup/loading/loading_area.hpp"

#include <algorithm>
#include <limits>

#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// The sizes of the regions laid out downwards from DYSTOR: the head tables,
// the merged-node buffer, the sequence build area, the fluid link region and
// the ID card list. The conductor link regions take what is left above the
// header.
struct RegionSizes {
  long long head_tables, merged_buffer, build_area, fluid_links, id_card;
};

RegionSizes region_sizes() {
  auto w = [](int i) -> long long { return store().FLAGS(i); };
  return {6 * (w(flag::kThermalNodes) + w(flag::kFluidNodes)), 2 * w(flag::kMergedTableLength),
          3 * w(flag::kThermalNodes) + w(flag::kGL) + w(flag::kGR) + w(flag::kGF) + 6,
          loading::kRecordWords * w(flag::kLinks), std::max(205LL, w(flag::kControlNames))};
}

}  // namespace

long long loading_dystor() {
  const RegionSizes r = region_sizes();
  return loading::kHeaderWords + r.head_tables + r.merged_buffer + r.build_area + r.fluid_links + r.id_card;
}

bool init_loading_area(Block<int>& W) {
  const long long dystor = store().FLAGS(flag::kDystor);
  W.allocate(dystor, 0);

  const RegionSizes r = region_sizes();
  long long h[loading::kHeaderWords + 1] = {};
  h[loading::kMergedBuffer] = dystor + 1 - r.head_tables - r.merged_buffer;
  h[loading::kBuildArea] = h[loading::kMergedBuffer] - r.build_area;
  h[loading::kFluidStart] = h[loading::kBuildArea] - r.fluid_links;
  h[loading::kFluidUsed] = 0;
  h[loading::kIdCard] = h[loading::kFluidStart] - r.id_card;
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
       h[loading::kMergedBuffer] >= h[loading::kBuildArea] && r.merged_buffer >= 0 &&
       h[loading::kMergedBuffer] + r.merged_buffer <= dystor + 1 - r.head_tables;
  return ok;
}

}  // namespace tnet
