// SLFRWD and its internal routines S7SLVE, S7NEWT, S7DIFF, S7ARTH and S7TIME:
// explicit forward-difference solution of the thermal network. Every
// node with a capacitance moves from the temperatures at the start of the
// step; nodes without one are then brought into balance by sweeps (by
// MasslessBalance where some are tied into groups). The step
// is not a setting: it is 0.95 times the stability limit CSGMIN at the
// temperatures the step starts from, bounded by DTMIN, DTMAX and the output
// and event times. On a network with radiative conductors the limit takes
// each at the largest slope of its flow (explicit_stability_search). The
// limit, the call's first step's as well, is that of the network reduced by
// its nodes without capacitance, which the sweeps balance before the first
// step and after every update: a tie to one of them limits the step no more
// than what it passes on (balanced_share). A DTMIN above the limit still
// sets the step, with one WARNING per call.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "diagnostics/edit.hpp"
#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "diagnostics/undefined.hpp"
#include "model_program.hpp"
#include "solvers/arith.hpp"
#include "solvers/frame.hpp"
#include "solvers/neighbours.hpp"
#include "solvers/network_change.hpp"
#include "solvers/node_arith.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/parallel_ties.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/span1.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

constexpr solver::Required kConstants[] = {
    {"TABS", 6, solver::tabs_undefined},
    {"STEFAN", 7, solver::stefan_undefined},
};
// WORKI: the flag arrays; WORK: the saved temperatures and a spare word
// (the check asks for two more).
constexpr solver::SolverPlan kPlan{
    .name = "SLFRWD",
    .required = {},
    .work_number = 3,
    .work =
        [](long long n) {
          const long long nflag = solver::FlagArrays::conductor_words();
          return solver::WorkWords{
              .int_check = n + nflag, .int_take = n + nflag, .real_check = n + 3, .real_take = n + 1};
        },
    .too_small_number = 4,
    .middle_time = true,
    .constants = kConstants,
    .below_zero_number = 5};
constexpr long long kStepCap = 2'000'000'000;
constexpr double kStabilityShare = 0.95;

class ForwardDifferences {
 public:
  explicit ForwardDifferences(solver::Frame& frame) : frame_(frame), s_(store()) {}

  void run();

 private:
  void S7SLVE();
  void S7NEWT();
  void S7DIFF();
  void S7ARTH();
  void S7TIME();
  void balance_tied();
  void stability_limit();
  // The call's first step, as every later one, at the limit of the network
  // reduced by its nodes without capacitance where that differs (a tie to
  // one of them passes on less than it holds), from those nodes balanced
  // for that step; else the search's step stands, bit for bit.
  void reduced_first_step();
  // Each node without capacitance's conductance sum at the cached
  // temperatures (massless_sums_), 0 for the others; massless_summed_ when
  // one of them is above 0.
  void sum_massless();
  // The part of node i's conductance sum that the network reduced by its
  // nodes without capacitance does not hold: a massless neighbour tied to i
  // by a linear g (its parallel conductors summed) more strongly than by
  // all its other conductances (G_m - g) passes on g (G_m - g) / G_m, so
  // g^2 / G_m of the sum limits nothing; a weaker tie counts whole (at most
  // twice what it passes on). 0 when no tie is stronger, so that such a
  // network keeps its steps.
  double balanced_share(int i);
  void warn_unstable_dtmin();
  // After the VARIABLES1 that opens a step: when the network has changed
  // (true), the nodes without capacitance balanced again against it.
  bool network_changed();
  // After a change: a step chosen before it and longer than the stability
  // limit of the changed network is cut to 0.95 x that limit (or DTMIN).
  // True when the cut moved TIMEN: VARIABLES1 is then called again for the
  // shorter step.
  bool cut_step();
  // The sweeps' limit is not reported at a balance either: the step
  // carries on.
  solver::BalanceMessages balance_messages() const { return {frame_.name(), 1, "S7ARTH", "", ""}; }

  void place_work(const solver::Opened& w);
  double load(int i) const { return solver::node_load(s_, i); }

  solver::Frame& frame_;
  ModelStore& s_;
  solver::Neighbours net_;
  solver::FlagArrays flags_;
  int n_ = 0;
  Span1<double> t0_;  // the saved temperatures
  int counted_ = 0;   // steps whose RELXCC ended above RELXCA
  // With radiative conductors the limit depends on the temperatures and is
  // searched again after each step; without, the sums of the update give it.
  bool radiating_ = false;
  bool dtmin_warned_ = false;  // the DTMIN WARNING of this call is out
  // Whether model code changed the network, and the balance of the nodes
  // without capacitance that then follows.
  solver::NetworkWatch watch_;
  solver::MasslessBalance balance_;
  std::vector<double> massless_sums_;
  bool massless_summed_ = false;
  // Node i's linear conductances summed by massless neighbour
  // (balanced_share).
  std::vector<double> pair_;
  bool reduced_ = false;  // a balanced_share above 0 was met
};

void ForwardDifferences::place_work(const solver::Opened& w) {
  flags_.place(w.int_first);
  t0_ = Span1<double>::of(s_.WORK, w.real_first, std::max(1, n_));
}

void ForwardDifferences::run() {
  n_ = s_.FLAGS(flag::kThermalNodes);
  radiating_ = s_.FLAGS(flag::kGR) > 0;
  // Without NLOOP: one sweep per step and a criterion no sweep misses (the
  // opening reads neither).
  if (SUNDCK(cc::NLOOP())) {
    cc::NLOOP() = 1;
    cc::RELXCA() = 1.0e10;
  }
  const solver::Opened w = frame_.open(n_);
  if (!w.solve) return;
  place_work(w);
  net_.build();
  watch_.open(run_state().thermal_network_seen);
  balance_.size(n_);
  massless_sums_.assign(static_cast<std::size_t>(std::max(n_, 0)), 0.0);
  pair_.assign(massless_sums_.size(), 0.0);

  cc::TIMEN() = cc::TIMEM() = cc::TIMEO();
  V10001();
  net_.update_conductances();
  solver::copy_merged_temperatures();
  solver::explicit_first_step(kStabilityShare);
  // The call's balanced start; the watch then looks for changes within it.
  flags_.refresh(net_);
  (void)watch_.check(flags_.unchanged());
  solver::explicit_balanced_start(balance_, net_, flags_, s_.TEMP.all(), kStabilityShare, balance_messages());
  reduced_first_step();
  OUTPUT();

  frame_.first_step();
  warn_unstable_dtmin();

  S7SLVE();
  cc::TIMEM() = cc::TIMEN() = cc::TIMEO() = cc::TIMEND();
}

void ForwardDifferences::S7SLVE() {
  double steps = 0.0;
  for (long long i = 1;; ++i) {
    steps += 1.0;
    V10001();
    net_.update_conductances();
    flags_.refresh(net_);
    if (network_changed() && cut_step()) {
      // The step is cut once: it is taken with the network this call
      // leaves, whatever it is.
      V10001();
      net_.update_conductances();
      flags_.refresh(net_);
      (void)network_changed();
    }
    S7NEWT();
    if (radiating_) stability_limit();
    cc::DTIMEI() = kStabilityShare * cc::CSGMIN();
    S7TIME();
    if (i > kStepCap) fatal(frame_.text("Maximum number of timesteps exceeded"), 1, "S7SLVE");
    if (cc::TIMEO() >= cc::TIMEND()) break;
  }
  frame_.report_exceeded("RELXCA", counted_, steps, 2, "S7SLVE");
}

bool ForwardDifferences::network_changed() {
  if (!watch_.check(flags_.unchanged())) return false;
  solver::rebalance(balance_, net_, flags_, s_.TEMP.all(), balance_messages());
  return true;
}

// A step within the limit, or beyond it by rounding only, is taken as
// chosen: a conductance that follows a temperature changes the network at
// every step without making the step chosen before unstable.
bool ForwardDifferences::cut_step() {
  stability_limit();
  cc::DTIMEI() = kStabilityShare * cc::CSGMIN();
  if (!frame_.cut_step(cc::CSGMIN(), solver::max_defined(cc::DTIMEI(), cc::DTMIN()))) return false;
  warn_unstable_dtmin();
  return true;
}

void ForwardDifferences::S7NEWT() {
  PassGuard copy_guard("S7NEWT");
  for (int i = 1; i <= n_; ++i) {
    copy_guard.pass();
    t0_(i) = s_.TEMP(i);
  }
  S7DIFF();
  if (balance_.form_tied_groups(net_, flags_, s_.TEMP.all(), cc::TABS(), cc::STEFAN())) {
    balance_tied();
    return;
  }
  cc::LOOPCT() = 0;
  PassGuard sweep_guard("S7NEWT");
  do {
    sweep_guard.pass();
    cc::LOOPCT() += 1;
    S7ARTH();
  } while (!(cc::LOOPCT() >= cc::NLOOP() || cc::RELXCC() <= cc::RELXCA()));
}

// Every node with a capacitance reads the saved temperatures only, so their
// order does not change the result. The smallest C / G of the update is the
// stability limit of a network without radiative conductors.
void ForwardDifferences::S7DIFF() {
  cc::CSGMIN() = SRLMAX();
  const double stefan = cc::STEFAN(), dtimeu = cc::DTIMEU();
  net_.prepare_form4(t0_.span().first(static_cast<std::size_t>(n_)), cc::TABS());
  sum_massless();
  for (int i = 1; i <= n_; ++i) {
    const double c = s_.CAP(i);
    if (s_.STATUS(i) != 'D' || SMINRL(c)) continue;
    double g = 0.0, h = 0.0;
    net_.form4(i, flags_, stefan, g, h);
    const double t0 = t0_(i);
    const double w = c / dtimeu;
    s_.TEMP(i) = ((w - g) * t0 + load(i) + h) / w;
    if (solver::runaway(s_.TEMP(i))) solver::runaway_fatal(frame_.name(), i, 1, "S7DIFF", 256, 'E');
    const double limiting = g - balanced_share(i);
    if (!SMINRL(limiting) && c / limiting < cc::CSGMIN()) {
      cc::CSGMIN() = c / limiting;
      cc::NCSGMN() = i;
    }
  }
  net_.refresh();
}

void ForwardDifferences::sum_massless() {
  const double stefan = cc::STEFAN();
  massless_summed_ = false;
  for (int i = 1; i <= n_; ++i) {
    double& sum = massless_sums_[static_cast<std::size_t>(i - 1)];
    sum = s_.STATUS(i) == 'D' && SMINRL(s_.CAP(i)) ? net_.slope_conductance(i, flags_, stefan) : 0.0;
    if (sum > 0.0) massless_summed_ = true;
  }
}

double ForwardDifferences::balanced_share(int i) {
  if (!massless_summed_) return 0.0;
  auto tie = [&](int j, double g, solver::Neighbours::Link link) {
    return link != solver::Neighbours::Link::GR && link != solver::Neighbours::Link::GF_ONE_WAY &&
           massless_sums_[static_cast<std::size_t>(j - 1)] > 0.0 && g > 0.0;
  };
  solver::ParallelSums pairs(pair_);
  pairs.gather(net_, i, flags_, tie, [](int, double g, solver::Neighbours::Link) { return g; });
  double share = 0.0;
  pairs.drain(net_, i, flags_, tie, [&](int j, double g) {
    const double sum = massless_sums_[static_cast<std::size_t>(j - 1)];
    if (solver::stronger_tie(g, sum)) share += g * g / sum;
  });
  if (share > 0.0) reduced_ = true;
  return share;
}

// CSGMIN and NCSGMN at the temperatures reached (the table's caches hold
// them after S7DIFF and the sweeps): explicit_stability_search over the
// neighbour table.
void ForwardDifferences::stability_limit() {
  cc::CSGMIN() = SRLMAX();
  const double stefan = cc::STEFAN();
  sum_massless();
  for (int i = 1; i <= n_; ++i) {
    const double c = s_.CAP(i);
    if (s_.STATUS(i) != 'D' || SMINRL(c)) continue;
    const double g = net_.slope_conductance(i, flags_, stefan) - balanced_share(i);
    if (!SMINRL(g) && c / g < cc::CSGMIN()) {
      cc::CSGMIN() = c / g;
      cc::NCSGMN() = i;
    }
  }
}

void ForwardDifferences::reduced_first_step() {
  const double searched = cc::CSGMIN();
  const int node = cc::NCSGMN();
  reduced_ = false;
  stability_limit();
  if (!reduced_) {
    cc::CSGMIN() = searched;
    cc::NCSGMN() = node;
    return;
  }
  // A node without capacitance d off its balance passes tie x d to its
  // neighbour over the step, about 0.95 tie / G_reduced times d, where the
  // search's step passed 0.95 d at most and the call's balanced start
  // tolerates a d sized by that step (or any, without NLOOP). So they are
  // balanced first, by the sweeps every step ends with: a node then off
  // its balance is so only by its massless neighbours' remainders, of which
  // the step passes no more than 0.95 (balanced_share counts what they
  // take). A node in balance moves by rounding at most.
  (void)solver::rebalance(balance_, net_, flags_, s_.TEMP.all(), balance_messages());
  // The limit at the temperatures the call starts from (the caches may
  // still have held those before its first VARIABLES1).
  stability_limit();
  cc::DTIMEI() = kStabilityShare * cc::CSGMIN();
  cc::DTIMEU() = cc::DTIMEI();
}

// One sweep over the nodes without capacitance, each with the temperatures
// already updated in this sweep.
void ForwardDifferences::S7ARTH() {
  cc::RELXCC() = 0.0;
  const double stefan = cc::STEFAN(), tabs = cc::TABS();
  for (int i = 1; i <= n_; ++i) {
    if (s_.STATUS(i) != 'D' || !SMINRL(s_.CAP(i))) continue;
    const solver::NodeSums1 x = net_.form1(i, flags_, stefan);
    const double q = load(i);
    const double t = s_.TEMP(i);
    const double d = solver::balance_change(x.g, x.h, x.r, x.s, q, t, net_.abs_temp(i), tabs);
    net_.set(i, t + d);
    if (solver::runaway(s_.TEMP(i))) solver::runaway_fatal(frame_.name(), i, 1, "S7ARTH");
    solver::keep_largest(d, i, cc::RELXCC(), cc::NRLXCC());
  }
}

// The massless nodes of a network where some are tied: MasslessBalance
// (groups solved jointly, islands at their lumped start, its stop test) in
// place of the node-by-node sweeps, which move a tied group by its load
// over the tie at each sweep. LOOPCT, RELXCC and NRLXCC as the sweeps set
// them.
void ForwardDifferences::balance_tied() {
  const solver::MasslessBalance::Outcome out =
      solver::rebalance(balance_, net_, flags_, s_.TEMP.all(), balance_messages());
  cc::LOOPCT() = out.sweeps;
  cc::RELXCC() = out.largest;
  cc::NRLXCC() = out.node;
}

void ForwardDifferences::S7TIME() {
  if (cc::RELXCC() > cc::RELXCA()) ++counted_;
  frame_.check_absolute_zero("S7TIME");
  V20001();
  frame_.output_rule();
  cc::DTIMEU() = solver::min_defined(solver::max_defined(cc::DTIMEI(), cc::DTMIN()), cc::DTMAX());
  cc::TIMEO() = cc::TIMEN();
  frame_.set_step_end();
  warn_unstable_dtmin();
}

// The step just set exceeds 0.95 x CSGMIN because DTMIN raised it. Past
// C / G the explicit update overshoots the node's balance at every step, and
// past 2 C / G the overshoot grows. DTMIN still sets the step; the first
// such step of the call says so, naming the node that sets the limit. Only
// DTMIN can raise the step above DTIMEI: DTMAX and the output and event
// times only shorten it.
void ForwardDifferences::warn_unstable_dtmin() {
  const double share = cc::DTIMEI();
  if (dtmin_warned_ || !(cc::DTMIN() > share) || !(cc::DTIMEU() > share)) return;
  dtmin_warned_ = true;
  auto value = [](double x) { return LTRIM(edit::PE(11, 4, x)); };
  solver::node_warning(frame_.text("DTMIN exceeds the stability limit@DTMIN = " + value(cc::DTMIN()) +
                                   ", 0.95 x CSGMIN = " + value(share) + "@"),
                       cc::NCSGMN(), 8, "S7TIME");
}

}  // namespace

void SLFRWD() {
  solver::Frame frame(kPlan);
  ForwardDifferences(frame).run();
}

}  // namespace tnet
