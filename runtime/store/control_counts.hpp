// How many control constants of each kind there are, counted from the one
// table in control_constants.def. The generated main program puts the same
// counts into FLAGS words 10-15; start-up compares them with these.
#pragma once

namespace tnet::cc {

// Integer, real and character constants of the whole model (GLOI, GLOR and
// the texts in GLOC).
#define CC_GLOI(n, i) +1  // NOLINT(bugprone-macro-parentheses): a term of a sum
inline constexpr int kGlobalIntCount = 0
#include "store/control_constants.def"
    ;
#undef CC_GLOI

#define CC_GLOR(n, i) +1  // NOLINT(bugprone-macro-parentheses): a term of a sum
inline constexpr int kGlobalRealCount = 0
#include "store/control_constants.def"
    ;
#undef CC_GLOR

#define CC_GLOC(n, i, first, len) +1  // NOLINT(bugprone-macro-parentheses): a term of a sum
inline constexpr int kGlobalTextCount = 0
#include "store/control_constants.def"
    ;
#undef CC_GLOC

// Characters of all the texts together: the length of GLOC.
#define CC_GLOC(n, i, first, len) +(len)  // NOLINT(bugprone-macro-parentheses): a term of a sum
inline constexpr int kTextLength = 0
#include "store/control_constants.def"
    ;
#undef CC_GLOC

// Constants held per submodel: integers in LOCI. The table has no local
// real or character constants.
#define CC_LOCI(n, i) +1  // NOLINT(bugprone-macro-parentheses): a term of a sum
inline constexpr int kLocalIntCount = 0
#include "store/control_constants.def"
    ;
#undef CC_LOCI
inline constexpr int kLocalRealCount = 0;
inline constexpr int kLocalTextCount = 0;

// All constants: the names in NAMC.
inline constexpr int kCount = kGlobalIntCount + kGlobalRealCount + kGlobalTextCount + kLocalIntCount +
                              kLocalRealCount + kLocalTextCount;

static_assert(kCount == 92, "control_constants.def must hold all 92 control constants");
}  // namespace tnet::cc
