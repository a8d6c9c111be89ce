// S4TCLC (and solver::arithmetic_newton): the damped update of one diffusion node of the forward-backward
// scheme, shared with the thermal passes of the fluid-loop solvers. A node
// with a capacitance takes one Newton step on the trapezoidal balance whose
// forward half (the heat flow at the start of the step) is frozen in the
// work array; a node without one is brought into balance with its
// neighbours' current temperatures.
#include <cmath>

#include "diagnostics/undefined.hpp"
#include "solvers/arith.hpp"
#include "solvers/fwbk.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/solvers.hpp"

namespace tnet {

namespace solver {

double arithmetic_newton(double t, double g, double h, double r, double s, double q, double tabs,
                         double dampt, int nloop, double relxca) {
  const bool one_pass = MTDTST(1024);
  double x = t;
  for (int pass = 1;; ++pass) {
    const double ta = x + tabs;
    const double r3 = r * pow3(ta);
    const double c = (h + q + s - ta * (g + r3)) / (g + 4.0 * r3);
    x += dampt * c;
    if (pass >= nloop || std::abs(c) <= 100.0 * relxca || runaway(x) || one_pass) return x;
  }
}

}  // namespace solver

void S4TCLC(std::span<const double> CAP, double DAMPT, double DTIMEU, int /*LWORK*/, int NLOOP, int /*N*/,
            int NODE, std::span<const double> QALB, std::span<const double> QEAR,
            std::span<const double> QINT, int IHALF, std::span<const double> QRES,
            std::span<const double> QSOL, double RELXCA, double G, double H, double R, double S, double TABS,
            int ISAVE, std::span<double> TEMP, std::span<const double> WORK, double& RELXCC, int& NRLXCC,
            double& CHANGE) {
  const std::size_t i = static_cast<std::size_t>(NODE - 1);
  const double t = TEMP[i];
  const double ta = t + TABS;
  const double c = CAP[i];
  const double q = QALB[i] + QEAR[i] + QINT[i] + QRES[i] + QSOL[i];
  double v;
  if (!SMINRL(c)) {
    const double e = WORK[static_cast<std::size_t>(IHALF + NODE - 1)];
    const double t0 = WORK[static_cast<std::size_t>(ISAVE + NODE - 1)];
    const double r3 = R * solver::pow3(ta);
    const double a = c / DTIMEU;
    v = ((H + S + e) / 2.0 + q + a * (t0 + TABS) - (a + (G + r3) / 2.0) * ta) / (a + G / 2.0 + 2.0 * r3);
  } else if (SMINRL(G) && SMINRL(R)) {
    v = std::abs(q) > solver::kRunawayLoad ? solver::kRunawayMove : 0.0;
  } else if (SMINRL(G)) {
    v = solver::root4((S + q) / R) - ta;
  } else if (SMINRL(R)) {
    v = (H + q) / G - ta;
  } else {
    v = solver::arithmetic_newton(t, G, H, R, S, q, TABS, DAMPT, NLOOP, RELXCA) - t;
  }
  TEMP[i] = t + DAMPT * v;
  CHANGE = std::abs(v);
  if (CHANGE > RELXCC) {
    RELXCC = CHANGE;
    NRLXCC = NODE;
  }
  if (solver::runaway(TEMP[i])) solver::runaway_fatal("", NODE, 1, "S4TCLC");
}

}  // namespace tnet
