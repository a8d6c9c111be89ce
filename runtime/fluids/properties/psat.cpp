// PSATnn: saturation pressure from a closed-form vapour-pressure equation.
// Constants are single-precision numbers held as doubles.
#include <cmath>
#include <string>
#include <string_view>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "fluids/properties/correlations.hpp"

namespace tnet {

namespace {

// A DIAGNOSTIC whose text holds the temperature T in F10.2.
void report(std::string_view before, double t, std::string_view after, int number, std::string_view routine) {
  // Callers pass the user-scale T, so the message shows the temperature as the user entered it
  // rather than in kelvins.
  SETERX(std::string(before) + edit::F(10, 2, t) + std::string(after), 1, number, routine);
}

// tc is in kelvins, and k1 to k6 are the coefficients of log10 of psia in degrees Rankine. When k5
// and k6 are both zero, as for R12 and R21, the last term is dropped.
struct Refrigerant {
  std::string_view routine;
  std::string_view fluid;
  double tc, k1, k2, k3, k4, k5, k6;
};

constexpr Refrigerant kR11{"PSAT04",   "R11",        471.15f,  42.14703f, -4344.344f,
                           -12.84595f, 0.004008372f, 0.03136f, 862.07f};
constexpr Refrigerant kR114{"PSAT12",   "R114",        418.86f,   27.07131f, -5113.702f,
                            -6.308676f, 0.0006913003f, 0.781421f, 768.35f};
constexpr Refrigerant kR12{"PSAT06",   "R12",        385.15f, 39.88382f, -3436.632f,
                           -12.47152f, 0.004730442f, 0.0f,    0.0f};
constexpr Refrigerant kR21{"PSAT08", "R21", 451.6f, 42.7908f, -4261.34f, -13.0295f, 0.0039851f, 0.0f, 0.0f};
constexpr Refrigerant kR22{"PSAT10",   "R22",        369.17f,   29.35754f, -3845.193f,
                           -7.861031f, 0.002190939f, 0.445747f, 686.1f};
constexpr Refrigerant kR502{"PSAT14",   "R502",        355.31f,   10.64495f, -3671.154f,
                            -0.369835f, -0.001746352f, 0.816114f, 654.0f};

// The refrigerant equation in degrees Rankine and psia. Message 1 is the low
// temperature, message 2 the high one.
double refrigerant(const Refrigerant& f, double pabs, double tabs, double t) {
  // tk is absolute in kelvins: the user-scale t plus the offset tabs.
  double tk = t + tabs;
  if (tk <= 0) {
    report(
        "Temperature is less than absolute zero@Temperature too low for calculation of saturation pressure of " +
            std::string(f.fluid) + ". Temperature = ",
        t, "; zero pressure assumed.", 1, f.routine);
    // Returning -pabs gives an absolute pressure of zero once it is converted back to the user's
    // scale.
    return -pabs;
  }
  if (tk > f.tc) {
    report(
        "Temperature greater than critical temperature@Temperature too high for calculation of saturation pressure of " +
            std::string(f.fluid) + ". Temperature = ",
        t, "; critical pressure assumed.", 2, f.routine);
    // Above critical, tk is clamped to tc and the equation continues. For example, R22 at 400 K is
    // evaluated at 369.17 K, so the result is the equation's own pressure at tc.
    tk = f.tc;
  }
  // 1.8f converts kelvins to degrees Rankine, at single precision like the other constants.
  const double tr = 1.8f * tk;
  double l = f.k1 + f.k2 / tr + f.k3 * std::log10(tr) + f.k4 * tr;
  // This term applies only when k5 or k6 is non-zero, which is true for R11, R114, R22 and R502.
  if (f.k5 != 0 || f.k6 != 0) l += f.k5 * ((f.k6 - tr) / tr) * std::log10(std::abs(f.k6 - tr));
  const double psia = std::pow(10.0, l);
  // psia is converted to Pa through 100000 / 14.5 and then made user-scale by subtracting pabs.
  // For example, 14.5 psia gives 100000 Pa absolute.
  return psia * 100000.0f / 14.5f - pabs;
}

}  // namespace

double PSAT16(double PABS, double TABS, double T) {
  constexpr double tc = 405.4f, pc = 11333000.0f;
  const double tr = (T + TABS) / tc;
  // Unlike refrigerant, PSAT16 checks the high limit first, numbered 1, and the low limit second,
  // numbered 2. It also returns pc directly instead of evaluating the equation at the critical
  // point.
  if (tr > 1) {
    report(
        "Temperature greater than critical temperature@Temperature too high for calculation of saturated pressure of ammonia. Temperature = ",
        T, "; critical pressure assumed.", 1, "PSAT16");
    return pc - PABS;
  }
  if (tr <= 0) {
    report(
        "Temperature is less than absolute zero@Temperature too low for calculation of saturated pressure of ammonia. Temperature =  ",
        T, "; Zero pressure assumed.", 2, "PSAT16");
    return -PABS;
  }
  const double tau = 1 - tr;
  // Here ln(p/pc) is a series in tau = 1 - tr divided by tr. At tr = 1, tau is 0 and lnp is 0, so
  // the equation meets pc exactly at the critical point.
  const double lnp = (-7.22986f * tau + 1.28909f * std::pow(tau, 1.5) - 2.45958f * std::pow(tau, 3) -
                      1.37809f * std::pow(tau, 6)) /
                     tr;
  return pc * std::exp(lnp) - PABS;
}

double PSAT02(double PABS, double TABS, double T) {
  constexpr double tc = 647.25f, pc = 22093000.0f;
  const double tr = (T + TABS) / tc;
  // The valid range is tested first. A tr at or below zero, or a NaN that fails both comparisons,
  // falls through to the low-temperature message.
  if (tr > 0 && tr <= 1) {
    const double tau = 1 - tr;
    // At tr = 1, tau = 0 makes lnp = 0, so the result is pc, matching the value returned above
    // critical.
    const double lnp =
        (tau / tr) *
        (std::sqrt(tau) * (1.898527f - 2.364891f * tau + (9.982952f * tau - 9.911414f) * std::pow(tau, 5)) -
         7.863889f);
    return pc * std::exp(lnp) - PABS;
  }
  if (tr > 1) {
    report(
        "Temperature greater than critical temperature@Temperature too high for calculation of saturation pressure of water. Temperature = ",
        T, "; critical pressure assumed.", 1, "PSAT02");
    return pc - PABS;
  }
  report(
      "Temperature less than absolute zero@Temperature too low for calculation of saturation pressure of water. Temperature = ",
      T, "; zero pressure assumed.", 2, "PSAT02");
  return -PABS;
}

double PSAT04(double PABS, double TABS, double T) { return refrigerant(kR11, PABS, TABS, T); }
double PSAT06(double PABS, double TABS, double T) { return refrigerant(kR12, PABS, TABS, T); }
double PSAT08(double PABS, double TABS, double T) { return refrigerant(kR21, PABS, TABS, T); }
double PSAT10(double PABS, double TABS, double T) { return refrigerant(kR22, PABS, TABS, T); }
double PSAT12(double PABS, double TABS, double T) { return refrigerant(kR114, PABS, TABS, T); }
double PSAT14(double PABS, double TABS, double T) { return refrigerant(kR502, PABS, TABS, T); }

}  // namespace tnet
