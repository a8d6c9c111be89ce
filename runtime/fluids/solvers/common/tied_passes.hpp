// The tied groups of the fluid-loop solvers' thermal passes: the thermal
// solvers' groups, κ, joint step and per-node stop test (solvers/
// tied_groups.hpp) over the vectors a fluid-loop pass iterates. A pass
// solves each group of thermal nodes tied by strong conductances in one
// joint Newton step; where some unit's κ is above 0.5 its passes stop when
// every node is settled by its own corrections, else on their largest
// correction as before. Conductances to fluid nodes are not in the
// thermal neighbour table: the passes add them to a node's rows and to its
// anchor or to its conductances to swept nodes. A group whose joint solve
// fails is swept node by node for the rest of the step, its nodes judged by
// the ratios of their corrections (solver::GroupedSweep). Sized once per
// run; a rebuild or a pass allocates only where the joint step sizes its
// tables for groups just formed, and in Eigen's factorisation at every
// solve of a group past 64 members (solver::JointStep).
//
// Model code may change the network in VARIABLES1 (solvers/
// network_change.hpp): after a call that opens a step the solvers balance
// the massless nodes again against the changed network before they form
// the step; after a call between passes they form the groups, κ and stop
// history again, and a member that is no longer a diffusion node is held in
// its group's rows, the group solved through its other members. A wall
// node with a capacitance that model code makes a diffusion node again
// between passes takes its start flow from the step's opening
// (note_opening), or under FLTMTS is held to the macro-step's end; a wall
// node without one is balanced against the step's start and its
// neighbours' start flows formed again (balance_released_massless), or
// under FLTMTS is balanced from the sub-step in which it was released.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "solvers/grouped_sweep.hpp"
#include "solvers/neighbours.hpp"
#include "solvers/network_change.hpp"
#include "solvers/tied_groups.hpp"
#include "store/span1.hpp"

namespace tnet::fluid {

class TiedPasses {
 public:
  // Tables for the store's thermal nodes and its neighbour table; the
  // network watch of the fluid-loop solvers opened.
  void open();

  // ---- A network that model code changes during a run ----
  // After a VARIABLES1 call: true when the network (conductances, conductor
  // and node letters) differs from the one the fluid-loop solvers last
  // looked at, in this call or an earlier one (false before open()).
  [[nodiscard]] bool changed();
  // The massless diffusion nodes of T balanced again against the network as
  // it is now, every other thermal node held at T and the fluid at TF; tied
  // groups jointly; until the sweeps settle on RELXCA or NLOOPT sweeps.
  // Reports nothing: the outcome says whether they settled and which node
  // ran away, for the caller to report as its passes do.
  solver::MasslessBalance::Outcome balance_massless(Span1<double> T, Span1<const double> TF);
  // A call's balanced start (solvers/network_change.hpp) over a first step
  // of dt, after the call's opening VARIABLES1: the watch brought up to
  // date (it looks for changes within the call), then the massless
  // diffusion nodes of T balanced as balance_massless() does, taken only
  // when some node is off its balance by more than RELXCA x min(1, C / (G
  // dt)) over its links to thermal nodes with a capacitance. Reports
  // nothing.
  solver::MasslessBalance::Start balanced_start(Span1<double> T, Span1<const double> TF, double dt);
  // After a change inside a step: every thermal node that is not a diffusion
  // node takes its value in TEMP (where model code holds it) in T, the
  // vector the passes work in.
  static void take_held(Span1<double> T);

  // ---- Wall nodes released within a step ----
  // At a step's opening (its start temperatures T0 and fluid TF0 formed):
  // which thermal nodes are diffusion nodes, and the start flow (the net
  // flow from its neighbours, FSTGSM) of every node with a capacitance that
  // is not one, against the network as it is now, kept for the node's
  // release later within the step.
  void note_opening(Span1<const double> T0, Span1<const double> TF0);
  // changed() has reported a change since the step's opening was noted: a
  // step solved again from its start balances its massless nodes first, as
  // after a change at its opening.
  [[nodiscard]] bool changed_within_step() const { return changes_ != opening_changes_; }
  // Thermal node i is a diffusion node with a capacitance and was none at
  // the opening noted: model code released it within the step.
  [[nodiscard]] bool released(int i) const;
  // Its start flow noted at the opening.
  [[nodiscard]] double opening_flow(int i) const { return opening_flow_[static_cast<std::size_t>(i - 1)]; }
  // Thermal node i is a diffusion node without capacitance and was none at
  // the opening noted: a massless wall node that model code released
  // within the step. The passes sweep it again (their flags cleared).
  [[nodiscard]] bool released_massless(int i) const;
  [[nodiscard]] bool any_released_massless() const;
  // After a change within a step, a step solved as if each massless node
  // released were a diffusion node from its opening: the node balanced
  // against the step's start (every other thermal node at T0, the fluid at
  // TF0, the network as model code leaves it now), its value written into
  // T0 and T. Returns the number of such nodes released; the caller then
  // forms again the start flow of every node linked_to_released_massless().
  // A runaway ends the run (message 1 of `routine`).
  int balance_released_massless(Span1<double> T0, Span1<double> T, Span1<const double> TF0,
                                std::string_view routine);
  // After a change inside a step, once the passes took the held values into
  // T: a node that is not a diffusion node and whose value in T differs from
  // its start in T0 (model code set it within the step) takes it into T0,
  // and when any did the massless diffusion nodes of T0 are balanced again
  // against it (every other node held at T0, the fluid at TF0), so that the
  // step starts as it would have with the value set at its opening. Returns
  // whether any start moved: the caller then forms its start flows again. A
  // runaway ends the run (message 1 of `routine`).
  bool take_held_start(Span1<double> T0, Span1<const double> T, Span1<const double> TF0,
                       std::string_view routine);
  // Thermal node i is a diffusion node with a capacitance linked to a
  // massless node released within the step.
  [[nodiscard]] bool linked_to_released_massless(int i) const;
  // Node i's start flow, the forward half of its step: its net flow from
  // its neighbours at T0 and TF0 (FSTGSM), as the network is now.
  [[nodiscard]] static double start_flow(int i, Span1<const double> T0, Span1<const double> TF0);
  // FLTMTS: from this call on, a node with a capacitance released within a
  // macro-step is held by the macro-step's passes and its groups to the
  // macro-step's end, a diffusion node again from the next opening.
  void hold_released_to_macro_end() { hold_released_ = true; }
  // T(i) := TEMP(i) for each node so held.
  void set_held_released(Span1<double> T) const;

  // FLTNIM's groups over the diffusion nodes at temperatures T and fluid
  // temperatures TF, step dt: the anchor of a node is its C / dt and its
  // conductances to non-diffusion thermal nodes; a conductance to a fluid
  // node counts as one to a swept node (the fluid passes run within the
  // same pass loop). Forgets the stop history.
  void rebuild_implicit(Span1<const double> T, Span1<const double> TF, double dt);

  // True when the passes are judged node by node: some unit's κ is above
  // 0.5, or a group's joint solve failed within the step.
  [[nodiscard]] bool per_node() const { return diffusion_.per_node(); }
  [[nodiscard]] int group_of(int i) const { return diffusion_.groups().group_of(i); }
  [[nodiscard]] std::span<const int> members(int g) const { return diffusion_.groups().members(g); }
  // Solves group g: joint(), its joint step (false when the solve failed),
  // unless the group fell back within the step; then, and for the rest of
  // the step, node(m) for each member still a diffusion node.
  template <class Joint, class Node>
  void solve(int g, Joint joint, Node node) {
    diffusion_.solve(
        g, [this](int i) { return diffusion_now(i); }, joint, node);
  }
  // The member at which a pass solves group g: its first member still a
  // diffusion node (0 when none is).
  [[nodiscard]] int entry(int g) const;

  // One joint Newton step of group g in T, each member's row its
  // forward-backward balance: a node with a capacitance the trapezoid over
  // dt with its start-of-step net flow TWORK(i) and start value T0(i), one
  // without the full balance. Raises RELXCC, NRLXCC; notes each change in
  // the stop test when the passes are judged node by node. Returns the
  // largest |change|, or -1 when the solve failed (nothing moved). A
  // runaway ends the run (message 1 of `routine`).
  double joint_forward_backward(int g, Span1<double> T, Span1<const double> TF, Span1<const double> TWORK,
                                Span1<const double> T0, double dt, std::string_view routine);

  solver::NodeStop& stop() { return stop_; }
  // Before a new sweep clears the flags of thermal nodes 1 .. n: the stop
  // history of each node flagged (settled and skipped in the last sweep) is
  // forgotten, so that its ratios are formed again within the new sweep,
  // against neighbours that moved while it was skipped.
  void forget_flagged(Span1<const int> flags, int n);

  // ---- FSTARH: the balance passes over the arithmetic nodes ----
  // Groups and stop test of their own, so that a solver may keep both
  // kinds of pass.

  // FSTARH's groups over the diffusion nodes without capacitance at
  // temperatures T and fluid temperatures TF: only those nodes are swept,
  // and a node's anchor is its conductances to every node the passes hold
  // (nodes with a capacitance, boundary nodes, fluid nodes). A node with no
  // conductance to a held node has κ 1. Forgets the stop history.
  void rebuild_arithmetic(Span1<const double> T, Span1<const double> TF);

  [[nodiscard]] bool arithmetic_per_node() const { return arithmetic_.per_node(); }
  [[nodiscard]] int arithmetic_group_of(int i) const { return arithmetic_.groups().group_of(i); }
  [[nodiscard]] std::span<const int> arithmetic_members(int g) const {
    return arithmetic_.groups().members(g);
  }
  [[nodiscard]] double arithmetic_kappa(int i) const { return arithmetic_.groups().kappa(i); }
  // Solves FSTARH's group g as solve() does, node(m) for each member still
  // a diffusion node without capacitance once its joint solve failed.
  template <class Joint, class Node>
  void solve_arithmetic(int g, Joint joint, Node node) {
    arithmetic_.solve(g, arithmetic_now, joint, node);
  }
  // The member at which FSTARH solves group g: its first member still a
  // diffusion node without capacitance (0 when none is).
  [[nodiscard]] int arithmetic_entry(int g) const;

  // One joint Newton step of FSTARH's group g in T, each member's row its
  // full balance against T and TF, undamped as FSTARH's own correction.
  // Raises RELXCC, NRLXCC; notes each change in the arithmetic stop test
  // when its passes are judged node by node. Returns the largest |change|,
  // or -1 when the solve failed (nothing moved). A runaway ends the run
  // (message 1 of `routine`).
  double joint_arithmetic(int g, Span1<double> T, Span1<const double> TF, std::string_view routine);

  solver::NodeStop& arithmetic_stop() { return arithmetic_stop_; }

  // ---- FLTNMT and FGENFI ----------------------------------------------------

  // FLTNMT's and FGENFI's groups over the diffusion nodes at temperatures T and fluid
  // temperatures TF, step dt: the anchor of a node is its C / dt and its
  // conductances to non-diffusion thermal nodes and to fluid nodes (the
  // passes hold the fluid at TF: FLTNMT's macro-step, FGENFI's thermal
  // passes). Forgets the stop history.
  void rebuild_held_fluid(Span1<const double> T, Span1<const double> TF, double dt);

  // RELXCC and NRLXCC after a pass whose nodes were judged by their own
  // corrections: the largest estimate of what is left and its node, and
  // above RELXCA while some node has not settled (its estimate may be small
  // without a proven rate), so that the test RELXCC <= RELXCA stops the
  // passes only when all have settled and a step whose passes ran out is
  // counted. Returns whether all settled.
  static bool report(const solver::NodeStop::Sweep& sweep, double relxca);

  // ---- FGENFI's thermal passes (FWBKT3), whose groups are those of
  // rebuild_held_fluid (the fluid is held while the passes run) ----
  // One joint Newton step of group g whose rows the caller gives: start,
  // then each member's row (its conductor terms to thermal nodes at
  // temperatures T with weight w, its own coefficient a and the rest b of
  // solver::JointStep, where the caller puts its fluid terms), then solve;
  // false when a pivot failed (the group is then to be swept node by node).
  void joint_start(int g);
  void joint_row(int i, double w, double a, double rest, Span1<const double> T);
  // Member i held where it is (no longer a diffusion node): a boundary in
  // the other members' rows, its change 0.
  void joint_hold(int i);
  [[nodiscard]] bool joint_solve() { return diffusion_.joint().solve(); }
  // The change of member i after joint_solve().
  [[nodiscard]] double joint_change(int i) const {
    return diffusion_.joint().change(diffusion_.groups().slot(i));
  }
  // Keeps T as the temperatures at the start of a call; moved() is then
  // the largest change of a diffusion node since.
  void mark(Span1<const double> T);
  [[nodiscard]] double moved(Span1<const double> T) const;

 private:
  // Whether thermal node i is swept by the passes over the diffusion nodes
  // (a diffusion node not held as released within the macro-step), or is a
  // diffusion node without capacitance.
  [[nodiscard]] bool diffusion_now(int i) const;
  static bool arithmetic_now(int i);
  // The flags of the status letters (conductors "A", nodes "D" or "B");
  // the neighbour table is told (its generation moves on) only when a flag
  // changed, so that groups formed again over the same network may be kept
  // (solver::TiedGroups::rebuild).
  void refresh_flags();
  // The groups over the diffusion nodes at T, TF, step dt: a node's anchor
  // is its C / dt and its conductances to non-diffusion thermal nodes; its
  // conductances to fluid nodes go into its anchor where the passes hold
  // the fluid (`fluid_held`), else count as ones to swept nodes.
  void rebuild_diffusion(Span1<const double> T, Span1<const double> TF, double dt, bool fluid_held);

  // Node i's couplings to the fluid nodes at T and TF, the fluid held: the
  // net flow they bring and its derivative by T(i).
  struct FluidTerms {
    double flow, slope;
  };
  static FluidTerms fluid_terms(int i, Span1<const double> T, Span1<const double> TF);
  // Adds node i's row of its full balance (a node without capacitance) to
  // the joint step of `sweep`.
  void balance_row(solver::GroupedSweep& sweep, int i, Span1<const double> T, Span1<const double> TF);
  // Moves the members of group g of `sweep` by `damping` times the solved
  // changes: raises RELXCC, NRLXCC, notes each change in `stop` when the
  // sweep is judged node by node, ends the run on a runaway (message 1 of
  // `routine`). Returns the largest |change|.
  double apply(solver::GroupedSweep& sweep, solver::NodeStop& stop, int g, Span1<double> T, double damping,
               std::string_view routine);

  solver::Neighbours net_;
  solver::FlagWords words_;
  solver::Flags flags_;
  bool flags_known_ = false;  // the neighbour table was told of flags_
  solver::GroupedSweep diffusion_;
  solver::NodeStop stop_;
  std::vector<double> ta_;

  // FSTARH's passes.
  solver::GroupedSweep arithmetic_;
  solver::NodeStop arithmetic_stop_;

  std::vector<double> mark_;  // the temperatures of mark()

  // The step's opening: 1 for each diffusion node, and the start flows.
  std::vector<char> opening_diffusion_;
  std::vector<double> opening_flow_;
  bool hold_released_ = false;
  // The changes changed() has reported since open(), and their count at the
  // step's opening.
  int changes_ = 0, opening_changes_ = 0;

  // The network watch and the balance of the massless nodes.
  bool opened_ = false;
  solver::NetworkWatch watch_;
  solver::MasslessBalance balance_;
};

}  // namespace tnet::fluid
