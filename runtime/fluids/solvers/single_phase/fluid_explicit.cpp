// The explicit fluid-node scheme of FLTNTF: the forward-difference update
// FSFDIF of the capacitive nodes and the balance passes FSTARF over the nodes
// without storage, both driven by FSTNEW.
#include <cmath>

#include "diagnostics/guard.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "fluids/solvers/single_phase/fluid_schemes_impl.hpp"
#include "fluids/solvers/single_phase/heat_balance_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// Heat capacity of node i's contents at its pressure and temperature t.
struct Contents {
  double rho, cp, m;
};

Contents contents_at(int i, double t) {
  const ModelStore& s = store();
  const int f = fluid::fluid_index(i);
  const int node = fluid::node_number(i);
  Contents c{};
  c.rho = XRHO(s.FPRESS(i), t, s.FQUAL(i), f, node);
  c.cp = XCP(s.FPRESS(i), t, s.FQUAL(i), f, node);
  c.m = s.FLAF(i) * c.rho * s.FLEN(i);
  return c;
}

}  // namespace

void FSFDIF(const fluid::FluidSchemeVectors& v, double DT, fluid::TimeLag& lag) {
  const int slot = fluid::advance_time_lag(lag, v.t0.span(), v.f0.span(), DT);
  fluid::forward_fluid_nodes(v, DT, lag, slot);
}

void fluid::forward_fluid_nodes(const FluidSchemeVectors& v, double DT, TimeLag& lag, int slot) {
  const ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const double tabs = cc::TABS();
  const bool lagged = lag.active();

  PassGuard guard("FSFDIF", fluid::kLongGuard);
  for (int i = 1; i <= nfn; ++i) {
    guard.pass();
    if (!fluid::stores_energy(s.FLSTT(i))) continue;
    double g = 0.0, gt = 0.0;
    FSFGSM(i, v.t0.span(), v.f0.span(), cc::STEFAN(), tabs, g, gt);
    if (!(std::abs(g) > 1.0e-37)) continue;
    // fn(i) still holds the start value here.
    const Contents c = contents_at(i, v.fn(i));
    const double vdot = v.volc(i);
    const double m0 = c.m - c.rho * vdot * DT;
    const double t0a = v.f0(i) + tabs;
    double r = DT / (c.m * c.cp);
    double qin = gt;
    if (lagged) {
      const double w = fluid::node_throughput(i);
      fluid::record_inlet(lag, slot, lag.clock - DT, i, gt / g);
      // Without throughput the residence time has no bound and the delayed
      // form 1 / (W cp) would be infinite: the node keeps the form without
      // delay.
      if (!SMINDL(w)) {
        int k = 0;
        double td = 0.0;
        SGTDEL(slot, lag.nhist, lag.clock, nfn, i, c.m / w, k, td, lag.history);
        if (k < lag.nhist) {
          r = 1.0 / (w * c.cp);
          qin = td * g;
        }
      }
    }
    v.fn(i) = (m0 / c.m) * t0a + r * (s.FQSOR(i) + qin - (g - c.cp * c.rho * vdot) * t0a) - tabs;

    const Contents after = contents_at(i, v.fn(i));
    const double ratio = after.cp * after.rho * s.FLAF(i) * s.FLEN(i) / g;
    if (ratio < cc::CSGMIN()) {
      cc::CSGMIN() = ratio;
      cc::NCSGMN() = nnd + i;
    }
  }
}

void FSTARF(const fluid::FluidSchemeVectors& v) {
  const ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  const double tabs = cc::TABS();
  cc::NFRLXC() = 0;
  cc::FRLXCC() = 0.0;
  PassGuard guard("FSTARF");
  for (int i = 1; i <= nfn; ++i) {
    guard.pass();
    if (s.FLSTT(i) != 'H') continue;
    double g = 0.0, gt = 0.0, gr = 0.0, grt4 = 0.0;
    SFGSUM(1, i, v.tp.span(), Span1<const double>(v.fn).span(), cc::STEFAN(), tabs, g, gt, gr, grt4);
    if (SMINDL(g) && SMINDL(gr)) continue;
    const double d = fluid::detail::balance_step(s.FQSOR(i), g, gt, gr, grt4, v.fn(i) + tabs);
    v.fn(i) += d;
    if (std::abs(d) > cc::FRLXCC()) {
      cc::FRLXCC() = std::abs(d);
      cc::NFRLXC() = i;
    }
  }
}

}  // namespace tnet
