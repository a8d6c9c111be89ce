// SLCRNC and its internal routines S9SLVE, S9LOP1, S9NEWT, S9TCLC, S9ARTH,
// S9TIME and S9EXTR: Crank-Nicolson solution of the thermal network.
// Transient nodes are advanced by a damped node-by-node Newton iteration on
// the trapezoidal heat balance (Gauss-Seidel order); quasi-steady nodes,
// whose time constant is at most ARITH steps, are brought into balance by
// sweeps within the step. Nodes tied by strong conductances are solved
// together, a group in one Newton step of its balances per iteration or
// sweep (tied_groups.hpp): a group that holds a transient node in the
// iterations, one of quasi-steady nodes only in the sweeps; a massless
// node that hangs on one node alone joins that node's group however weak
// the tie, and a group the iterations solve is predicted jointly at the
// step's start. Where a unit's
// iterations may leave most of its error behind a small correction, both
// loops stop when every node is settled by its own corrections, and
// nothing is extrapolated. The step follows DTPMAX and DTROCA; a step that
// breaks one of them is shrunk and repeated. When model code has changed
// the network (a conductance or a status letter) since the last step was
// formed, the nodes without capacitance are first balanced again against
// it, so that the start rates are those of the changed network; a change
// within the iterations forms the groups, κ and the stop histories again
// before the next iteration. So does a sweep after which a radiating node
// has warmed far beyond the temperatures the groups were formed at (a
// radiative conductance weak there may be strong now), at the sweep's
// temperatures.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "model_program.hpp"
#include "solvers/arith.hpp"
#include "solvers/frame.hpp"
#include "solvers/grouped_sweep.hpp"
#include "solvers/neighbours.hpp"
#include "solvers/network_change.hpp"
#include "solvers/node_arith.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/solvers.hpp"
#include "solvers/tied_groups.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/span1.hpp"
#include "store/store.hpp"

namespace tnet {

void S9EXTR(int P, int Q, int ITER, int N, double TOL, std::span<double> T1, std::span<double> T2,
            std::span<double> T) {
  const int a = ITER % P;
  const std::size_t n = static_cast<std::size_t>(N > 0 ? N : 0);
  if (a == P - 2 * Q) {
    for (std::size_t i = 0; i < n; ++i) T1[i] = T[i];
  } else if (a == P - Q) {
    for (std::size_t i = 0; i < n; ++i) T2[i] = T[i];
  } else if (a == 0) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!(std::abs(T[i] - T2[i]) > TOL)) continue;
      const double d1 = T2[i] - T1[i];
      const double d2 = T[i] - T2[i];
      if (std::abs(d1) < 1.0e-37) continue;
      if (d2 / d1 >= 1.0) {
        T[i] = T[i] + 10.0 * d2;
      } else if (d1 * d2 > 0.0) {
        const double g = (T1[i] * T[i] - T2[i] * T2[i]) / (T1[i] + T[i] - 2.0 * T2[i]);
        T[i] = 10.0 * std::abs(d2) > std::abs(g - T[i]) ? g : T[i] + 10.0 * d2;
      }
    }
  }
}

namespace {

constexpr solver::Required kConstants[] = {
    {"TABS", 12, solver::tabs_undefined},
    {"STEFAN", 13, solver::stefan_undefined},
    {"DAMPT", 14, solver::dampt_undefined},
};

// The time constant at or below which a diffusion node is quasi-steady:
// ARITH steps. ARITH is not a required constant: undefined, it is taken as
// 0, so that only the nodes without capacitance are quasi-steady.
double quasi_steady_limit(double dtimeu) {
  const double arith = cc::ARITH();
  return SDUNDF(arith) ? 0.0 : arith * dtimeu;
}
// WORKI: the flag arrays after one spare word; WORK: one spare word and nine
// arrays of N (one of them unused).
constexpr solver::SolverPlan kPlan{.name = "SLCRNC",
                                   .required = solver::kLoopStepCriterion,
                                   .work_number = 6,
                                   .work =
                                       [](long long n) {
                                         const long long nflag = solver::FlagArrays::conductor_words();
                                         return solver::WorkWords{.int_check = n + nflag,
                                                                  .int_take = n + nflag + 1,
                                                                  .real_check = 9 * n + 1,
                                                                  .real_take = 9 * n + 1};
                                       },
                                   .too_small_number = 9,
                                   .middle_time = false,
                                   .constants = kConstants,
                                   .below_zero_number = 11};

class CrankNicolson {
 public:
  explicit CrankNicolson(solver::Frame& frame) : frame_(frame), s_(store()) {}

  void run();

 private:
  void S9SLVE();
  void S9LOP1();
  void S9NEWT();
  // The control constants an iteration's sweep reads and the largest
  // changes it finds, kept in locals through the sweep; store() writes the
  // four results back.
  struct IterationState {
    double dtimeu, quasi_steady_tau, dampt;
    double relxcc;
    int nrlxcc;
    double dtrocc;
    int ndtroc;
    void store() const {
      cc::RELXCC() = relxcc;
      cc::NRLXCC() = nrlxcc;
      cc::DTROCC() = dtrocc;
      cc::NDTROC() = ndtroc;
    }
  };
  void S9TCLC(int i, const solver::NodeSums1& x, IterationState& it);
  void S9ARTH();
  // The change that S9ARTH's sweep gives quasi-steady node i (applied).
  double arith_node(int i, double stefan, double tabs, double dampt, double dtimeu);
  // The groups of the step and every unit's κ, at the step's start
  // temperatures; again whenever DTIMEU changes, and after a change of the
  // network within the step (with every node's conductances walked: the
  // screening bounds of the step's start are of the network before it).
  // `new_step`: the step is taken from its start (every group solved
  // jointly again).
  void rebuild_groups(bool new_step = true);
  // After a sweep: when a node has warmed so far beyond the temperatures at
  // which the groups were formed that a radiative conductance may have
  // become strong, the groups, κ and stop histories formed again at the
  // current temperatures. True when they were.
  bool regroup_warmed();
  // The groups formed at the absolute temperatures in start_abs_.
  void form_groups(bool new_step);
  // After the VARIABLES1 that opens the call: the watch brought up to date
  // and the call's balanced start (network_change.hpp).
  void call_start();
  // After the VARIABLES1 that opens a step: when the network has changed,
  // the nodes without capacitance balanced again against it.
  void step_start_change();
  solver::BalanceMessages balance_messages() const;
  // After a VARIABLES1 within the iterations: when the network has changed,
  // the groups, κ and stop histories formed again.
  void iteration_change();
  // Adds group g's rows to the joint step (the conductor residual of each
  // member, F, in conductor_flow_).
  // `predicted`: every member with a capacitance takes the backward Euler
  // row of a quasi-steady node (the step's joint prediction).
  void joint_rows(int g, double stefan, double dtimeu, bool predicted = false);
  void predict_groups(double stefan, double dtimeu);
  // One joint step of group g: in the iterations (a group with a transient
  // node) or in the sweeps. False when the solve failed (nothing moved).
  bool joint_iteration(int g, IterationState& it);
  bool joint_sweep(int g, double stefan, double dampt, double dtimeu, double& largest, int& node);
  bool S9TIME(double dtmax);

  void place_work(const solver::Opened& w);
  void after_variables1();
  double load(int i) const { return loads_(i); }
  // The node classes; `quasi_steady_tau` is ARITH x DTIMEU, which the loops
  // read once.
  bool transient(int i, double quasi_steady_tau) const {
    return status_(i) == 'D' && tau_(i) > quasi_steady_tau;
  }
  bool quasi_steady(int i, double quasi_steady_tau) const {
    return status_(i) == 'D' && tau_(i) <= quasi_steady_tau;
  }
  [[noreturn]] void runaway_fatal(int node, std::string_view routine) {
    solver::runaway_fatal(frame_.name(), node, 1, routine);
  }

  solver::Frame& frame_;
  ModelStore& s_;
  solver::Neighbours net_;
  solver::FlagArrays flags_;
  int n_ = 0;
  // The node blocks the loops read, taken once per solution.
  Span1<double> temp_;
  Span1<const double> cap_;
  Span1<const char> status_;
  solver::NodeLoads loads_;
  Span1<double> tau_, t0_, r0_, entry_;
  std::span<double> it1_, it2_, sw1_, sw2_;
  int runaway_node_ = 0;
  // The last ratio of two sweeps measured within the step (-1 for none).
  double known_ratio_ = -1.0;
  // Tied groups, their joint step and the per-node stop tests of the
  // iterations and of the sweeps, sized at the opening, outside WORK; per
  // group, whether the iterations solve it (it holds a transient node).
  solver::GroupedSweep tied_;
  solver::NodeStop iterations_stop_, sweeps_stop_;
  std::vector<char> in_iterations_;
  std::vector<double> start_abs_, conductor_flow_;
  const solver::TiedGroups& groups() const { return tied_.groups(); }
  // Each node judged by its own corrections: tied_.per_node() as the last
  // forming or fallback to node-by-node sweeps left it.
  bool per_node_ = false;
  // Whether model code changed the network, the balance of the nodes
  // without capacitance that then follows, and whether the network changed
  // within the current step.
  solver::NetworkWatch watch_;
  solver::MasslessBalance balance_;
  bool changed_in_step_ = false;
  // The status letters at S9LOP1 and ARITH x DTIMEU there: the nodes whose
  // start rate S9LOP1 formed.
  std::vector<char> start_status_;
  double start_tau_limit_ = 0.0;
  // The last sweeps ended settled (per-node stop).
  bool sweeps_settled_ = true;
  // True when node i belongs to a group that the iterations solve.
  bool iterated_group(int i) const {
    const int g = groups().group_of(i);
    return g != 0 && in_iterations_[static_cast<std::size_t>(g - 1)] != 0;
  }
};

void CrankNicolson::place_work(const solver::Opened& w) {
  flags_.place(w.int_first + 1);
  auto array = [&](int k) { return s_.WORK.window(w.real_first + 1 + static_cast<long long>(k) * n_, n_); };
  tau_ = array(0);
  t0_ = array(1);
  r0_ = array(2);
  entry_ = array(3);
  // array(4), once the sweeps' last corrections, is left unused.
  it1_ = array(5);
  it2_ = array(6);
  sw1_ = array(7);
  sw2_ = array(8);
}

// VARIABLES1 may change any temperature (boundary nodes), TABS and the
// conductor values.
void CrankNicolson::after_variables1() {
  net_.update_conductances();
  net_.refresh();
}

void CrankNicolson::run() {
  n_ = s_.FLAGS(flag::kThermalNodes);
  const solver::Opened w = frame_.open(n_);
  if (!w.solve) return;
  place_work(w);
  temp_ = s_.TEMP.window(1, n_);
  cap_ = Span1<const double>(s_.CAP.data(), n_);
  status_ = Span1<const char>(s_.STATUS.data(), n_);
  loads_ = solver::NodeLoads(s_);
  net_.build();
  iterations_stop_.size(n_);
  sweeps_stop_.size(n_);
  tied_.size(n_, {&iterations_stop_, &sweeps_stop_});
  tied_.join_hanging(true);
  in_iterations_.assign(static_cast<std::size_t>(n_ > 0 ? n_ : 0), 0);
  start_abs_.assign(static_cast<std::size_t>(n_ > 0 ? n_ : 0), 0.0);
  watch_.open(run_state().thermal_network_seen);
  balance_.size(n_);
  start_status_.assign(static_cast<std::size_t>(n_ > 0 ? n_ : 0), ' ');

  cc::TIMEM() = cc::TIMEO();
  frame_.first_step();

  V10001();
  solver::copy_merged_temperatures();
  after_variables1();
  flags_.refresh(net_);
  call_start();
  solver::stability_search();
  frame_.output_at_start();

  S9SLVE();
  cc::TIMEM() = cc::TIMEN() = cc::TIMEO() = cc::TIMEND();
}

void CrankNicolson::S9SLVE() {
  int step = 1;
  int count_relx = 0, count_dtp = 0, count_dtr = 0;
  for (;;) {
    cc::TIMEM() = cc::TIMEO();
    V10001();
    after_variables1();
    flags_.refresh(net_);
    step_start_change();
    S9LOP1();
    cc::TIMEM() = cc::TIMEN();
    for (;;) {
      cc::LOOPCT() = 1;
      S9NEWT();
      const double dtmax = solver::largest_change(s_, t0_);
      // The step test keeps its counts in the members below.
      const bool relx = cc::RELXCC() > cc::RELXCA();
      const bool exceed_p = dtmax > cc::DTPMAX();
      const bool exceed_r = cc::DTROCC() > cc::DTROCA();
      if (!S9TIME(dtmax)) {
        rebuild_groups();
        continue;
      }
      if (relx) ++count_relx;
      if (exceed_p) ++count_dtp;
      if (exceed_r) ++count_dtr;
      break;
    }
    ++step;
    if (cc::TIMEO() >= cc::TIMEND()) break;
  }
  frame_.report_exceeded("RELXCA", count_relx, step, 3, "S9SLVE");
  frame_.report_exceeded("DTPMAX", count_dtp, step, 5, "S9SLVE");
  frame_.report_exceeded("DTROCA", count_dtr, step, 7, "S9SLVE");
}

solver::BalanceMessages CrankNicolson::balance_messages() const {
  return {frame_.name(), 1, "S9ARTH", "Solution failed to converge@NLOOP exceeded", "S9NewT"};
}

void CrankNicolson::call_start() {
  (void)watch_.check(flags_.unchanged());
  (void)solver::balanced_start(balance_, net_, flags_, temp_.span(), cc::DTIMEU(), balance_messages());
}

void CrankNicolson::step_start_change() {
  changed_in_step_ = false;
  if (!watch_.check(flags_.unchanged())) return;
  solver::rebalance(balance_, net_, flags_, temp_.span(), balance_messages());
}

void CrankNicolson::iteration_change() {
  if (!watch_.check(flags_.unchanged())) return;
  changed_in_step_ = true;
  // A node made a transient diffusion node within the step takes its start
  // rate as S9LOP1 forms it, at the step's start temperatures.
  const double stefan = cc::STEFAN(), quasi_steady_tau = quasi_steady_limit(cc::DTIMEU());
  bool prepared = false;
  for (int i = 1; i <= n_; ++i) {
    char& letter = start_status_[static_cast<std::size_t>(i - 1)];
    const bool rated = letter == 'D' && tau_(i) > start_tau_limit_;
    if (rated || !transient(i, quasi_steady_tau)) continue;
    if (!prepared) net_.prepare_form4(t0_.span(), cc::TABS());
    prepared = true;
    double g = 0.0, h = 0.0;
    net_.form4(i, flags_, stefan, g, h);
    r0_(i) = (h + load(i) - t0_(i) * g) / cap_(i);
    letter = 'D';
  }
  rebuild_groups(false);
  iterations_stop_.forget();
  sweeps_stop_.forget();
  known_ratio_ = -1.0;
}

bool CrankNicolson::regroup_warmed() {
  if (!tied_.warmed()) return false;
  // The bounds of the step's start are of colder temperatures: every
  // node's conductances are walked.
  std::ranges::fill(tied_.bound(), -1.0);
  for (int i = 1; i <= n_; ++i) start_abs_[static_cast<std::size_t>(i - 1)] = net_.abs_temp(i);
  form_groups(false);
  iterations_stop_.forget();
  sweeps_stop_.forget();
  known_ratio_ = -1.0;
  return true;
}

void CrankNicolson::S9LOP1() {
  for (int i = 1; i <= n_; ++i) {
    tau_(i) = 0.0;
    t0_(i) = temp_(i);
    r0_(i) = 0.0;
  }
  const double stefan = cc::STEFAN(), tabs = cc::TABS(), dtimeu = cc::DTIMEU();
  const double quasi_steady_tau = quasi_steady_limit(dtimeu);
  if (n_ > 0) std::memcpy(start_status_.data(), status_.data(), static_cast<std::size_t>(n_));
  start_tau_limit_ = quasi_steady_tau;
  // CSGMIN and NCSGMN in locals through the loop, back in the store after it
  // and before a FATAL ERROR.
  double csgmin = SRLMAX();
  int ncsgmn = cc::NCSGMN();
  net_.prepare_form4(t0_.span(), tabs);
  for (int i = 1; i <= n_; ++i) {
    double g = 0.0, h = 0.0;
    net_.form4(i, flags_, stefan, g, h);
    // A GR linearised at 4 STEFAN GR max(Tai, Taj)^3 is at most 4 times its
    // share of g.
    tied_.bound()[static_cast<std::size_t>(i - 1)] = 4.0 * g;
    const double c = cap_(i);
    double& tau = tau_(i);
    if (SMINRL(c)) {
      tau = 0.0;
    } else if (SMINRL(g)) {
      tau = SRLMAX();
    } else {
      tau = c / g;
    }
    // A NaN time constant is neither transient nor quasi-steady: nothing
    // would update the node.
    if (status_(i) == 'D' && std::isnan(tau)) {
      cc::CSGMIN() = csgmin;
      cc::NCSGMN() = ncsgmn;
      solver::node_fatal(frame_.text("Time constant is not a number@"), i, 10, "S9LOP1");
    }
    if (!SMINRL(c) && !SMINRL(g) && c / g < csgmin) {
      csgmin = c / g;
      ncsgmn = i;
    }
    if (!transient(i, quasi_steady_tau)) continue;
    const double q = load(i);
    const double a = c / dtimeu;
    const double t0 = t0_(i);
    temp_(i) = (a * t0 + q + h) / (a + g);
    r0_(i) = (h + q - t0 * g) / c;
    if (solver::runaway(temp_(i))) {
      cc::CSGMIN() = csgmin;
      cc::NCSGMN() = ncsgmn;
      runaway_fatal(i, "S9LOP1");
    }
  }
  cc::CSGMIN() = csgmin;
  cc::NCSGMN() = ncsgmn;
  net_.refresh();
  known_ratio_ = -1.0;
  rebuild_groups();
  predict_groups(stefan, dtimeu);
  S9ARTH();
}

// Each node's backward Euler prediction above holds its neighbours at the
// step's start, so a node tied strongly to another barely moves from it;
// the groups the iterations solve are predicted jointly instead (a law
// that VARIABLES1 evaluates at the predicted temperatures then sees the
// same prediction however a node is split or tied).
void CrankNicolson::predict_groups(double stefan, double dtimeu) {
  for (int g = 1; g <= groups().groups(); ++g) {
    if (in_iterations_[static_cast<std::size_t>(g - 1)] == 0) continue;
    joint_rows(g, stefan, dtimeu, true);
    if (!tied_.joint().solve()) continue;
    for (const int i : groups().members(g)) {
      if (status_(i) != 'D') continue;
      net_.set(i, temp_(i) + tied_.joint().change(groups().slot(i)));
      if (solver::runaway(temp_(i))) runaway_fatal(i, "S9LOP1");
    }
  }
}

// Every diffusion node is swept, transient and quasi-steady alike; its
// anchor is C / DTIMEU and its conductances to the other nodes.
void CrankNicolson::rebuild_groups(bool new_step) {
  const double tabs = cc::TABS();
  for (int i = 1; i <= n_; ++i) start_abs_[static_cast<std::size_t>(i - 1)] = t0_(i) + tabs;
  // After a change within the step every node's conductances are walked.
  if (changed_in_step_) std::ranges::fill(tied_.bound(), -1.0);
  form_groups(new_step);
}

void CrankNicolson::form_groups(bool new_step) {
  const double dtimeu = cc::DTIMEU(), quasi_steady_tau = quasi_steady_limit(dtimeu);
  tied_.form(
      net_, flags_, cc::STEFAN(), start_abs_,
      [&](int i) {
        const bool swept = status_(i) == 'D';
        return solver::GroupedSweep::Terms{swept, swept && !SMINRL(cap_(i)) ? cap_(i) / dtimeu : 0.0};
      },
      new_step);
  per_node_ = tied_.per_node();
  // The conductor flows of the largest group's rows.
  if (conductor_flow_.size() < static_cast<std::size_t>(groups().largest()))
    conductor_flow_.resize(static_cast<std::size_t>(groups().largest()));
  for (int g = 1; g <= groups().groups(); ++g) {
    char transient_member = 0;
    for (const int i : groups().members(g))
      if (transient(i, quasi_steady_tau)) transient_member = 1;
    in_iterations_[static_cast<std::size_t>(g - 1)] = transient_member;
  }
}

// Each member's row is its own balance as its loop forms it: S9TCLC's
// trapezoid (implicit half) for a transient node, S9ARTH's backward Euler
// balance for a quasi-steady node with a capacitance, the full balance for
// a node without one.
void CrankNicolson::joint_rows(int g, double stefan, double dtimeu, bool predicted) {
  const double quasi_steady_tau = quasi_steady_limit(dtimeu);
  const solver::TiedGroups& groups = tied_.groups();
  solver::JointStep& joint = tied_.joint();
  const std::span<const int> members = groups.members(g);
  joint.start(net_, groups, g);
  const solver::JointStep::Temperatures temps = solver::JointStep::of(net_);
  for (const int i : members) {
    const double c = cap_(i), q = load(i);
    double flow = 0.0;
    if (status_(i) != 'D') {
      joint.hold(groups, i);
    } else if (SMINRL(c)) {
      flow = joint.row(net_, flags_, stefan, groups, i, 1.0, 0.0, q, temps);
    } else if (transient(i, quasi_steady_tau) && !predicted) {
      const double a = c / dtimeu;
      flow = joint.row(net_, flags_, stefan, groups, i, 0.5, a, (q + c * r0_(i)) / 2.0 + a * t0_(i), temps);
    } else {
      const double a = c / dtimeu;
      flow = joint.row(net_, flags_, stefan, groups, i, 1.0, a, q + a * t0_(i), temps);
    }
    conductor_flow_[static_cast<std::size_t>(groups.slot(i))] = flow;
  }
}

bool CrankNicolson::joint_iteration(int g, IterationState& it) {
  const double stefan = cc::STEFAN();
  joint_rows(g, stefan, it.dtimeu);
  if (!tied_.joint().solve()) return false;
  for (const int i : groups().members(g)) {
    if (status_(i) != 'D') continue;
    const std::size_t r = static_cast<std::size_t>(groups().slot(i));
    const double t = temp_(i), c = cap_(i);
    const bool is_transient = transient(i, it.quasi_steady_tau);
    if (is_transient) {
      // S9TCLC's rate test, at the temperatures before the step.
      const double u = std::abs((conductor_flow_[r] + load(i)) / c - r0_(i)) * it.dtimeu;
      if (u > it.dtrocc) {
        it.dtrocc = u;
        it.ndtroc = i;
      }
    }
    const double v = tied_.joint().change(static_cast<int>(r));
    net_.set(i, t + it.dampt * v);
    tied_.moved(i, net_.abs_temp(i));
    if (!is_transient) r0_(i) = (temp_(i) - t0_(i)) / it.dtimeu;
    solver::keep_largest(v, i, it.relxcc, it.nrlxcc);
    if (per_node_) iterations_stop_.note(i, v);
    if (solver::runaway(temp_(i)) && runaway_node_ == 0) {
      it.store();
      PRTWAR(i);
      runaway_node_ = i;
    }
  }
  return true;
}

bool CrankNicolson::joint_sweep(int g, double stefan, double dampt, double dtimeu, double& largest,
                                int& node) {
  // A massless island (tied_groups.hpp) is settled without its singular
  // rows; one that takes heat in starts at its lumped balance.
  const solver::IslandMove island = solver::island_move(
      net_, flags_, stefan, groups(), g, solver::JointStep::of(net_),
      [&](int m) { return status_(m) == 'D' && SMINRL(cap_(m)); }, [&](int m) { return load(m); });
  auto set = [&](int i, double target, double) {
    net_.set(i, target);
    r0_(i) = (temp_(i) - t0_(i)) / dtimeu;
    if (solver::runaway(temp_(i))) runaway_fatal(i, "S9ARTH");
    return net_.abs_temp(i);
  };
  if (tied_.settle_island(g, island, cc::TABS(), temp_, set, largest, node,
                          per_node_ ? &sweeps_stop_ : nullptr))
    return true;
  joint_rows(g, stefan, dtimeu);
  if (!tied_.joint().solve()) return false;
  for (const int i : groups().members(g)) {
    if (status_(i) != 'D') continue;
    const double d = tied_.joint().change(groups().slot(i));
    net_.set(i, temp_(i) + dampt * d);
    tied_.moved(i, net_.abs_temp(i));
    r0_(i) = (temp_(i) - t0_(i)) / dtimeu;
    solver::keep_largest(d, i, largest, node);
    if (per_node_) sweeps_stop_.note(i, d);
    if (solver::runaway(temp_(i))) runaway_fatal(i, "S9ARTH");
  }
  return true;
}

void CrankNicolson::S9NEWT() {
  const double relxca = cc::RELXCA();
  for (int k = 1;; ++k) {
    cc::LOOPCT() += 1;
    if (k <= 2 || MTDTST(2)) {
      V10001();
      after_variables1();
      flags_.refresh(net_);
      iteration_change();
    }
    runaway_node_ = 0;
    const double stefan = cc::STEFAN();
    IterationState it{cc::DTIMEU(), quasi_steady_limit(cc::DTIMEU()), cc::DAMPT(), 0.0, cc::NRLXCC(), 0.0,
                      cc::NDTROC()};
    if (k == 1 && per_node_) iterations_stop_.forget();
    auto diffusion = [&](int m) { return status_(m) == 'D'; };
    for (int i = 1; i <= n_; ++i) {
      if (iterated_group(i)) {
        // A group is solved at its first diffusion node, in one joint
        // step; its members one by one once its solve has failed.
        const int g = groups().group_of(i);
        if (groups().entry(g, diffusion) != i) continue;
        tied_.solve(
            g, diffusion, [&] { return joint_iteration(g, it); },
            [&](int m) {
              per_node_ = tied_.per_node();
              if (transient(m, it.quasi_steady_tau)) {
                S9TCLC(m, net_.form1(m, flags_, stefan), it);
              } else {
                const double v = arith_node(m, stefan, cc::TABS(), it.dampt, it.dtimeu);
                solver::keep_largest(v, m, it.relxcc, it.nrlxcc);
                if (per_node_) iterations_stop_.note(m, v);
              }
            });
        continue;
      }
      if (!transient(i, it.quasi_steady_tau)) continue;
      S9TCLC(i, net_.form1(i, flags_, stefan), it);
    }
    it.store();
    S9ARTH();
    if (runaway_node_ != 0) runaway_fatal(runaway_node_, "S9NewT");
    if (per_node_) {
      // Every diffusion node judged by its corrections over the iterations
      // (a quasi-steady node's over each call of the sweeps), and the last
      // sweeps settled.
      double scale = 0.0;
      for (int i = 1; i <= n_; ++i)
        if (status_(i) == 'D') scale = std::max(scale, std::abs(net_.abs_temp(i)));
      const solver::NodeStop::Sweep sweep = iterations_stop_.judge_all(
          n_, [&](int i) { return status_(i) == 'D'; }, scale, relxca);
      if (sweep.settled && sweeps_settled_) {
        cc::RELXCC() = sweep.largest;
        if (sweep.node != 0) cc::NRLXCC() = sweep.node;
        return;
      }
      if (cc::LOOPCT() >= cc::NLOOP()) {
        if (sweep.largest > cc::RELXCC()) {
          cc::RELXCC() = sweep.largest;
          cc::NRLXCC() = sweep.node;
        }
        SETERX(frame_.text("Solution failed to converge@NLOOP exceeded"), 3, 2, "S9NewT");
        return;
      }
      // A step that the rate test will shorten need not settle, judged by
      // the nodes' remaining errors rather than by the last correction; at
      // DTMIN it is accepted, and RELXCC then reports that error, above
      // RELXCA since some node is unsettled, so that the step is counted.
      if (sweep.largest < 10.0 * relxca && cc::DTROCC() > cc::DTROCA()) {
        cc::RELXCC() = solver::NodeStop::reported({false, sweep.largest, sweep.node}, relxca);
        if (sweep.node != 0) cc::NRLXCC() = sweep.node;
        return;
      }
      continue;
    }
    if (cc::RELXCC() <= relxca) return;
    if (cc::LOOPCT() >= cc::NLOOP()) {
      SETERX(frame_.text("Solution failed to converge@NLOOP exceeded"), 3, 2, "S9NewT");
      return;
    }
    if (cc::RELXCC() < 10.0 * relxca && cc::DTROCC() > cc::DTROCA()) return;
    S9EXTR(4, 1, k, n_, relxca, it1_, it2_, temp_.span());
    net_.refresh();
  }
}

void CrankNicolson::S9TCLC(int i, const solver::NodeSums1& x, IterationState& it) {
  const double t = temp_(i);
  const double ta = net_.abs_temp(i);
  const double c = cap_(i);
  const double dt = it.dtimeu;
  const double r0 = r0_(i);
  const double r3 = x.r * solver::pow3(ta);
  const double f = (x.h + load(i) + x.s - ta * (x.g + r3)) / c;
  const double u = std::abs(f - r0) * dt;
  if (u > it.dtrocc) {
    it.dtrocc = u;
    it.ndtroc = i;
  }
  const double v = ((f + r0) / 2.0 * dt + t0_(i) - t) / ((x.g / 2.0 + 2.0 * r3) / c * dt + 1.0);
  net_.set(i, t + it.dampt * v);
  tied_.moved(i, net_.abs_temp(i));
  solver::keep_largest(v, i, it.relxcc, it.nrlxcc);
  if (per_node_) iterations_stop_.note(i, v);
  if (solver::runaway(temp_(i))) {
    it.store();
    PRTWAR(i);
    runaway_node_ = i;
  }
}

// Every quasi-steady node is swept in every sweep; a node with a
// capacitance keeps it as C / DTIMEU x (T - T0) in its balance (a backward
// Euler step), so a heavy node joined to a light one by a large conductance
// is not solved as if it had no mass. The sweeps stop on the estimate of the
// remaining error (solver::SweepStop); sweeps that reach NLOOP unconverged
// raise RELXCC to that estimate, so the iteration reports them.
void CrankNicolson::S9ARTH() {
  const double relxca = cc::RELXCA();
  for (int i = 1; i <= n_; ++i) entry_(i) = temp_(i);
  const double stefan = cc::STEFAN(), tabs = cc::TABS(), dampt = cc::DAMPT(), dtimeu = cc::DTIMEU();
  const double quasi_steady_tau = quasi_steady_limit(dtimeu);
  const int nloop = cc::NLOOP();
  solver::SweepStop stop(relxca, known_ratio_);
  bool converged = false;
  int worst = 0;
  if (per_node_) sweeps_stop_.forget();
  solver::NodeStop::Sweep unsettled;
  auto diffusion = [&](int m) { return status_(m) == 'D'; };
  // The temperatures before the last sweep and before the one ahead of it,
  // for the extrapolation of settled sweeps.
  std::span<double> before = sw1_, older = sw2_;
  for (int j = 1;; ++j) {
    std::swap(before, older);
    double largest = 0.0, scale = 0.0;
    int node = 0;
    for (int i = 1; i <= n_; ++i) {
      if (!quasi_steady(i, quasi_steady_tau) || iterated_group(i)) continue;
      auto node_sweep = [&](int m) {
        const double d = arith_node(m, stefan, tabs, dampt, dtimeu);
        solver::keep_largest(d, m, largest, node);
        if (per_node_) sweeps_stop_.note(m, d);
      };
      const int g = groups().group_of(i);
      if (g != 0) {
        // A group of quasi-steady nodes only, solved at its first
        // diffusion node.
        const std::span<const int> members = groups().members(g);
        if (groups().entry(g, diffusion) != i) continue;
        for (const int m : members) {
          before[static_cast<std::size_t>(m - 1)] = temp_(m);
          scale = std::max(scale, std::abs(net_.abs_temp(m)));
        }
        tied_.solve(
            g, diffusion, [&] { return joint_sweep(g, stefan, dampt, dtimeu, largest, node); },
            [&](int m) {
              per_node_ = tied_.per_node();
              node_sweep(m);
            });
        continue;
      }
      before[static_cast<std::size_t>(i - 1)] = temp_(i);
      scale = std::max(scale, std::abs(net_.abs_temp(i)));
      node_sweep(i);
    }
    worst = node;
    if (j < nloop && regroup_warmed()) {
      // The sweeps start again over the groups of the warmer network.
      stop = solver::SweepStop(relxca);
      continue;
    }
    if (per_node_) {
      // Each node by its own corrections; nothing extrapolated.
      unsettled = sweeps_stop_.judge_all(
          n_, [&](int i) { return quasi_steady(i, quasi_steady_tau) && !iterated_group(i); }, scale, relxca);
      converged = unsettled.settled;
      if (converged || j >= nloop) break;
      continue;
    }
    converged = stop.converged(largest, scale);
    if (converged || j >= nloop) break;
    // No extrapolation just before the last sweep, which then still gives a
    // ratio of two sweeps.
    const double factor = stop.tail();
    if (factor > 0.0 && j + 1 < nloop) {
      for (int i = 1; i <= n_; ++i) {
        if (!quasi_steady(i, quasi_steady_tau)) continue;
        const std::size_t k = static_cast<std::size_t>(i - 1);
        temp_(i) = solver::tail_extrapolated(temp_(i), before[k], older[k], factor);
        r0_(i) = (temp_(i) - t0_(i)) / dtimeu;
      }
      stop.moved();
      net_.refresh();
    }
  }
  double relxcc = cc::RELXCC();
  int nrlxcc = cc::NRLXCC();
  known_ratio_ = stop.known();
  sweeps_settled_ = converged;
  if (!converged) {
    if (per_node_) {
      solver::keep_largest(unsettled.largest, unsettled.node, relxcc, nrlxcc);
    } else {
      solver::keep_largest(stop.error(), worst, relxcc, nrlxcc);
    }
  }
  for (int i = 1; i <= n_; ++i) {
    const double moved = temp_(i) - entry_(i);
    solver::keep_largest(moved, i, relxcc, nrlxcc);
    // A quasi-steady node's correction over the iterations is what the
    // sweeps moved it by.
    if (per_node_ && quasi_steady(i, quasi_steady_tau) && !iterated_group(i)) iterations_stop_.note(i, moved);
  }
  cc::RELXCC() = relxcc;
  cc::NRLXCC() = nrlxcc;
}

double CrankNicolson::arith_node(int i, double stefan, double tabs, double dampt, double dtimeu) {
  const solver::NodeSums1 x = net_.form1(i, flags_, stefan);
  const double q = load(i);
  const double t = temp_(i);
  const double c = cap_(i);
  const double d = SMINRL(c) ? solver::balance_change(x.g, x.h, x.r, x.s, q, t, net_.abs_temp(i), tabs)
                             : solver::capacitive_balance_change(x.g, x.h, x.r, x.s, q, t, net_.abs_temp(i),
                                                                 tabs, c / dtimeu, t0_(i) + tabs);
  net_.set(i, t + dampt * d);
  tied_.moved(i, net_.abs_temp(i));
  r0_(i) = (temp_(i) - t0_(i)) / dtimeu;
  if (solver::runaway(temp_(i))) runaway_fatal(i, "S9ARTH");
  return d;
}

// True when the attempt is accepted (the next step then set up); false when
// it is to be repeated with the shorter step and interpolated temperatures.
bool CrankNicolson::S9TIME(double dtmax) {
  const double dtimeu = cc::DTIMEU(), dtpmax = cc::DTPMAX(), dtroca = cc::DTROCA(), dtrocc = cc::DTROCC();
  const bool exceeded = dtmax > dtpmax || dtrocc > dtroca;
  const bool at_min = cc::DTMIN() * 1.0001 >= dtimeu;
  const double p = dtpmax < 1.0e10 && std::abs(dtmax) >= 1.0e-37 ? dtimeu * 0.95 * dtpmax / dtmax : 1.0e10;
  const double r =
      dtroca < 1.0e10 && std::abs(dtrocc) >= 1.0e-37 ? dtimeu * 0.9 * std::sqrt(dtroca / dtrocc) : 1.0e10;
  double h = r < p ? r : p;

  if (exceeded && !at_min) {
    h = solver::min_defined(solver::max_defined(h, cc::DTMIN()), cc::DTMAX());
    const double d0 = dtimeu;
    cc::DTIMEU() = h;
    // The iterations read the loads at the end of the step actually taken.
    cc::TIMEM() = cc::TIMEN() = cc::TIMEO() + h;
    for (int i = 1; i <= n_; ++i) {
      const double t0 = t0_(i);
      temp_(i) = t0 + (temp_(i) - t0) * h / d0;
    }
    net_.refresh();
    frame_.check_advance();
    return false;
  }

  frame_.check_absolute_zero("S9TIME");
  V20001();
  frame_.output_rule();
  if (h >= 1.0e10) h = cc::DTIMEI();
  cc::DTIMEU() = solver::min_defined(solver::max_defined(h, cc::DTMIN()), cc::DTMAX());
  cc::TIMEO() = cc::TIMEN();
  frame_.set_step_end();
  return true;
}

}  // namespace

void SLCRNC() {
  solver::Frame frame(kPlan);
  CrankNicolson(frame).run();
}

}  // namespace tnet
