// PROLnn: the density of the liquid away from the saturation line, from the
// saturated-liquid density at the same temperature and a pressure correction
// by fluid; PRHOL: the compressed-liquid (Tait) equation. The calls follow
// the order that decides the order of their messages.
#include <cmath>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "fluids/properties/correlations.hpp"
#include "store/text.hpp"

namespace tnet {

namespace {

using Saturation = double (*)(double, double, double);
using Density = double (*)(int, double, double);

// Acentric factor, critical pressure (Pa) and temperature (K): doubles.
struct TaitSet {
  double omega, pc, tc;
};

double compressed(const TaitSet& s, Saturation psat, Density rho, int node, double poff, double p,
                  double toff, double t) {
  const double psa = psat(poff, toff, t) + poff;
  const double vs = 1 / rho(node, t, toff);
  return PRHOL(s.omega, p + poff, s.pc, psa, t + toff, s.tc, vs);
}

// The Tait correction holds where it keeps the liquid near its saturated
// density: compressed, between rho_s and 1.2 rho_s; expanded, between
// 0.8 rho_s and rho_s. Close to the critical temperature beta tends to -Pc:
// beta + P changes sign (no real logarithm), and next to that the factor
// 1 - g ln(...) passes through 0 (a pole of the density). There the
// correction is dropped.
bool tait_valid(double rho, double rho_s, double pa, double psa) {
  if (!(std::isfinite(rho) && rho > 0)) return false;
  if (pa > psa) return rho >= rho_s && rho <= 1.2 * rho_s;
  return rho <= rho_s && rho >= 0.8 * rho_s;
}

}  // namespace

double PRHOL(double OMEGA, double PA, double PC, double PSA, double TK, double TC, double VS) {
  double v = VS;
  if (!(TK >= TC)) {
    const double tau = 1 - TK / TC;
    const double s = std::pow(tau, 0.333333333333333);
    const double e = std::exp(OMEGA * (1.14188 * OMEGA + 0.250047) + 4.79594);
    const double beta = PC * (s * (s * (s * (e * s - 135.1102) + 62.45326) - 9.070217) - 1);
    const double g = 0.0861488 + 0.0344483 * OMEGA;
    const bool defined = beta + PSA > 0 && beta + PA > 0;
    if (defined) v = VS * (1 - g * std::log((beta + PA) / (beta + PSA)));
    if (!defined || !tait_valid(1 / v, 1 / VS, PA, PSA)) {
      const std::string messg = text::padded(
          "Liquid density correction not valid near the critical temperature@Saturated-liquid density used. Temperature =" +
              edit::F(10, 2, TK) + " K, pressure =" + edit::PE(12, 4, PA) + " Pa",
          255);
      SETERX(messg, 2, 2, "PRHOL ");
      v = VS;
    }
  } else {
    const std::string messg = text::padded(
        "Temperature greater than critical temperature@Temperature too high for calculation of liquid density. Temperature =" +
            edit::F(10, 2, TK) + " . Critical temperature assumed.",
        255);
    SETERX(messg, 2, 1, "PRHOL ");
  }
  return 1 / v;
}

double PROL01(double P, double POFF, double T, double TOFF) {
  const double ps = PSAT02(POFF, TOFF, T);
  const double c = PSND01(ps, T);
  return PRHO01(0, T, TOFF) + 1.01f * (P - ps) / (c * c);
}

double PROL15(int NODE, double POFF, double P, double TOFF, double T) {
  const double ps = PSAT16(POFF, TOFF, T);
  const double rho = PRHO15(NODE, T, TOFF);
  const double kappa = PKT15(NODE, T, TOFF);
  return rho * (1 + (P - ps) * kappa);
}

double PROL03(int NODE, double POFF, double P, double TOFF, double T) {
  return compressed({0.1871, 4415000, 471.19}, PSAT04, PRHO03, NODE, POFF, P, TOFF, T);
}
double PROL05(int NODE, double POFF, double P, double TOFF, double T) {
  return compressed({0.1699, 4125000, 384.95}, PSAT06, PRHO05, NODE, POFF, P, TOFF, T);
}
double PROL07(int NODE, double POFF, double P, double TOFF, double T) {
  return compressed({0.2102, 5178000, 451.55}, PSAT08, PRHO07, NODE, POFF, P, TOFF, T);
}
double PROL09(int NODE, double POFF, double P, double TOFF, double T) {
  return compressed({0.2215, 4980000, 369.3}, PSAT10, PRHO09, NODE, POFF, P, TOFF, T);
}
double PROL11(int NODE, double POFF, double P, double TOFF, double T) {
  return compressed({0.2582, 3257000, 418.9}, PSAT12, PRHO11, NODE, POFF, P, TOFF, T);
}

// R502: the saturated-liquid density; the pressure is not used.
double PROL13(int NODE, double /*POFF*/, double /*P*/, double TOFF, double T) {
  return PRHO13(NODE, T, TOFF);
}

}  // namespace tnet
