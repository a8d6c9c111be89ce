// Decimal rounding of generated loads with correctly rounded operations only.
#pragma once

#include <cmath>
#include <stdexcept>

namespace tnet::modelgen {

// 10^e for e in [-20, 20], as the compiler rounds the literal.
inline double power_of_ten(int e) {
  static constexpr double kPowers[] = {
      1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7,
      1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,  1e6,  1e7,
      1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19, 1e20};
  if (e < -20 || e > 20) throw std::out_of_range("power of ten out of range");
  return kPowers[e + 20];
}

// The single-precision value of v (> 0) cut to seven significant decimal
// digits.
inline float round7(double v) {
  int e = -14;
  while (e < 13 && v >= power_of_ten(e + 1)) ++e;  // 10^e <= v < 10^(e+1)
  const int k = 6 - e;                             // v * 10^k in [1e6, 1e7)
  const double n = k >= 0 ? std::nearbyint(v * power_of_ten(k)) : std::nearbyint(v / power_of_ten(-k));
  return static_cast<float>(k >= 0 ? n / power_of_ten(k) : n * power_of_ten(-k));
}

}  // namespace tnet::modelgen
