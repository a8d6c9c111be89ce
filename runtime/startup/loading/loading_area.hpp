// The loading area: while the model data file is read, an integer area of
// DYSTOR (FLAGS(flag::kDystor)) words, 1-based, kept apart from WORK. Its first 11 words
// are a header that places the regions the loaders and builders share:
//
//   1-2   start and length of the GL link-record region
//   3-4   start and length of the GR link-record region
//   5-6   start and length of the GF link-record region (grows downwards and
//         ends just before word 7's position)
//   7     end of the conductor link regions; the ID card list is read here
//   8     start of the buffer of the merged-node table (list 35 of the main
//         model)
//   9-10  start and length of the fluid link region
//   11    end of the fluid link region, start of the per-submodel sequence
//         build area (which runs up to word 8)
//
// The last 6 x (NND + NFN) words hold the head tables of the inter-model
// links. The loader creates the area (init_loading_area) and hands it to
// the builders as `W`.
#pragma once

#include "store/block.hpp"

namespace tnet {
namespace loading {

inline constexpr int kHeaderWords = 11;

inline constexpr int kGlStart = 1;
inline constexpr int kGlUsed = 2;
inline constexpr int kGrStart = 3;
inline constexpr int kGrUsed = 4;
inline constexpr int kGfStart = 5;
inline constexpr int kGfUsed = 6;
inline constexpr int kIdCard = 7;
inline constexpr int kMergedBuffer = 8;
inline constexpr int kFluidStart = 9;
inline constexpr int kFluidUsed = 10;
inline constexpr int kBuildArea = 11;

// Header words of the link region of conductor kind k (1 GL, 2 GR, 3 GF).
constexpr int start_word(int kind) { return 2 * kind - 1; }
constexpr int used_word(int kind) { return 2 * kind; }

// Record length of link records and fluid link records.
inline constexpr int kRecordWords = 5;

// First word of the head table of conductor kind k (1..3) for end e (1, 2),
// N = NND + NFN: DYSTOR - 6N + 1 + 2N(k - 1) + N(e - 1).
constexpr long long head_table(long long DYSTOR, long long N, int kind, int end) {
  return DYSTOR - 6 * N + 1 + 2 * N * (kind - 1) + N * (end - 1);
}

}  // namespace loading

// The smallest DYSTOR whose loading area holds the header and all its
// regions in order, from the FLAGS words of the generated program.
[[nodiscard]] long long loading_dystor();

// Allocates W with FLAGS(flag::kDystor) words, all 0, and sets the header from the FLAGS
// words of the generated program. Returns false when the regions do not fit
// in order inside DYSTOR words (the header is set all the same, as far as its
// values are integers).
[[nodiscard]] bool init_loading_area(Block<int>& W);

}  // namespace tnet
