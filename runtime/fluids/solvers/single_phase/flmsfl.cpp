// FLMSFL: the new link flows of one hydraulic pass from the solved
// pressures. Every link counts unless its status is "I".
#include <cmath>

#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/link_services.hpp"
#include "fluids/solvers/single_phase/hydraulics_impl.hpp"

namespace tnet {

namespace {

// |v| with the sign of m (positive for m = 0).
double with_sign_of(double v, double m) { return m < 0.0 ? -std::fabs(v) : std::fabs(v); }

constexpr int kContinuityPasses = 10;

}  // namespace

void FLMSFL(Block<double>& FMFLO, Span1<const double> SCON, const Block<char>& FLST, const Block<int>& FCSEQ,
            const Block<int>& FCSP, const Block<double>& FMSOR, const Block2<int>& FNPAIR,
            const Block<char>& FLSTT, Span1<const int> LSTATE, double MINDP, double MINFLO, int NFC,
            int /*NFN*/, const Block<double>& FPRESS, Span1<const double> KCON, double DAMPM, int& NRLXMC,
            double& RELXMC) {
  RELXMC = 0.0;
  NRLXMC = 0;
  bool low_flow = false;
  for (int k = 1; k <= NFC; ++k) {
    if (FLST(k) == 'I') continue;
    const double m = FMFLO(k);
    if (LSTATE(k) == fluid::kLinkOrdinary) {
      const double mnew = SCON(k) + KCON(k) * (FPRESS(FNPAIR(1, k)) - FPRESS(FNPAIR(2, k)));
      MFCHK(k, MINFLO, mnew, m, NRLXMC, RELXMC);
      FMFLO(k) = m + DAMPM * (mnew - m);
    } else if (LSTATE(k) == fluid::kLinkClosed) {
      MFCHK(k, MINFLO, 0.0, m, NRLXMC, RELXMC);
      FMFLO(k) = 0.0;
    } else if (LSTATE(k) == fluid::kLinkLowFlow) {
      low_flow = true;
    }
  }
  if (!low_flow) return;

  // Continuity: a low-flow link carries what its free ends need to balance
  // (the mean of the two estimates when both ends are free). Flows set
  // earlier in a pass serve the links after them.
  auto is_low_flow = [&](int k) { return FLST(k) != 'I' && LSTATE(k) == fluid::kLinkLowFlow; };
  for (int pass = 1; pass <= kContinuityPasses; ++pass) {
    for (int k = 1; k <= NFC; ++k) {
      if (!is_low_flow(k)) continue;
      const int n1 = FNPAIR(1, k), n2 = FNPAIR(2, k);
      const double m = FMFLO(k);
      double v1 = 0.0, v2 = 0.0, c1 = 0.0, c2 = 0.0;
      if (!fluid::holds_pressure(FLSTT(n1))) {
        v1 = MFCONS(FCSEQ, FCSP, FNPAIR, FLST, FMFLO, FMSOR, k, n1);
        c1 = 1.0;
      }
      if (!fluid::holds_pressure(FLSTT(n2))) {
        v2 = MFCONS(FCSEQ, FCSP, FNPAIR, FLST, FMFLO, FMSOR, k, n2);
        c2 = 1.0;
      }
      double mnew = m;
      if (c1 + c2 == 0.0) {
        const double d = (FPRESS(n1) - FPRESS(n2)) - SCON(k);
        if (std::fabs(d) >= MINDP) mnew = d < 0.0 ? -1.0e10 : 1.0e10;
      } else {
        mnew = (c1 * v1 - c2 * v2) / (c1 + c2);
      }
      if (pass == kContinuityPasses) MFCHK(k, MINFLO, mnew, m, NRLXMC, RELXMC);
      FMFLO(k) = mnew;
    }
  }

  // A link still out of balance grows in the direction of its flow.
  for (int k = 1; k <= NFC; ++k) {
    if (!is_low_flow(k)) continue;
    const double d = (FPRESS(FNPAIR(1, k)) - FPRESS(FNPAIR(2, k))) - SCON(k);
    if (std::fabs(d) < MINDP) continue;
    const double m = FMFLO(k);
    const double mnew = std::fabs(m) >= MINFLO ? m * ((std::fabs(d) - MINDP) / 1000.0 + 1.0)
                                               : with_sign_of(100.0 * MINFLO, m);
    MFCHK(k, MINFLO, mnew, m, NRLXMC, RELXMC);
    FMFLO(k) = m + DAMPM * (mnew - m);
  }
}

}  // namespace tnet
