// The solver frame: the start, step and end sequence that every transient
// thermal solver shares (names in MODULE and SOLVER, the opening: settings
// checks, the event list and work space; output and event times, the end of
// each step), as pieces each solver calls in its own order. What tells the
// solvers apart (message numbers, work-space formulas) is each solver's
// SolverPlan.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "diagnostics/undefined.hpp"
#include "solvers/services.hpp"
#include "store/control_constants.hpp"
#include "store/work.hpp"

namespace tnet::solver {

// SSNCNT on TEMP: every merged node takes its master's temperature.
void copy_merged_temperatures();
// S5CSGM on the store's network at the current temperatures: CSGMIN and
// NCSGMN.
void stability_search();
// The stability search of the explicit solvers (SLFRWD, SLMODE): S5CSGM with
// each active GR taken at 4 STEFAN GR max(Tai, Taj)^3, the largest slope of
// its flow between its two ends, in place of the secant of SDGSUM (which for
// a node radiating to deep space is a quarter of that slope and lets an
// explicit step run past its limit). Never below the secant, so no step gets
// longer; the same result as stability_search() on a network without GR.
void explicit_stability_search();

class MasslessBalance;
class Neighbours;
struct Flags;
struct BalanceMessages;
// The explicit solvers' first step (SLFRWD, SLMODE): DTIMEI and DTIMEU at
// `share` x the CSGMIN of explicit_stability_search().
void explicit_first_step(double share);
// Their balanced start over that step (balanced_start(), network_change.hpp):
// when it moved the massless nodes of t, the first step is searched again
// at the balanced state.
void explicit_balanced_start(MasslessBalance& balance, Neighbours& net, const Flags& f, std::span<double> t,
                             double share, const BalanceMessages& messages);

// A control constant a solver requires: its name, the number of its FATAL
// ERROR and the test of its being undefined.
struct Required {
  std::string_view constant;
  int number;
  bool (*undefined)();
};

// The work-space words of one call above the tops: a shortage is reported
// when top + check - DYSTOR is above 0 (for WORKI or WORK); take is what the
// call then takes.
struct WorkWords {
  long long int_check, int_take, real_check, real_take;
};

// What tells one transient solver's frame from another's.
struct SolverPlan {
  std::string_view name;
  std::span<const Required> required;   // in the order of their checks
  int work_number;                      // of "Insufficient work space"
  WorkWords (*work)(long long n);       // for n thermal nodes
  int too_small_number;                 // of "Time step too small"
  bool middle_time;                     // every step end sets TIMEM to the step's middle
  std::span<const Required> constants;  // the physical constants read, checked after `required`
  int below_zero_number;                // of "Temperature below absolute zero"
  // How far below 0 K, in units of RELXCA, an accepted temperature may lie
  // before that FATAL ERROR: 0 for solvers whose steps meet an exact 0 K
  // from above; the Gear correctors reach it from either side, within their
  // tolerance.
  double below_zero_relxca = 0.0;
  // A step end within step_tie x DTIMEU (or 4 units in the last place of
  // TIMEO + DTIMEU) of one step away is one step, not two halves: 0 for the
  // solvers whose steps were set before this was so, a small part for the
  // Gear solvers, whose steps then do not depend on the model time.
  double step_tie = 0.0;
  // Every step end sets TIMEM to TIMEN (a plan without middle_time): the
  // loads VARIABLES1 sets are those of the step's end, where a backward
  // differentiation formula takes its right-hand side.
  bool end_time = false;
};

// The physical constants a solver reads: undefined, they would spoil every
// temperature (STEFAN only matters to a model with a radiative conductor).
[[nodiscard]] bool tabs_undefined();
[[nodiscard]] bool stefan_undefined();
[[nodiscard]] bool dampt_undefined();

// NLOOP, DTIMEI and RELXCA as FATAL ERRORs 3, 4 and 5: what most solvers
// require.
inline constexpr Required kLoopStepCriterion[] = {
    {"NLOOP", 3, [] { return SUNDCK(cc::NLOOP()); }},
    {"DTIMEI", 4, [] { return SDUNDF(cc::DTIMEI()); }},
    {"RELXCA", 5, [] { return SDUNDF(cc::RELXCA()); }},
};

// The first words the opening took.
struct Opened {
  bool solve;  // false: TIMEO is not below TIMEND, and the call ends here
  int int_first, real_first;
};

class Frame {
 public:
  // Writes the name into MODULE and, unless SOLVER begins "CY", "TRTH" into
  // SOLVER.
  explicit Frame(const SolverPlan& plan);
  // Gives the work space back (both tops as on entry) and blanks SOLVER
  // unless it begins "CY".
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  const std::string& name() const { return name_; }

  // The opening of a call with n thermal nodes: the end-time check, the
  // OUTINT default, the required constants, the physical constants, the
  // event list, the work-space check and take.
  Opened open(int n);

  // The first step of a call: output times from TIMEO (base = TIMEO +
  // OUTINT, next = min(base, TIMEND) lowered to an event time), DTIMEU =
  // DTIMEI within DTMIN and DTMAX, and the step end.
  void first_step();
  // The step of first_step() from TIMEO, the output times left as they are:
  // DTIMEU = DTIMEI within DTMIN and DTMAX, and the step end.
  void initial_step();
  // The step a call starts with: DTIMEI within DTMAX and DTMIN.
  [[nodiscard]] static double first_step_length();
  double next_output() const { return output_.next; }
  // After an output at time `at`: the base moves on by OUTINT once `at` has
  // reached it; next = min(base, TIMEND) lowered to an event time after `at`.
  void advance_output_times(double at);
  // A next output time set outright (past the end of the run).
  void set_next_output(double t) { output_.next = t; }
  // After an accepted step: OUTPUT when TIMEN has reached the next output
  // time, then the base and next output times move on.
  void output_rule();
  // OUTPUT at the start time, TIMEN = TIMEO during the call.
  void output_at_start();

  // The end of the step from TIMEO: min(limit, TIMEO + 2 DTIMEU), lowered
  // to an event time, two equal steps when it is more than one step away;
  // the limit is the next output time unless given. Sets TIMEN, TIMEM (the
  // middle of the step for a plan with middle_time, its end for one with
  // end_time) and DTIMEU = TIMEN -
  // TIMEO, and checks that the step advances.
  void set_step_end() { set_step_end(output_.next); }
  void set_step_end(double limit);
  // The explicit solvers' cut of a step chosen before model code changed the
  // network: when DTIMEU exceeds `limit`, the changed network's stability
  // limit, by more than rounding (a relative 1E-9), and DTIMEU = `to` gives
  // an earlier TIMEN, the step end is set for it (true). Otherwise nothing
  // changes: the step is stable, or the cut would not move TIMEN.
  bool cut_step(double limit, double to);
  // Whether t is a step event time (kind 5 or 6), within 4 units in the
  // last place of t: a step end lowered to an event time is that time.
  [[nodiscard]] bool at_event(double t) const;
  // While TIMEO < TIMEND, a TIMEN not above TIMEO ends the run with the
  // "Time step too small" FATAL ERROR.
  void check_advance() const;
  // At the end of an accepted step, before VARIABLES2: the first diffusion
  // node in node order with an active radiative conductor whose TEMP + TABS
  // is below -epsilon (epsilon = the plan's below_zero_relxca x RELXCA) ends
  // the run with the "Temperature below absolute zero" FATAL ERROR (its
  // flow, and every step after, would be meaningless). A node at exactly
  // 0 K, such as one that radiates only to a space node at 0 K and has no
  // load, is a sound answer. A node without radiation may use any
  // temperature scale and is not tested.
  void check_absolute_zero(std::string_view routine) const;
  // Every diffusion node below absolute zero with an active radiative
  // conductor set to absolute zero (an interpolated state, where a history
  // carries a drop to 0 K past it: its flow would be meaningless).
  static void hold_at_absolute_zero();

  // The end-of-run WARNING on a step limit, when `count` > 0 of `steps` broke
  // it: "<name>: <limit> exceeded in up to 10% of time steps" (number) when
  // count / steps is below `threshold`, else "... in more than 10% of time
  // steps" (number + 1).
  void report_exceeded(std::string_view limit, double count, double steps, int number,
                       std::string_view routine, double threshold = 0.1) const;

  // The text "<name>: <rest>".
  std::string text(std::string_view rest) const;

 private:
  // Settings checks. False (after the FAILURE, number 1) when TIMEO is not
  // below TIMEND; an undefined TIMEO is a FATAL ERROR, number 1, naming it.
  bool check_end_time();
  // An undefined OUTINT becomes TIMEND - TIMEO, with WARNING number 2.
  void default_outint();
  // FATAL ERROR NUMBER "Control constant <constant> not specified" when
  // undefined.
  void require(bool undefined, std::string_view constant, int number);

  // FATAL ERROR NUMBER "Insufficient work space" with the larger need when
  // it is above 0.
  void check_work(long long int_need, long long real_need, int number);
  // Takes n words of WORKI / WORK; returns the first (1-based).
  int take_int(long long n) { return mark_.take_int(static_cast<int>(n)); }
  int take_real(long long n) { return mark_.take_real(static_cast<int>(n)); }

  const SolverPlan& plan_;
  std::string name_;
  WorkMark mark_;
  std::span<const int> events_;
  OutputSchedule output_;
};

}  // namespace tnet::solver
