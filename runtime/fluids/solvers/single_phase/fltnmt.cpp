// The thermal side of FLTMTS: FLTNMT solves one thermal macro-step of
// DTIMUT (forward-difference predictor FSTSTB, then the forward-backward
// passes SFWBKT, Crank-Nicolson with the radiation exact at both ends);
// SETTMP interpolates the thermal temperatures of each fluid sub-step
// inside it. Diffusion nodes tied by strong conductances are solved
// together in each pass (tied_passes.hpp); where a unit's passes can hide
// most of its error behind a small change, the passes stop when every node
// is settled by the stop test of its own corrections.
#include <algorithm>
#include <cmath>
#include <span>

#include "diagnostics/guard.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "fluids/solvers/single_phase/thermal_nodes_impl.hpp"
#include "fluids/solvers/single_phase/thermal_schemes_impl.hpp"
#include "model_program.hpp"
#include "solvers/tied_groups.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

int thermal_nodes() { return store().FLAGS(flag::kThermalNodes); }

// QRES over the thermal nodes, as a view that AADDR2 and ASUBR2 update in
// place.
Span1<double> qres() { return Span1<double>(store().QRES.window(1, thermal_nodes())); }

}  // namespace

void FLTNMT(Span1<double> TSTART, Span1<double> TWORK, Span1<double> TMACRO, Span1<const double> FACC,
            Span1<const double> WND, fluid::TiedPasses& TIED, int& NITER, double& DTHMAX) {
  const int nnd = thermal_nodes();
  NITER = 0;
  fluid::detail::copy(Span1<const double>(store().TEMP.window(1, nnd)), TMACRO, nnd);
  int ierr = 0;
  AADDR2(qres(), WND, nnd, qres(), ierr);
  FSTSTB(TSTART, TWORK, TMACRO, FACC);
  TIED.note_opening(TSTART, FACC);
  TIED.rebuild_held_fluid(TSTART, FACC, cc::DTIMUT());
  // Where nodes are judged by their own corrections the passes start from
  // the macro-step's start: the forward difference multiplies what a tied
  // node is out of balance by DTIMUT G / C, far beyond what passes that
  // sweep a tie node by node (a group past the joint limit) take off again.
  if (TIED.per_node()) fluid::detail::copy(Span1<const double>(store().TEMP.window(1, nnd)), TMACRO, nnd);
  SFWBKT(TSTART, TWORK, TMACRO, FACC, TIED, NITER);
  ASUBR2(qres(), WND, nnd, qres(), ierr);
  DTHMAX = GTMXDF(TSTART, TMACRO, nnd);
}

void FSTSTB(Span1<const double> TSTART, Span1<double> TWORK, Span1<double> TMACRO, Span1<const double> FACC) {
  const ModelStore& s = store();
  const int nnd = thermal_nodes();
  const double dt = cc::DTIMUT();
  double& csgmin = cc::CSGMIN();
  csgmin = SRLMAX();
  for (int i = 1; i <= nnd; ++i) {
    if (!fluid::detail::is_capacitive(i)) continue;
    double g = 0.0, gt = 0.0;
    FSTGSM(i, TSTART.span(), FACC.span(), cc::STEFAN(), cc::TABS(), g, gt);
    TWORK(i) = gt - TSTART(i) * g;
    TMACRO(i) = TSTART(i) + dt / s.CAP(i) * (fluid::detail::node_load(i) - g * TSTART(i) + gt);
    if (!SMINRL(g) && s.CAP(i) / g < csgmin) {
      csgmin = s.CAP(i) / g;
      cc::NCSGMN() = i;
    }
  }
}

void SFWBKT(Span1<double> TSTART, Span1<double> TWORK, Span1<double> TMACRO, Span1<const double> FACC,
            fluid::TiedPasses& TIED, int& NITER) {
  const int nnd = thermal_nodes();
  const double tabs = cc::TABS();
  // Where some unit's κ is above 0.5, or a group's joint solve failed, each
  // node is judged by its own corrections after the pass; else the pass
  // converges on RELXCC.
  STSOLT(fluid::kThermal);
  // The diffusion nodes the passes solve: not those released within the
  // macro-step, which are held to its end.
  auto swept = [&TIED](int i) { return fluid::detail::is_diffusion(i) && !TIED.released(i); };
  for (;;) {
    cc::RELXCC() = 0.0;
    ++NITER;
    V10001();
    const double dt = cc::DTIMUT();
    if (TIED.changed()) {
      // Model code changed the network inside the macro-step: the passes
      // take the temperatures it holds (a node with a capacitance it
      // released is held to the macro-step's end; a massless one is solved
      // as if released at the opening), and the groups, κ and stop history
      // are formed again.
      fluid::TiedPasses::take_held(TMACRO);
      // A held value set after the opening: the macro-step's start and its
      // start flows formed again from it, as if it had been set there.
      if (TIED.take_held_start(TSTART, TMACRO, FACC, "S4TCLC"))
        for (int i = 1; i <= nnd; ++i)
          if (fluid::detail::is_capacitive(i)) TWORK(i) = fluid::TiedPasses::start_flow(i, TSTART, FACC);
      TIED.set_held_released(TMACRO);
      if (TIED.balance_released_massless(TSTART, TMACRO, FACC, "S4TCLC") > 0)
        for (int i = 1; i <= nnd; ++i)
          if (TIED.linked_to_released_massless(i)) TWORK(i) = fluid::TiedPasses::start_flow(i, TSTART, FACC);
      TIED.rebuild_held_fluid(TMACRO, FACC, dt);
    }
    double scale = 0.0;
    auto update = [&](int i) {
      const double change = fluid::detail::forward_backward_update(i, dt, TWORK(i), TSTART(i), TMACRO, FACC);
      if (TIED.per_node()) TIED.stop().note(i, change);
    };
    for (int i = 1; i <= nnd; ++i) {
      if (!swept(i)) continue;
      const int g = TIED.group_of(i);
      if (g == 0) {
        scale = std::max(scale, std::abs(TMACRO(i) + tabs));
        update(i);
        continue;
      }
      // A group is solved at its first member still a diffusion node (a
      // member that model code has made a boundary is held), in one joint
      // step.
      if (TIED.entry(g) != i) continue;
      for (const int m : TIED.members(g)) scale = std::max(scale, std::abs(TMACRO(m) + tabs));
      TIED.solve(
          g, [&] { return TIED.joint_forward_backward(g, TMACRO, FACC, TWORK, TSTART, dt, "S4TCLC") >= 0.0; },
          update);
    }
    const bool converged =
        TIED.per_node()
            ? fluid::TiedPasses::report(TIED.stop().judge_all(nnd, swept, scale, cc::RELXCA()), cc::RELXCA())
            : cc::RELXCC() <= cc::RELXCA();
    if (converged || NITER >= cc::NLOOPT()) break;
  }
  STSOLT(fluid::kWhole);
}

void SETTMP(Span1<double> TSTART, Span1<double> TSUB, Span1<const double> TMACRO) {
  const ModelStore& s = store();
  const int nnd = thermal_nodes();
  const double f = (cc::TIMEN() - cc::TIMEO()) / (cc::TIMENT() - cc::TIMEO());
  PassGuard guard("SETTMP");
  for (int i = 1; i <= nnd; ++i) {
    guard.pass();
    TSTART(i) = s.TEMP(i);
    if (fluid::detail::is_diffusion(i))
      TSUB(i) = TSTART(i) + (TMACRO(i) - TSTART(i)) * f;
    else
      TSUB(i) = s.TEMP(i);
  }
}

}  // namespace tnet
