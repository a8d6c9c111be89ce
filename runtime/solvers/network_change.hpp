// A network that model code changes during a run: a conductance (GLIN, GRAD,
// GFLO), a conductor's status letter or a node's status letter set by a
// block (VARIABLES1 above all; also VARIABLES2, OUTPUTS, EXECUTION between
// calls, a parameter case). Loads, capacitances and control constants are
// not the network here. For the thermal solvers and the fluid-loop solvers:
//
// - NetworkWatch tells whether the network differs from the one a family of
//   solvers last formed a step with. Call check() after each call of a block
//   that may change the network (after VARIABLES1), where the step or the
//   sweeps are formed:
//
//     watch.open(run_state().thermal_network_seen);    // at a call's opening
//     ...
//     V10001();
//     if (watch.check()) { /* balance massless nodes again, form groups again */ }
//
//   (The thermal solvers refresh their flag arrays after each VARIABLES1,
//   which compares the letters already, and pass watch.check(flags.unchanged()).)
//
//   check() compares the status letters with the run's copy of the last
//   look; the conductances only when the store's conductor write counter has
//   moved since then (the counter moves at every non-const access, reads
//   included, so it alone says nothing), bit for bit, as the neighbour table
//   copies them. The copy is kept in the run state: a change made between
//   two calls is seen by the first check of the next call, and each family
//   keeps the number of the network it last saw (RunState::
//   thermal_network_seen, fluid_network_seen), so that one family's look
//   does not hide a change from the other. The first look of a run takes the
//   copy and reports no change: a run whose network nothing changes takes
//   exactly the path it took before. Nothing is allocated after the run's
//   first look.
//
// - A call's balanced start: at the first step of every solver call, after
//   the call's opening VARIABLES1 and before its output at the start time,
//   balance_start() finds what balancing the massless nodes would change
//   (into a copy) and takes it only when some node is further off its
//   balance than RELXCA x min(1, C / (G DTIMEU)) over its links G to
//   diffusion nodes with a capacitance C: a tied neighbour's start rate is
//   then off by no more than the step's own tolerance (an interface 9E-4 K
//   off a 1E5 tie moves a 500 J/K board by 42 K in 600 s). This covers a
//   change made before the call (by the file, a steady solver, a parameter
//   case, EXECUTION, the opening VARIABLES1): the watch, which the opening
//   also brings up to date, is for changes within a call. A call whose
//   massless nodes pass moves nothing.
//
// - MasslessBalance brings every massless diffusion node (letter "D",
//   |CAP| < 1.0E-37) into balance with the network as it is now, every other
//   node held: node by node (the balance change of node_arith.hpp), groups
//   tied by strong conductances jointly (tied_groups.hpp; the anchors are
//   the conductances to held nodes), until the sweeps settle on RELXCA (by
//   the largest correction where every unit's κ is at most 0.5, else every
//   node by its own corrections) or NLOOP sweeps are made. It works on a
//   vector of temperatures of the caller's (TEMP for the thermal solvers,
//   then Neighbours::refresh(); a pass's own vector for the fluid loops) and
//   reports nothing itself: the outcome says whether the sweeps settled,
//   how many were made and the largest remaining error and its node, and
//   the first node that ran away (above 1.0E10), so that each solver
//   reports a failure as it reports its own sweeps. Couplings outside the
//   thermal table (to fluid nodes) are held too: a caller passes them as
//   node sums (Outside). Sized at a call's opening; balance() allocates
//   only where the joint step sizes its tables for groups just formed, and
//   in Eigen's factorisation at every solve of a group past 64 members
//   (JointStep::kDenseLimit).
//
//     balance.size(n);                                   // at the opening
//     const auto out = balance.balance(net, flags, s.TEMP.all(), tabs, stefan, relxca, nloop);
//     net.refresh();
//     if (out.runaway != 0) ...;  if (!out.settled) ...;  // the solver's own messages
//
//   A thermal solver does the three in one call, rebalance() (a change at a
//   step's start) or balanced_start() (a call's start), with its messages.
//
// - SwitchWatch tells a solver whose steps carry what the network was (the
//   Gear solvers' history of slopes, the modal solver's modes) whether model
//   code has switched the network since the last accepted step was formed.
//   A switch is
//     - a status letter (a node's or a conductor's) that differs from that
//       step's;
//     - a conductance (GL, GR, GF) whose change since that step is more
//       than 20 % of the larger of its old and new values, whatever it did
//       the step before: a contact that closes while it also follows a
//       temperature is a switch, and so is a switch undone at the next step;
//     - a diffusion node's capacitance whose change since that step is
//       more than 20 % of the larger of its old and new values, as a
//       conductance's (|CAP| < 1.0E-37 counts as zero, so a node that
//       becomes massless, or stops being so, is one): a phase-change band
//       crossed within a step, a capacitance set anew at an event time.
//   A smaller change is a law (a conductance that follows a temperature or
//   the time, a table of small steps, a capacitance that follows a
//   temperature slowly): the solver carries it as it carries any change of
//   its rows. The copies are the watch's own, taken at start() and at each
//   accepted step (the conductances only when the store's write counter has
//   moved); each look compares the letters and the capacitances, and the
//   conductances only when the counter has moved since the last copy.
//   Nothing is allocated after start().
//
//     switches.start();                                  // as the history starts
//     ...
//     V10001();
//     if (switches.switched()) {
//       /* discard the attempt, start the history again */
//       switches.start();                                // the switched network is the new reference
//     }
//     ...
//     switches.accepted();                               // a step accepted, before VARIABLES2
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "solvers/grouped_sweep.hpp"
#include "solvers/neighbours.hpp"
#include "solvers/tied_groups.hpp"

namespace tnet::solver {

class NetworkWatch {
 public:
  // At a solver call's opening: `seen` is the family's number of the last
  // network it looked at, kept in the run state across calls.
  void open(unsigned long long& seen) { seen_ = &seen; }
  // True when the network now differs from the one the family last looked
  // at (by this call or an earlier one); the run's copy is brought up to
  // date. `letters_unchanged`: the caller knows that no status letter has
  // changed since its last look (FlagArrays::unchanged() of a refresh made
  // just before, when the last look followed the previous refresh), so the
  // letters need not be compared again.
  bool check(bool letters_unchanged = false);

 private:
  unsigned long long* seen_ = nullptr;
};

class SwitchWatch {
 public:
  // The network as it stands is the one compared with (at a call's start,
  // and when a history starts again after a switch: sized here).
  void start();
  // After a step is accepted, with the network it was formed with still in
  // the store: that network is the one compared with from now on.
  void accepted();
  // True when the network now differs from the one the last accepted step
  // was formed with by a switch (above).
  [[nodiscard]] bool switched() const;

 private:
  void take_capacitances();

  std::vector<char> letters_;
  std::vector<double> conductances_;
  std::vector<double> capacitances_;  // per thermal node: a diffusion node's CAP (0: massless), else 0
  unsigned long long writes_ = 0;     // the store's conductor write counter at the last copy
};

class MasslessBalance {
 public:
  // Node i's couplings to nodes outside the thermal table, held during the
  // balance, as node sums form 1: G and H = sum g (Taj) over the linear
  // ones, R and S = sum STEFAN GR Taj^4 over the radiative ones.
  class Outside {
   public:
    [[nodiscard]] virtual NodeSums1 sums(int i) const = 0;

   protected:
    ~Outside() = default;
  };

  struct Outcome {
    bool settled = true;   // the sweeps settled within NLOOP (or nothing to balance)
    int sweeps = 0;        // sweeps made
    double largest = 0.0;  // the remaining error of the last sweep (its estimate)
    int node = 0;          // its node
    int runaway = 0;       // the first node that went above 1.0E10 (the sweeps stop there)
  };

  // Tables for n thermal nodes.
  void size(int n);

  // Balances the massless diffusion nodes in t (user units, element i at
  // [i - 1]) against the active conductances of `net` under flags f (and
  // `outside` when given), the other nodes held at their values in t.
  Outcome balance(const Neighbours& net, const Flags& f, std::span<double> t, double tabs, double stefan,
                  double relxca, int nloop, const Outside* outside = nullptr);

  // Forms the groups of the massless diffusion nodes of t (tied_groups.hpp)
  // at t; true when some of them are tied into a group, solved jointly by
  // balance().
  bool form_tied_groups(const Neighbours& net, const Flags& f, std::span<const double> t, double tabs,
                        double stefan);

  // A call's balanced start over a first step of dt: balance() into a copy
  // of t, taken into t (moved) only when some massless diffusion node's
  // change exceeds relxca x min(1, C / (G dt)) over its active links G (a
  // GR at 4 STEFAN GR max(Tai, Taj)^3) to diffusion nodes with a
  // capacitance C; otherwise t is untouched. Nothing is copied in a model
  // without a massless diffusion node.
  struct Start {
    bool moved = false;
    Outcome outcome;
  };
  Start balance_start(const Neighbours& net, const Flags& f, std::span<double> t, double tabs, double stefan,
                      double relxca, int nloop, double dt, const Outside* outside = nullptr);

 private:
  // The massless flags and absolute temperatures of t, and the groups formed
  // over them; false when there is no massless diffusion node.
  bool form(const Neighbours& net, const Flags& f, std::span<const double> t, double tabs, double stefan,
            const Outside* outside);
  // The tolerance of massless node i's change at a call's start (above).
  double start_tolerance(const Neighbours& net, const Flags& f, int i, std::span<const double> t, double tabs,
                         double stefan, double relxca, double dt) const;
  // Node i's sums form 1 at t.
  NodeSums1 sums(const Neighbours& net, const Flags& f, int i, std::span<const double> t, double tabs,
                 double stefan, const Outside* outside) const;

  GroupedSweep tied_;
  NodeStop stop_;
  std::vector<double> ta_;
  std::vector<char> massless_;
  std::vector<double> copy_;  // balance_start()'s copy of t
};

// True when some thermal node of the store is a massless diffusion node
// (letter "D", |CAP| < 1.0E-37): a solver that keeps no neighbour table of
// its own builds one for its balanced start only then.
[[nodiscard]] bool massless_nodes();

// A thermal solver's messages on a balance of its massless nodes, as it
// reports its own sweeps: a runaway as FATAL ERROR `runaway_number` of
// `runaway_routine` (solver::runaway_fatal); sweeps that did not settle as
// FAILURE 2 "<solver>: <unsettled>" of `unsettled_routine`, or not at all
// when `unsettled` is empty (the step's own sweeps go on).
struct BalanceMessages {
  std::string_view solver;
  int runaway_number;
  std::string_view runaway_routine;
  std::string_view unsettled;
  std::string_view unsettled_routine;
};

// The massless nodes of t (TEMP) balanced against the network as it stands
// (a change at a step's start, or the balance after a step), the table's
// caches refreshed, a runaway or an unsettled balance reported; the outcome
// for a caller that keeps its figures (LOOPCT, RELXCC, NRLXCC).
MasslessBalance::Outcome rebalance(MasslessBalance& balance, Neighbours& net, const Flags& f,
                                   std::span<double> t, const BalanceMessages& messages);
// A call's balanced start over a first step of dt (balance_start()): when
// the massless nodes of t (TEMP) moved, the table's caches refreshed and the
// balance reported as rebalance() does. True when they moved.
bool balanced_start(MasslessBalance& balance, Neighbours& net, const Flags& f, std::span<double> t, double dt,
                    const BalanceMessages& messages);

}  // namespace tnet::solver
