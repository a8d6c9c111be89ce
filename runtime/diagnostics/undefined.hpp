// The undefined value and the numeric limits.
//
// An integer is undefined while it holds 2147483647. A double is undefined
// while its first (low-order, little-endian) 32-bit word holds 2147483647;
// setting one stores the marker in both words, which makes it a quiet NaN, so
// no comparison with it is true.
#pragma once

#include <cstdint>
#include <cstring>

namespace tnet {

inline constexpr int kUndefinedInt = 2147483647;

inline int SKUNDF() { return kUndefinedInt; }

inline void SETUND(double& x) {
  const uint64_t bits = (uint64_t{0x7FFFFFFFu} << 32) | uint64_t{0x7FFFFFFFu};
  std::memcpy(&x, &bits, sizeof bits);
}

inline double undefined_double() {
  double x;
  SETUND(x);
  return x;
}

inline bool SLUNDF(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return static_cast<uint32_t>(bits & 0xFFFFFFFFu) == 0x7FFFFFFFu;
}

inline bool SDUNDF(double x) { return SLUNDF(x); }

inline bool SUNDCK(int i) { return i == kUndefinedInt; }

inline bool SMINRL(double x) { return x < 1.0e-37 && x > -1.0e-37; }

// The zero threshold rounded to single precision.
inline bool SMINDL(double x) {
  constexpr double t = static_cast<double>(1.0e-37f);
  return x < t && x > -t;
}

inline double SRLMAX() { return 1.0e38; }

}  // namespace tnet
