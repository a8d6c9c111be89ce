// SNFE, SCPRHO and SGMCIM: the fluid-side quantities the single-phase time
// loops prepare for the temperature schemes.
#include <cmath>

#include "diagnostics/guard.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/initial_states.hpp"
#include "fluids/solvers/single_phase/fluid_schemes_impl.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet {

void SNFE(Span1<double> X) {
  ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  PassGuard guard("SNFE", fluid::kLongGuard);
  for (int i = 1; i <= nfn; ++i) {
    guard.pass();
    const int f = fluid::fluid_index(i);
    const int node = fluid::node_number(i);
    X(i) = XGXPT(s.FPRESS(i), s.FTEMP(i), f, node);
    s.FENTH(i) = XENTH(s.FPRESS(i), s.FTEMP(i), X(i), f, node);
    // The enthalpy of the solved state; its quality, regime and a source's
    // enthalpy are the two-phase solver's to complete. The state stored is
    // the solver's, never a change of model code's for the two-phase solver.
    mark_fluid_state_solved(i);
    run_state().formed_fluid_states.note_solved(i, fluid::held_values(i));
  }
}

void SCPRHO(Span1<double> CPF, Span1<double> RHOF) {
  const ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  for (int i = 1; i <= nfn; ++i) {
    const int f = fluid::fluid_index(i);
    const int node = fluid::node_number(i);
    CPF(i) = XCP(s.FPRESS(i), s.FTEMP(i), s.FQUAL(i), f, node);
    RHOF(i) = XRHO(s.FPRESS(i), s.FTEMP(i), s.FQUAL(i), f, node);
  }
}

void SGMCIM(Span1<const double> CPF, int NFC) {
  ModelStore& s = store();
  PassGuard guard("SGMCIM");
  for (int k = 1; k <= NFC; ++k) {
    guard.pass();
    s.FGM(k) = std::abs(s.FMFLO(k)) * (CPF(s.FNPAIR(1, k)) + CPF(s.FNPAIR(2, k))) / 2.0;
  }
}

}  // namespace tnet
