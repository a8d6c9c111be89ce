// TiedPasses (tied_passes.hpp): groups, κ and joint steps of the thermal
// passes of the fluid-loop solvers.
#include "fluids/solvers/common/tied_passes.hpp"

#include <algorithm>
#include <cmath>

#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "solvers/arith.hpp"
#include "solvers/node_arith.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/services.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet::fluid {

namespace {

// Maps a 1-based node number to its 0-based vector index, so node 1 is index 0; at(0) wraps to the
// largest size_t, which the size checks in released() and released_massless() then reject.
std::size_t at(int i) { return static_cast<std::size_t>(i - 1); }

bool is_diffusion(int i) { return store().STATUS(i) == 'D'; }
// An arithmetic node is a diffusion node (status 'D') whose capacitance passes SMINRL, the nodes
// the header calls diffusion nodes without capacitance.
bool is_arithmetic(int i) { return is_diffusion(i) && SMINRL(store().CAP(i)); }

// The couplings of thermal nodes to the fluid nodes at TF, held while the
// massless nodes are balanced.
class FluidHeld final : public solver::MasslessBalance::Outside {
 public:
  FluidHeld(Span1<const double> T, Span1<const double> TF) : t_(T), tf_(TF) {}
  // Hands the massless balance the node's fluid couplings, with the conductance-weighted sum
  // shifted by g·tabs; for example g = 2 and tabs = 273.15 add 546.3 to gt.
  [[nodiscard]] solver::NodeSums1 sums(int i) const override {
    const double tabs = cc::TABS();
    const FluidCoupling fc = fluid_coupling(i, t_.span(), tf_.span(), cc::STEFAN(), tabs);
    return {fc.g, fc.gt + fc.g * tabs, fc.r, fc.rt4};
  }

 private:
  Span1<const double> t_, tf_;
};

}  // namespace

// Sizes every per-node table to the store's count of thermal nodes, with a negative count treated
// as zero, and resets the state that a step's opening and the network watch build on.
void TiedPasses::open() {
  const ModelStore& s = store();
  const int n = s.FLAGS(flag::kThermalNodes);
  words_.size(n);
  flags_ = words_.view();
  // Forces the first refresh_flags() to tell the neighbour table of the flags, whether or not any
  // of them differs.
  flags_known_ = false;
  net_.build();
  stop_.size(n);
  diffusion_.size(n, {&stop_});
  arithmetic_stop_.size(n);
  arithmetic_.size(n, {&arithmetic_stop_});
  ta_.assign(static_cast<std::size_t>(std::max(0, n)), 0.0);
  mark_.assign(static_cast<std::size_t>(std::max(0, n)), 0.0);
  // Every node starts as a diffusion node at the opening, so released() and released_massless()
  // stay false until note_opening() runs.
  opening_diffusion_.assign(static_cast<std::size_t>(std::max(0, n)), 1);
  opening_flow_.assign(static_cast<std::size_t>(std::max(0, n)), 0.0);
  hold_released_ = false;
  changes_ = opening_changes_ = 0;
  watch_.open(run_state().fluid_network_seen);
  balance_.size(n);
  opened_ = true;
}

bool TiedPasses::changed() {
  // The watch is checked only after open(), and each change it reports is counted, so
  // changed_within_step() can compare the count with the one saved at the opening.
  if (!opened_ || !watch_.check()) return false;
  ++changes_;
  return true;
}

solver::MasslessBalance::Outcome TiedPasses::balance_massless(Span1<double> T, Span1<const double> TF) {
  (void)net_.update_conductances();
  refresh_flags();
  const FluidHeld fluid(T, TF);
  return balance_.balance(net_, flags_, T.span(), cc::TABS(), cc::STEFAN(), cc::RELXCA(), cc::NLOOPT(),
                          &fluid);
}

solver::MasslessBalance::Start TiedPasses::balanced_start(Span1<double> T, Span1<const double> TF,
                                                          double dt) {
  (void)changed();
  (void)net_.update_conductances();
  refresh_flags();
  const FluidHeld fluid(T, TF);
  return balance_.balance_start(net_, flags_, T.span(), cc::TABS(), cc::STEFAN(), cc::RELXCA(), cc::NLOOPT(),
                                dt, &fluid);
}

void TiedPasses::take_held(Span1<double> T) {
  const ModelStore& s = store();
  // Held nodes take their TEMP value, which model code may have set; diffusion nodes keep the
  // passes' own values.
  for (int i = 1; i <= static_cast<int>(T.size()); ++i)
    if (!is_diffusion(i)) T(i) = s.TEMP(i);
}

void TiedPasses::note_opening(Span1<const double> T0, Span1<const double> TF0) {
  const ModelStore& s = store();
  // Saves the change count so changed_within_step() reports only changes made after this opening.
  opening_changes_ = changes_;
  for (int i = 1; i <= static_cast<int>(opening_diffusion_.size()); ++i) {
    const bool diffusion = is_diffusion(i);
    opening_diffusion_[at(i)] = diffusion ? 1 : 0;
    // Only nodes that are not diffusion nodes and have a capacitance can later be released with a
    // start flow; the other entries keep whatever flow they held before.
    if (diffusion || SMINRL(s.CAP(i))) continue;
    opening_flow_[at(i)] = start_flow(i, T0, TF0);
  }
}

bool TiedPasses::released(int i) const {
  // True only when the node was not a diffusion node at the opening, is one now, and has a
  // capacitance.
  return at(i) < opening_diffusion_.size() && opening_diffusion_[at(i)] == 0 && is_diffusion(i) &&
         !SMINRL(store().CAP(i));
}

bool TiedPasses::released_massless(int i) const {
  return at(i) < opening_diffusion_.size() && opening_diffusion_[at(i)] == 0 && is_arithmetic(i);
}

bool TiedPasses::any_released_massless() const {
  for (int i = 1; i <= static_cast<int>(opening_diffusion_.size()); ++i)
    if (released_massless(i)) return true;
  return false;
}

int TiedPasses::balance_released_massless(Span1<double> T0, Span1<double> T, Span1<const double> TF0,
                                          std::string_view routine) {
  const ModelStore& s = store();
  const int n = static_cast<int>(T0.size());
  int count = 0;
  // Counting first lets a step with no released massless node return 0 without sweeping and
  // without updating conductances.
  for (int i = 1; i <= n; ++i)
    if (released_massless(i)) ++count;
  if (count == 0) return 0;
  const double stefan = cc::STEFAN(), tabs = cc::TABS();
  // Sweeps over the released nodes alone (they may be linked to each
  // other), every other node held at the step's start, until a sweep moves
  // none by more than a thousandth of RELXCA: the passes of the step start
  // from this value, and a linear node settles in one sweep.
  const double tolerance = 1.0e-3 * cc::RELXCA();
  // Runs at least one sweep even when NLOOPT is zero or negative.
  for (int sweep = 1; sweep <= std::max(1, cc::NLOOPT()); ++sweep) {
    double largest = 0.0;
    for (int i = 1; i <= n; ++i) {
      if (!released_massless(i)) continue;
      double g = 0.0, gt = 0.0, gr = 0.0, grt4 = 0.0;
      SFGSUM(0, i, T0.span(), TF0.span(), stefan, tabs, g, gt, gr, grt4);
      const double d =
          solver::balance_change(g, gt, gr, grt4, solver::node_load(s, i), T0(i), T0(i) + tabs, tabs);
      // Each update goes into T0 at once, so a released node later in the sweep is balanced
      // against the new value of any released neighbour before it.
      T0(i) += d;
      largest = std::max(largest, std::abs(d));
      if (solver::runaway(T0(i))) solver::runaway_fatal("", i, 1, routine);
    }
    // Written as a negated comparison so that a NaN change also ends the sweeps.
    if (!(largest > tolerance)) break;
  }
  for (int i = 1; i <= n; ++i)
    if (released_massless(i)) T(i) = T0(i);
  // The neighbour table lists the conductors model code may have activated.
  (void)net_.update_conductances();
  return count;
}

bool TiedPasses::take_held_start(Span1<double> T0, Span1<const double> T, Span1<const double> TF0,
                                 std::string_view routine) {
  bool moved = false;
  for (int i = 1; i <= static_cast<int>(T0.size()); ++i)
    if (!is_diffusion(i) && T0(i) != T(i)) {
      T0(i) = T(i);
      moved = true;
    }
  if (!moved) return false;
  // The massless balance is rerun only when some start moved; its runaway node number, when
  // nonzero, ends the run.
  const solver::MasslessBalance::Outcome out = balance_massless(T0, TF0);
  if (out.runaway != 0) solver::runaway_fatal("", out.runaway, 1, routine);
  return true;
}

bool TiedPasses::linked_to_released_massless(int i) const {
  if (!is_diffusion(i) || SMINRL(store().CAP(i))) return false;
  bool linked = false;
  // Visits every listed neighbour, with no early exit, and is true when any one of them is a
  // massless node released within the step.
  net_.for_each_listed(i, [&](int j) { linked = linked || released_massless(j); });
  return linked;
}

double TiedPasses::start_flow(int i, Span1<const double> T0, Span1<const double> TF0) {
  double g = 0.0, gt = 0.0;
  FSTGSM(i, T0.span(), TF0.span(), cc::STEFAN(), cc::TABS(), g, gt);
  // The net linear flow into node i at its start value; for example g = 3, gt = 330 and T0(i) =
  // 100 give 30.
  return gt - T0(i) * g;
}

void TiedPasses::set_held_released(Span1<double> T) const {
  // Does nothing until hold_released_to_macro_end() has been called.
  if (!hold_released_) return;
  const ModelStore& s = store();
  for (int i = 1; i <= static_cast<int>(T.size()); ++i)
    if (released(i)) T(i) = s.TEMP(i);
}

// A released node with a capacitance drops out of the sweeps while the macro-step hold is on.
bool TiedPasses::diffusion_now(int i) const { return is_diffusion(i) && !(hold_released_ && released(i)); }

bool TiedPasses::arithmetic_now(int i) { return is_arithmetic(i); }

int TiedPasses::entry(int g) const {
  // Passes the group table a predicate that follows the hold, so a held member is never chosen as
  // the entry.
  return diffusion_.groups().entry(g, [this](int i) { return diffusion_now(i); });
}

int TiedPasses::arithmetic_entry(int g) const { return arithmetic_.groups().entry(g, is_arithmetic); }

void TiedPasses::refresh_flags() {
  const ModelStore& s = store();
  // Starts as true when the table has never been told, so the first call always notifies it.
  bool changed = !flags_known_;
  auto set = [&changed](int& flag, bool on) {
    const int v = on ? 1 : 0;
    if (flag != v) changed = true;
    flag = v;
  };
  // A conductor flag is on only for the letter 'A', and a node flag only for 'D' or 'B'; each
  // set() call records whether the stored value differed.
  auto active = [&set](std::vector<int>& flags, const auto& letters, int count) {
    for (int k = 1; k <= count; ++k) set(flags[at(k)], letters(k) == 'A');
  };
  active(words_.gf, s.GFST, s.FLAGS(flag::kGF));
  active(words_.gl, s.GLST, s.FLAGS(flag::kGL));
  active(words_.gr, s.GRST, s.FLAGS(flag::kGR));
  const int n = s.FLAGS(flag::kThermalNodes);
  for (int i = 1; i <= n; ++i) set(words_.node[at(i)], s.STATUS(i) == 'D' || s.STATUS(i) == 'B');
  // When no flag changed, the neighbour table's generation is left as it was, so groups formed
  // again over the same network may be kept.
  if (!changed) return;
  net_.flags_refreshed(flags_);
  flags_known_ = true;
}

void TiedPasses::rebuild_diffusion(Span1<const double> T, Span1<const double> TF, double dt,
                                   bool fluid_held) {
  const ModelStore& s = store();
  const int n = s.FLAGS(flag::kThermalNodes);
  const double tabs = cc::TABS(), stefan = cc::STEFAN();
  (void)net_.update_conductances();
  refresh_flags();
  // ta_ holds absolute temperatures, the form the radiation terms of the group formation use.
  for (int i = 1; i <= n; ++i) ta_[at(i)] = T(i) + tabs;
  diffusion_.form(net_, flags_, stefan, ta_, [&](int i) {
    solver::GroupedSweep::Terms terms{diffusion_now(i)};
    // Nodes that are not swept get no anchor or outside terms.
    if (!terms.swept) return terms;
    if (!SMINRL(s.CAP(i))) terms.own_anchor = s.CAP(i) / dt;
    const double fluid = fluid_coupling(i, T.span(), TF.span(), stefan, tabs).linear;
    (fluid_held ? terms.own_anchor : terms.own_outside) += fluid;
    return terms;
  });
  // Clears the whole stop history, since the groups and κ were just formed again.
  stop_.forget();
}

void TiedPasses::forget_flagged(Span1<const int> flags, int n) {
  for (int i = 1; i <= n; ++i)
    if (flags(i) != 0) stop_.forget(i);
}

void TiedPasses::rebuild_implicit(Span1<const double> T, Span1<const double> TF, double dt) {
  rebuild_diffusion(T, TF, dt, false);
}

TiedPasses::FluidTerms TiedPasses::fluid_terms(int i, Span1<const double> T, Span1<const double> TF) {
  const double stefan = cc::STEFAN(), tabs = cc::TABS();
  const FluidCoupling fc = fluid_coupling(i, T.span(), TF.span(), stefan, tabs);
  const double tai = T(i) + tabs;
  // flow is the net fluid flow into node i, linear plus radiative, and slope is its decrease per
  // unit rise of T(i); for example g = 2, gt = 40, r = 0 and T(i) = 15 give flow 10 and slope 2.
  return {fc.gt - fc.g * T(i) + fc.rt4 - fc.r * solver::pow4(tai), fc.g + 4.0 * fc.r * solver::pow3(tai)};
}

void TiedPasses::balance_row(solver::GroupedSweep& sweep, int i, Span1<const double> T,
                             Span1<const double> TF) {
  // The right-hand side load + flow + slope·T(i) linearises the fluid flow about the current T(i)
  // for the Newton row.
  const FluidTerms fl = fluid_terms(i, T, TF);
  (void)sweep.joint().row(net_, flags_, cc::STEFAN(), sweep.groups(), i, 1.0, fl.slope,
                          solver::node_load(store(), i) + fl.flow + fl.slope * T(i),
                          {T.span(), {}, cc::TABS()});
}

double TiedPasses::apply(solver::GroupedSweep& sweep, solver::NodeStop& stop, int g, Span1<double> T,
                         double damping, std::string_view routine) {
  const solver::TiedGroups& groups = sweep.groups();
  const bool per_node = sweep.per_node();
  double largest = 0.0;
  for (const int i : groups.members(g)) {
    // Held members had zero rows in the joint step, so they are skipped and never move.
    if (!diffusion_now(i)) continue;  // held in the rows
    const double v = sweep.joint().change(groups.slot(i));
    // The largest change is taken before damping, so the value returned does not depend on DAMPT.
    largest = std::max(largest, std::abs(v));
    T(i) += damping * v;
    solver::keep_largest(v, i, cc::RELXCC(), cc::NRLXCC());
    if (per_node) stop.note(i, v);
    if (solver::runaway(T(i))) solver::runaway_fatal("", i, 1, routine);
  }
  return largest;
}

double TiedPasses::joint_forward_backward(int g, Span1<double> T, Span1<const double> TF,
                                          Span1<const double> TWORK, Span1<const double> T0, double dt,
                                          std::string_view routine) {
  const ModelStore& s = store();
  // VARIABLES1 may have set new conductances since the rebuild.
  (void)net_.update_conductances();
  const solver::TiedGroups& groups = diffusion_.groups();
  solver::JointStep& joint = diffusion_.joint();
  const std::span<const int> group = groups.members(g);
  // Each member must get a row or a hold after start() and before solve().
  joint.start(net_, groups, g);
  for (const int i : group) {
    const double c = s.CAP(i);
    if (!diffusion_now(i)) {
      joint.hold(groups, i);
      continue;
    }
    // A massless member takes its full balance row rather than the trapezoid row.
    if (SMINRL(c)) {
      balance_row(diffusion_, i, T, TF);
      continue;
    }
    // The fluid neighbours are held: their part of the balance goes into
    // the row's own coefficient and right-hand side.
    const FluidTerms fl = fluid_terms(i, T, TF);
    // For example, C = 10 and dt = 2 give a = 5; the fluid flow is split between the halves of the
    // trapezoid, as TWORK is.
    const double a = c / dt;
    (void)joint.row(net_, flags_, cc::STEFAN(), groups, i, 0.5, a + fl.slope / 2.0,
                    TWORK(i) / 2.0 + solver::node_load(s, i) + a * T0(i) + (fl.flow + fl.slope * T(i)) / 2.0,
                    {T.span(), {}, cc::TABS()});
  }
  // A failed solve returns before apply(), so T is left unchanged.
  if (!joint.solve()) return -1.0;
  return apply(diffusion_, stop_, g, T, cc::DAMPT(), routine);
}

// ---- FSTARH ----

void TiedPasses::rebuild_arithmetic(Span1<const double> T, Span1<const double> TF) {
  const ModelStore& s = store();
  const int n = s.FLAGS(flag::kThermalNodes);
  const double tabs = cc::TABS(), stefan = cc::STEFAN();
  (void)net_.update_conductances();
  refresh_flags();
  // Absolute temperatures, as in rebuild_diffusion().
  for (int i = 1; i <= n; ++i) ta_[at(i)] = T(i) + tabs;
  arithmetic_.form(net_, flags_, stefan, ta_, [&](int i) {
    // Only arithmetic nodes are swept, and each one's fluid conductance is its only anchor term
    // given here.
    const bool arithmetic = is_diffusion(i) && SMINRL(s.CAP(i));
    // The fluid nodes are held: their conductances anchor the node. The
    // table's thermal nodes that are not swept anchor it through the
    // rebuild's own sums.
    return solver::GroupedSweep::Terms{
        arithmetic, arithmetic ? fluid_coupling(i, T.span(), TF.span(), stefan, tabs).linear : 0.0};
  });
  // The arithmetic stop history is forgotten, while the diffusion stop history is kept.
  arithmetic_stop_.forget();
}

double TiedPasses::joint_arithmetic(int g, Span1<double> T, Span1<const double> TF,
                                    std::string_view routine) {
  // VARIABLES1 may have set new conductances since the rebuild.
  (void)net_.update_conductances();
  solver::JointStep& joint = arithmetic_.joint();
  const std::span<const int> group = arithmetic_.groups().members(g);
  joint.start(net_, arithmetic_.groups(), g);
  for (const int i : group) {
    // Members that are no longer arithmetic are held, so the group is solved through its other
    // members.
    if (is_arithmetic(i))
      balance_row(arithmetic_, i, T, TF);
    else
      joint.hold(arithmetic_.groups(), i);
  }
  if (!joint.solve()) return -1.0;
  // Undamped, as FSTARH's own correction.
  return apply(arithmetic_, arithmetic_stop_, g, T, 1.0, routine);
}

// ---- FLTNMT ------------------------------------------------------------------

void TiedPasses::rebuild_held_fluid(Span1<const double> T, Span1<const double> TF, double dt) {
  rebuild_diffusion(T, TF, dt, true);
}

bool TiedPasses::report(const solver::NodeStop::Sweep& sweep, double relxca) {
  // RELXCC is always overwritten, but NRLXCC is kept from before when the sweep names no node
  // (node 0).
  cc::RELXCC() = solver::NodeStop::reported(sweep, relxca);
  if (sweep.node != 0) cc::NRLXCC() = sweep.node;
  return sweep.settled;
}

// ---- FGENFI's thermal passes (FWBKT3) ----------------------------------------

void TiedPasses::joint_start(int g) {
  // VARIABLES1 may have set new conductances since the rebuild.
  (void)net_.update_conductances();
  // Each joint_row() or joint_hold() for group g must follow this call, and joint_solve() must
  // come after them.
  diffusion_.joint().start(net_, diffusion_.groups(), g);
}

void TiedPasses::joint_row(int i, double w, double a, double rest, Span1<const double> T) {
  (void)diffusion_.joint().row(net_, flags_, cc::STEFAN(), diffusion_.groups(), i, w, a, rest,
                               {T.span(), {}, cc::TABS()});
}

void TiedPasses::joint_hold(int i) { diffusion_.joint().hold(diffusion_.groups(), i); }

// mark_ takes T's length, which later bounds the loop in moved().
void TiedPasses::mark(Span1<const double> T) { mark_.assign(T.span().begin(), T.span().end()); }

double TiedPasses::moved(Span1<const double> T) const {
  double largest = 0.0;
  for (int i = 1; i <= static_cast<int>(mark_.size()); ++i)
    if (is_diffusion(i)) largest = std::max(largest, std::abs(T(i) - mark_[at(i)]));
  return largest;
}

}  // namespace tnet::fluid
