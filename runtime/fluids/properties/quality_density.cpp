// The quality implied by a state, the density of a fluid node with its
// derivatives, and the slope of the saturated enthalpy with pressure.
#include <cmath>

#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "store/control_constants.hpp"

namespace tnet {

double XGXPT(double P, double T, int IFLUID, int NODE) {
  const double ts = XTEMPS(P, IFLUID, NODE);
  return ts >= T ? 0.0 : 1.0;
}

double XGXPH(double P, double H, int IFLUID, int NODE) {
  const double ts = XTEMPS(P, IFLUID, NODE);
  const double hl = XENTHS(P, ts, 0.0, IFLUID, NODE);
  if (H <= hl) return 0.0;
  const double hv = XENTHS(P, ts, 1.0, IFLUID, NODE);
  if (H >= hv) return 1.0;
  return (H - hl) / (hv - hl);
}

void XDRHO(double H, int IFLUID, int NODE, double PABS, double P, double X, double TABS, double T,
           double& DRDH, double& DRDP, double& RHO) {
  RHO = XRHO(P, T, X, IFLUID, NODE);
  if (SMINDL(X) || SMINDL(X - 1)) {
    // Single phase: from cp, the Joule-Thomson coefficient mu = (dT/dP) at
    // constant h and the compressibility kappa = (1/rho) drho/dP at
    // constant T.
    const double cp = XCP(P, T, X, IFLUID, NODE);
    const double mu = XJT(P, T, X, IFLUID, NODE);
    DRDH = -(RHO * mu * cp + 1) * RHO / (cp * (T + TABS));
    const double kappa = XKT(P, T, X, IFLUID, NODE);
    DRDP = kappa * RHO + mu * cp * DRDH;
    return;
  }
  // Two-phase at the saturation temperature T of P.
  const double rho_l = XRHOS(P, T, 0.0, IFLUID, NODE);
  const double rho_v = XRHOS(P, T, 1.0, IFLUID, NODE);
  const double hl = XENTHS(P, T, 0.0, IFLUID, NODE);
  const double hv = XENTHS(P, T, 1.0, IFLUID, NODE);
  DRDH = RHO * RHO * (rho_v - rho_l) / (rho_v * rho_l * (hv - hl));
  // One-sided difference at constant enthalpy, towards the nearer phase.
  const double delta = X < 0.5 ? -0.001 * (P + PABS) : 0.001 * (P + PABS);
  const double p2 = P + delta;
  const double t2 = XTEMPS(p2, IFLUID, NODE);
  const double hl2 = XENTHS(p2, t2, 0.0, IFLUID, NODE);
  const double hv2 = XENTHS(p2, t2, 1.0, IFLUID, NODE);
  const double x2 = (H - hl2) / (hv2 - hl2);
  DRDP = (XRHO(p2, t2, x2, IFLUID, NODE) - RHO) / delta;
}

double LDHSDP(int IFLUID, int NODE, double P, double X) {
  const double ts = XTEMPS(P, IFLUID, NODE);
  const double cps = XCPS(P, ts, X, IFLUID, NODE);
  const double hl = XENTHS(P, ts, 0.0, IFLUID, NODE);
  const double hv = XENTHS(P, ts, 1.0, IFLUID, NODE);
  const double rho_l = XRHOS(P, ts, 0.0, IFLUID, NODE);
  const double rho_v = XRHOS(P, ts, 1.0, IFLUID, NODE);
  const double mu = XJTS(P, ts, X, IFLUID, NODE);
  // The Clausius-Clapeyron slope dTs/dP less the Joule-Thomson coefficient,
  // times the specific heat.
  return cps * ((ts + cc::TABS()) * (rho_l - rho_v) / (rho_v * rho_l * (hv - hl)) - mu);
}

}  // namespace tnet
