// The implicit fluid-node schemes of FLTMTS and FLTNTS: the set-up SFSTAB,
// the node update SFCALC and the passes SFWBKF (FLTMTS, through SNEWTF) and
// SFBKFS (FLTNTS, inside FLTNIM's passes).
#include <cmath>
#include <limits>

#include "diagnostics/guard.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "fluids/solvers/single_phase/fluid_schemes_impl.hpp"
#include "fluids/solvers/single_phase/heat_balance_impl.hpp"
#include "model_program.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

using fluid::FluidSchemeVectors;

// "R" and "K" keep their temperature; "H" has no thermal storage.
bool held(char status) { return fluid::holds_energy(status); }
bool no_storage(char status) { return status == 'H'; }

// The storage quantities of capacitive node i over the step dt: mass m,
// capacity c = m cp, the start-of-step capacity c0 = cp (m - rho V' dt) and
// the advective term of the volume change rho cp V'.
struct Storage {
  double rho, cp, vdot, m, c, c0, rcv;
};

// Whether capacitive node i takes the backward-Euler form: under that
// choice, when its residence time m / W is shorter than the step (no
// throughput: an unbounded residence time).
bool backward_euler(fluid::ShortResidence mode, int i, double m, double dt) {
  if (mode != fluid::ShortResidence::backward_euler) return false;
  const double w = fluid::node_throughput(i);
  return !SMINDL(w) && m / w < dt;
}

Storage storage_of(const FluidSchemeVectors& v, int i, double dt) {
  const ModelStore& s = store();
  Storage st{};
  st.rho = v.rhof(i);
  st.cp = v.cpf(i);
  st.vdot = v.volc(i);
  st.m = st.rho * s.FLAF(i) * s.FLEN(i);
  st.c = st.m * st.cp;
  st.c0 = st.cp * (st.m - st.rho * st.vdot * dt);
  st.rcv = st.rho * st.cp * st.vdot;
  return st;
}

// A capacitive node's start-of-step net flow from its sums g, gt at the
// step's start, t0a its absolute start temperature.
double start_flow(const Storage& st, double g, double gt, double t0a) {
  if (SMINDL(g)) return t0a * st.rcv;
  return t0a * (st.rcv - g) + gt;
}

// The four node sums of fluid node i from the pass vectors.
struct Sums {
  double g = 0.0, gt = 0.0, gr = 0.0, grt4 = 0.0;
  [[nodiscard]] bool any() const { return !SMINDL(g) || !SMINDL(gr); }
};

Sums pass_sums(const FluidSchemeVectors& v, int i) {
  Sums x;
  SFGSUM(1, i, v.tp.span(), Span1<const double>(v.fn).span(), cc::STEFAN(), cc::TABS(), x.g, x.gt, x.gr,
         x.grt4);
  return x;
}

double balance_step(double q, const Sums& x, double ta) {
  return fluid::detail::balance_step(q, x.g, x.gt, x.gr, x.grt4, ta);
}

// The predictor and N0 of capacitive node i with the transport time lag:
// the inlet temperature of the step enters at its delayed value.
void lagged_predictor(const FluidSchemeVectors& v, fluid::TimeLag& lag, int s, int i, double g, double gt,
                      const Storage& st, double dt, double t0a) {
  const ModelStore& m = store();
  const double w = fluid::node_throughput(i);
  const double inlet = gt / g;
  fluid::record_inlet(lag, s, lag.clock - dt, i, inlet);
  const int s2 = fluid::next_slot(lag, s);
  // No throughput: an unbounded residence time, so the target lies before
  // the run and the newest entry (this step's inlet) applies.
  const double tau = SMINDL(w) ? std::numeric_limits<double>::infinity() : st.m / w;
  fluid::record_inlet(lag, s2, lag.clock, i, inlet);
  int k = 0;
  double td = 0.0;
  SGTDEL(s2, lag.nhist, lag.clock, lag.rows() - 1, i, tau, k, td, lag.history);
  double a = 0.0, qin = 0.0;
  if (k < lag.nhist) {
    a = st.cp * w;
    qin = td * g;
  } else {
    a = st.c / dt;
    qin = gt;
  }
  const double d = a + g - st.rcv;
  v.n0(i) = t0a * (st.rcv - g) + qin;
  v.fn(i) = (m.FQSOR(i) + qin + a * t0a) / d - cc::TABS();
}

}  // namespace

void SFSTAB(const FluidSchemeVectors& v, fluid::TimeLag& lag, int& NITER, double& CSGMN, int& NCSGM,
            fluid::ShortResidence SHORT) {
  const ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const double dt = cc::DTIMEU();
  const double tabs = cc::TABS();
  NITER = 1;
  const int slot = fluid::advance_time_lag(lag, v.t0.span(), v.f0.span(), dt);
  const bool lagged = lag.active();

  if (SHORT == fluid::ShortResidence::crank_nicolson && !lagged) lag.record_sources();
  PassGuard capacitive("SFSTAB");
  for (int i = 1; i <= nfn; ++i) {
    capacitive.pass();
    const char st_letter = s.FLSTT(i);
    if (!fluid::stores_energy(st_letter)) continue;
    double g = 0.0, gt = 0.0;
    FSFGSM(i, v.t0.span(), v.f0.span(), cc::STEFAN(), tabs, g, gt);
    const Storage st = storage_of(v, i, dt);
    const double t0a = v.f0(i) + tabs;
    if (SMINDL(g)) {
      // Nothing flows or conducts in at the step start: the node keeps its
      // temperature, but its start-of-step net flow is still defined (no
      // coupling term), so that a coupling that VARIABLES1 switches on
      // during the passes does not meet an old value.
      v.n0(i) = t0a * st.rcv;
      continue;
    }
    // The lag keeps every node's inlet history, so that a node whose flow
    // slows down finds it; a node swept out within the step does not see a
    // delay shorter than the step.
    if (lagged) lagged_predictor(v, lag, slot, i, g, gt, st, dt, t0a);
    if (!lagged || backward_euler(SHORT, i, st.m, dt)) {
      const double d = st.c / dt + g - st.rcv;
      v.n0(i) = start_flow(st, g, gt, t0a);
      v.fn(i) = (s.FQSOR(i) + gt + (st.c0 / dt) * t0a) / d - tabs;
    }
    const double ratio = st.c / g;
    if (ratio <= CSGMN) {
      CSGMN = ratio;
      NCSGM = nnd + i;
    }
  }

  PassGuard balance("SFSTAB");
  for (int i = 1; i <= nfn; ++i) {
    balance.pass();
    if (!no_storage(s.FLSTT(i))) continue;
    const Sums x = pass_sums(v, i);
    if (!x.any()) continue;
    v.fn(i) += balance_step(s.FQSOR(i), x, v.fn(i) + tabs);
  }
}

void SFCALC(int I, double G, double GT, double GR, double GRT4, const FluidSchemeVectors& v, double& CHANGE,
            fluid::ShortResidence SHORT) {
  const ModelStore& s = store();
  const double tabs = cc::TABS();
  const double ta = v.fn(I) + tabs;
  double t = 0.0;
  if (no_storage(s.FLSTT(I))) {
    t = balance_step(s.FQSOR(I), Sums{G, GT, GR, GRT4}, ta);
  } else {
    const double dt = cc::DTIMEU();
    const Storage st = storage_of(v, I, dt);
    const double t0a = v.f0(I) + tabs;
    // The radiative term is not linear in the temperature: in either form a
    // second Newton step from the first one's result.
    if (backward_euler(SHORT, I, st.m, dt)) {
      // c/dt (x - T0) = Q + GT + GRT4 - x (G + GR x^3) + rho cp V' (x - T0):
      // the balance on the new state alone.
      const double b = s.FQSOR(I) + GT + GRT4 + (st.c0 / dt) * t0a;
      auto j = [&](double x) { return x * (G + GR * x * x * x + st.c / dt - st.rcv); };
      auto d = [&](double x) { return G + st.c / dt + 4.0 * GR * x * x * x; };
      t = (b - j(ta)) / d(ta);
      if (GR > 0.0) {
        const double x = ta + t;
        t += (b - j(x)) / d(x);
      }
    } else {
      const double b = s.FQSOR(I) + 0.5 * (GT + GRT4 + v.n0(I)) + (st.c0 / dt) * t0a;
      auto j = [&](double x) { return 0.5 * x * (G + GR * x * x * x + 2.0 * st.c / dt - st.rcv); };
      auto d = [&](double x) { return 0.5 * G + st.c / dt + 2.0 * GR * x * x * x; };
      t = (b - j(ta)) / d(ta);
      if (GR > 0.0) {
        const double x = ta + t;
        t += (b - j(x)) / d(x);
      }
    }
  }
  CHANGE = std::abs(t);
  if (CHANGE > cc::FRLXCC()) {
    cc::FRLXCC() = CHANGE;
    cc::NFRLXC() = I;
  }
  v.fn(I) += cc::DAMPT() * t;
}

void SFWBKF(const FluidSchemeVectors& v, int& NITER, fluid::TimeLag* LAG) {
  const ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  // A source temperature changed since SFSTAB: the node's start flow formed
  // again from it, as it would have been with the value set at the opening.
  auto take_changed_sources = [&] {
    if (LAG == nullptr || LAG->source_start.size() != static_cast<std::size_t>(nfn)) return;
    const double dt = cc::DTIMEU(), tabs = cc::TABS();
    for (int i = 1; i <= nfn; ++i) {
      if (!LAG->source_moved(i) || !fluid::stores_energy(s.FLSTT(i))) continue;
      double g = 0.0, gt = 0.0;
      FSFGSM(i, v.t0.span(), v.f0.span(), cc::STEFAN(), tabs, g, gt);
      v.n0(i) = start_flow(storage_of(v, i, dt), g, gt, v.f0(i) + tabs);
    }
  };
  STSOLT(fluid::kThermal);
  PassGuard passes("SFWBKF");
  for (;;) {
    passes.pass();
    cc::FRLXCC() = 0.0;
    NITER += 1;
    V10001();
    fluid::take_held_fluid(v.fn);
    take_changed_sources();
    PassGuard nodes("SFWBKF");
    for (int i = 1; i <= nfn; ++i) {
      nodes.pass();
      if (held(s.FLSTT(i))) continue;
      const Sums x = pass_sums(v, i);
      if (!x.any()) continue;
      double change = 0.0;
      SFCALC(i, x.g, x.gt, x.gr, x.grt4, v, change, fluid::ShortResidence::crank_nicolson);
    }
    if (cc::FRLXCC() <= cc::FRLXCA() || NITER >= cc::NLOOPT()) break;
  }
  STSOLT(fluid::kWhole);
}

void SNEWTF(const FluidSchemeVectors& v, fluid::TimeLag& lag, int& NITER) {
  SFSTAB(v, lag, NITER, cc::FCSGMN(), cc::FNCSGM(), fluid::ShortResidence::crank_nicolson);
  SFWBKF(v, NITER, &lag);
}

void SFBKFS(const FluidSchemeVectors& v, Span1<const int> ORDER, Span1<int> SETTLED, int& PASSOK,
            int& ALLOK) {
  const ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  cc::FRLXCC() = 0.0;
  PassGuard guard("SFBKFS");
  for (int q = 1; q <= nfn; ++q) {
    guard.pass();
    const int i = ORDER(q);
    if (SETTLED(i) != 0 || held(s.FLSTT(i))) {
      SETTLED(i) = 1;
      continue;
    }
    const Sums x = pass_sums(v, i);
    // A node with neither sum is left as it is, and unsettled.
    if (!x.any()) continue;
    double change = 0.0;
    SFCALC(i, x.g, x.gt, x.gr, x.grt4, v, change, fluid::ShortResidence::backward_euler);
    if (!(change < cc::FRLXCA())) {
      PASSOK = 0;
      ALLOK = 0;
    } else if (cc::METHOD() == 1) {
      SETTLED(i) = 1;
    }
  }
}

}  // namespace tnet
