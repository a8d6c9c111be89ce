// FLFRLS: the Fanning friction factor of one half-node.
#include <algorithm>
#include <cmath>

#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/link_services.hpp"

namespace tnet {

namespace {

// Turbulent factor at Reynolds number re (4000 or above) on a wall of
// relative roughness eps / d.
double turbulent(double re, double eps, double d) {
  const double t = std::log10(re / 5.02) + eps * re / (d * 18.57);
  double u = 0.00008;
  if (t <= 2.0) {
    u = 0.057;
  } else if (t <= 10.0) {
    u = 0.044;
  } else if (t <= 20.0) {
    u = 0.029;
  } else if (t <= 40.0) {
    u = 0.018;
  } else if (t <= 100.0) {
    u = 0.0087;
  } else if (t <= 1000.0) {
    u = 0.0013;
  }
  const double g = std::log10(re / (5.02 * t)) + u;
  return 1.0 / (16.0 * g * g);
}

}  // namespace

void FLFRLS(double A, double D, double M, double EPS, double VISC, double& F) {
  if (SMINRL(EPS)) {
    F = 0.0;
    return;
  }
  if (SMINRL(M)) return;
  const double re = D * (std::fabs(M) / A) / VISC;
  if (re < 2000.0) {
    F = 16.0 / re;
    return;
  }
  F = turbulent(std::max(re, 4000.0), EPS, D);
  if (re < 4000.0) F = 0.008 + (re / 2000.0 - 1.0) * (F - 0.008);
}

}  // namespace tnet
