// FTYPEI and FTYPEC: fluid names and indices.
#include <array>
#include <string_view>

#include "fluids/properties/properties.hpp"

namespace tnet {

namespace {

constexpr std::array<std::string_view, 10> kFluidNames{"AMMONIA", "WATER", "AIR", "AIRW", "R11",
                                                       "R114",    "R12",   "R21", "R22",  "R502"};

}  // namespace

int FTYPEI(std::string_view NAME) {
  // Blank-padded comparison: "AIR" is no prefix of "AIRW".
  for (std::size_t i = 0; i < kFluidNames.size(); ++i)
    if (text::equal(NAME, kFluidNames[i])) return static_cast<int>(i) + 1;
  return 0;
}

FStr<24> FTYPEC(int IFLUID) {
  if (IFLUID < 1 || IFLUID > 10) return {};
  return FStr<24>(kFluidNames[static_cast<std::size_t>(IFLUID) - 1]);
}

}  // namespace tnet
