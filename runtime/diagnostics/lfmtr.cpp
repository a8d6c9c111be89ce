// LFMTR: the edit descriptor with which the solution-status block prints a
// real.
#include <cmath>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/listing.hpp"
#include "diagnostics/undefined.hpp"

namespace tnet {

namespace {

// 10 to the power e, as repeated multiplication (exact up to 10^22); a
// negative power is the reciprocal, so 10^-1 is the double nearest 0.1.
double ten_to(long long e) {
  const long long n = e < 0 ? -e : e;
  double p = 1.0;
  for (long long i = 0; i < n && p < 1.0e300; ++i) p *= 10.0;
  return e < 0 ? 1.0 / p : p;
}

}  // namespace

FStr<14> LFMTR(int W, int D, int S, double X) {
  if (SLUNDF(X)) return FStr<14>("F" + edit::I(2, W) + ".0");
  const long long k = X >= 0.0 ? 0LL + W - D - 1 : 0LL + W - D - 2;  // one column for the sign
  const double a = std::fabs(X);
  if (X != 0.0 && (a >= ten_to(k) || a < ten_to(-(0LL + D + 1 - S))))
    return FStr<14>("1PE" + edit::I(2, W) + "." + edit::I(2, 0LL + S - 1));
  return FStr<14>("F" + edit::I(2, W) + "." + edit::I(2, D));
}

}  // namespace tnet
