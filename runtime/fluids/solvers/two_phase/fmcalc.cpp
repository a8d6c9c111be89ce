// FMCALC and MFCONT: the new link flows of one pass of the two-phase solver
// from the solved pressures. Ordinary and evaporative links move by DAMPM^2
// towards their new flow; a link whose pressure imbalance is too small to
// define a flow takes what continuity at its free ends asks of it.
#include <cmath>

#include "diagnostics/messages.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/link_services.hpp"
#include "fluids/solvers/two_phase/two_phase_flow_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/text.hpp"

namespace tnet {

double MFCONT(const Block<int>& FCSEQ, const Block<int>& FCSP, const Block2<int>& FNPAIR,
              const Block<char>& FLST, const Block<double>& FMFLO, const Block<double>& FMSOR, int K, int N,
              Span1<const double> DRDP, Span1<const double> DRDH, double DT, Span1<const double> H0,
              Span1<const double> HSTAR, Span1<const double> P0, Span1<const double> PSTAR,
              const Block<double>& FVOL) {
  return MFCONS(FCSEQ, FCSP, FNPAIR, FLST, FMFLO, FMSOR, K, N) -
         FVOL(N) * (DRDP(N) * (PSTAR(N) - P0(N)) + DRDH(N) * (HSTAR(N) - H0(N))) / DT;
}

namespace {

constexpr int kContinuityPasses = 10;
constexpr double kUnboundedFlow = 1.0e10;

// |v| with the sign of m (positive for m = 0).
double with_sign_of(double v, double m) { return m < 0.0 ? -std::fabs(v) : std::fabs(v); }

}  // namespace

void FMCALC(int QSWTCH, Span1<const double> RHO, Span1<const double> DRDP, Span1<const double> DRDH,
            Span1<const double> P0, Span1<const double> H0, Span1<const double> PSTAR,
            Span1<const double> HSTAR, const LinkCoefficients& C) {
  ModelStore& s = store();
  const int nfc = s.FLAGS(flag::kLinks);
  const double damp = cc::DAMPM(), mindp = fluid::low_flow_pressure(), minflo = cc::MINFLO(),
               dt = cc::DTIMEU();
  double& relxmc = cc::RELXMC();
  int& nrlxmc = cc::NRLXMC();
  relxmc = 0.0;
  nrlxmc = 0;

  // The new density of node n at its solved pressure and enthalpy.
  auto new_density = [&](int n) {
    return RHO(n) + DRDP(n) * (PSTAR(n) - s.FPRESS(n)) + DRDH(n) * (HSTAR(n) - s.FENTH(n));
  };
  // The pressure imbalance of a low-flow link (whose K is 1).
  auto imbalance = [&](int k) {
    const int n1 = s.FNPAIR(1, k), n2 = s.FNPAIR(2, k);
    return C.CS(k) + C.CA(k) * new_density(n1) + C.CB(k) * new_density(n2) + (PSTAR(n1) - PSTAR(n2));
  };
  auto is_low_flow = [&](int k) {
    return fluid::link_active(s.FLST(k)) && s.CMTYPE(k) == fluid::kMomentumLink &&
           C.state(k) == fluid::kLinkLowFlow;
  };

  bool low_flow = false;
  for (int k = 1; k <= nfc; ++k) {
    if (!fluid::link_active(s.FLST(k))) continue;
    double& m = s.FMFLO(k);
    if (s.CMTYPE(k) == fluid::kMomentumLink) {
      if (C.state(k) == fluid::kLinkOrdinary) {
        const int n1 = s.FNPAIR(1, k), n2 = s.FNPAIR(2, k);
        const double mnew = C.CS(k) + C.CA(k) * new_density(n1) + C.CB(k) * new_density(n2) +
                            C.K(k) * (PSTAR(n1) - PSTAR(n2));
        MFCHK(k, minflo, mnew, m, nrlxmc, relxmc);
        m += damp * damp * (mnew - m);
      } else if (C.state(k) == fluid::kLinkClosed) {
        MFCHK(k, minflo, 0.0, m, nrlxmc, relxmc);
        m = 0.0;
      } else {
        low_flow = true;
      }
    } else if (s.CMTYPE(k) == fluid::kEvaporativeLink) {
      const double mnew = C.CB(k);
      MFCHK(k, minflo, mnew, m, nrlxmc, relxmc);
      m += damp * damp * (mnew - m);
    } else {
      fatal(text::padded(fluid::kUnknownLinkKind, 250), 1, "FMCALC");
    }
  }
  if (!low_flow) return;

  // Continuity: a low-flow link carries what its free ends need to balance
  // (the mean of the two estimates when both are free). Flows set earlier
  // in a pass serve the links after it.
  auto continuity = [&](int k, int n) {
    return QSWTCH == 1 ? MFCONS(s.FCSEQ, s.FCSP, s.FNPAIR, s.FLST, s.FMFLO, s.FMSOR, k, n)
                       : MFCONT(s.FCSEQ, s.FCSP, s.FNPAIR, s.FLST, s.FMFLO, s.FMSOR, k, n, DRDP, DRDH, dt, H0,
                                HSTAR, P0, PSTAR, s.FVOL);
  };
  for (int pass = 1; pass <= kContinuityPasses; ++pass) {
    for (int k = 1; k <= nfc; ++k) {
      if (!is_low_flow(k)) continue;
      const int n1 = s.FNPAIR(1, k), n2 = s.FNPAIR(2, k);
      double& m = s.FMFLO(k);
      double v1 = 0.0, v2 = 0.0, c1 = 0.0, c2 = 0.0;
      if (!fluid::holds_pressure(s.FLSTT(n1))) {
        v1 = continuity(k, n1);
        c1 = 1.0;
      }
      if (!fluid::holds_pressure(s.FLSTT(n2))) {
        v2 = continuity(k, n2);
        c2 = 1.0;
      }
      double mnew = m;
      if (c1 + c2 == 0.0) {
        const double d = imbalance(k);
        if (std::fabs(d) >= mindp) mnew = d < 0.0 ? -kUnboundedFlow : kUnboundedFlow;
      } else {
        mnew = (c1 * v1 - c2 * v2) / (c1 + c2);
      }
      if (pass == kContinuityPasses) MFCHK(k, minflo, mnew, m, nrlxmc, relxmc);
      m = mnew;
    }
  }

  // A link still out of balance grows in the direction of its flow, damped
  // once.
  for (int k = 1; k <= nfc; ++k) {
    if (!is_low_flow(k)) continue;
    const double d = imbalance(k);
    if (std::fabs(d) < mindp) continue;
    double& m = s.FMFLO(k);
    const double mnew = std::fabs(m) >= minflo ? m * ((std::fabs(d) - mindp) / 1000.0 + 1.0)
                                               : with_sign_of(100.0 * minflo, m);
    MFCHK(k, minflo, mnew, m, nrlxmc, relxmc);
    m += damp * (mnew - m);
  }
}

}  // namespace tnet
