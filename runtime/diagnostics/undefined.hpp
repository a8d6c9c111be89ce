// The undefined value and the numeric limits.
//
// An integer is undefined while it holds 2147483647. A double is undefined
// while its first 32-bit word in memory (the low-order word, the layout being
// little-endian) holds 2147483647; the second word is not looked at. Setting
// one stores the marker in both words (7FFFFFFF 7FFFFFFF), a quiet NaN, so no
// comparison with it is true and arithmetic on it gives NaN.
//
// A magnitude below 1.0e-37 counts as zero; 1.0e38 serves as infinity.
#pragma once

#include <bit>
#include <cstdint>

namespace tnet {

static_assert(std::endian::native == std::endian::little,
              "the undefined-double test reads the first word as the low-order word");
static_assert(sizeof(double) == 8 && sizeof(int) == 4);

inline constexpr int kUndefinedInt = 2147483647;

// Both words of an undefined double.
inline constexpr std::uint64_t kUndefinedBits =
    (std::uint64_t{0x7FFFFFFFu} << 32) | std::uint64_t{0x7FFFFFFFu};

[[nodiscard]] constexpr int SKUNDF() { return kUndefinedInt; }

constexpr void SETUND(double& x) { x = std::bit_cast<double>(kUndefinedBits); }

[[nodiscard]] constexpr double undefined_double() { return std::bit_cast<double>(kUndefinedBits); }

// True when the first word is the marker, whatever the second word holds.
[[nodiscard]] constexpr bool SLUNDF(double x) {
  return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x)) ==
         static_cast<std::uint32_t>(kUndefinedInt);
}

// The first word read as an integer and compared with the marker: the same
// test as SLUNDF.
[[nodiscard]] constexpr bool SDUNDF(double x) { return SLUNDF(x); }

[[nodiscard]] constexpr bool SUNDCK(int i) { return i == SKUNDF(); }

// Strict comparisons: false for a NaN, so an undefined double is never zero.
[[nodiscard]] constexpr bool SMINRL(double x) { return x < 1.0e-37 && x > -1.0e-37; }

// The zero threshold rounded to single precision (9.99999991097579e-38).
[[nodiscard]] constexpr bool SMINDL(double x) {
  constexpr double t = static_cast<double>(1.0e-37f);
  return x < t && x > -t;
}

[[nodiscard]] constexpr double SRLMAX() { return 1.0e38; }

}  // namespace tnet
