// FCNGTK, PHSCHT and MHXSET: the enthalpy system of the two-phase solver
// and the enthalpy and quality that the links carry.
//
// Link direction in the energy balance: a link leaves node i when i is its
// first node and the flow is >= 0, or its second node and the flow is < 0;
// otherwise it enters i. A link without flow thus leaves its first node and
// enters its second.
#include <algorithm>
#include <cmath>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/fluid_walk.hpp"
#include "fluids/solvers/two_phase/two_phase_energy_impl.hpp"
#include "model/walkers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

// Sections of a fluid node's sequence (SFUNPK).
constexpr int kLinks = 1, kGL = 2, kGR = 3, kGF = 4;

// True when link k (ends n1, n2, flow m) leaves `node`.
bool leaves(int node, int n1, int n2, double m) {
  return (n1 == node && m >= 0.0) || (n2 == node && m < 0.0);
}

// Position of element (r, c) in the envelope matrix.
long long at(Span1<const int> IDIAG, int r, int c) { return static_cast<long long>(IDIAG(r)) - r + c; }

double squared(double v) { return v * v; }

double fourth(double v) { return squared(v) * squared(v); }

// Calls f(section, conductor, neighbour) for every entry of fluid node
// `node`'s sequence (thermal neighbours of status "X" passed over).
template <class F>
void walk_sequence(int node, F f) {
  const ModelStore& s = store();
  int isect = 0, iptr = 0, icond = 0, inode = 0;
  PassGuard guard("FCNGTK", fluid::kLongGuard);
  for (;;) {
    SFUNPK(0, s.FLAGS(flag::kFcseqLength), s.FLAGS(flag::kFluidNodes), s.FLAGS(flag::kThermalNodes), node,
           s.STATUS, s.FCSEQ, s.FCSP, isect, iptr, icond, inode);
    if (isect > kGF) return;
    guard.pass();
    f(isect, icond, inode);
  }
}

// The energy row of one fluid node as it is being assembled: diagonal a,
// right-hand side b, the mass balance D of the diagonal, and the flow sums
// F (now) and F0 (step start) of the node's kinetic energy.
struct Row {
  double a = 0.0, b = 0.0, D = 0.0, F = 0.0, F0 = 0.0;
};

}  // namespace

namespace fluid {

double drawn_quality(const PhaseDrawing& BAL, double XD) {
  if (!BAL.liquid_sufficient) return 1.0 - BAL.liquid_available * (1.0 - XD) / BAL.liquid_demand;
  if (!BAL.vapour_sufficient) return BAL.vapour_available * XD / BAL.vapour_demand;
  return XD;
}

}  // namespace fluid

void PHSCHT(double DT, double H, double HSOR, const Block<int>& FCSEQ, const Block<int>& FCSP,
            const Block2<int>& FNPAIR, const Block<char>& FLST, double MSOR, char STATUS, double HL,
            double HV, const Block<double>& FMFLO, double RHOV, const Block<double>& CMFLH,
            const Block<int>& CMTYPE, int NODE, const Block2<int>& CPHSON, const Block2<double>& CPHSX,
            PhaseDrawing& BAL) {
  BAL = PhaseDrawing{};
  double m_in = MSOR > 0.0 ? MSOR : 0.0;
  double hin = MSOR > 0.0 ? MSOR * HSOR : 0.0;
  detail::walk_links(FCSEQ, FCSP, NODE, "PHSCHK", [&](int /*other*/, int k) {
    if (!fluid::link_active(FLST(k))) return true;
    const double m = FMFLO(k);
    const int n1 = FNPAIR(1, k), n2 = FNPAIR(2, k);
    if ((m > 0.0 && n2 == NODE) || (m < 0.0 && n1 == NODE)) {
      m_in += std::abs(m);
      hin += (CMTYPE(k) == fluid::kMomentumLink ? CMFLH(k) : HV) * std::abs(m);
      return true;
    }
    if (CMTYPE(k) != fluid::kMomentumLink) return true;
    int end = 0;
    if (CPHSON(1, k) == 1 && m >= 0.0)
      end = 1;
    else if (CPHSON(2, k) != 0 && m < 0.0)
      end = 2;
    if (end != 0) {
      const double xd = CPHSX(end, k);
      BAL.liquid_demand += DT * (1.0 - xd) * std::abs(m);
      BAL.vapour_demand += DT * xd * std::abs(m);
      BAL.active = true;
    }
    return true;
  });

  if (fluid::holds_energy(STATUS)) {
    BAL.liquid_available = BAL.vapour_available = 1.0e20;
    BAL.liquid_sufficient = BAL.vapour_sufficient = true;
    if (H < HL || H > HV) BAL.active = false;
    return;
  }
  // The node's mass and one step of inflow, mixed.
  const double mass = m_in * DT + RHOV;
  const double hm = SMINDL(m_in) ? H : (DT * hin + RHOV * H) / mass;
  const double xm = std::max(0.0, std::min(1.0, (hm - HL) / (HV - HL)));
  BAL.liquid_available = mass * (1.0 - xm);
  BAL.vapour_available = mass * xm;
  if (hm < HL || hm > HV) {
    BAL.active = false;
    BAL.liquid_sufficient = BAL.vapour_sufficient = true;
    return;
  }
  BAL.liquid_sufficient = BAL.liquid_available - BAL.liquid_demand >= -1.0e-6 * BAL.liquid_available;
  BAL.vapour_sufficient = BAL.vapour_available - BAL.vapour_demand >= -1.0e-6 * BAL.vapour_available;
}

void MHXSET(double H, const Block<int>& FCSEQ, const Block<int>& FCSP, const Block2<int>& FNPAIR,
            const Block<char>& FLST, const Block<double>& FMFLO, const Block2<int>& CPHSON,
            const Block2<double>& CPHSX, int NODE, double HL, double HV, const PhaseDrawing& BAL, double X,
            Block<double>& CMFLH, Block<double>& CMFLX) {
  detail::walk_links(FCSEQ, FCSP, NODE, "MHXSET", [&](int /*other*/, int k) {
    if (!fluid::link_active(FLST(k))) return true;
    const int n1 = FNPAIR(1, k), n2 = FNPAIR(2, k);
    if (!leaves(NODE, n1, n2, FMFLO(k))) return true;
    const int end = n1 == NODE && FMFLO(k) >= 0.0 ? 1 : 2;
    if (!BAL.active || CPHSON(end, k) == 0) {
      CMFLH(k) = H;
      CMFLX(k) = X;
    } else {
      CMFLX(k) = fluid::drawn_quality(BAL, CPHSX(end, k));
      CMFLH(k) = HL + (HV - HL) * CMFLX(k);
    }
    return true;
  });
}

void FCNGTK(Span1<const int> INVORD, Span1<const int> IDIAG, Span1<double> A, Span1<double> B,
            Span1<const double> RHO, Span1<const double> RHO0, Span1<const double> H0, Span1<const double> P0,
            Span1<const double> AREA0, Span1<const double> MSOR0, Span1<const double> MFLO0,
            Span1<const double> VOLRAT) {
  ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const double dt = cc::DTIMEU(), stefan = cc::STEFAN(), tabs = cc::TABS(), gravz = cc::GRAVZ();

  for (int i = 1; i <= nfn; ++i) {
    const int r = INVORD(i);
    const char status = s.FLSTT(i);
    const double rho = RHO(i), vol = s.FVOL(i), area = s.FLAF(i), len = s.FLEN(i), z = s.FZN(i);
    const double h = s.FENTH(i), p = s.FPRESS(i), x = s.FQUAL(i), ms = s.FMSOR(i);
    const double ti = s.FTEMP(i);

    // The saturated enthalpies depend on the pressure alone; the node's own
    // temperature goes with it.
    const int ifl = FTYPEI(s.FTYPE(i).view());
    const double hl = XENTHS(p, ti, 0.0, ifl, nnd + i);
    const double hv = XENTHS(p, ti, 1.0, ifl, nnd + i);
    PhaseDrawing bal;
    PHSCHT(dt, h, s.FHSOR(i), s.FCSEQ, s.FCSP, s.FNPAIR, s.FLST, ms, status, hl, hv, s.FMFLO, rho * vol,
           s.CMFLH, s.CMTYPE, i, s.CPHSON, s.CPHSX, bal);

    if (fluid::holds_energy(status)) {
      A(IDIAG(r)) = 1.0;
      B(r) = h;
      MHXSET(h, s.FCSEQ, s.FCSP, s.FNPAIR, s.FLST, s.FMFLO, s.CPHSON, s.CPHSX, i, hl, hv, bal, x, s.CMFLH,
             s.CMFLX);
      continue;
    }

    // Storage and internal source.
    const double c = status == 'H' ? 0.0 : vol / dt;
    Row row;
    row.a = c * rho;
    row.b = s.FQSOR(i) + c * (p - P0(i)) + c * rho * H0(i);

    // Mass source: an inflow brings its enthalpy; a sink takes the node's
    // own (its diagonal term cancels in the balance D below).
    const double vs = ms / (rho * area);
    if (ms > 0.0) {
      row.b += ms * s.FHSOR(i) + 0.5 * ms * vs * vs;
    } else if (ms < 0.0) {
      row.a += std::abs(ms);
      row.b -= 0.5 * std::abs(ms) * vs * vs;
    }
    row.D = -ms;
    row.F = 0.5 * std::abs(ms);

    walk_sequence(i, [&](int sect, int k, int j) {
      if (sect == kLinks) {
        if (!fluid::link_active(s.FLST(k))) return;
        const int n1 = s.FNPAIR(1, k), n2 = s.FNPAIR(2, k);
        const double lj = s.FLEN(j);
        // Height of the link's joint and the volume-change share.
        const bool no_length = SMINDL(len) && SMINDL(lj);
        const double zk = no_length
                              ? s.FZN(n1)
                              : (s.FZN(n1) * s.FLEN(n2) + s.FZN(n2) * s.FLEN(n1)) / (s.FLEN(n1) + s.FLEN(n2));
        double w = 0.0;
        if (s.FVCF(i) == 'L') {
          const double rhobar = no_length ? rho : (rho * lj + RHO(j) * len) / (len + lj);
          w = 0.5 * VOLRAT(i) * rhobar;
        }
        const double mflow = s.FMFLO(k), m = std::abs(mflow);
        row.F += 0.5 * m;
        row.F0 += 0.5 * std::abs(MFLO0(k));
        const int kind = s.CMTYPE(k);

        if (leaves(i, n1, n2, mflow)) {
          row.D += m + w;
          const int end = n1 == i ? 1 : 2;
          if (bal.active && s.CPHSON(end, k) != 0) {
            s.CMFLX(k) = fluid::drawn_quality(bal, s.CPHSX(end, k));
            s.CMFLH(k) = hl + (hv - hl) * s.CMFLX(k);
            row.b -= s.CMFLH(k) * (m + w);
          } else {
            row.a += m + w;
            s.CMFLH(k) = h;
            s.CMFLX(k) = x;
          }
          if (kind == fluid::kMomentumLink) row.b -= m * (gravz * (zk - z) + 0.5 * squared(m / (rho * area)));
          return;
        }

        row.D -= m - w;
        if (kind == fluid::kMomentumLink) {
          row.b += m * (gravz * (zk - z) + 0.5 * squared(m / (RHO(j) * s.FLAF(j))));
          const int upstream_end = mflow >= 0.0 ? 1 : 2;
          if (s.CPHSON(upstream_end, k) != 1 || SMINDL(s.CMFLX(k) - s.FQUAL(j))) {
            // The upstream node's own state: implicit unless its enthalpy
            // is held.
            if (fluid::holds_energy(s.FLSTT(j)))
              row.b += s.FENTH(j) * (m - w);
            else
              A(at(IDIAG, r, INVORD(j))) -= m - w;
          } else {
            row.b += s.CMFLH(k) * (m - w);
          }
        } else if (kind == fluid::kEvaporativeLink) {
          row.b += hv * (m - w);
        } else {
          fatal(fluid::kUnknownLinkKind, 1, "FCNGTK");
        }
        return;
      }
      // Heat from the thermal neighbours at the node's current temperature.
      if (sect == kGL) {
        if (s.GLST(k) == 'A') row.b += s.GLIN(k) * (s.TEMP(j) - ti);
      } else if (sect == kGR) {
        if (s.GRST(k) == 'A') row.b += stefan * s.GRAD(k) * (fourth(s.TEMP(j) + tabs) - fourth(ti + tabs));
      } else if (k > 0 && s.GFST(k) == 'A') {
        row.b += s.GFLO(k) * (s.TEMP(j) - ti);
      }
    });

    // Change of the node's kinetic energy over the step.
    row.F0 += 0.5 * std::abs(MSOR0(i));
    row.b -=
        0.5 * c * (squared(row.F) / (rho * area * area) - squared(row.F0) / (RHO0(i) * AREA0(i) * AREA0(i)));

    row.a -= row.D;
    if (SMINDL(row.a)) {
      row.a = 1.0;
      row.b = h;
    }
    A(IDIAG(r)) = row.a;
    B(r) = row.b;
  }
}

}  // namespace tnet
