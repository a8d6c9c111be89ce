// FLHYCF, SFMOFL and FAMATY: the linearised single-phase link equations and
// the assembly of the nodes' steady mass balances.
//
// A link's momentum balance R M = (p1 - p2) + source is written as
// M = S + K (p1 - p2) with K = 1/R and S = K x source. Its resistance holds
// the wall friction of the two half-nodes it spans, the local loss, the
// change of momentum flux and the pressure-source slope; its source the
// pressure source and the gravity head along X, Y and Z. Densities are
// fixed for the pass.
#include <cmath>

#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/fluid_walk.hpp"
#include "fluids/solvers/common/link_services.hpp"
#include "fluids/solvers/single_phase/hydraulics_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

// Position in the matrix of element (r, c).
inline long long at(Span1<const int> IDIAG, int r, int c) { return static_cast<long long>(IDIAG(r)) - r + c; }

}  // namespace

void SFMOFL(const Block<int>& FCSEQ, const Block<int>& FCSP, const Block2<int>& FNPAIR,
            const Block<char>& FLSTT, int K, double M, int N1, int N2, double A1, double A2, double R1,
            double R2, double& O1, double& O2, double& O3, double& O4) {
  const double q1 = 1.0 / (R1 * A1 * A1);
  const double q2 = 1.0 / (R2 * A2 * A2);
  const char s1 = FLSTT(N1), s2 = FLSTT(N2);
  O1 = q1;
  O2 = 0.0;
  O3 = q2;
  O4 = 0.0;
  if (M <= 0.0) {
    if (s2 == 'Q') {
      O3 = 0.0;
      if (s1 != 'S') {
        const double mk = detail::feeding_flow(FCSEQ, FCSP, FNPAIR, store().FMFLO, FLSTT, K, N2, "SFMOFL");
        O4 = mk * mk * q2;
      }
    } else if (s2 == 'S' && s1 == 'Q') {
      O1 = 0.0;
    }
  } else {
    if (s1 == 'Q') {
      O1 = 0.0;
      if (s2 != 'S') {
        const double mk = detail::feeding_flow(FCSEQ, FCSP, FNPAIR, store().FMFLO, FLSTT, K, N1, "SFMOFL");
        O2 = mk * mk * q1;
      }
    } else if (s1 == 'S' && s2 == 'Q') {
      O3 = 0.0;
    }
  }
}

void FAMATY(Span1<const int> IDIAG, double S, const Block<char>& FLSTT, int N1, int LSTATE, double M,
            Span1<const int> INVORD, int /*NFN*/, const Block<double>& FPRESS, int N2, double K, int /*SIZE*/,
            Span1<double> A, Span1<double> B) {
  const int r1 = INVORD(N1), r2 = INVORD(N2);
  const double m = LSTATE < 0 ? M : 0.0;
  auto identity = [&](int r, int n) {
    A(IDIAG(r)) = 1.0;
    B(r) = FPRESS(n);
  };
  if (fluid::holds_pressure(FLSTT(N1))) {
    identity(r1, N1);
    if (fluid::holds_pressure(FLSTT(N2))) {
      identity(r2, N2);
    } else {
      A(IDIAG(r2)) -= K;
      B(r2) -= S + FPRESS(N1) * K + m;
    }
  } else if (fluid::holds_pressure(FLSTT(N2))) {
    A(IDIAG(r1)) -= K;
    B(r1) += S - FPRESS(N2) * K + m;
    identity(r2, N2);
  } else {
    A(IDIAG(r1)) -= K;
    A(IDIAG(r2)) -= K;
    A(at(IDIAG, r1, r2)) += K;
    A(at(IDIAG, r2, r1)) += K;
    B(r1) += S + m;
    B(r2) -= S + m;
  }
}

void FLHYCF(const HydraulicWork& W, int ITRANS) {
  ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  const int nfc = s.FLAGS(flag::kLinks);
  const Span1<const int> diag = W.diag(), inverse = W.inverse(), order = W.order();
  const double gx = cc::GRAVX(), gy = cc::GRAVY(), gz = cc::GRAVZ(), mindp = cc::MINDP();

  for (int r = 1; r <= nfn; ++r) {
    W.matrix(diag(r)) = 0.0;
    W.rhs(r) = 0.0;
  }

  for (int k = 1; k <= nfc; ++k) {
    if (!fluid::link_active(s.FLST(k))) continue;
    const int n1 = s.FNPAIR(1, k), n2 = s.FNPAIR(2, k);
    const double m = s.FMFLO(k);
    const double a1 = s.FLAF(n1), a2 = s.FLAF(n2);
    const double l1 = s.FLEN(n1), l2 = s.FLEN(n2);
    const double r1 = W.rhof(n1), r2 = W.rhof(n2);
    double f1 = 0.0, f2 = 0.0;
    FLFRLS(a1, s.FDIA(n1), m, s.FFRIC(n1), W.visf(n1), f1);
    FLFRLS(a2, s.FDIA(n2), m, s.FFRIC(n2), W.visf(n2), f2);
    const double friction = f1 * l1 / (r1 * s.FDIA(n1) * a1 * a1) + f2 * l2 / (r2 * s.FDIA(n2) * a2 * a2);
    const double ru = m <= 0.0 ? r2 : r1;
    const double au = m <= 0.0 ? a2 : a1;

    double kk = 0.0, ss = 0.0;
    int state = fluid::kLinkClosed;
    if (!SMINDL(s.FGP(k))) {
      const double loss = 1.0 / (2.0 * s.FGP(k) * ru * au * au);
      const double area = (a1 * a1 - a2 * a2) / (2.0 * ru * a1 * a1 * a2 * a2);
      double o1 = 0.0, o2 = 0.0, o3 = 0.0, o4 = 0.0;
      SFMOFL(s.FCSEQ, s.FCSP, s.FNPAIR, s.FLSTT, k, m, n1, n2, a1, a2, r1, r2, o1, o2, o3, o4);
      // The joint lies half of each node's length from it.
      double xk = s.FXN(n1), yk = s.FYN(n1), zk = s.FZN(n1);
      if (!SMINDL(l1 + l2)) {
        const double w = l1 / (l1 + l2);
        xk += w * (s.FXN(n2) - s.FXN(n1));
        yk += w * (s.FYN(n2) - s.FYN(n1));
        zk += w * (s.FZN(n2) - s.FZN(n1));
      }
      const double resistance = std::fabs(m) * (friction + loss) - m * (o1 + area - o3) - s.FDPSDV(k) / ru;
      const double source = s.FPSRC(k) + gz * (r1 * (s.FZN(n1) - zk) - r2 * (s.FZN(n2) - zk)) +
                            gy * (r1 * (s.FYN(n1) - yk) - r2 * (s.FYN(n2) - yk)) +
                            gx * (r1 * (s.FXN(n1) - xk) - r2 * (s.FXN(n2) - xk)) + (o2 - o4) -
                            m * s.FDPSDV(k) / ru;
      if (std::fabs(m * resistance) < mindp) {
        kk = -1.0;
        state = fluid::kLinkLowFlow;
      } else {
        kk = 1.0 / resistance;
        state = fluid::kLinkOrdinary;
      }
      ss = kk * source;
    }
    W.kcon(k) = kk;
    W.scon(k) = ss;
    W.link_state(k) = state;
    FAMATY(diag, ss, s.FLSTT, n1, state, m, inverse, nfn, s.FPRESS, n2, kk, W.size, W.matrix, W.rhs);
  }

  for (int r = 1; r <= nfn; ++r) {
    const int n = order(r);
    if (!SMINDL(W.matrix(diag(r)))) {
      if (!fluid::holds_pressure(s.FLSTT(n))) {
        W.rhs(r) -= s.FMSOR(n);
        if (ITRANS == 1) W.rhs(r) += W.volc(n) * W.rhof(n);
      }
    } else {
      W.matrix(diag(r)) = 1.0;
      W.rhs(r) = s.FPRESS(n);
    }
  }
}

}  // namespace tnet
