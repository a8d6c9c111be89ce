// The enthalpy of a single-phase state and its inverse, both measured from
// the saturated state at the pressure by integrating the specific heat:
// h(P, T) = hs(P) + integral of XCP from Ts(P) to T, on the side of X.
#include <cmath>

#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"

namespace tnet {

namespace {

constexpr int kLevels = 10;  // at most 1024 subintervals
constexpr double kIntegralTolerance = 1e-5;
constexpr double kStepTolerance = 0.001;     // K: an explicit step this small ends XGTPH1
constexpr double kBracketTolerance = 0.002;  // K: the bisection's end
// XGTPH1 ends the run through ERROR past these passes: a zero specific heat
// or a state that never brackets would otherwise hang the run. Bisection
// from any bracket below about 2e15 K reaches the tolerance in fewer than
// 60 passes.
constexpr int kMaxSteps = 200;
constexpr int kMaxBisections = 100;

}  // namespace

double XGHPT1(double P, double T, double X, int IFLUID, int NODE) {
  const double ts = XTEMPS(P, IFLUID, NODE);
  const double hs = XENTHS(P, ts, X, IFLUID, NODE);
  return hs + INTCP(P, ts, T, X, IFLUID, NODE);
}

// Trapezoid refinement with one Richardson extrapolation per level. The
// previous extrapolated value starts at 0, so the first level ends the
// integral only when its value is exactly 0.
double INTCP(double P, double T1, double T2, double X, int IFLUID, int NODE) {
  if (SMINDL(T1 - T2)) return 0.0;
  auto cp = [&](double t) { return XCP(P, t, X, IFLUID, NODE); };
  const double d = T2 - T1;
  double s_prev = (cp(T1) + cp(T2)) * d / 2;
  double r_prev = 0.0;
  double r = 0.0;
  int midpoints = 1;  // 2^(k - 1) at level k
  for (int level = 1; level <= kLevels; ++level) {
    const double step = d / midpoints;
    double sum = 0.0;
    for (int m = 0; m < midpoints; ++m) sum += cp(T1 + step / 2 + m * step);
    const double s = (s_prev + step * sum) / 2;
    r = (4 * s - s_prev) / 3;
    if (std::abs(r - r_prev) <= kIntegralTolerance * std::abs(r_prev)) break;
    s_prev = s;
    r_prev = r;
    midpoints *= 2;
  }
  return r;
}

// Explicit specific-heat steps from the saturation point until a step is
// below 0.001 K, or until the residual H - h(P, T) has changed sign three
// times; then bisection of the last bracket. The integral is carried along
// piece by piece, so it always runs from Ts to the current temperature.
double XGTPH1(double P, double H, double X, int IFLUID, int NODE) {
  if (!std::isfinite(H) || !std::isfinite(P)) ERROR("XGTPH1");
  const double ts = XTEMPS(P, IFLUID, NODE);
  const double hs = XENTHS(P, ts, X, IFLUID, NODE);
  const double dh = H - hs;
  double residual = dh;
  int sign_changes = 0;
  double integral = 0.0;

  const double cps = XCPS(P, ts, X, IFLUID, NODE);
  double dt = dh / cps;
  double ta = ts;
  double tb = ts + dt;
  if (std::abs(dt) < kStepTolerance) return tb;
  auto integrate_to_tb = [&] {
    integral += INTCP(P, ta, tb, X, IFLUID, NODE);
    const double next = dh - integral;
    if (residual * next < 0) ++sign_changes;
    residual = next;
  };
  integrate_to_tb();

  for (int pass = 1; sign_changes < 3; ++pass) {
    if (pass > kMaxSteps) ERROR("XGTPH1");
    ta = tb;
    dt = residual / XCP(P, ta, X, IFLUID, NODE);
    tb = ta + dt;
    if (std::abs(dt) < kStepTolerance) return tb;
    integrate_to_tb();
  }

  // a is the end whose residual is positive.
  double a = residual >= 0 ? tb : ta;
  double b = residual >= 0 ? ta : tb;
  for (int pass = 1;; ++pass) {
    if (pass > kMaxBisections) ERROR("XGTPH1");
    ta = tb;
    tb = (a + b) / 2;
    integral += INTCP(P, ta, tb, X, IFLUID, NODE);
    residual = dh - integral;
    if (residual > 0)
      a = tb;
    else
      b = tb;
    if (std::abs(a - b) < kBracketTolerance) break;
  }
  return (a + b) / 2;
}

}  // namespace tnet
