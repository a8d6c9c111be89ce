// Digit strings of the parameter cases that a lookup or a bound check
// follows (node numbers, "#" items, sequence numbers, array indices). They
// are read with saturation at 2147483647, so that a number beyond the 32-bit
// range never wraps into a valid one: the caller's own check ("no such
// node", "out of bounds") then refuses it as it refuses any number too
// large.
#pragma once

#include <string_view>

namespace tnet {

// True when TEXT is one or more decimal digits; VALUE is then their number,
// or 2147483647 when it is larger. VALUE is left alone otherwise.
[[nodiscard]] inline bool read_saturated_digits(std::string_view text, int& value) {
  constexpr long long kMax = 2147483647LL;
  if (text.empty()) return false;
  long long v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    if (v < kMax) v = 10 * v + (c - '0');  // stops growing once it has passed the limit
  }
  value = static_cast<int>(v < kMax ? v : kMax);
  return true;
}

}  // namespace tnet
