// Control constants by name and by position. cc::TIMEO() is the double in
// GLOR, cc::OPBLOK() a view of its 10 characters in GLOC, cc::NODES(m) the
// integer of submodel m in LOCI. The table in control_constants.def is the
// one source for names, kinds and positions.
#pragma once

#include <string_view>

#include "store/control_counts.hpp"
#include "store/store.hpp"

namespace tnet {
namespace cc {

#define CC_LOCI(n, i) \
  inline int& n(int model) { return store().LOCI(i, model); }
#define CC_GLOI(n, i) \
  inline int& n() { return store().GLOI(i); }
#define CC_GLOR(n, i) \
  inline double& n() { return store().GLOR(i); }
#define CC_GLOC(n, i, first, len) \
  inline TextRef n() { return TextRef(store().GLOC.data() + (first)-1, len); }
#include "store/control_constants.def"
#undef CC_LOCI
#undef CC_GLOI
#undef CC_GLOR
#undef CC_GLOC

// Index of each constant within its own block (GLOI, GLOR, LOCI row) or, for
// character constants, its first character in GLOC.
namespace pos {
#define CC_LOCI(n, i) inline constexpr int n = i;
#define CC_GLOI(n, i) inline constexpr int n = i;
#define CC_GLOR(n, i) inline constexpr int n = i;
#define CC_GLOC(n, i, first, len) inline constexpr int n = first;
#include "store/control_constants.def"
#undef CC_LOCI
#undef CC_GLOI
#undef CC_GLOR
#undef CC_GLOC
}  // namespace pos

enum class Kind { LocalInt, Int, Real, Text };

struct Info {
  std::string_view name;
  Kind kind;
  int index;   // row of LOCI, element of GLOI or GLOR, or number among the texts
  int first;   // first character in GLOC (texts only)
  int length;  // characters (texts only)
};

// The 92 constants in NAMC order: position p (1-based) is table()[p - 1].
const Info* table();

// Position (1..92) of a name, compared blank-padded; 0 when none matches.
int find(std::string_view name);

}  // namespace cc
}  // namespace tnet
