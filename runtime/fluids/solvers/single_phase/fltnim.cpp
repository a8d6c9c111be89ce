// The implicit common step of FLTNTS: FLTNIM predicts the step (STSTAB for
// the thermal nodes, the fluid set-up for the fluid nodes) and then runs
// sweeps of forward-backward passes (SFBKTS over the thermal nodes, the
// fluid pass over the fluid nodes) under METHOD:
//   0      one sweep, whose passes stop at the first pass in which no node
//          changed by its criterion or more;
//   other  a sweep that needed more than one pass is followed by another
//          with all settled flags cleared, so that the step ends at a sweep
//          whose first pass settles;
//   1      in addition a node that settled is skipped for the rest of its
//          sweep.
// NLOOPT bounds the passes of the whole step. Thermal nodes tied by strong
// conductances are solved together in each pass (tied_passes.hpp); where a
// unit's passes can hide most of its error behind a small change, a node
// settles by the stop test of its own corrections, and "a node" above
// reads "a unit" (a node, or a group as a whole).
#include <algorithm>
#include <cmath>
#include <limits>

#include "diagnostics/search.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "fluids/solvers/single_phase/fluid_schemes_impl.hpp"
#include "fluids/solvers/single_phase/thermal_nodes_impl.hpp"
#include "fluids/solvers/single_phase/thermal_schemes_impl.hpp"
#include "model_program.hpp"
#include "solvers/tied_groups.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"

namespace tnet {

void FLTNIM(Span1<double> TEMP0, Span1<double> TWORK, Span1<double> TEMPN, Span1<double> FTEMP0,
            Span1<double> FWORK, Span1<double> FTEMPN, Span1<const double> CPF, Span1<const double> RHOF,
            Span1<const double> VOLC, Span1<const int> ORDER, Span1<int> TFLAGS, Span1<int> FFLAGS,
            Span1<const double> WND, std::string_view PRSFLG, fluid::TimeLag& LAG, fluid::TiedPasses& TIED,
            int& NITER, double& DTHMAX) {
  ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes), nfn = s.FLAGS(flag::kFluidNodes);
  const bool thermal = PRSFLG.size() > 0 && PRSFLG[0] == 'Y';
  const bool fluids = PRSFLG.size() > 1 && PRSFLG[1] == 'Y';
  const fluid::FluidSchemeVectors v{FTEMP0, FTEMPN, FWORK, TEMP0, TEMPN, CPF, RHOF, VOLC};
  Span1<double> qres(s.QRES.window(1, nnd));
  int ierr = 0;

  NITER = 0;
  STSOLT(fluid::kThermal);
  if (thermal) {
    fluid::detail::copy(Span1<const double>(s.TEMP.window(1, nnd)), TEMPN, nnd);
    fluid::detail::copy(Span1<const double>(s.TEMP.window(1, nnd)), TEMP0, nnd);
    AADDR2(qres, WND, nnd, qres, ierr);
  }
  if (fluids) {
    fluid::detail::copy(Span1<const double>(s.FTEMP.window(1, nfn)), FTEMPN, nfn);
    fluid::detail::copy(Span1<const double>(s.FTEMP.window(1, nfn)), FTEMP0, nfn);
  }
  if (thermal) {
    STSTAB(TEMP0, TWORK, TEMPN, FTEMP0, FTEMPN);
    TIED.note_opening(TEMP0, FTEMP0);
    TIED.rebuild_implicit(TEMP0, FTEMP0, cc::DTIMEU());
  }
  if (fluids) {
    int fluid_niter = 0;  // the passes below count the iterations
    SFSTAB(v, LAG, fluid_niter, cc::CSGMIN(), cc::NCSGMN(), fluid::ShortResidence::backward_euler);
  }

  int allset = 0, passet = 0;
  do {
    allset = 1;
    if (thermal) TIED.forget_flagged(TFLAGS, nnd);
    SZEROI(nnd, TFLAGS.span(), ierr);
    SZEROI(nfn, FFLAGS.span(), ierr);
    do {
      passet = 1;
      ++NITER;
      V10001();
      if (fluids) fluid::take_held_fluid(FTEMP0, FTEMPN);
      if (thermal && TIED.changed()) {
        // Model code changed the network inside the step: the passes take
        // the temperatures it holds, a node it released is solved as if it
        // had been a diffusion node from the step's opening (its start flow
        // the opening's; a massless one balanced against the step's start
        // and its neighbours' start flows formed again; swept again within
        // this sweep), and the groups, κ and stop history are formed again.
        fluid::TiedPasses::take_held(TEMPN);
        // A held value set after the opening: the step's start and its
        // start flows formed again from it, every node swept again.
        if (TIED.take_held_start(TEMP0, TEMPN, FTEMP0, "S4TCLC"))
          for (int i = 1; i <= nnd; ++i) {
            TFLAGS(i) = 0;
            if (fluid::detail::is_capacitive(i)) TWORK(i) = fluid::TiedPasses::start_flow(i, TEMP0, FTEMP0);
          }
        for (int i = 1; i <= nnd; ++i) {
          if (TIED.released(i)) {
            TWORK(i) = TIED.opening_flow(i);
            TFLAGS(i) = 0;
          } else if (TIED.released_massless(i)) {
            TFLAGS(i) = 0;
          }
        }
        if (TIED.balance_released_massless(TEMP0, TEMPN, FTEMP0, "S4TCLC") > 0)
          for (int i = 1; i <= nnd; ++i)
            if (TIED.linked_to_released_massless(i))
              TWORK(i) = fluid::TiedPasses::start_flow(i, TEMP0, FTEMP0);
        TIED.rebuild_implicit(TEMPN, FTEMPN, cc::DTIMEU());
      }
      if (thermal) SFBKTS(TEMPN, FTEMPN, TWORK, TEMP0, TFLAGS, allset, passet, TIED);
      if (fluids) SFBKFS(v, ORDER, FFLAGS, passet, allset);
    } while (NITER < cc::NLOOPT() && passet == 0);
  } while (allset == 0 && NITER < cc::NLOOPT() && cc::METHOD() != 0);

  // A change that was not computed (no nodes of that kind) is not a number,
  // so that DTHMAX takes the other one.
  double thermal_change = std::numeric_limits<double>::quiet_NaN();
  double fluid_change = std::numeric_limits<double>::quiet_NaN();
  if (thermal) {
    thermal_change = GTMXDF(TEMP0, TEMPN, nnd);
    ASUBR2(qres, WND, nnd, qres, ierr);
  }
  if (fluids) fluid_change = GTMXDF(FTEMP0, FTEMPN, nfn);
  DTHMAX = fluid::detail::larger_change(thermal_change, fluid_change);
  STSOLT(fluid::kWhole);
}

void STSTAB(Span1<const double> TEMP0, Span1<double> TWORK, Span1<double> TEMPN, Span1<const double> FTEMP0,
            Span1<const double> FTEMPN) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const double dt = cc::DTIMEU();
  double& csgmin = cc::CSGMIN();
  csgmin = SRLMAX();
  for (int i = 1; i <= nnd; ++i) {
    if (!fluid::detail::is_capacitive(i)) continue;
    double g = 0.0, gt = 0.0;
    FSTGSM(i, TEMP0.span(), FTEMP0.span(), cc::STEFAN(), cc::TABS(), g, gt);
    TWORK(i) = gt - TEMP0(i) * g;
    const double c = s.CAP(i) / dt;
    TEMPN(i) = (c * TEMP0(i) + fluid::detail::node_load(i) + gt) / (g + c);
    if (!SMINRL(g) && s.CAP(i) / g < csgmin) {
      csgmin = s.CAP(i) / g;
      cc::NCSGMN() = i;
    }
  }
  for (int i = 1; i <= nnd; ++i) {
    if (fluid::detail::is_arithmetic(i))
      (void)fluid::detail::balance_arithmetic_node(i, TEMPN, FTEMPN, "STSTAB");
  }
}

void SFBKTS(Span1<double> TEMPN, Span1<const double> FTEMPN, Span1<const double> TWORK,
            Span1<const double> TEMP0, Span1<int> TFLAGS, int& ALLSET, int& PASSET, fluid::TiedPasses& TIED) {
  const int nnd = store().FLAGS(flag::kThermalNodes);
  const double relxca = cc::RELXCA(), tabs = cc::TABS(), dt = cc::DTIMEU();
  const bool method1 = cc::METHOD() == 1;
  // Where some unit's κ is above 0.5, or a group's joint solve failed, each
  // node is judged by its own corrections after the pass; else a unit
  // settles on its change.
  cc::RELXCC() = 0.0;
  double scale = 0.0;
  auto unsettled = [&] {
    PASSET = 0;
    ALLSET = 0;
  };
  for (int i = 1; i <= nnd; ++i) {
    if (!fluid::detail::is_diffusion(i) || TFLAGS(i) != 0) {
      TFLAGS(i) = 1;
      continue;
    }
    const int g = TIED.group_of(i);
    if (g != 0) {
      // A group is solved at its first member still a diffusion node (a
      // member that model code has made a boundary is held), in one joint
      // step, and settles as a whole.
      if (TIED.entry(g) != i) continue;
      const std::span<const int> members = TIED.members(g);
      for (const int m : members) scale = std::max(scale, std::abs(TEMPN(m) + tabs));
      double largest = 0.0;
      TIED.solve(
          g,
          [&] {
            largest = TIED.joint_forward_backward(g, TEMPN, FTEMPN, TWORK, TEMP0, dt, "S4TCLC");
            return largest >= 0.0;
          },
          [&](int m) {
            const double change =
                fluid::detail::forward_backward_update(m, dt, TWORK(m), TEMP0(m), TEMPN, FTEMPN);
            if (TIED.per_node()) TIED.stop().note(m, change);
            largest = std::max(largest, change);
          });
      if (TIED.per_node()) continue;
      if (!(largest < relxca)) {
        unsettled();
      } else if (method1) {
        for (const int m : members) TFLAGS(m) = 1;
      }
      continue;
    }
    scale = std::max(scale, std::abs(TEMPN(i) + tabs));
    const double change = fluid::detail::forward_backward_update(i, dt, TWORK(i), TEMP0(i), TEMPN, FTEMPN);
    if (TIED.per_node()) {
      TIED.stop().note(i, change);
    } else if (!(change < relxca)) {
      unsettled();
    } else if (method1) {
      TFLAGS(i) = 1;
    }
  }
  if (!TIED.per_node()) return;
  // The nodes swept in this pass are the diffusion nodes still unflagged.
  solver::NodeStop::Sweep sweep;
  const double floor = solver::NodeStop::floor_of(scale);
  for (int i = 1; i <= nnd; ++i)
    if (fluid::detail::is_diffusion(i) && TFLAGS(i) == 0) TIED.stop().add(i, floor, relxca, sweep);
  if (!sweep.settled) unsettled();
  // RELXCC is the largest estimate of the remaining error.
  cc::RELXCC() = sweep.largest;
  if (sweep.node != 0) cc::NRLXCC() = sweep.node;
  if (!method1) return;
  auto settled = [&](int i) { return TIED.stop().judge(i, floor, relxca).settled; };
  for (int i = 1; i <= nnd; ++i) {
    if (!fluid::detail::is_diffusion(i) || TFLAGS(i) != 0) continue;
    const int g = TIED.group_of(i);
    if (g == 0) {
      if (settled(i)) TFLAGS(i) = 1;
      continue;
    }
    if (TIED.entry(g) != i) continue;
    const std::span<const int> members = TIED.members(g);
    if (std::all_of(members.begin(), members.end(),
                    [&](int m) { return !fluid::detail::is_diffusion(m) || settled(m); }))
      for (const int m : members) TFLAGS(m) = 1;
  }
}

}  // namespace tnet
