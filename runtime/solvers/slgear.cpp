// SLGEAR and the step loop of SLGEAR and SLGRDJ, with the internal routines
// S5SLVE (S6SLVE), S5PRED, S5CHCK, S5TSET, S5STUP, S5STAK, S5OUTP and S5ORDR
// (the correctors are in slgear_corrector.cpp and slgrdj.cpp): the
// backward differentiation formulas of Gear, orders 1
// to 6 with variable step, kept in modified divided-difference form over the
// last eight accepted times. Each step is predicted from the history,
// corrected for the diffusion nodes (SLGEAR with the dense Jacobian, SLGRDJ
// node by node) and tested; every few accepted steps the order and the step
// are chosen again from error estimates. Outputs are interpolated from the
// history; steps end only at event times and at TIMEND. The corrector's
// VARIABLES1 sets the loads of the step's end (TIMEM = TIMEN), where the
// formula takes its right-hand side: loads of the middle would be half a
// step early, an error of the order of the step that no step test sees. An
// output inside a step shows the loads VARIABLES1 sets for the output time
// (TIMEM and TIMEN the output time for the output), the nodes with a capacitance as
// interpolated (one below absolute zero with an active radiative conductor
// held at absolute zero: the history can carry a drop to 0 K past it) and
// the massless nodes balanced against them (MasslessBalance), as a step
// ending there would leave them; the step end is restored after it.
//
// A switch of the network by model code (SwitchWatch: a status letter, or a
// conductance or a capacitance that moved by more than 20 %) makes the
// history's slopes those of another network: the attempt that finds it is
// discarded and the history and the watch start again from the
// temperatures and the network at TIMEO, as at a call's start, the massless
// nodes balanced against the new network: left at their old balance, a
// massless node's jump would stay in the differences, and the choice of
// order would read it as an error of the step until it left the history
// (a closing of a few hundred kelvin held order 1 for five steps). A switch
// found inside a history's first step (against the network of the opening
// VARIABLES1 at a call's start, of the attempt's first VARIABLES1 call
// after a restart) halves that step instead, kHalvings times at most and
// not below DTMIN, so that the step ends before the switch or crosses a
// small part of it. A smaller change (a law) keeps the history. Only diffusion nodes are restored from
// the history, so a node just made a boundary keeps the temperature model
// code gave it, and a node that is not one has no differences, so a node
// released starts from its own temperature.
//
// Every step is tested, by one test (step_test) read from one norm of the
// node scales (scaled_norm): a step on which the corrector gave up, or whose
// last correction is above 10 RELXCA (relative to the step's change), is
// taken again shorter; a history's first step (DTIMEI long, or to the next
// output time without DTIMEI), at a call's start or after a switch, is
// tested against an explicit-Euler step from the slopes at TIMEO
// (first_step_test); every later step against the error estimate the
// choice of order and step forms, the corrected temperatures less the
// prediction kept from the predictor (later_step_test), which also sees a
// corner of the loads inside the step. A rejected step is taken again
// shorter, as the estimate asks. Neither sees a change of the loads or
// the boundary temperatures that is over before the step ends: a later
// step not shorter than the last accepted one (a step that grew, one that
// kept its length between two choices of order or at DTMAX), and every
// step taken again after it, is looked into at a quarter and at the middle
// (the inside probes, probe_wanted), so that no such step spans such a
// change unless it is shorter than half the step or its corners are event
// times.
//
// Nothing depends on the model time itself: a slot of the time ring not yet
// filled holds the history's start, a step that meets an event time or
// TIMEND within rounding of one step (SolverPlan::step_tie) is one step, and
// an error estimate below kEstimateFloor, rounding noise, counts as that
// floor in the choice of step.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "diagnostics/edit.hpp"
#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "diagnostics/undefined.hpp"
#include "model_program.hpp"
#include "solvers/arith.hpp"
#include "solvers/neighbours.hpp"
#include "solvers/network_change.hpp"
#include "solvers/node_arith.hpp"
#include "solvers/slgear_impl.hpp"
#include "solvers/solvers.hpp"
#include "solvers/step_network.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace solver::gear {

Span1<double> History::column(int q) const { return Span1<double>::of(store().WORK, top + (q - 1LL) * n, n); }

namespace {

constexpr long long kAttemptGuard = 2'000'000'000;
// The smallest error estimate (relative to the node scales) a choice of
// step believes: below it an estimate is the rounding of the temperatures
// and of the times, which differs between two runs of one model at two
// model times.
constexpr double kEstimateFloor = 1.0e-12;
// A step's estimate above this many times what the last step's foretold
// is a corner of the solution inside the step (later_step_test): at
// orders 4 to 6 a smooth solution's estimate can move by more than twice
// from one step to the next.
constexpr double kCornerMargin = 4.0;
// A later step this much (relative) shorter than the last accepted one
// still counts as as long, and is looked into (probe_wanted): a step that
// keeps its length (DTIMEU unchanged) ends at TIMEO + DTIMEU, whose
// rounding moves TIMEN - TIMEO by a few units in the last place of the
// model time, up to 1E-6 of the step at model times 4E9 times the step. A
// step shortened at a choice is at least 10 % shorter (S5ORDR keeps a step
// that would change by less), but one put at the midpoint before an event
// between one and two steps ahead (step_end) is 0 to 50 % shorter: beyond
// the tie it is not looked into.
constexpr double kProbeTie = 1.0e-6;
// The most halvings of a history's first step at a switch inside it; then
// (or at DTMIN) the step crosses the switch, tested as every first step.
constexpr int kHalvings = 20;
// A step on which the corrector stalled is taken again this much shorter.
constexpr double kStalledCut = 0.25;
// At a step that DTMAX holds, an order is left for another only where the
// other's error there is at most 1 / kOrderStay of its own: estimates that
// differ by a hair would otherwise flip the order from one choice to the
// next, and with it a periodic run's answer from one orbit to the next
// (SOLCYC alternating between two answers 0.02 K apart on a thermostat box).
constexpr double kOrderStay = 2.0;
// The largest growth of the step at a choice, per order 1 to 6.
constexpr double kCap[kMaxOrder + 1] = {0.0, 10.0, 2.6, 1.9, 1.5, 1.2, 1.05};

constexpr Required kRequired[] = {
    {"NLOOP", 3, [] { return SUNDCK(cc::NLOOP()); }},
    {"RELXCA", 4, [] { return SDUNDF(cc::RELXCA()); }},
};
// WORK: the columns up to the correctors' and a spare word (the check asks
// for 13 N);
// WORKI: nothing beyond the event list.
constexpr WorkWords gear_work(long long n) {
  return {.int_check = 0,
          .int_take = 0,
          .real_check = col::kCorrector * n,
          .real_take = (col::kCorrector - 1) * n + 1};
}
constexpr Required kConstants[] = {
    {"TABS", 11, tabs_undefined},
    {"STEFAN", 12, stefan_undefined},
};
// SLGEAR and SLGRDJ differ only in their name (and in how they factor).
constexpr SolverPlan gear_plan(std::string_view name) {
  return {.name = name,
          .required = kRequired,
          .work_number = 5,
          .work = &gear_work,
          .too_small_number = 6,
          .middle_time = false,
          .constants = kConstants,
          .below_zero_number = 10,
          .below_zero_relxca = 10.0,
          .step_tie = 1.0e-9,
          .end_time = true};
}
constexpr SolverPlan kSlgear = gear_plan("SLGEAR");
constexpr SolverPlan kSlgrdj = gear_plan("SLGRDJ");

class Gear {
 public:
  Gear(Frame& frame, bool dense) : frame_(frame), dense_(dense), s_(store()) {}

  void run();

 private:
  void step_loop();
  // The history from the temperatures as they stand at TIMEO, as at a call's
  // start (the node scales stay).
  void start_history();
  // The attempt in progress discarded after a switch, the history and the
  // switch watch started again, the slopes at TIMEO kept for the first
  // step's test, and the step taken as the start rule takes it.
  void restart();
  // A switch found inside a history's first step: the step taken again
  // half as long, or, after kHalvings halvings or at DTMIN, as long and no
  // longer watched.
  void halve_first_step();
  // The slopes dT/dt at TIMEO of the diffusion nodes with a capacitance, for
  // the first step's test, with the massless nodes balanced against the
  // network as it stands, for the slopes only (TEMP is left as it was)
  // unless `keep_balance`.
  void take_slopes(bool keep_balance = false);

  // The test of an attempted step (S5CHCK), one test in four parts, in this
  // order:
  // - the corrector's give-up: a corrector that stopped without converging
  //   (SLGRDJ's growing corrections) has the step taken again shorter by
  //   0.9 RELXCA / RELXCC, one that stalled (Correction::stalled) by
  //   kStalledCut;
  // - the last correction: above 10 RELXCA, as the step's error
  //   (error_of), the step is taken again shorter by (RELXCA / E) / (k + 1);
  // - a history's first step: first_step_test;
  // - every later step: later_step_test, with its corner weight.
  // What failed on a step taken again: its error (the estimate, the
  // first-step test, the probes), the corrector (it gave up), or the
  // corrector's last correction.
  enum class Cause { kError, kCorrector, kLastCorrection };
  struct Verdict {
    bool taken = false;
    double next = 0.0;      // the step to take again, when not taken
    double estimate = 0.0;  // a later step's estimate, kept when it is taken
    Cause cause = Cause::kError;
  };
  static Verdict taken(double estimate = 0.0) { return {true, 0.0, estimate}; }
  static Verdict again(double next, Cause cause = Cause::kError) { return {false, next, 0.0, cause}; }
  Verdict step_test(const Correction& c);
  // The norm every test of a step and the choice of order read: the
  // largest |v_i| / s_i over the diffusion nodes (with `held`, those with a
  // capacitance only), s_i the node scales; value(i, r) gives v of node i,
  // the r-th diffusion node.
  template <class Value>
  double scaled_norm(Value value, bool held, PassGuard& guard) const;
  // The local error at order k that a scaled norm of the step just taken
  // stands for: the norm over alpha_k (t_(n+1) - t_(n-k)), alpha_k =
  // sum_(m=1..k) 1 / (t_(n+1) - t_(n+1-m)), t_(n+1) = TIMEN and t_(n-k)
  // `back` slots before the newest time in the ring (k before the history
  // push, k + 1 after it). At a history's first step the slot of t_(n-k)
  // holds its start, t_n.
  double error_of(double norm, double alpha, int back) const {
    return norm / (alpha * (cc::TIMEN() - h_.t_back(back)));
  }
  // A history's first step tested against an explicit-Euler step from the
  // slopes at TIMEO: E = max over the diffusion nodes with a capacitance of
  // |T(n+1) - T(n) - h dT/dt(n)| / (2 max(s_i, T(n))), dT/dt(n) of a node
  // in a group of tied nodes the group's mean (its heat content's change
  // tested as well). Taken again, shorter
  // by 0.9 (RELXCA / E)^(1/2), not below DTMIN, while E > RELXCA and the
  // step is above DTMIN.
  Verdict first_step_test();
  // A later step tested against the estimate of its local error: E = the
  // scaled norm over the diffusion nodes with a capacitance of T(n+1) -
  // P(n+1), P the prediction (S5PRED, predicted_), as the error at order k
  // (error_of). Taken again, shorter by 0.9 (RELXCA / E)^(1/(k+1)), when E
  // > RELXCA (at DTMIN the run ends).
  // The estimate holds while the solution is smooth over the last k + 1
  // steps, its (k+1)-th derivative nearly constant, so that from step to
  // step E follows the step's length as h^(k+1). A load that turns a corner
  // inside the step (the end of an eclipse, a table's breakpoint) makes the
  // corrected value differ from the prediction by up to the step's whole
  // error, alpha (t_(n+1) - t_(n+1-k)) times E (about 7 at order 3). When a
  // diffusion node's load turned a corner since the last step
  // (loads_turned), the part of E beyond kCornerMargin times what the last
  // accepted step's estimate foretells for this step's length at the same
  // order is taken as such a corner and counted at that full weight (the
  // corner weight). Every other step is tested on E alone: a step whose
  // loads hold still or keep their slope, one whose estimate keeps within
  // that margin, the first after a change of order, and a step at DTMIN
  // whose E passes. A step taken hands back E (Verdict::estimate).
  Verdict later_step_test(const Correction& c);
  // Whether a diffusion node's load turned a corner since the last
  // accepted step (at its end or inside this step): its slope over this step differs from its slope over that
  // step by more than half the larger of the two (a load that holds still, or follows one slope, does not).
  bool loads_turned() const;
  // The step-end loads and their slopes kept for loads_turned, at an
  // accepted step.
  void keep_loads();

  // The loads and boundary temperatures inside a step (the inside probes).
  // Neither the corrector, which reads them at the step's end, nor the
  // estimate, which compares the step's end with the history, sees a
  // change of them that is over before the step ends: a node that has
  // settled on a plateau of its loads lets its step grow at every choice,
  // over a whole eclipse whose both ends lie on plateaus, and a step that
  // keeps its length (between two choices of order, or held at DTMAX) can
  // cross one as well. So a later step not shorter than the last accepted
  // one (within kProbeTie), and every step taken again after a probe found
  // such a change or after its estimate failed while a load turned a corner
  // (loads_turned), is looked into (a history's first step,
  // DTIMEI long or to the first output time, is not): VARIABLES1 is called
  // at a quarter and at the middle of the step (probe_inside), the
  // diffusion nodes at their predicted temperatures, and each diffusion
  // node's drive (its loads and the heat
  // from the nodes that are not diffusion nodes at their temperatures) at
  // the middle is compared with the straight line through the drives at
  // the quarter and at the end (unseen_change). A step that ends at an
  // event time or at TIMEND, where a load may jump by design, takes a
  // third VARIABLES1 call at three quarters and its line through the
  // quarter and three quarters instead: the end's loads would else read as
  // a change inside, at every halving.
  bool probe_wanted() const;
  void probe_inside();
  // Each diffusion node's drive at the temperatures and values in the
  // store, by node (0-based).
  void take_drives(std::vector<double>& drive) const;
  // The change the probes saw, as the step's test weighs an error: E = max
  // over the diffusion nodes of |D_m - (2 D_q + D_e) / 3| / J_i / s_i, D the
  // drives at the middle, the quarter and the end (|D_m - (D_q + D_l) / 2|,
  // D_l at three quarters, for a step that ends at an event time or at
  // TIMEND), J_i = 4 C_i / h + what the node's conductances carry away
  // (radiative ones linearised), the temperature by which such a change of
  // its heat moves the node within the step (D / G for a node that follows
  // its loads, D h / (4 C) for one that integrates them). Nodes tied so
  // strongly that they move together are weighed as one group
  // (form_groups): the summed drives of the group over its summed 4 C / h
  // and the conductances that leave it. So a massless node tied only to
  // the node, a node split in two or three, or a board bolted to a
  // baseplate with something hanging on it is weighed as the node it
  // stands for, whatever the tie. The step is taken again half as long (or
  // shorter, as its own test asks) when E > RELXCA and it is above DTMIN.
  // What it cannot see: a node each of whose ties is no stronger than its
  // other way out (a ring or a mesh of equal parts, each with two or more
  // such ties) is weighed alone, its neighbours counted as carrying its
  // change away.
  double unseen_change();
  // Joins into groups (group_) the diffusion nodes tied more strongly than
  // the way out of the group at the tie's other end (its 4 C / h and its
  // conductances leaving it, the tie's summed conductors left out), until
  // no tie joins more: a massless node tied only to the node, each part of
  // a split node, a neighbour with little else to carry heat away. Forms
  // the rows first (form_rows), which unseen_change reads after it, and
  // leaves each group's way out in group_out_ by its root.
  void form_groups(double alpha);
  // Each diffusion node's row as the probes weigh it (PairedRow), formed
  // once per test at the temperatures and values in the store: its 4 C / h
  // plus all its conductances (way_out_), its drive at the step's end
  // (row_drive_) and its ties to diffusion neighbours.
  void form_rows(double alpha);
  // Hands each tie of node i (its neighbour and summed conductance, as
  // form_rows met them) to f.
  template <class F>
  void each_tie(int i, F&& f) const;
  // The root of i's group, halving the path on the way.
  int group_of(int i);
  void S5PRED();
  void S5CHCK(const Correction& c);
  void S5STUP();
  void S5STAK();
  void S5OUTP();
  void S5ORDR();
  void S5TSET(double h, Cause cause = Cause::kError);

  // Whether time t has reached target: t >= target - max(1E-4 h, 4 units
  // in the last place of target), h the last accepted step (0 before the
  // first). The tolerance follows the step, not the model time, so that at
  // long model times an output is never extrapolated ahead of the step nor
  // the run ended short of TIMEND; the units in the last place absorb the
  // rounding of step ends summed from TIMEO.
  bool reached(double t, double target) const {
    return t >= target - std::max(1.0e-4 * last_step_, 4.0 * unit_in_last_place(target));
  }
  bool diffusion(int i) const { return s_.STATUS(i) == 'D'; }
  // TEMP of every diffusion node = phi_0 - TABS (the temperatures at t_n);
  // the other nodes keep what model code set.
  void restore_temperatures(std::string_view guard);
  // The call's balanced start (network_change.hpp) over the step the call
  // starts with, in the neighbour table built at the opening, when the
  // model has a massless diffusion node.
  void balanced_start();
  // An output inside a step, at the interpolated temperatures and the
  // output time's VARIABLES1: the radiating nodes held at absolute zero and
  // the massless nodes balanced.
  void settle_interpolated();
  // The neighbour table and flag words brought to the network as it stands.
  Flags refresh_table();

  Frame& frame_;
  bool dense_;
  ModelStore& s_;
  History h_;
  GearTies ties_;  // the tied groups (SLGRDJ's corrector, both correctors' islands)
  SwitchWatch switches_;
  int since_choice_ = 0;
  bool first_accepted_ = false;
  // The slopes dT/dt at the history's start of its diffusion nodes with a
  // capacitance (0 elsewhere), and the temperatures kept while the massless
  // nodes are balanced for them; sized at the opening.
  std::vector<double> slopes_;
  std::vector<double> start_caps_;  // their capacitances there
  std::vector<double> kept_;
  // The prediction of the step in progress (S5PRED), absolute, by node
  // (0-based); the test of a later step turns it into T(n+1) - P(n+1).
  std::vector<double> predicted_;
  // The history started again at a switch, and the halvings of its first
  // step at a switch found inside it.
  bool restarted_ = false;
  int halvings_ = 0;
  // The estimate of the last accepted later step and its order (0: none
  // since the history's start), from which a step's estimate is foretold.
  double last_estimate_ = 0.0;
  int last_order_ = 0;
  double last_step_ = 0.0;  // TIMEN - TIMEO of the last accepted step
  // The loads of the nodes at the last accepted step's end and their slope
  // over that step, kept once load_steps_ (the accepted steps since the
  // history's start) reaches 1 and 2; sized at the opening.
  std::vector<double> step_loads_;
  std::vector<double> load_slopes_;
  int load_steps_ = 0;
  // The drives at the quarter and the middle of the step in progress
  // (probe_inside), sized at the opening; whether the attempt was probed,
  // and whether the steps are probed until one is taken.
  std::vector<double> drive_quarter_;
  std::vector<double> drive_middle_;
  // At three quarters, taken when the step ends at an event time or at
  // TIMEND (probe_at_event_).
  std::vector<double> drive_late_;
  // The network of the step in progress, kept before VARIABLES2 when an
  // output falls inside the step (network_kept_).
  StepNetwork step_network_;
  bool network_kept_ = false;
  // Each diffusion node's 4 C / h plus all its conductances, its group
  // (a node of the group, by node), the way out of each group by its root
  // node, the root at the start of a joining pass, and, by group root, the
  // drives' summed departure and the smallest scale (unseen_change).
  std::vector<double> way_out_;
  std::vector<int> group_;
  std::vector<double> group_out_;
  std::vector<int> pass_root_;
  std::vector<int> group_size_;      // by group root: its nodes with a capacitance (first_step_test)
  std::vector<double> group_slope_;  // by group root: its summed C dT/dt (first_step_test)
  std::vector<double> group_off_;
  std::vector<double> group_scale_;
  // A node's conductances summed by diffusion neighbour (parallel
  // conductors are one tie), and the neighbours met (pair_count_ of them).
  std::vector<double> pair_;
  std::vector<int> pairs_met_;
  // The rows of form_rows: by node, the drive at the step's end and where
  // its ties start in tie_node_ and tie_g_ (node i's end at row_first_[i]);
  // the ties sized at the opening for both ends of every conductor.
  std::vector<double> row_drive_;
  std::vector<std::size_t> row_first_;
  std::vector<int> tie_node_;
  std::vector<double> tie_g_;
  bool probe_at_event_ = false;
  bool probed_ = false;
  bool probe_again_ = false;
  // The massless nodes' balance at the call's start and at interpolated
  // outputs, sized at the opening.
  Neighbours net_;
  FlagWords flags_;
  MasslessBalance balance_;
  BalanceMessages messages() const { return {frame_.name(), 9, frame_.name(), "", ""}; }
};

Flags Gear::refresh_table() {
  net_.update_conductances();
  net_.refresh();
  return flags_.refresh(net_, h_.n);
}

void Gear::balanced_start() {
  if (!massless_nodes()) return;
  const Flags flags = refresh_table();
  (void)solver::balanced_start(balance_, net_, flags, s_.TEMP.all(), Frame::first_step_length(), messages());
}

void Gear::settle_interpolated() {
  Frame::hold_at_absolute_zero();
  if (!massless_nodes()) return;
  const Flags flags = refresh_table();
  (void)rebalance(balance_, net_, flags, s_.TEMP.all(), messages());
}

void Gear::run() {
  const int n = s_.FLAGS(flag::kThermalNodes);
  h_.n = n;

  const Opened w = frame_.open(n);
  h_.top = w.real_first;
  if (!w.solve) return;
  ties_.size(n);
  net_.build();
  flags_.size(n);
  balance_.size(n);
  slopes_.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0.0);
  start_caps_.assign(slopes_.size(), 0.0);
  kept_.assign(slopes_.size(), 0.0);
  predicted_.assign(slopes_.size(), 0.0);
  drive_quarter_.assign(slopes_.size(), 0.0);
  drive_middle_.assign(slopes_.size(), 0.0);
  drive_late_.assign(slopes_.size(), 0.0);
  way_out_.assign(slopes_.size(), 0.0);
  group_.assign(slopes_.size(), 0);
  group_out_.assign(slopes_.size(), 0.0);
  pass_root_.assign(slopes_.size(), 0);
  group_size_.assign(slopes_.size(), 0);
  group_slope_.assign(slopes_.size(), 0.0);
  group_off_.assign(slopes_.size(), 0.0);
  group_scale_.assign(slopes_.size(), 0.0);
  pair_.assign(slopes_.size(), 0.0);
  pairs_met_.assign(slopes_.size(), 0);
  row_drive_.assign(slopes_.size(), 0.0);
  row_first_.assign(slopes_.size() + 1, 0);
  const std::size_t ends =
      2 * static_cast<std::size_t>(s_.FLAGS(flag::kGL) + s_.FLAGS(flag::kGR) + s_.FLAGS(flag::kGF));
  tie_node_.assign(ends, 0);
  tie_g_.assign(ends, 0.0);
  step_network_.size(s_);
  step_loads_.assign(slopes_.size(), 0.0);
  load_slopes_.assign(slopes_.size(), 0.0);

  cc::TIMEN() = cc::TIMEM() = cc::TIMEO();
  V10001();
  copy_merged_temperatures();
  balanced_start();
  stability_search();
  cc::DTIMEU() = cc::CSGMIN();
  frame_.output_at_start();

  frame_.first_step();

  step_loop();
  cc::TIMEM() = cc::TIMEN() = cc::TIMEO() = cc::TIMEND();
}

// S5SLVE / S6SLVE.
void Gear::step_loop() {
  start_history();
  for (double& v : h_.column(col::kScale).span()) v = 1.0;
  last_step_ = 0.0;
  switches_.start();
  restarted_ = false;
  halvings_ = 0;
  take_slopes();

  for (long long j = 1;; ++j) {
    probed_ = probe_wanted();
    if (probed_) probe_inside();
    S5PRED();
    // A history's first step is watched until it has been halved kHalvings
    // times; a restarted history's against the network of each attempt's
    // first VARIABLES1 call.
    const StepWatch watch{first_accepted_ || halvings_ < kHalvings ? &switches_ : nullptr,
                          !first_accepted_ && restarted_};
    const Correction c = dense_ ? S5CORR(frame_, h_, ties_, watch) : S6CORR(frame_, h_, ties_, watch);
    h_.stalls = c.stalled ? h_.stalls + 1 : 0;
    if (c.switched && first_accepted_) {
      restart();
    } else if (c.switched) {
      halve_first_step();
    } else {
      S5CHCK(c);
    }
    if (j > kAttemptGuard)
      fatal(frame_.text("Maximum number of timesteps exceeded"), 1, dense_ ? "S5SLVE" : "S6SLVE");
    if (reached(cc::TIMEO(), cc::TIMEND())) break;
  }
}

void Gear::start_history() {
  const double tabs = cc::TABS();
  const Span1<double> phi0 = h_.column(col::kRingFirst);
  for (int i = 1; i <= h_.n; ++i) phi0(i) = s_.TEMP(i) + tabs;
  for (int q = col::kRingFirst + 1; q <= col::kRingLast; ++q)
    for (double& v : h_.column(q).span()) v = 0.0;
  // A slot not yet filled holds the history's start: every difference of
  // times the history forms is one of the model's own spans.
  for (double& t : h_.times) t = cc::TIMEO();
  h_.pos = 0;
  h_.order = 1;
  for (double& b : h_.beta) b = 0.0;
  since_choice_ = 0;
  last_order_ = 0;
  load_steps_ = 0;
  first_accepted_ = false;
}

void Gear::restart() {
  probe_again_ = false;
  restore_temperatures(dense_ ? "S5SLVE" : "S6SLVE");
  take_slopes(true);
  start_history();
  switches_.start();
  restarted_ = true;
  halvings_ = 0;
  frame_.initial_step();
}

void Gear::halve_first_step() {
  ++halvings_;
  if (halvings_ < kHalvings && !step_at_dtmin()) {
    S5TSET(cc::DTIMEU() / 2.0);
  } else {
    halvings_ = kHalvings;
    restore_temperatures("S5TSET");
  }
}

void Gear::take_slopes(bool keep_balance) {
  const std::string_view guard_name = dense_ ? "S5SLVE" : "S6SLVE";
  const bool massless = massless_nodes();
  if (massless) {
    for (int i = 1; i <= h_.n; ++i) kept_[static_cast<std::size_t>(i - 1)] = s_.TEMP(i);
    const Flags flags = refresh_table();
    (void)rebalance(balance_, net_, flags, s_.TEMP.all(), messages());
  }
  PassGuard guard(guard_name);
  for (int i = 1; i <= h_.n; ++i) {
    guard.pass();
    double& slope = slopes_[static_cast<std::size_t>(i - 1)];
    slope = 0.0;
    const double c = s_.CAP(i);
    start_caps_[static_cast<std::size_t>(i - 1)] = c;
    if (diffusion(i) && !SMINRL(c)) slope = node_balance(i, 0.0, 0.0, nullptr, "S5JCLC").f / c;
  }
  if (!massless || keep_balance) return;
  for (int i = 1; i <= h_.n; ++i) s_.TEMP(i) = kept_[static_cast<std::size_t>(i - 1)];
}

template <class Value>
double Gear::scaled_norm(Value value, bool held, PassGuard& guard) const {
  const Span1<const double> scale = h_.column(col::kScale);
  double largest = 0.0;
  int place = 0;
  for (int i = 1; i <= h_.n; ++i) {
    guard.pass();
    if (!diffusion(i)) continue;
    ++place;
    if (held && SMINRL(s_.CAP(i))) continue;
    const double e = std::abs(value(i, place)) / scale(i);
    if (e > largest) largest = e;
  }
  return largest;
}

Gear::Verdict Gear::step_test(const Correction& c) {
  if (!c.converged)
    return again(c.stalled ? cc::DTIMEU() * kStalledCut : cc::DTIMEU() * 0.9 * cc::RELXCA() / cc::RELXCC(),
                 Cause::kCorrector);
  const Span1<const double> delta = h_.column(col::kCorrection);
  PassGuard guard("S5CHCK", kAttemptGuard);
  const double last = scaled_norm([&](int i, int r) { return delta(c.compact ? r : i); }, false, guard);
  const int k = h_.order;
  const double error = error_of(last, c.alpha, k);
  if (!(error <= 10.0 * cc::RELXCA()))
    return again(cc::DTIMEU() * (cc::RELXCA() / error) * (1.0 / (k + 1)), Cause::kLastCorrection);
  const Verdict v = first_accepted_ ? later_step_test(c) : first_step_test();
  // A step whose estimate failed at a turning load is taken again shorter
  // and may then end just past the corner, where the estimate and the
  // corner weight (off after a change of order) no longer see it: the
  // probes look into the steps taken again until one is taken.
  if (first_accepted_ && !v.taken && loads_turned()) probe_again_ = true;
  if (!probed_ || step_at_dtmin() || !(unseen_change() > cc::RELXCA())) return v;
  probe_again_ = true;
  const double half = cc::DTIMEU() / 2.0;
  return again(v.taken ? half : std::min(v.next, half));
}

Gear::Verdict Gear::first_step_test() {
  const Span1<const double> tn = h_.phi(0), scale = h_.column(col::kScale);
  const double h = cc::TIMEN() - cc::TIMEO(), tabs = cc::TABS();
  auto counted = [&](int i) { return diffusion(i) && !SMINRL(s_.CAP(i)); };
  // A node's own slope holds only until its strong ties have evened it out
  // with its group (a split half that carries the load starts twice as fast
  // as the node it halves): nodes that move together are tested as one, by
  // their heat content's change against their summed slopes. The ties'
  // flows cancel in that sum, so each member is tested as well against the
  // group's mean slope: members that start level pass as the group does,
  // while members that start apart must even out within the step's error
  // (backward Euler over a long step leaves 1 / (1 + h lambda) of their
  // difference, whatever the sum says).
  form_groups(4.0 / h);
  for (int i = 1; i <= h_.n; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1);
    group_out_[at] = group_off_[at] = group_slope_[at] = 0.0;
    group_scale_[at] = std::numeric_limits<double>::infinity();
    group_size_[at] = 0;
  }
  auto node_scale = [&](int i) { return 2.0 * std::max(scale(i), std::abs(tn(i))); };
  for (int i = 1; i <= h_.n; ++i) {
    if (!counted(i)) continue;
    const std::size_t at = static_cast<std::size_t>(i - 1), root = static_cast<std::size_t>(group_of(i) - 1);
    const double c = start_caps_[at];
    ++group_size_[root];
    group_out_[root] += c;
    group_slope_[root] += c * slopes_[at];
    group_off_[root] += c * (s_.TEMP(i) - (tn(i) - tabs) - h * slopes_[at]);
    group_scale_[root] = std::min(group_scale_[root], node_scale(i));
  }
  double e = 0.0;
  for (int i = 1; i <= h_.n; ++i) {
    if (!counted(i)) continue;
    const std::size_t at = static_cast<std::size_t>(i - 1), root = static_cast<std::size_t>(group_of(i) - 1);
    double slope = slopes_[at];
    if (group_size_[root] > 1 && group_out_[root] > 0.0) {
      e = std::max(e, std::abs(group_off_[root]) / group_out_[root] / group_scale_[root]);
      slope = group_slope_[root] / group_out_[root];
    }
    const double euler = tn(i) - tabs + h * slope;
    e = std::max(e, std::abs(s_.TEMP(i) - euler) / node_scale(i));
  }
  const double relxca = cc::RELXCA();
  if (!(e > relxca) || step_at_dtmin()) return taken();
  return again(cc::DTIMEU() * 0.9 * std::sqrt(relxca / e));
}

Gear::Verdict Gear::later_step_test(const Correction& c) {
  const int k = h_.order;
  const double tabs = cc::TABS();
  PassGuard guard("S5CHCK", kAttemptGuard);
  const double largest =
      scaled_norm([&](int i, int) { return s_.TEMP(i) + tabs - predicted_[static_cast<std::size_t>(i - 1)]; },
                  true, guard);
  // alpha (t_(n+1) - t_(n+1-k)): the corrected value less the prediction
  // over the step's local error, for a smooth solution.
  const double span = c.alpha * (cc::TIMEN() - h_.t_back(k));
  const double smooth = error_of(largest, c.alpha, k);
  double error = smooth;
  if (last_order_ == k) {
    const double ratio = (cc::TIMEN() - cc::TIMEO()) / last_step_;
    const double foretold = std::max(last_estimate_ * std::pow(ratio, k + 1), kEstimateFloor);
    if (loads_turned()) error += (span - 1.0) * std::max(0.0, smooth - kCornerMargin * foretold);
  }
  const double relxca = cc::RELXCA();
  // At DTMIN a step whose estimate alone passes is taken: the corner's
  // weight cannot be bought back by a shorter step.
  if (!(error > relxca) || (!(smooth > relxca) && step_at_dtmin())) return taken(smooth);
  return again(cc::DTIMEU() * 0.9 * std::pow(relxca / error, 1.0 / (k + 1)));
}

bool Gear::loads_turned() const {
  if (load_steps_ < 2) return false;
  const NodeLoads load(s_);
  const double h = cc::TIMEN() - cc::TIMEO();
  for (int i = 1; i <= h_.n; ++i) {
    if (!diffusion(i)) continue;
    const std::size_t at = static_cast<std::size_t>(i - 1);
    const double now = (load(i) - step_loads_[at]) / h, last = load_slopes_[at];
    if (std::abs(now - last) > 0.5 * std::max(std::abs(now), std::abs(last))) return true;
  }
  return false;
}

void Gear::keep_loads() {
  const NodeLoads load(s_);
  const double h = cc::TIMEN() - cc::TIMEO();
  for (int i = 1; i <= h_.n; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1);
    const double q = load(i);
    if (load_steps_ > 0) load_slopes_[at] = (q - step_loads_[at]) / h;
    step_loads_[at] = q;
  }
  if (load_steps_ < 2) ++load_steps_;
}

namespace {

// A diffusion node's conductors to the nodes that are not diffusion nodes
// (boundaries, arithmetic... any letter but "D", and fluid nodes): the heat
// they bring at the neighbours' temperatures, sum G Ta_j + STEFAN sum GR
// Ta_j^4.
class OutsideHeat final : public OffDiagonals {
 public:
  OutsideHeat(const ModelStore& s, double stefan) : s_(s), stefan_(stefan) {}
  void add(const Coupling& c) override {
    if (c.thermal && s_.STATUS(c.j) == 'D') return;
    sum += c.radiative ? stefan_ * c.value * pow4(c.ta) : c.value * c.ta;
  }
  double sum = 0.0;

 private:
  const ModelStore& s_;
  double stefan_;
};

}  // namespace

bool Gear::probe_wanted() const {
  return first_accepted_ && (probe_again_ || cc::TIMEN() - cc::TIMEO() >= (1.0 - kProbeTie) * last_step_);
}

void Gear::probe_inside() {
  const double t0 = cc::TIMEO(), t1 = cc::TIMEN(), tm = cc::TIMEM();
  const int loopct = cc::LOOPCT();
  for (int i = 1; i <= h_.n; ++i) kept_[static_cast<std::size_t>(i - 1)] = s_.TEMP(i);
  const int k = h_.order;
  Span1<const double> phi[kMaxOrder + 1];
  for (int j = 1; j <= k; ++j) phi[j] = h_.phi(j);
  // A step that ends at an event time or at TIMEND reads the loads set
  // there, which may jump at that very time by design (halving the step
  // would end at the same time again): its third point is three quarters
  // in.
  probe_at_event_ = frame_.at_event(t1) || t1 == cc::TIMEND();
  std::vector<double>* const drives[] = {&drive_quarter_, &drive_middle_, &drive_late_};
  for (int p = 0; p < (probe_at_event_ ? 3 : 2); ++p) {
    const double t = t0 + 0.25 * (p + 1) * (t1 - t0);
    // The history's prediction at t.
    double beta[kMaxOrder + 1];
    h_.weights(t, k, beta);
    PassGuard guard("S5PRED");
    for (int i = 1; i <= h_.n; ++i) {
      guard.pass();
      if (!diffusion(i)) continue;
      double sum = 0.0;
      for (int j = 1; j <= k; ++j) sum += beta[j] * phi[j](i);
      s_.TEMP(i) = kept_[static_cast<std::size_t>(i - 1)] + sum;
    }
    cc::TIMEN() = cc::TIMEM() = t;
    cc::LOOPCT() = 0;
    V10001();
    take_drives(*drives[p]);
    // The diffusion nodes back at TIMEO, exactly; a node that VARIABLES1
    // made a boundary keeps what it was given.
    for (int i = 1; i <= h_.n; ++i)
      if (diffusion(i)) s_.TEMP(i) = kept_[static_cast<std::size_t>(i - 1)];
  }
  cc::TIMEN() = t1;
  cc::TIMEM() = tm;
  cc::LOOPCT() = loopct;
}

void Gear::take_drives(std::vector<double>& drive) const {
  const double stefan = cc::STEFAN();
  for (int i = 1; i <= h_.n; ++i) {
    if (!diffusion(i)) continue;
    OutsideHeat outside(s_, stefan);
    const Balance b = node_balance(i, 0.0, 0.0, &outside, "S5JCLC");
    drive[static_cast<std::size_t>(i - 1)] = b.held + outside.sum;
  }
}

namespace {

// A diffusion node's row as the probes weigh it: the heat from the nodes
// that are not diffusion nodes (OutsideHeat), and its conductances to
// other diffusion nodes summed by neighbour (pair, the neighbours met in
// met, count of them), so that parallel conductors weigh as one tie. A
// conductance of 0 ties nothing.
class PairedRow final : public OffDiagonals {
 public:
  PairedRow(const ModelStore& s, double stefan, std::vector<double>& pair, std::vector<int>& met)
      : outside(s, stefan), s_(s), pair_(pair), met_(met) {}
  void add(const Coupling& c) override {
    outside.add(c);
    if (!c.thermal || s_.STATUS(c.j) != 'D') return;
    const double g = -c.entry;
    if (!(g > 0.0)) return;
    double& sum = pair_[static_cast<std::size_t>(c.j - 1)];
    if (sum == 0.0) met_[static_cast<std::size_t>(count++)] = c.j;
    sum += g;
  }
  // Hands each neighbour and its summed conductance to f, and clears them.
  template <class F>
  void each_pair(F&& f) {
    for (int k = 0; k < count; ++k) {
      const int j = met_[static_cast<std::size_t>(k)];
      double& sum = pair_[static_cast<std::size_t>(j - 1)];
      f(j, sum);
      sum = 0.0;
    }
    count = 0;
  }
  OutsideHeat outside;
  int count = 0;

 private:
  const ModelStore& s_;
  std::vector<double>& pair_;
  std::vector<int>& met_;
};

}  // namespace

int Gear::group_of(int i) {
  std::size_t at = static_cast<std::size_t>(i - 1);
  while (group_[at] != i) {
    const int up = group_[static_cast<std::size_t>(group_[at] - 1)];
    group_[at] = up;
    i = up;
    at = static_cast<std::size_t>(i - 1);
  }
  return i;
}

void Gear::form_rows(double alpha) {
  const double stefan = cc::STEFAN();
  std::size_t k = 0;
  for (int i = 1; i <= h_.n; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1);
    row_first_[at] = k;
    if (!diffusion(i)) continue;
    PairedRow row(s_, stefan, pair_, pairs_met_);
    const Balance b = node_balance(i, alpha, 0.0, &row, "S5JCLC");
    way_out_[at] = b.diagonal;
    row_drive_[at] = b.held + row.outside.sum;
    row.each_pair([&](int j, double g) {
      tie_node_[k] = j;
      tie_g_[k] = g;
      ++k;
    });
  }
  row_first_[static_cast<std::size_t>(h_.n)] = k;
}

template <class F>
void Gear::each_tie(int i, F&& f) const {
  const std::size_t end = row_first_[static_cast<std::size_t>(i)];
  for (std::size_t k = row_first_[static_cast<std::size_t>(i - 1)]; k < end; ++k) f(tie_node_[k], tie_g_[k]);
}

void Gear::form_groups(double alpha) {
  form_rows(alpha);
  for (int i = 1; i <= h_.n; ++i) group_[static_cast<std::size_t>(i - 1)] = i;
  bool first = true, joined = true;
  while (joined) {
    joined = false;
    // Each group's way out: its nodes' 4 C / h and conductances, less the
    // ties inside it (met from both ends).
    for (int i = 1; i <= h_.n; ++i) group_out_[static_cast<std::size_t>(i - 1)] = 0.0;
    for (int i = 1; i <= h_.n; ++i) {
      if (!diffusion(i)) continue;
      const int r = group_of(i);
      pass_root_[static_cast<std::size_t>(i - 1)] = r;
      double inside = 0.0;
      if (!first) {
        each_tie(i, [&](int j, double g) {
          if (group_of(j) == r) inside += g;
        });
      }
      group_out_[static_cast<std::size_t>(r - 1)] += way_out_[static_cast<std::size_t>(i - 1)] - inside;
    }
    first = false;
    for (int i = 1; i <= h_.n; ++i) {
      if (!diffusion(i)) continue;
      each_tie(i, [&](int j, double g) {
        const int ri = group_of(i), rj = group_of(j);
        if (ri == rj) return;
        const int before = pass_root_[static_cast<std::size_t>(j - 1)];
        if (!(g > group_out_[static_cast<std::size_t>(before - 1)] - g)) return;
        group_[static_cast<std::size_t>(rj - 1)] = ri;
        joined = true;
      });
    }
  }
}

double Gear::unseen_change() {
  const Span1<const double> scale = h_.column(col::kScale);
  const double alpha = 4.0 / (cc::TIMEN() - cc::TIMEO());
  // The joining's last pass, which joined nothing, left each group's way
  // out in group_out_ by its root.
  form_groups(alpha);
  for (int i = 1; i <= h_.n; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1);
    group_off_[at] = 0.0;
    group_scale_[at] = std::numeric_limits<double>::infinity();
  }
  for (int i = 1; i <= h_.n; ++i) {
    if (!diffusion(i)) continue;
    const std::size_t at = static_cast<std::size_t>(i - 1), root = static_cast<std::size_t>(group_of(i) - 1);
    const double end = row_drive_[at];
    const double off = probe_at_event_ ? drive_middle_[at] - (drive_quarter_[at] + drive_late_[at]) / 2.0
                                       : drive_middle_[at] - (2.0 * drive_quarter_[at] + end) / 3.0;
    group_off_[root] += off;
    group_scale_[root] = std::min(group_scale_[root], scale(i));
  }
  double largest = 0.0;
  for (int i = 1; i <= h_.n; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1);
    if (!diffusion(i) || group_[at] != i || !(group_out_[at] > 0.0)) continue;
    largest = std::max(largest, std::abs(group_off_[at]) / group_out_[at] / group_scale_[at]);
  }
  return largest;
}

// Also keeps the prediction, absolute, for the test of the step
// (predicted_): phi_0 + the same terms.
void Gear::S5PRED() {
  h_.beta[0] = 1.0;
  if (!first_accepted_) return;
  const int k = h_.order;
  const int last = k < kMaxOrder ? k + 1 : k;
  h_.weights(cc::TIMEN(), last, h_.beta);
  Span1<const double> phi[kMaxOrder + 1];
  for (int j = 0; j <= k; ++j) phi[j] = h_.phi(j);
  PassGuard guard("S5PRED");
  for (int i = 1; i <= h_.n; ++i) {
    guard.pass();
    if (!diffusion(i)) continue;
    double sum = 0.0, predicted = phi[0](i);
    for (int j = 1; j <= k; ++j) {
      const double term = h_.beta[j] * phi[j](i);
      sum += term;
      predicted += term;
    }
    s_.TEMP(i) = s_.TEMP(i) + sum;
    predicted_[static_cast<std::size_t>(i - 1)] = predicted;
  }
}

void Gear::S5CHCK(const Correction& c) {
  const Verdict v = step_test(c);
  if (!v.taken) {
    S5TSET(v.next, v.cause);
    return;
  }
  if (first_accepted_) {
    last_estimate_ = v.estimate;
    last_order_ = h_.order;
  }
  probe_again_ = false;
  keep_loads();
  frame_.check_absolute_zero(dense_ ? "S5CHCK" : "S6CHCK");
  switches_.accepted();
  // An output inside the step shows the network of the step: what
  // VARIABLES2 is about to set is for the steps after it. The same test as
  // S5STUP's outputs make of an output inside the step.
  network_kept_ = frame_.next_output() < cc::TIMEN();
  if (network_kept_) step_network_.keep(s_);
  V20001();
  S5STUP();
}

void Gear::restore_temperatures(std::string_view guard_name) {
  const Span1<const double> phi0 = h_.phi(0);
  const double tabs = cc::TABS();
  PassGuard guard(guard_name);
  for (int i = 1; i <= h_.n; ++i) {
    guard.pass();
    if (diffusion(i)) s_.TEMP(i) = phi0(i) - tabs;
  }
}

// At DTMIN the box says, besides the text every Gear user knows (SLGEAR's
// also under SLGRDJ), where the step stood, what failed on it and what lets
// it through: a change of a load or a boundary temperature that happens at
// once inside the step (a timer, a switch that is not an event time) keeps
// the step's error test failing however short the step; a corrector that
// does not converge on it, or whose last correction stays large, is held
// by a property that changes steeply with temperature (a phase band's
// edge, a law's kink, a thermostat written as a law).
void Gear::S5TSET(double h, Cause cause) {
  if (step_at_dtmin()) {
    auto value = [](double x) { return LTRIM(edit::PE(13, 6, x)); };
    const std::string step = "The step from TIMEO = " + value(cc::TIMEO()) + " s to " + value(cc::TIMEN()) +
                             " s at DTMIN = " + value(cc::DTMIN()) + " s";
    // A corrector that gives up (only SLGRDJ's reaches DTMIN: SLGEAR's
    // ends at NLOOP with its own text) or a last correction above 10
    // RELXCA (SLGRDJ's node-by-node stop, mostly on a history's first
    // step) points at a property that changes steeply with temperature, or
    // at a change within the step.
    const std::string_view steep =
        "where a capacitance, a conductor or a load changes steeply with temperature (a phase band's edge, a "
        "law's kink, a thermostat), widen or smooth that change; where one changes at once within the step, "
        "give that time as an event time; or lower DTMIN";
    std::string why = step;
    switch (cause) {
      case Cause::kError:
        why +=
            " fails its test: where a load, a boundary temperature or a conductor changes at once within it (a "
            "timer, a switch), give that time as an event time, or lower DTMIN";
        break;
      case Cause::kCorrector:
        why += ": the corrector does not converge on it (its corrections grow); " + std::string(steep);
        break;
      case Cause::kLastCorrection:
        why += ": the corrector's last correction is above 10 RELXCA; " + std::string(steep);
        break;
    }
    fatal("SLGEAR: Required timestep is less than DTMIN@" + why, 1, "S5TSET");
  }
  cc::DTIMEU() = max_defined(h, cc::DTMIN());
  cc::TIMEN() = min_defined(cc::TIMEO() + cc::DTIMEU(), cc::TIMEND());
  cc::DTIMEU() = cc::TIMEN() - cc::TIMEO();
  cc::TIMEM() = cc::TIMEN();
  restore_temperatures("S5TSET");
  frame_.check_advance();
}

void Gear::S5STUP() {
  first_accepted_ = true;
  last_step_ = cc::TIMEN() - cc::TIMEO();
  S5STAK();
  PassGuard outputs("S5STUP");
  if (reached(cc::TIMEN(), frame_.next_output())) {
    // The accepted temperatures, given back after the outputs exactly as
    // they were, so that outputs do not move the steps.
    for (int i = 1; i <= h_.n; ++i) kept_[static_cast<std::size_t>(i - 1)] = s_.TEMP(i);
    // The outputs inside the step with the step's network in the store, where
    // VARIABLES2 changed it; then the network as VARIABLES2 set it, exactly.
    const bool changed = network_kept_ && step_network_.differs(s_);
    bool exchanged = false;
    while (reached(cc::TIMEN(), frame_.next_output())) {
      outputs.pass();
      const bool inside = changed && frame_.next_output() < cc::TIMEN();
      if (inside != exchanged) {
        step_network_.exchange(s_, !exchanged);
        exchanged = inside;
      }
      S5OUTP();
    }
    if (exchanged) step_network_.exchange(s_, false);
    for (int i = 1; i <= h_.n; ++i)
      if (diffusion(i)) s_.TEMP(i) = kept_[static_cast<std::size_t>(i - 1)];
  }
  const Span1<double> scale = h_.column(col::kScale);
  const double tabs = cc::TABS();
  for (int i = 1; i <= h_.n; ++i) {
    const double t = s_.TEMP(i) + tabs;
    double& si = scale(i);
    if (t > si) si = t;
  }
  if (h_.order < since_choice_) {
    S5ORDR();
    since_choice_ = 0;
  } else {
    ++since_choice_;
  }
  cc::TIMEO() = cc::TIMEN();
  frame_.set_step_end(cc::TIMEND());
}

// The push: phi'_0 = the new absolute temperatures, phi'_j = phi'_(j-1) -
// beta_(j-1) phi_(j-1), each phi'_j written over the old phi_(j-1) of its
// slot; 0 for a node that is not a diffusion node.
void Gear::S5STAK() {
  const int k = h_.order;
  const int c = h_.order < since_choice_ ? std::min(k + 2, kRing - 1) : k + 1;
  h_.pos = (h_.pos + 1) % kRing;
  h_.times[h_.pos] = cc::TIMEN();
  const double tabs = cc::TABS();
  const Span1<double> phi0 = h_.phi(0);
  PassGuard values("S5STAK");
  for (int i = 1; i <= h_.n; ++i) {
    values.pass();
    phi0(i) = s_.TEMP(i) + tabs;
  }
  for (int j = 1; j <= c; ++j) {
    const Span1<const double> newer = h_.phi(j - 1);
    const Span1<double> slot = h_.phi(j);
    const double b = h_.beta[j - 1];
    PassGuard guard("S5STAK");
    for (int i = 1; i <= h_.n; ++i) {
      guard.pass();
      slot(i) = diffusion(i) ? newer(i) - b * slot(i) : 0.0;
    }
  }
}

void Gear::S5OUTP() {
  const double tout = frame_.next_output();
  const double tn1 = cc::TIMEN();
  const int k = h_.order;
  double b[kMaxOrder + 1];
  h_.weights(tout, k, b);
  Span1<const double> phi[kMaxOrder + 1];
  for (int j = 1; j <= k; ++j) phi[j] = h_.phi(j);
  for (int i = 1; i <= h_.n; ++i) {
    if (!diffusion(i)) continue;
    double sum = 0.0;
    for (int j = 1; j <= k; ++j) sum += b[j] * phi[j](i);
    s_.TEMP(i) = s_.TEMP(i) + sum;
  }
  // Inside the step the output's VARIABLES1 sets the loads of the output
  // time (TIMEM), which the massless nodes' balance reads.
  const bool inside = tout != tn1;
  const double tm = cc::TIMEM();
  cc::TIMEN() = tout;
  if (inside) cc::TIMEM() = tout;
  V10001();
  if (inside) settle_interpolated();
  stability_search();
  OUTPUT();

  if (tout >= cc::TIMEND()) {
    frame_.set_next_output(SRLMAX());
  } else {
    frame_.advance_output_times(tout);
  }
  cc::TIMEN() = tn1;
  cc::TIMEM() = tm;
  restore_temperatures("S5STUP");
}

void Gear::S5ORDR() {
  const int k = h_.order;
  const int top = std::min(k + 1, kMaxOrder);
  const double tn1 = h_.t_back(0);
  int best = 1;
  double best_f = 0.0;
  double error[kMaxOrder + 1] = {};
  for (int i = 1; i <= top; ++i) {
    double alpha = 0.0;
    for (int m = 1; m <= i; ++m) alpha += 1.0 / (tn1 - h_.t_back(m));
    const Span1<const double> phi = h_.phi(i + 1);
    PassGuard guard("S5ORDR");
    const double largest = scaled_norm([&](int node, int) { return phi(node); }, false, guard);
    error[i] = std::max(error_of(largest, alpha, i + 1), kEstimateFloor);
    const double f = std::min(std::pow(cc::RELXCA() / error[i], 1.0 / (i + 1)), kCap[i]);
    if (i == 1 || f > best_f) {
      best = i;
      best_f = f;
    }
  }
  const double dtimeu = cc::DTIMEU();
  h_.order = best;
  if (std::abs(best_f - 1.0) > 0.1 || SMINRL(best_f - kCap[best])) {
    double dt = best_f * dtimeu;
    if (dt > cc::DTMAX()) {
      dt = cc::DTMAX();
    } else if (dt < cc::DTMIN()) {
      dt = cc::DTMIN();
    }
    cc::DTIMEU() = dt;
  }
  // DTMAX holds the step below what the error test allows: the growth
  // factors then sit at or near their caps, and the largest cap (order 1's)
  // would rule the error. The order is the one whose error, grown with the
  // order's power of the step, is smallest at the step to be taken; another
  // order than the current one only where that error is at most
  // 1 / kOrderStay of the current order's.
  if (best_f * dtimeu > cc::DTMAX()) {
    const double ratio = cc::DTIMEU() / dtimeu;
    h_.order = k;
    double smallest = error[k] * std::pow(ratio, k + 1) / kOrderStay;
    for (int i = 1; i <= top; ++i) {
      if (i == k) continue;
      const double at_step = error[i] * std::pow(ratio, i + 1);
      if (at_step < smallest) {
        h_.order = i;
        smallest = at_step;
      }
    }
  }
}

}  // namespace

void run_gear(bool dense) {
  Frame frame(dense ? kSlgear : kSlgrdj);
  Gear(frame, dense).run();
}

}  // namespace solver::gear

void SLGEAR() { solver::gear::run_gear(true); }

}  // namespace tnet
