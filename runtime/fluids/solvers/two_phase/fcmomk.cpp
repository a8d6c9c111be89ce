// FCMOMK, SMFLX1, SMFLX2 and SGFLIN: the linearised momentum of the mass
// flow links of the two-phase solver.
//
// A momentum link balances the pressure difference of its ends against the
// wall friction of the two half-nodes it spans, a local loss, inertia, the
// change of momentum flux between its halves, the gravity head to the joint
// and a pressure source. Its new flow is written linear in the new
// pressures and densities of its ends: M = CS + CA rho1 + CB rho2 + K (p1 - p2).
#include <cmath>
#include <string_view>

#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/fluid_walk.hpp"
#include "fluids/solvers/common/link_services.hpp"
#include "fluids/solvers/two_phase/two_phase_flow_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/text.hpp"

namespace tnet {

namespace {

// The positive part of a mass source.
double inflow_source(double msor) { return msor > 0.0 ? msor : 0.0; }

[[noreturn]] void unknown_link_kind(std::string_view routine) {
  fatal(text::padded(fluid::kUnknownLinkKind, 250), 1, routine);
}

}  // namespace

void SMFLX1(const Block<int>& FCSEQ, const Block<int>& FCSP, const Block2<int>& FNPAIR,
            const Block<char>& FLST, const Block<double>& FMFLO, const Block<double>& FMSOR,
            const Block<char>& FLSTT, int K, double M, int N1, int N2, double A1, double A2, double R1,
            double R2, double& MF1, double& MF2) {
  // Ordinary terms first; the "Q" ends replace theirs by the table below.
  double s1 = M, s2 = M;
  const char c1 = FLSTT(N1), c2 = FLSTT(N2);
  if (c1 == 'Q') {
    if (c2 == 'S') {
      s1 = 0.0;
    } else if (c2 == 'Q') {
      double g = 0.0;
      SGFLIN(FCSEQ, FCSP, FLST, FNPAIR, K, FMFLO, N1, g);
      s1 = g + inflow_source(FMSOR(N1));
      s2 = M + inflow_source(FMSOR(N2));
    } else {
      s1 =
          detail::feeding_flow(FCSEQ, FCSP, FNPAIR, FMFLO, FLSTT, K, N1, "SMFLX1") + inflow_source(FMSOR(N1));
    }
  } else if (c2 == 'Q') {
    s2 = c1 == 'S' ? 0.0 : M + inflow_source(FMSOR(N2));
  }
  MF1 = s1 / (A1 * A1 * R1);
  MF2 = s2 / (A2 * A2 * R2);
}

void SMFLX2(const Block<int>& FCSEQ, const Block<int>& FCSP, const Block2<int>& FNPAIR,
            const Block<char>& FLST, const Block<double>& FMFLO, const Block<double>& FMSOR,
            const Block<char>& FLSTT, int K, double M, int N1, int N2, double A1, double A2, double R1,
            double R2, double& MF1, double& MF2) {
  double s1 = M, s2 = M;
  const char c1 = FLSTT(N1), c2 = FLSTT(N2);
  if (c2 == 'Q') {
    if (c1 == 'S') {
      s2 = 0.0;
    } else if (c1 == 'Q') {
      double g = 0.0;
      SGFLIN(FCSEQ, FCSP, FLST, FNPAIR, K, FMFLO, N2, g);
      s2 = g + inflow_source(FMSOR(N2));
      s1 = M + inflow_source(FMSOR(N1));
    } else {
      s2 =
          detail::feeding_flow(FCSEQ, FCSP, FNPAIR, FMFLO, FLSTT, K, N2, "SMFLX2") + inflow_source(FMSOR(N2));
    }
  } else if (c1 == 'Q') {
    s1 = c2 == 'S' ? 0.0 : M + inflow_source(FMSOR(N1));
  }
  MF1 = s1 / (A1 * A1 * R1);
  MF2 = s2 / (A2 * A2 * R2);
}

void SGFLIN(const Block<int>& FCSEQ, const Block<int>& FCSP, const Block<char>& FLST,
            const Block2<int>& FNPAIR, int K, const Block<double>& FMFLO, int N, double& SUM) {
  const bool forward = FMFLO(K) > 0.0;
  SUM = 0.0;
  detail::walk_links(FCSEQ, FCSP, N, "SGFLIN", [&](int /*other*/, int link) {
    if (FLST(link) != 'A' && FLST(link) != 'P') return true;
    if (forward) {
      if (FNPAIR(2, link) == N) SUM += FMFLO(link);
    } else if (FNPAIR(1, link) == N) {
      SUM -= FMFLO(link);
    }
    return true;
  });
}

namespace {

void clear_link(const LinkCoefficients& C, int k) { C.K(k) = C.CA(k) = C.CB(k) = C.CS(k) = 0.0; }

// The flow that a heat input CQEVL evaporates from end 1's enthalpy to the
// saturated vapour at end 2's pressure, and its slope with that pressure.
void evaporative_link(const LinkCoefficients& C, int k) {
  ModelStore& s = store();
  const double q = s.CQEVL(k);
  if (SMINDL(q)) {
    clear_link(C, k);
    return;
  }
  const int n1 = s.FNPAIR(1, k), n2 = s.FNPAIR(2, k);
  const int ifl = fluid::fluid_index(n2), node = fluid::node_number(n2);
  const double p2 = s.FPRESS(n2);
  const double ts = XTEMPS(p2, ifl, node);
  const double hv = XENTHS(p2, ts, 1.0, ifl, node);
  C.CB(k) = q / (hv - s.FENTH(n1));
  C.K(k) = LDHSDP(ifl, node, p2, 1.0) * C.CB(k) * C.CB(k) / q;
  C.CA(k) = 0.0;
  C.CS(k) = C.K(k) * p2 + s.FMFLO(k);
}

// The end e of link k as the momentum equation sees it.
struct End {
  int n;
  double A, L, D, z, V, rho, rho0, mu;
  double q;     // 1 for an end whose status is not "Q", else 0
  double e;     // 0 for an end of status "H", else 1
  double a, b;  // length and area rates of the end's volume change
};

End end_of(int n, int draws, double xdraw, Span1<const double> RHO, Span1<const double> RHO0,
           Span1<const double> VOLRAT) {
  ModelStore& s = store();
  End e{};
  e.n = n;
  e.A = s.FLAF(n);
  e.L = s.FLEN(n);
  e.D = s.FDIA(n);
  e.z = s.FZN(n);
  e.V = s.FVOL(n);
  e.rho0 = RHO0(n);
  const int ifl = fluid::fluid_index(n), node = fluid::node_number(n);
  // A drawing end carries fluid of the drawn quality instead of the node's.
  if (draws != 0) {
    e.rho = XRHO(s.FPRESS(n), s.FTEMP(n), xdraw, ifl, node);
    e.mu = XVISC(s.FPRESS(n), s.FTEMP(n), xdraw, ifl, node);
  } else {
    e.rho = RHO(n);
    e.mu = XVISC(s.FPRESS(n), s.FTEMP(n), s.FQUAL(n), ifl, node);
  }
  e.q = s.FLSTT(n) == 'Q' ? 0.0 : 1.0;
  e.e = s.FLSTT(n) == 'H' ? 0.0 : 1.0;
  if (s.FVCF(n) == 'A' && !SMINDL(e.L)) {
    e.b = VOLRAT(n) / e.L;
  } else if (s.FVCF(n) == 'L') {
    e.a = VOLRAT(n) / e.A;
  }
  return e;
}

}  // namespace

double fluid::low_flow_pressure() { return SDUNDF(cc::MINDP()) ? 0.0 : cc::MINDP(); }

void FCMOMK(int QSWTCH, Span1<const double> RHO, Span1<const double> RHO0, Span1<const double> MFLO0,
            Span1<const double> VOLRAT, const LinkCoefficients& C) {
  ModelStore& s = store();
  const int nfc = s.FLAGS(flag::kLinks);
  // Inertia and storage terms over the step; none while quasi-steady.
  const bool transient = QSWTCH != 1;
  const double dt = cc::DTIMEU(), g = cc::GRAVZ(), mindp = fluid::low_flow_pressure();
  auto over_dt = [&](double x) { return transient ? x / dt : 0.0; };

  for (int k = 1; k <= nfc; ++k) {
    if (!fluid::link_active(s.FLST(k))) {
      clear_link(C, k);
      continue;
    }
    if (s.CMTYPE(k) == fluid::kEvaporativeLink) {
      evaporative_link(C, k);
      continue;
    }
    if (s.CMTYPE(k) != fluid::kMomentumLink) unknown_link_kind("FCMOMK");

    const double m = s.FMFLO(k);
    const int n1 = s.FNPAIR(1, k), n2 = s.FNPAIR(2, k);
    const double x = s.CMFLX(k);
    const bool draws1 = s.CPHSON(1, k) == 1 && m >= 0.0 && !SMINDL(x - s.FQUAL(n1));
    const bool draws2 = !draws1 && s.CPHSON(2, k) == 1 && m < 0.0 && !SMINDL(x - s.FQUAL(n2));
    const End e1 = end_of(n1, draws1 ? 1 : 0, x, RHO, RHO0, VOLRAT);
    const End e2 = end_of(n2, draws2 ? 1 : 0, x, RHO, RHO0, VOLRAT);
    const double rho_up = m < 0.0 ? e2.rho : e1.rho;
    const double area_up = m < 0.0 ? e2.A : e1.A;

    // The joint lies half of each node's length from it.
    double zk = e1.z, rho_bar = e1.rho;
    if (!SMINDL(e1.L + e2.L)) {
      zk = (e2.z * e1.L + e1.z * e2.L) / (e1.L + e2.L);
      rho_bar = (e2.rho * e1.L + e1.rho * e2.L) / (e1.L + e2.L);
    }
    const double v = m / rho_bar;

    // Each end node contributes the friction of its half length.
    double f1 = 0.0, f2 = 0.0;
    FLFRLS(e1.A, e1.D, m, s.FFRIC(n1), e1.mu, f1);
    FLFRLS(e2.A, e2.D, m, s.FFRIC(n2), e2.mu, f2);
    const double friction = std::fabs(m) * (f1 * e1.L / (e1.rho * e1.D * e1.A * e1.A) +
                                            f2 * e2.L / (e2.rho * e2.D * e2.A * e2.A));

    if (SMINDL(s.FGP(k))) {
      clear_link(C, k);
      C.state(k) = fluid::kLinkClosed;
      continue;
    }
    const double loss = 0.5 * std::fabs(m) / (rho_up * s.FGP(k) * area_up * area_up);

    double mf1 = m / (e1.A * e1.A), mf2 = m / (e2.A * e2.A);
    if (e1.q == 0.0 || e2.q == 0.0) {
      double t1 = 0.0, t2 = 0.0;
      if (m >= 0.0) {
        SMFLX1(s.FCSEQ, s.FCSP, s.FNPAIR, s.FLST, s.FMFLO, s.FMSOR, s.FLSTT, k, m, n1, n2, e1.A, e2.A, e1.rho,
               e2.rho, t1, t2);
      } else {
        SMFLX2(s.FCSEQ, s.FCSP, s.FNPAIR, s.FLST, s.FMFLO, s.FMSOR, s.FLSTT, k, m, n1, n2, e1.A, e2.A, e1.rho,
               e2.rho, t1, t2);
      }
      if (e1.q == 0.0) mf1 = t1 * e1.rho;
      if (e2.q == 0.0) mf2 = t2 * e2.rho;
    }

    const double inertia = 0.5 * (e1.e * e1.L / e1.A + e2.e * e2.L / e2.A);
    const double a1sq = e1.A * e1.A, a2sq = e2.A * e2.A;
    const double slope = s.FDPSDV(k) / rho_up;

    const double resistance = -0.5 * v * (1.0 / a2sq - 1.0 / a1sq) + (2.0 / rho_bar) * (mf2 - mf1) +
                              over_dt(inertia) + friction + loss - slope;
    double kk = 0.0;
    if (std::fabs(m * resistance) < mindp) {
      kk = 1.0;
      C.state(k) = fluid::kLinkLowFlow;
    } else {
      kk = 1.0 / resistance;
      C.state(k) = fluid::kLinkOrdinary;
    }
    C.K(k) = kk;
    C.CB(k) =
        kk * ((e2.A * (1.0 - e2.q) * e2.a + over_dt(e2.e * e2.q * e2.V) + v) * v / a2sq - g * (e2.z - zk));
    C.CA(k) =
        kk * (g * (e1.z - zk) + (e1.A * (1.0 - e1.q) * e1.a + over_dt(e1.e * e1.q * e1.V) - v) * v / a1sq);
    C.CS(k) =
        kk * (s.FPSRC(k) + v * (e1.rho * e1.q * e1.L * e1.b / a1sq + e2.rho * e2.q * e2.L * e2.b / a2sq) +
              over_dt(inertia * MFLO0(k)) -
              over_dt(v) * (e1.rho0 * e1.q * e1.e * e1.L / e1.A + e2.rho0 * e2.q * e2.e * e2.L / e2.A) -
              m * slope);
  }
}

}  // namespace tnet
