// The property wrappers QPffpp: one routine per existing (fluid, property,
// phase), ff the fluid index and pp = 5 (b - 1) + k the property-phase code
// (block b: 1 density, 2 specific heat, 3 conductivity, 4 viscosity,
// 5 surface tension, 6 enthalpy, 7 temperature, 8 pressure, 9 Joule-Thomson
// coefficient, 10 isothermal compressibility; phase k: 1 liquid, 2 saturated
// liquid, 3 two-phase, 4 saturated vapour, 5 vapour).
//
// The list below is the one source of the 304 names: 35 codes for each of
// the eight two-phase fluids, 12 for AIR and 12 for AIRW. It declares them
// here and defines them and the lookup table in wrappers.cpp.
#pragma once

// The codes of a fluid with liquid and vapour states, and of AIR and AIRW.
// Laid out by hand: clang-format 14 does not settle on one layout of these.
// clang-format off
#define TNET_TWO_PHASE_CODES(X, ff)                                                                   \
  X(ff, 01) X(ff, 02) X(ff, 03) X(ff, 04) X(ff, 05) X(ff, 06) X(ff, 07) X(ff, 08) X(ff, 09) X(ff, 10) \
  X(ff, 11) X(ff, 12) X(ff, 13) X(ff, 14) X(ff, 15) X(ff, 16) X(ff, 17) X(ff, 18) X(ff, 19) X(ff, 20) \
  X(ff, 22) X(ff, 26) X(ff, 27) X(ff, 28) X(ff, 29) X(ff, 30) X(ff, 31) X(ff, 32) X(ff, 35) X(ff, 37) \
  X(ff, 41) X(ff, 44) X(ff, 45) X(ff, 46) X(ff, 50)
#define TNET_AIR_CODES(X, ff)                                                                         \
  X(ff, 05) X(ff, 09) X(ff, 10) X(ff, 15) X(ff, 20) X(ff, 27) X(ff, 29) X(ff, 30) X(ff, 32) X(ff, 35) \
  X(ff, 45) X(ff, 50)

#define TNET_PROPERTY_WRAPPERS(X)                                                                     \
  TNET_TWO_PHASE_CODES(X, 01) TNET_TWO_PHASE_CODES(X, 02) TNET_AIR_CODES(X, 03) TNET_AIR_CODES(X, 04) \
  TNET_TWO_PHASE_CODES(X, 05) TNET_TWO_PHASE_CODES(X, 06) TNET_TWO_PHASE_CODES(X, 07)                 \
  TNET_TWO_PHASE_CODES(X, 08) TNET_TWO_PHASE_CODES(X, 09) TNET_TWO_PHASE_CODES(X, 10)
// clang-format on

// Two-digit tokens as numbers (08 and 09 are no octal literals).
#define TNET_TWO_DIGITS(d) (1##d - 100)

namespace tnet {

using PropertyWrapper = double (*)(double P, double T, double H, double X, int IFLUID, int NODE);

#define TNET_DECLARE_WRAPPER(ff, pp) \
  double QP##ff##pp(double P, double T, double H, double X, int IFLUID, int NODE);
TNET_PROPERTY_WRAPPERS(TNET_DECLARE_WRAPPER)
#undef TNET_DECLARE_WRAPPER

// The wrapper of fluid index `fluid` (1 ... 10) and code `code` (1 ... 50);
// nullptr where none exists.
PropertyWrapper property_wrapper(int fluid, int code);

// Whether the wrapper of (fluid, code) exists, for checks at compile time.
constexpr bool wrapper_exists(int fluid, int code) {
#define TNET_WRAPPER_EXISTS(ff, pp) \
  if (fluid == TNET_TWO_DIGITS(ff) && code == TNET_TWO_DIGITS(pp)) return true;
  TNET_PROPERTY_WRAPPERS(TNET_WRAPPER_EXISTS)
#undef TNET_WRAPPER_EXISTS
  return false;
}

}  // namespace tnet
