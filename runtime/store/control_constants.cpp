/*
 * Builds the constant table from control_constants.def, with each macro setting its entry's kind,
 * and finds a name by a linear search from position 1.
 */
#include "store/control_constants.hpp"

#include "store/text.hpp"

namespace tnet::cc {

namespace {
constexpr Info kTable[kCount] = {
#define CC_LOCI(n, i) {#n, Kind::LocalInt, i, 0, 0},
#define CC_GLOI(n, i) {#n, Kind::Int, i, 0, 0},
#define CC_GLOR(n, i) {#n, Kind::Real, i, 0, 0},
#define CC_GLOC(n, i, first, len) {#n, Kind::Text, i, first, len},
#include "store/control_constants.def"
#undef CC_LOCI
#undef CC_GLOI
#undef CC_GLOR
#undef CC_GLOC
};
}  // namespace

const Info* table() { return kTable; }

int find(std::string_view name) {
  for (int p = 0; p < kCount; ++p)
    if (text::equal(kTable[p].name, name)) return p + 1;
  // No match gives 0, which no 1-based position can take.
  return 0;
}

}  // namespace tnet::cc
