// FLHYSL and FLHYAS: one single-phase hydraulic solution and its iteration.
#include <cmath>
#include <cstdio>
#include <string>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/envelope.hpp"
#include "fluids/solvers/common/link_services.hpp"
#include "fluids/solvers/single_phase/hydraulics_impl.hpp"
#include "model_program.hpp"
#include "solvers/node_fatal.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

// The number of FLHYSL's FATAL ERROR on a mass flow that is not a number.
constexpr int kFlowNotANumber = 1;

// Density and viscosity of every fluid node at its state.
void node_properties(const HydraulicWork& W, const char* routine) {
  ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  PassGuard guard(routine, fluid::kLongGuard);
  for (int i = 1; i <= nfn; ++i) {
    guard.pass();
    const int ifluid = fluid::fluid_index(i);
    const int node = fluid::node_number(i);
    W.visf(i) = XVISC(s.FPRESS(i), s.FTEMP(i), s.FQUAL(i), ifluid, node);
    W.rhof(i) = XRHO(s.FPRESS(i), s.FTEMP(i), s.FQUAL(i), ifluid, node);
  }
}

// The zero-pivot text: the running solver, the failing routine, and the
// submodel and user number of the failing fluid node, in 170 characters.
std::string zero_pivot_text(std::string_view routin, int node) {
  ModelStore& s = store();
  char number[16];
  std::snprintf(number, sizeof number, "%9d", s.FNUMB(node));
  std::string text;
  text += cc::MODULE().view();
  text += ": Zero divide in matrix solution for ";
  text += "pressure@Error ocurred in routine ";
  text += routin;
  text += " : Check boundary node definitions : Model=";
  text += s.NAMM(SMODND(node)).view();
  text += ",Node=";
  text += number;
  return text::padded(text, 170);
}

}  // namespace

void FLHYSL(const HydraulicWork& W, int ITRANS, int& ICONV, int& NPASS) {
  ModelStore& s = store();
  ICONV = 0;
  NPASS = 0;
  const int nfn = s.FLAGS(flag::kFluidNodes);
  for (int i = 1; i <= nfn; ++i) W.pressure(i) = s.FPRESS(i);
  node_properties(W, "FLHYSL");
  int passes = 0, msgno = 0;
  FLHYAS(W, ITRANS, passes, msgno);
  NPASS += passes;
  // A flow that is not a number makes every temperature it reaches one: it
  // ends the run here, named as the cause.
  for (int k = 1; k <= s.FLAGS(flag::kLinks); ++k)
    if (fluid::link_active(s.FLST(k)) && !std::isfinite(s.FMFLO(k)))
      solver::node_fatal(
          std::string(cc::MODULE().trim()) + ": Mass flow is not a number@The first node of the link: ",
          fluid::node_number(s.FNPAIR(1, k)), kFlowNotANumber, "FLHYSL");
  if (cc::RELXMC() < cc::RELXMA()) ICONV = 1;
}

void FLHYAS(const HydraulicWork& W, int ITRANS, int& NPASS, int& MSGNO) {
  ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  const int nfc = s.FLAGS(flag::kLinks);
  NPASS = 0;
  MSGNO = 0;
  STSOLT(fluid::kFluid);
  PassGuard guard("FLHYAS", fluid::kLongGuard);
  for (;;) {
    guard.pass();
    ++NPASS;
    V10001();
    FLHYCF(W, ITRANS);
    double dmax = 0.0;
    int node = 0;
    char routin[6];
    FHSKSV(W.matrix, nfn, W.size, W.rhs, W.pressure, dmax, node, routin, W.ordering);
    if (node != 0) {
      MSGNO = 1;
      fatal(zero_pivot_text(std::string_view(routin, sizeof routin), node), MSGNO, "FLHYAS");
    }
    CVOLSP(s.FCMP, nfn, W.pressure, s.FPRESS, ITRANS, cc::DTIMEU(), s.FVCF, W.volc, s.FDIA, s.FLEN, s.FLAF,
           s.FVOL);
    int copy_error = 0;
    SCOPYD(W.pressure.span(), nfn, copy_error, s.FPRESS.all());
    FLMSFL(s.FMFLO, W.scon, s.FLST, s.FCSEQ, s.FCSP, s.FMSOR, s.FNPAIR, s.FLSTT, W.link_state, cc::MINDP(),
           cc::MINFLO(), nfc, nfn, s.FPRESS, W.kcon, cc::DAMPM(), cc::NRLXMC(), cc::RELXMC());
    const bool converged = cc::RELXMC() < cc::RELXMA() && !(ITRANS == 1 && NPASS == 1);
    if (converged || NPASS >= cc::NLOOPH()) break;
    node_properties(W, "FLHYAS");
  }
  STSOLT(fluid::kWhole);
}

}  // namespace tnet
