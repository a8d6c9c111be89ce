// FGFIPS and FSUMGP: the pressure equation of the two-phase solver, one mass
// balance per fluid node with the link flows written through their
// linearised momentum and the node densities linearised in pressure and
// enthalpy.
#include <string_view>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/fluid_walk.hpp"
#include "fluids/solvers/two_phase/two_phase_flow_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/text.hpp"

namespace tnet {

namespace {

// Position in the matrix of element (r, c).
long long at(Span1<const int> IDIAG, int r, int c) { return static_cast<long long>(IDIAG(r)) - r + c; }

// The part of node i's linearised new density that does not follow its new
// pressure: rho - drdp p + drdh (h* - h).
double density_offset(int i, Span1<const double> RHO, Span1<const double> HSTAR, Span1<const double> DRDP,
                      Span1<const double> DRDH) {
  const ModelStore& s = store();
  return RHO(i) - DRDP(i) * s.FPRESS(i) + DRDH(i) * (HSTAR(i) - s.FENTH(i));
}

}  // namespace

void FSUMGP(int I, int QSWTCH, Span1<const int> INVORD, Span1<const int> IDIAG, Span1<const double> RHO,
            Span1<const double> RHO0, Span1<const double> P0, Span1<const double> HSTAR,
            Span1<const double> DRDP, Span1<const double> DRDH, const LinkCoefficients& C, Span1<double> A,
            Span1<double> X) {
  ModelStore& s = store();
  const int r = INVORD(I);
  const double dt = cc::DTIMEU();
  const double v = s.FVOL(I), rho = RHO(I);
  const double rhot = density_offset(I, RHO, HSTAR, DRDP, DRDH);

  // Storage: V (rho* - rho0)/dt + rho V FCMP (p* - p0)/dt + FVDT rho; an
  // "H" node and the quasi-steady hydraulics keep the compliance part only.
  double a = 0.0, b = 0.0;
  if (s.FLSTT(I) == 'H' || QSWTCH == 1) {
    a = s.FCMP(I) * rho * v / dt;
    b = s.FMSOR(I) + P0(I) * a - s.FVDT(I) * rho;
  } else {
    a = (s.FCMP(I) * rho + DRDP(I)) * v / dt;
    b = s.FMSOR(I) + (P0(I) * s.FCMP(I) * rho + RHO0(I) - rhot) * v / dt - s.FVDT(I) * rho;
  }

  detail::walk_links(s.FCSEQ, s.FCSP, I, "FSUMGP", [&](int j, int k) {
    if (!fluid::link_active(s.FLST(k))) return true;
    const bool end2 = s.FNPAIR(2, k) == I;
    const bool held = fluid::holds_pressure(s.FLSTT(j));
    const long long off = at(IDIAG, r, INVORD(j));
    if (s.CMTYPE(k) == fluid::kMomentumLink) {
      const double kk = C.K(k), ca = C.CA(k), cb = C.CB(k), cs = C.CS(k);
      const double rhotj = density_offset(j, RHO, HSTAR, DRDP, DRDH);
      if (end2) {
        // M = CS + CA rho_j* + CB rho_i* + K (p_j* - p_i*) enters i.
        a += kk - cb * DRDP(I);
        b += ca * rhotj + cb * rhot + cs;
        if (held) {
          b += s.FPRESS(j) * (ca * DRDP(j) + kk);
        } else {
          A(off) -= kk + ca * DRDP(j);
        }
        if (C.state(k) == fluid::kLinkLowFlow) b -= s.FMFLO(k);
      } else {
        // M = CS + CA rho_i* + CB rho_j* + K (p_i* - p_j*) leaves i.
        a += kk + ca * DRDP(I);
        b -= cs + cb * rhotj + ca * rhot;
        if (held) {
          b += s.FPRESS(j) * (kk - cb * DRDP(j));
        } else {
          A(off) += cb * DRDP(j) - kk;
        }
        if (C.state(k) == fluid::kLinkLowFlow) b += s.FMFLO(k);
      }
    } else if (s.CMTYPE(k) == fluid::kEvaporativeLink) {
      // M = CS - K p2* from end 1 to end 2.
      if (end2) {
        a += C.K(k);
        b += C.CS(k);
      } else {
        A(off) -= C.K(k);
        b -= C.CS(k);
      }
    } else {
      fatal(text::padded(fluid::kUnknownLinkKind, 250), 1, "FSUMGP");
    }
    return true;
  });

  A(IDIAG(r)) = a;
  X(r) = b;
}

void FGFIPS(int QSWTCH, int NSUB, Span1<const int> SUBEND, Span1<const double> SUBMAS, Span1<const int> ORDER,
            Span1<const int> INVORD, Span1<const int> ICOL, Span1<const int> IDIAG, Span1<const double> RHO,
            Span1<const double> RHO0, Span1<const double> P0, Span1<const double> HSTAR,
            Span1<const double> DRDP, Span1<const double> DRDH, const LinkCoefficients& C, Span1<double> A,
            Span1<double> X) {
  ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  PassGuard guard("FGFIPS", 9'999'999);
  for (int i = 1; i <= nfn; ++i) {
    guard.pass();
    if (fluid::holds_pressure(s.FLSTT(i))) {
      const int r = INVORD(i);
      A(IDIAG(r)) = 1.0;
      X(r) = s.FPRESS(i);
    } else {
      FSUMGP(i, QSWTCH, INVORD, IDIAG, RHO, RHO0, P0, HSTAR, DRDP, DRDH, C, A, X);
    }
  }
  if (QSWTCH != 1) return;

  // Quasi-steady hydraulics: the last row of each sub-network without a
  // held pressure keeps the sub-network's fluid mass in the volume it will
  // have, sum V (1 + FCMP (p* - p)) rho* = m0 (V and p the current volume
  // and pressure: the volume follows the pressure by the compliance, as
  // CVOLSP moves it), linear in p*.
  int first = 1;
  for (int sub = 1; sub <= NSUB; ++sub) {
    guard.pass();
    const int e = SUBEND(sub);
    bool held = false;
    for (int r = first; r <= e; ++r) held = held || fluid::holds_pressure(s.FLSTT(ORDER(r)));
    if (!held) {
      double rhs = 0.0;
      for (int c = ICOL(e); c <= e; ++c) {
        const int n = ORDER(c);
        const double v = s.FVOL(n);
        const double compliance = RHO(n) * s.FCMP(n);
        A(at(IDIAG, e, c)) = -v * (DRDP(n) + compliance);
        rhs += v * (DRDH(n) * (HSTAR(n) - s.FENTH(n)) + RHO(n) - s.FPRESS(n) * (DRDP(n) + compliance));
      }
      X(e) = rhs - SUBMAS(sub);
    }
    first = e + 1;
  }
}

}  // namespace tnet
