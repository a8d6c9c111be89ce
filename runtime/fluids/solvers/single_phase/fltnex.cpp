// The explicit common step of FLTNTF: FLTNEX sets up the step and the next
// step length, FSTNEW runs the forward difference of the capacitive nodes
// (FSTDIF) and of the fluid nodes, then balance passes over the arithmetic
// nodes (FSTARH, arithmetic nodes tied by strong conductances solved
// together: tied_passes.hpp) and the fluid nodes without storage.
#include <cmath>

#include "diagnostics/guard.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "fluids/solvers/single_phase/fluid_schemes_impl.hpp"
#include "fluids/solvers/single_phase/thermal_nodes_impl.hpp"
#include "fluids/solvers/single_phase/thermal_schemes_impl.hpp"
#include "model_program.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

// The most rounds of fluid passes in a step, each after the first following
// thermal passes within which a fluid start value moved.
constexpr int kFluidRounds = 3;

// The explicit stability step: min(0.95 CSGMIN, RLCOUR DTCOUR), a limit
// that is not a number (RLCOUR undefined, say) being ignored.
double explicit_step() {
  const double diffusion = 0.95 * cc::CSGMIN();
  const double courant = cc::RLCOUR() * cc::DTCOUR();
  if (std::isnan(diffusion)) return courant;
  if (std::isnan(courant)) return diffusion;
  return courant < diffusion ? courant : diffusion;
}

}  // namespace

void FLTNEX(Span1<double> TEMP0, Span1<double> TEMPN, Span1<double> FTEMP0, Span1<double> FTEMPN,
            Span1<const double> VOLC, Span1<const double> WND, std::string_view PRSFLG, fluid::TimeLag& LAG,
            fluid::TiedPasses& TIED, int& NITER, double& DTHMAX) {
  ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes), nfn = s.FLAGS(flag::kFluidNodes);
  NITER = 0;
  DTHMAX = 0.0;
  if (nnd > 0) fluid::detail::copy(Span1<const double>(s.TEMP.window(1, nnd)), TEMPN, nnd);
  if (nfn > 0) fluid::detail::copy(Span1<const double>(s.FTEMP.window(1, nfn)), FTEMPN, nfn);
  Span1<double> qres(s.QRES.window(1, nnd));
  int ierr = 0;
  AADDR2(qres, WND, nnd, qres, ierr);
  FSTNEW(cc::DTIMEU(), cc::TABS(), TEMP0, TEMPN, FTEMP0, FTEMPN, VOLC, PRSFLG, LAG, TIED, NITER, DTHMAX);
  ASUBR2(qres, WND, nnd, qres, ierr);
  cc::DTIMEI() = explicit_step();
}

void FSTNEW(double DTIMEU, double /*TABS*/, Span1<double> TEMP0, Span1<double> TEMPN, Span1<double> FTEMP0,
            Span1<double> FTEMPN, Span1<const double> VOLC, std::string_view PRSFLG, fluid::TimeLag& LAG,
            fluid::TiedPasses& TIED, int& NITER, double& DTHMAX) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes), nfn = s.FLAGS(flag::kFluidNodes);
  const bool thermal = PRSFLG.size() > 0 && PRSFLG[0] == 'Y';
  const bool fluids = PRSFLG.size() > 1 && PRSFLG[1] == 'Y';
  const fluid::FluidSchemeVectors v{FTEMP0, FTEMPN, {}, TEMP0, TEMPN, {}, {}, VOLC};
  STSOLT(fluid::kThermal);
  if (thermal) fluid::detail::copy(TEMPN, TEMP0, nnd);
  if (fluids) fluid::detail::copy(FTEMPN, FTEMP0, nfn);

  if (thermal) {
    FSTDIF(TEMP0, FTEMP0, TEMPN, DTIMEU);
    TIED.note_opening(TEMP0, FTEMP0);
  }
  if (fluids) {
    FSFDIF(v, DTIMEU, LAG);
    LAG.record_sources();
  }

  // Node i's forward difference over the step from its start flow.
  auto forward = [&](int i, double flow) {
    const double c = s.CAP(i) / DTIMEU;
    TEMPN(i) = (c * TEMP0(i) + fluid::detail::node_load(i) + flow) / c;
  };
  // A node that model code released within the step takes its forward
  // difference from the step's opening, as if it had been a diffusion node
  // from there, and counts in CSGMIN for the next step's length; a massless
  // one is balanced against the step's start, and the nodes linked to it
  // take their forward differences again from its balanced value. Returns
  // how many are released.
  auto release = [&] {
    int released = TIED.balance_released_massless(TEMP0, TEMPN, FTEMP0, "FSTARH");
    for (int i = 1; i <= nnd; ++i) {
      if (!TIED.released(i)) continue;
      ++released;
      forward(i, TIED.opening_flow(i));
      double g = 0.0;
      SRGSUM(i, cc::STEFAN(), cc::TABS(), g);
      if (!SMINRL(g) && s.CAP(i) / g < cc::CSGMIN()) {
        cc::CSGMIN() = s.CAP(i) / g;
        cc::NCSGMN() = i;
      }
    }
    if (released > 0)
      for (int i = 1; i <= nnd; ++i)
        if (TIED.linked_to_released_massless(i)) forward(i, fluid::TiedPasses::start_flow(i, TEMP0, FTEMP0));
    return released;
  };
  // How many nodes model code has released within the step so far.
  auto released_now = [&] {
    int n = 0;
    for (int i = 1; i <= nnd; ++i)
      if (TIED.released(i) || TIED.released_massless(i)) ++n;
    return n;
  };
  int released = 0;
  // After a VARIABLES1 call: a held fluid node's temperature or a source
  // temperature that model code changed since the opening. The forward
  // differences are then formed again from the step's start as it would
  // have been with the value set at the opening (the lag's slot kept), the
  // nodes released within the step taken again; the passes that follow
  // balance the nodes without storage against them, from where their
  // passes had brought them.
  auto fluid_start_moved = [&] {
    bool moved = fluid::take_held_fluid(FTEMP0, FTEMPN);
    for (int i = 1; i <= nfn; ++i) moved = LAG.source_moved(i) || moved;
    if (!moved) return false;
    for (int i = 1; i <= nfn; ++i)
      if (fluid::stores_energy(s.FLSTT(i))) FTEMPN(i) = FTEMP0(i);
    if (thermal) {
      FSTDIF(TEMP0, FTEMP0, TEMPN, DTIMEU);
      released = release();
    }
    fluid::forward_fluid_nodes(v, DTIMEU, LAG, LAG.counte);
    return true;
  };
  // The passes over the arithmetic nodes; returns whether a fluid start
  // value moved within them.
  auto thermal_passes = [&] {
    // FSTARH's groups, rebuilt before its passes.
    TIED.rebuild_arithmetic(TEMPN, FTEMPN);
    PassGuard guard("FSTNEW");
    int pass = 0;
    bool moved = false;
    for (;;) {
      guard.pass();
      ++pass;
      V10001();
      if (fluids) moved = fluid_start_moved() || moved;
      if (TIED.changed()) {
        // Model code changed the network between the passes: they take
        // the temperatures it holds and the nodes it released, and their
        // groups, κ and stop history are formed again.
        fluid::TiedPasses::take_held(TEMPN);
        // A held value set after the opening: the step's start and the
        // forward differences formed again from it.
        if (TIED.take_held_start(TEMP0, TEMPN, FTEMP0, "FSTARH"))
          for (int i = 1; i <= nnd; ++i)
            if (fluid::detail::is_capacitive(i)) forward(i, fluid::TiedPasses::start_flow(i, TEMP0, FTEMP0));
        released = release();
        TIED.rebuild_arithmetic(TEMPN, FTEMPN);
      }
      FSTARH(TEMPN, FTEMPN, TIED);
      if (pass >= cc::NLOOPT() || cc::RELXCC() <= cc::RELXCA()) break;
    }
    NITER += pass;
    return moved;
  };
  // The passes over the nodes without storage ("H"), against the new
  // temperatures; returns whether a fluid start value moved within them.
  auto fluid_passes = [&] {
    PassGuard guard("FSTNEW");
    int pass = 0;
    bool moved = false;
    for (;;) {
      guard.pass();
      ++pass;
      V10001();
      moved = fluid_start_moved() || moved;
      FSTARF(v);
      if (pass >= cc::NLOOPT() || cc::FRLXCC() <= cc::FRLXCA()) break;
    }
    NITER += pass;
    return moved;
  };
  if (thermal) {
    NITER = 0;
    (void)thermal_passes();
  }
  // A node released by the fluid passes' VARIABLES1 calls, or forward
  // differences formed again: the nodes without capacitance are balanced
  // again against them (a massless node released, against it). When a
  // fluid start value moved within those thermal passes, the fluid passes
  // run again, the step ending on them; a value that model code changes at
  // every call stops the rounds at kFluidRounds.
  for (int round = 1; fluids; ++round) {
    const bool moved = fluid_passes();
    if (!thermal || round >= kFluidRounds || !(moved || released_now() > released)) break;
    released = release();
    if (!thermal_passes()) break;
  }

  PassGuard thermal_guard("FSTNEW");
  for (int i = 1; i <= nnd; ++i) {
    thermal_guard.pass();
    const double d = std::abs(TEMPN(i) - TEMP0(i));
    if (d > DTHMAX) DTHMAX = d;
  }
  PassGuard fluid_guard("FSTNEW");
  for (int i = 1; i <= nfn; ++i) {
    fluid_guard.pass();
    const double d = std::abs(FTEMPN(i) - FTEMP0(i));
    if (d > DTHMAX) DTHMAX = d;
  }
  STSOLT(fluid::kWhole);
}

void FSTDIF(Span1<const double> TEMP0, Span1<const double> FTEMP0, Span1<double> TEMPN, double DT) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  double& csgmin = cc::CSGMIN();
  csgmin = SRLMAX();
  for (int i = 1; i <= nnd; ++i) {
    if (!fluid::detail::is_capacitive(i)) continue;
    double g = 0.0, gt = 0.0;
    FSTGSM(i, TEMP0.span(), FTEMP0.span(), cc::STEFAN(), cc::TABS(), g, gt);
    const double c = s.CAP(i) / DT;
    TEMPN(i) = (c * TEMP0(i) + fluid::detail::node_load(i) + gt - g * TEMP0(i)) / c;
    if (!SMINRL(g) && s.CAP(i) / g < csgmin) {
      csgmin = s.CAP(i) / g;
      cc::NCSGMN() = i;
    }
  }
}

}  // namespace tnet
