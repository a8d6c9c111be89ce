// The start-up of the single-phase solvers: CSGHYD (FLTMTS) and FFCSGM
// (FLTNTF, FLTNTS) search the smallest ratio of heat capacity to conductance
// sum over the capacitive thermal "D" nodes and the fluid nodes, solve the
// hydraulics once at the start state and take the Courant step of the
// resulting flows; flows at or below MINFLO then become 0. SFGSM is the
// conductance sum of one fluid node.
#include <cmath>

#include "diagnostics/guard.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "fluids/solvers/single_phase/single_phase_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/work.hpp"

namespace tnet::fluid {

void SFGSM(int J, double& SUMG) {
  // The G of FSFGSM at the store's TEMP and FTEMP: the mass source, the
  // active links flowing in, GL, GF and linearised GR couplings.
  ModelStore& s = store();
  double gt = 0.0;
  FSFGSM(J, s.TEMP.all(), s.FTEMP.all(), cc::STEFAN(), cc::TABS(), SUMG, gt);
}

namespace {

// Which minimum the fluid nodes lower: FCSGMN/FNCSGM (CSGHYD) or, with the
// thermal nodes, CSGMIN/NCSGMN (FFCSGM).
enum class FluidMinimum { Own, Shared };

// The stability searches, the first hydraulic solution and the Courant
// step, in three node vectors of their own (VOLC zero, so the start-up
// solution sees no volume change; RHOF, VISF), given back on return.
void search_and_solve(SinglePhaseRun& run, FluidMinimum which, const char* routine) {
  ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const int nfn = s.FLAGS(flag::kFluidNodes);
  const int nfc = s.FLAGS(flag::kLinks);
  WorkMark mark;
  Span1<double> volc = detail::take_vector(mark, nfn);
  Span1<double> rhof = detail::take_vector(mark, nfn);
  Span1<double> visf = detail::take_vector(mark, nfn);
  for (long long i = 1; i <= nfn; ++i) volc(i) = 0.0;  // no volume change at the start

  cc::CSGMIN() = SRLMAX();
  if (which == FluidMinimum::Own) cc::FCSGMN() = SRLMAX();

  PassGuard thermal_guard(routine, kLongGuard);
  for (int i = 1; i <= nnd; ++i) {
    thermal_guard.pass();
    if (s.STATUS(i) != 'D' || !(std::abs(s.CAP(i)) > 1.0e-37)) continue;
    double sumg = 0.0;
    SRGSUM(i, cc::STEFAN(), cc::TABS(), sumg);
    if (std::abs(sumg) > 1.0e-37 && cc::CSGMIN() > s.CAP(i) / sumg) {
      cc::CSGMIN() = s.CAP(i) / sumg;
      cc::NCSGMN() = i;
    }
  }

  if (run.fluid() && nfc > 0) {
    double& minimum = which == FluidMinimum::Own ? cc::FCSGMN() : cc::CSGMIN();
    int& minimum_node = which == FluidMinimum::Own ? cc::FNCSGM() : cc::NCSGMN();
    PassGuard fluid_guard(routine, kLongGuard);
    for (int j = 1; j <= nfn; ++j) {
      fluid_guard.pass();
      if (which == FluidMinimum::Own && s.FLSTT(j) == 'H') continue;
      double sumg = 0.0;
      SFGSM(j, sumg);
      if (which == FluidMinimum::Shared && s.FLSTT(j) == 'H') continue;
      if (!(std::abs(sumg) > 1.0e-37)) continue;
      const int f = fluid_index(j);
      const double mass = XRHO(s.FPRESS(j), s.FTEMP(j), s.FQUAL(j), f, nnd + j) * s.FLAF(j) * s.FLEN(j);
      const double hc = XCP(s.FPRESS(j), s.FTEMP(j), s.FQUAL(j), f, nnd + j) * mass;
      if (minimum > hc / sumg) {
        minimum = hc / sumg;
        minimum_node = nnd + j;
      }
    }
    {
      WorkMark hydraulic_mark;
      const HydraulicWork w = detail::hydraulic_work(run, hydraulic_mark, rhof, visf, volc);
      int iconv = 0, npass = 0;
      FLHYSL(w, 0, iconv, npass);
      if (which == FluidMinimum::Shared) cc::SUMFLL() += npass;
    }
    cc::DTCOUR() = SRLMAX();
    SGCOUR(s.FLEN, s.FLAF, s.FNPAIR, s.FPRESS, s.FTYPE, s.FMFLO, nfc, nnd, s.FTEMP, cc::DTCOUR(), s.FQUAL);
  }
}

void start_up(SinglePhaseRun& run, FluidMinimum which, const char* routine) {
  search_and_solve(run, which, routine);
  // After SGCOUR: the Courant step keeps the unzeroed flows.
  ModelStore& s = store();
  const int nfc = s.FLAGS(flag::kLinks);
  for (int k = 1; k <= nfc; ++k)
    if (std::abs(s.FMFLO(k)) <= cc::MINFLO()) s.FMFLO(k) = 0.0;
}

}  // namespace

void CSGHYD(SinglePhaseRun& run) { start_up(run, FluidMinimum::Own, "CSGHYD"); }
void FFCSGM(SinglePhaseRun& run) { start_up(run, FluidMinimum::Shared, "FFCSGM"); }

}  // namespace tnet::fluid
