// FGUPDT: the fluid node states after a pass of the two-phase iteration,
// and the pass's fluid convergence test.
#include <cmath>

#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/two_phase/two_phase_energy_impl.hpp"

namespace tnet {

namespace fluid {

EnthalpyState enthalpy_state(double P, double H, int IFL, int NODE) {
  const double x = XGXPH(P, H, IFL, NODE);
  if (SMINDL(x) || SMINDL(1.0 - x)) return {x, XTEMP(P, H, x, IFL, NODE), SMINDL(x) ? "LIQ" : "VAP"};
  return {x, XTEMPS(P, IFL, NODE), "HEM"};
}

}  // namespace fluid

void FGUPDT(double DAMPM, const Block<double>& FENTH, Span1<const double> HNEW, Span1<const double> PNEW,
            double FRLXCA, const Block<Name24>& FTYPE, int NFN, int NND, double PABS, double RELXMA,
            double RELXMC, double TABS, int& ICONV, Span1<double> DRDH, Span1<double> DRDP,
            Block<FStr<4>>& FLRG, double& FRLXCC, int& NFRLXC, Block<double>& FQUAL, Span1<double> RHO,
            Block<double>& FTEMP) {
  ICONV = 1;
  FRLXCC = 0.0;
  NFRLXC = 0;
  for (int i = 1; i <= NFN; ++i) {
    const double p = PNEW(i), h = HNEW(i);
    const int ifl = FTYPEI(FTYPE(i).view()), node = NND + i;
    const fluid::EnthalpyState state = fluid::enthalpy_state(p, h, ifl, node);
    const double x = state.quality, t = state.temp;
    FQUAL(i) = x;
    FLRG(i) = state.regime;
    FTEMP(i) = t;
    XDRHO(h, ifl, node, PABS, p, x, TABS, t, DRDH(i), DRDP(i), RHO(i));
    // The damped enthalpy change, undamped and expressed as a temperature.
    const double change = std::abs(h - FENTH(i)) / (XCP(p, t, x, ifl, node) * DAMPM);
    if (change > FRLXCC) {
      FRLXCC = change;
      NFRLXC = i;
    }
  }
  if (FRLXCA <= FRLXCC || RELXMA <= RELXMC) ICONV = 0;
}

}  // namespace tnet
