// The thermal side of FLTMTS: FLTNMT solves one thermal macro-step of
// DTIMUT (forward-difference predictor FSTSTB, then the forward-backward
// passes SFWBKT, Crank-Nicolson with the radiation exact at both ends);
// SETTMP interpolates the thermal temperatures of each fluid sub-step
// inside it.
#include <cmath>

#include "diagnostics/guard.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "fluids/solvers/single_phase/thermal_nodes_impl.hpp"
#include "fluids/solvers/single_phase/thermal_schemes_impl.hpp"
#include "model_program.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

int thermal_nodes() { return store().FLAGS(flag::kThermalNodes); }

// QRES over the thermal nodes, as a view that AADDR2 and ASUBR2 update in
// place.
Span1<double> qres() { return Span1<double>(store().QRES.window(1, thermal_nodes())); }

}  // namespace

void FLTNMT(Span1<const double> TSTART, Span1<double> TWORK, Span1<double> TMACRO, Span1<const double> FACC,
            Span1<const double> WND, int& NITER, double& DTHMAX) {
  const int nnd = thermal_nodes();
  NITER = 0;
  fluid::detail::copy(Span1<const double>(store().TEMP.window(1, nnd)), TMACRO, nnd);
  int ierr = 0;
  AADDR2(qres(), WND, nnd, qres(), ierr);
  FSTSTB(TSTART, TWORK, TMACRO, FACC);
  SFWBKT(TSTART, TWORK, TMACRO, FACC, NITER);
  ASUBR2(qres(), WND, nnd, qres(), ierr);
  DTHMAX = GTMXDF(TSTART, TMACRO, nnd);
}

void FSTSTB(Span1<const double> TSTART, Span1<double> TWORK, Span1<double> TMACRO, Span1<const double> FACC) {
  const ModelStore& s = store();
  const int nnd = thermal_nodes();
  const double dt = cc::DTIMUT();
  double& csgmin = cc::CSGMIN();
  csgmin = SRLMAX();
  for (int i = 1; i <= nnd; ++i) {
    if (!fluid::detail::is_capacitive(i)) continue;
    double g = 0.0, gt = 0.0;
    FSTGSM(i, TSTART.span(), FACC.span(), cc::STEFAN(), cc::TABS(), g, gt);
    TWORK(i) = gt - TSTART(i) * g;
    TMACRO(i) = TSTART(i) + dt / s.CAP(i) * (fluid::detail::node_load(i) - g * TSTART(i) + gt);
    if (!SMINRL(g) && s.CAP(i) / g < csgmin) {
      csgmin = s.CAP(i) / g;
      cc::NCSGMN() = i;
    }
  }
}

void SFWBKT(Span1<const double> TSTART, Span1<const double> TWORK, Span1<double> TMACRO,
            Span1<const double> FACC, int& NITER) {
  const int nnd = thermal_nodes();
  STSOLT(fluid::kThermal);
  for (;;) {
    cc::RELXCC() = 0.0;
    ++NITER;
    V10001();
    for (int i = 1; i <= nnd; ++i) {
      if (!fluid::detail::is_diffusion(i)) continue;
      (void)fluid::detail::forward_backward_update(i, cc::DTIMUT(), TWORK(i), TSTART(i), TMACRO, FACC);
    }
    if (cc::RELXCC() <= cc::RELXCA() || NITER >= cc::NLOOPT()) break;
  }
  STSOLT(fluid::kWhole);
}

void SETTMP(Span1<double> TSTART, Span1<double> TSUB, Span1<const double> TMACRO) {
  const ModelStore& s = store();
  const int nnd = thermal_nodes();
  const double f = (cc::TIMEN() - cc::TIMEO()) / (cc::TIMENT() - cc::TIMEO());
  PassGuard guard("SETTMP");
  for (int i = 1; i <= nnd; ++i) {
    guard.pass();
    TSTART(i) = s.TEMP(i);
    if (SMINRL(s.CAP(i)) || s.STATUS(i) != 'D')
      TSUB(i) = s.TEMP(i);
    else
      TSUB(i) = TSTART(i) + (TMACRO(i) - TSTART(i)) * f;
  }
}

}  // namespace tnet
