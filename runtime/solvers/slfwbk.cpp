// SLFWBK and its internal routines S4SLVE, S4LOP1, S4NEWT and S4TIME (S4TCLC,
// which the fluid solvers share, is in s4tclc.cpp): forward-backward
// solution of the thermal network. The trapezoidal
// balance of each node with a capacitance is solved with its forward half,
// the conductor heat flow at the start of the step, computed once per step
// and frozen, and its backward half iterated node by node (Gauss-Seidel
// order) at the end-of-step temperatures; the loads are taken at the middle
// of the step. Nodes without capacitance are brought into balance. Nodes
// tied by strong conductances are solved together, a group in one Newton
// step of its balances per iteration (tied_groups.hpp), and so is a massless
// node that hangs on one node alone, with that node; where a node's
// iterations may leave most of its error behind a small correction, the
// iterations stop when every node is settled by its own corrections. The
// step follows DTPMAX; a step that breaks it is taken again from its start
// with a shorter step. When model code has changed the network (a
// conductance or a status letter) since the last step was formed, the nodes
// without capacitance are first balanced again against it, so that the
// forward halves are those of the changed network at the step's start. An
// iteration after which a radiating node has warmed far beyond the step's
// start forms the groups again at the iterate's temperatures.
#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "model_program.hpp"
#include "solvers/arith.hpp"
#include "solvers/frame.hpp"
#include "solvers/fwbk.hpp"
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

namespace {

constexpr solver::Required kConstants[] = {
    {"TABS", 9, solver::tabs_undefined},
    {"STEFAN", 10, solver::stefan_undefined},
    {"DAMPT", 11, solver::dampt_undefined},
};
constexpr solver::SolverPlan kPlan{.name = "SLFWBK",
                                   .required = solver::kLoopStepCriterion,
                                   .work_number = 6,
                                   .work =
                                       [](long long n) {
                                         const long long nflag = solver::FlagArrays::conductor_words();
                                         return solver::WorkWords{.int_check = n + nflag,
                                                                  .int_take = n + nflag + 1,
                                                                  .real_check = 4 * n + 2,
                                                                  .real_take = 4 * n + 2};
                                       },
                                   .too_small_number = 7,
                                   .middle_time = true,
                                   .constants = kConstants,
                                   .below_zero_number = 8};

class ForwardBackward {
 public:
  explicit ForwardBackward(solver::Frame& frame) : frame_(frame), s_(store()) {}

  void run();

 private:
  void S4SLVE();
  void S4LOP1();
  void S4NEWT();
  // The groups of the step and every unit's κ, at the absolute
  // temperatures in start_abs_ (at the step's start, or, within the step
  // (`new_step` false), at an iterate that warmed far beyond them).
  void rebuild_groups(bool new_step = true);
  // After VARIABLES1: when the network has changed, the nodes without
  // capacitance balanced again against it (the step's start).
  void network_changed();
  solver::BalanceMessages balance_messages() const;
  // One joint Newton step of group g (false: the solve failed, nothing
  // moved).
  bool joint_step(int g);
  bool island_step(int g, const solver::JointStep::Temperatures& temps);
  // True when the step is accepted (and the next one set up); false when it
  // is to be taken again from its start with the shorter step.
  bool S4TIME(double dtmax, int& count_relx, int& count_dtp);

  void place_work(const solver::Opened& w);
  double load(int i) const { return solver::node_load(s_, i); }
  bool capacitive(int i) const { return s_.STATUS(i) == 'D' && !SMINRL(s_.CAP(i)); }
  bool arithmetic(int i) const { return s_.STATUS(i) == 'D' && SMINRL(s_.CAP(i)); }
  [[noreturn]] void runaway_fatal(int node, int number) {
    solver::runaway_fatal(frame_.name(), node, number, "S4LOP1");
  }
  // TIMEM of a step set again outside the frame's step end.
  void middle() { cc::TIMEM() = (cc::TIMEO() + cc::TIMEN()) / 2.0; }

  solver::Frame& frame_;
  ModelStore& s_;
  solver::Neighbours net_;
  solver::FlagArrays flags_;
  int n_ = 0;
  // WORK: one spare word, then the saved temperatures, the half-fluxes and
  // the two extrapolation stores, N each, and one spare word. S4TCLC finds
  // node i's saved temperature and half-flux at WORK(save_ + i) and
  // WORK(half_ + i).
  int save_ = 0, half_ = 0;
  Span1<double> t0_, e_;
  std::span<double> st1_, st2_;
  // Tied groups, their joint step and the per-node stop test: sized at the
  // opening, outside WORK.
  solver::GroupedSweep tied_;
  solver::NodeStop stop_;
  // The absolute temperatures at the step's start, at which the groups are
  // formed.
  std::vector<double> start_abs_;
  // Whether model code changed the network, and the balance of the nodes
  // without capacitance that then follows.
  solver::NetworkWatch watch_;
  solver::MasslessBalance balance_;
};

void ForwardBackward::place_work(const solver::Opened& w) {
  flags_.place(w.int_first + 1);
  save_ = w.real_first;
  half_ = w.real_first + n_;
  t0_ = Span1<double>::of(s_.WORK, save_ + 1, n_);
  e_ = Span1<double>::of(s_.WORK, half_ + 1, n_);
  st1_ = s_.WORK.window(w.real_first + 1 + 2LL * n_, n_);
  st2_ = s_.WORK.window(w.real_first + 1 + 3LL * n_, n_);
}

void ForwardBackward::run() {
  n_ = s_.FLAGS(flag::kThermalNodes);
  const solver::Opened w = frame_.open(n_);
  if (!w.solve) return;
  place_work(w);
  net_.build();
  stop_.size(n_);
  tied_.size(n_, {&stop_});
  tied_.join_hanging(true);
  start_abs_.assign(static_cast<std::size_t>(n_ > 0 ? n_ : 0), 0.0);
  watch_.open(run_state().thermal_network_seen);
  balance_.size(n_);

  frame_.first_step();

  V10001();
  net_.update_conductances();
  solver::copy_merged_temperatures();
  net_.refresh();
  flags_.refresh(net_);
  // The call's balanced start; the watch then looks for changes within it.
  (void)watch_.check(flags_.unchanged());
  (void)solver::balanced_start(balance_, net_, flags_, s_.TEMP.all(), cc::DTIMEU(), balance_messages());
  solver::stability_search();
  frame_.output_at_start();

  S4SLVE();
  cc::TIMEM() = cc::TIMEN() = cc::TIMEO() = cc::TIMEND();
}

void ForwardBackward::S4SLVE() {
  long long passes = 0;
  int count_relx = 0, count_dtp = 0;
  cc::LOOPCT() = 1;
  for (;;) {
    // A repeated step comes back here too: VARIABLES1 at its new middle.
    V10001();
    net_.update_conductances();
    net_.refresh();
    flags_.refresh(net_);
    network_changed();
    S4LOP1();
    S4NEWT();
    (void)S4TIME(solver::largest_change(s_, t0_), count_relx, count_dtp);
    ++passes;
    if (cc::TIMEO() >= cc::TIMEND()) break;
  }
  frame_.report_exceeded("RELXCA", count_relx, static_cast<double>(passes), 2, "S4SLVE");
  frame_.report_exceeded("DTPMAX", count_dtp, static_cast<double>(passes), 4, "S4SLVE");
}

void ForwardBackward::S4LOP1() {
  cc::LOOPCT() = 1;
  cc::CSGMIN() = SRLMAX();
  for (int i = 1; i <= n_; ++i) t0_(i) = s_.TEMP(i);
  const double stefan = cc::STEFAN(), tabs = cc::TABS(), dtimeu = cc::DTIMEU();
  net_.prepare_form4(t0_.span(), tabs);
  // Nodes with a capacitance: their sums at the saved temperatures only, so
  // the order of the nodes does not matter.
  const std::span<double> bound = tied_.bound();
  for (int i = 1; i <= n_; ++i) {
    // Only the nodes with a capacitance are bounded.
    bound[static_cast<std::size_t>(i - 1)] = -1.0;
    if (!capacitive(i)) continue;
    double g = 0.0, h = 0.0;
    net_.form4(i, flags_, stefan, g, h);
    // A GR linearised at 4 STEFAN GR max(Tai, Taj)^3 is at most 4 times its
    // share of g.
    bound[static_cast<std::size_t>(i - 1)] = 4.0 * g;
    const double t0 = t0_(i);
    const double c = s_.CAP(i);
    e_(i) = h - t0 * g;
    const double a = c / dtimeu;
    net_.set(i, (a * t0 + load(i) + h) / (g + a));
    if (solver::runaway(s_.TEMP(i))) runaway_fatal(i, 1);
    if (!SMINRL(g) && c / g < cc::CSGMIN()) {
      cc::CSGMIN() = c / g;
      cc::NCSGMN() = i;
    }
  }
  // Nodes without capacitance, in balance with the temperatures so far.
  const double dampt = cc::DAMPT(), relxca = cc::RELXCA();
  const int nloop = cc::NLOOP();
  for (int i = 1; i <= n_; ++i) {
    if (!arithmetic(i)) continue;
    const solver::NodeSums1 x = net_.form1(i, flags_, stefan);
    const double q = load(i);
    double t = s_.TEMP(i);
    if (SMINRL(x.g) && SMINRL(x.r)) {
      if (std::abs(q) > solver::kRunawayLoad) t = solver::kRunawayMove;
    } else if (SMINRL(x.g)) {
      t = solver::root4((x.s + q) / x.r) - tabs;
    } else if (SMINRL(x.r)) {
      t = (x.h + q) / x.g - tabs;
    } else {
      t = solver::arithmetic_newton(t, x.g, x.h, x.r, x.s, q, tabs, dampt, nloop, relxca);
    }
    net_.set(i, t);
    if (solver::runaway(t)) runaway_fatal(i, 2);
  }
  for (int i = 1; i <= n_; ++i) start_abs_[static_cast<std::size_t>(i - 1)] = t0_(i) + tabs;
  rebuild_groups();
}

solver::BalanceMessages ForwardBackward::balance_messages() const {
  return {frame_.name(), 2, "S4LOP1", "Solution failed to converge for this time step@NLOOP count exceeded",
          "S4NEWT"};
}

void ForwardBackward::network_changed() {
  if (!watch_.check(flags_.unchanged())) return;
  solver::rebalance(balance_, net_, flags_, s_.TEMP.all(), balance_messages());
}

// Every diffusion node is swept; its anchor is C / DTIMEU and its
// conductances to the other nodes.
void ForwardBackward::rebuild_groups(bool new_step) {
  const double dtimeu = cc::DTIMEU();
  tied_.form(
      net_, flags_, cc::STEFAN(), start_abs_,
      [&](int i) {
        const bool swept = s_.STATUS(i) == 'D';
        return solver::GroupedSweep::Terms{swept, swept && !SMINRL(s_.CAP(i)) ? s_.CAP(i) / dtimeu : 0.0};
      },
      new_step);
}

// Each member's row is its own balance as S4TCLC forms it: the trapezoid's
// implicit half for a node with a capacitance (the forward half frozen at
// the step start), the full balance for one without; a member that is no
// longer a diffusion node is held where it is.
bool ForwardBackward::joint_step(int g) {
  const double stefan = cc::STEFAN(), dtimeu = cc::DTIMEU(), dampt = cc::DAMPT();
  const solver::TiedGroups& groups = tied_.groups();
  solver::JointStep& joint = tied_.joint();
  const std::span<const int> members = groups.members(g);
  const solver::JointStep::Temperatures temps = solver::JointStep::of(net_);
  if (island_step(g, temps)) return true;
  joint.start(net_, groups, g);
  for (const int i : members) {
    const double c = s_.CAP(i);
    if (s_.STATUS(i) != 'D') {
      joint.hold(groups, i);
    } else if (SMINRL(c)) {
      (void)joint.row(net_, flags_, stefan, groups, i, 1.0, 0.0, load(i), temps);
    } else {
      const double a = c / dtimeu;
      (void)joint.row(net_, flags_, stefan, groups, i, 0.5, a, e_(i) / 2.0 + load(i) + a * t0_(i), temps);
    }
  }
  if (!joint.solve()) return false;
  for (const int i : members) {
    if (s_.STATUS(i) != 'D') continue;
    const double v = joint.change(groups.slot(i));
    net_.set(i, s_.TEMP(i) + dampt * v);
    tied_.moved(i, net_.abs_temp(i));
    solver::keep_largest(v, i, cc::RELXCC(), cc::NRLXCC());
    if (tied_.per_node()) stop_.note(i, v);
    if (solver::runaway(s_.TEMP(i))) solver::runaway_fatal("", i, 1, "S4TCLC");
  }
  return true;
}

// A group of massless nodes that is a massless island (tied_groups.hpp):
// true when it is settled without its singular rows; an island that takes
// heat in starts at its lumped balance, from which its joint step goes on.
bool ForwardBackward::island_step(int g, const solver::JointStep::Temperatures& temps) {
  const solver::TiedGroups& groups = tied_.groups();
  const solver::IslandMove island = solver::island_move(
      net_, flags_, cc::STEFAN(), groups, g, temps,
      [&](int m) { return s_.STATUS(m) == 'D' && SMINRL(s_.CAP(m)); }, [&](int m) { return load(m); });
  return tied_.settle_island(
      g, island, cc::TABS(), [&](int i) { return s_.TEMP(i); },
      [&](int i, double target, double) {
        net_.set(i, target);
        if (solver::runaway(s_.TEMP(i))) solver::runaway_fatal("", i, 1, "S4TCLC");
        return net_.abs_temp(i);
      },
      cc::RELXCC(), cc::NRLXCC(), tied_.per_node() ? &stop_ : nullptr);
}

void ForwardBackward::S4NEWT() {
  const double relxca = cc::RELXCA(), stefan = cc::STEFAN(), dampt = cc::DAMPT(), tabs = cc::TABS();
  const double dtimeu = cc::DTIMEU();
  const int nloop = cc::NLOOP();
  const std::span<const double> cap = s_.CAP.all(), qalb = s_.QALB.all(), qear = s_.QEAR.all(),
                                qint = s_.QINT.all(), qres = s_.QRES.all(), qsol = s_.QSOL.all(),
                                work = s_.WORK.all();
  const std::span<double> temp = s_.TEMP.all();
  const int lwork = static_cast<int>(work.size());
  // The iterations stop on the estimate of the remaining error, not on the
  // last correction alone (solver::SweepStop); reaching NLOOP unconverged
  // raises RELXCC to that estimate for the step test's statistics.
  solver::SweepStop stop(relxca);
  // Where some unit's iterations may leave most of its error behind a small
  // correction, each node is judged by its own corrections, and nothing is
  // extrapolated.
  if (tied_.per_node()) stop_.forget();
  const solver::TiedGroups& groups = tied_.groups();
  auto diffusion = [&](int m) { return s_.STATUS(m) == 'D'; };
  // The temperatures before the last iteration and before the one ahead of
  // it, for the extrapolation of settled iterations.
  std::span<double> before = st1_, older = st2_;
  for (int k = 1;; ++k) {
    cc::RELXCC() = 0.0;
    cc::LOOPCT() += 1;
    std::swap(before, older);
    double scale = 0.0;
    auto sweep_node = [&](int i) {
      const solver::NodeSums1 x = net_.form1(i, flags_, stefan);
      double change = 0.0;
      S4TCLC(cap, dampt, dtimeu, lwork, nloop, n_, i, qalb, qear, qint, half_, qres, qsol, relxca, x.g, x.h,
             x.r, x.s, tabs, save_, temp, work, cc::RELXCC(), cc::NRLXCC(), change);
      net_.refresh(i);
      tied_.moved(i, net_.abs_temp(i));
      if (tied_.per_node()) stop_.note(i, change);
    };
    for (int i = 1; i <= n_; ++i) {
      if (s_.STATUS(i) != 'D') continue;
      const int g = groups.group_of(i);
      if (g != 0) {
        // A group is solved at its first diffusion node, in one joint step;
        // its members one by one once its solve has failed.
        if (groups.entry(g, diffusion) != i) continue;
        for (const int m : groups.members(g)) {
          if (s_.STATUS(m) != 'D') continue;
          const double t = temp[static_cast<std::size_t>(m - 1)];
          before[static_cast<std::size_t>(m - 1)] = t;
          scale = std::max(scale, std::abs(t + tabs));
        }
        tied_.solve(
            g, diffusion, [&] { return joint_step(g); }, sweep_node);
        continue;
      }
      const double t = temp[static_cast<std::size_t>(i - 1)];
      before[static_cast<std::size_t>(i - 1)] = t;
      scale = std::max(scale, std::abs(t + tabs));
      sweep_node(i);
    }
    if (cc::LOOPCT() < nloop && tied_.warmed()) {
      // A node warmed so far beyond the step's start that a radiative
      // conductance may have become strong: the groups, κ and stop history
      // formed again at the iterate's temperatures, every node's
      // conductances walked, and the iterations start again over them.
      std::ranges::fill(tied_.bound(), -1.0);
      for (int i = 1; i <= n_; ++i) start_abs_[static_cast<std::size_t>(i - 1)] = net_.abs_temp(i);
      rebuild_groups(false);
      stop_.forget();
      stop = solver::SweepStop(relxca);
      continue;
    }
    if (tied_.per_node()) {
      const solver::NodeStop::Sweep sweep = stop_.judge_all(n_, diffusion, scale, relxca);
      if (sweep.settled || cc::LOOPCT() >= nloop) {
        // RELXCC is the remaining error: within RELXCA when settled, the
        // largest estimate when NLOOP ends the iterations.
        cc::RELXCC() = sweep.largest;
        if (sweep.node != 0) cc::NRLXCC() = sweep.node;
        if (!sweep.settled)
          SETERX(frame_.text("Solution failed to converge for this time step@NLOOP count exceeded"), 3, 2,
                 "S4NEWT");
        return;
      }
      continue;
    }
    if (stop.converged(cc::RELXCC(), scale)) return;
    if (cc::LOOPCT() >= nloop) {
      cc::RELXCC() = stop.error();
      SETERX(frame_.text("Solution failed to converge for this time step@NLOOP count exceeded"), 3, 2,
             "S4NEWT");
      return;
    }
    // No extrapolation before the last iteration, which then still gives a
    // ratio of two iterations.
    const double factor = stop.tail();
    if (factor > 0.0 && cc::LOOPCT() + 1 < nloop) {
      for (int i = 1; i <= n_; ++i) {
        if (s_.STATUS(i) != 'D') continue;
        const std::size_t j = static_cast<std::size_t>(i - 1);
        temp[j] = solver::tail_extrapolated(temp[j], before[j], older[j], factor);
      }
      stop.moved();
      net_.refresh();
    }
  }
}

bool ForwardBackward::S4TIME(double dtmax, int& count_relx, int& count_dtp) {
  const bool relx = cc::RELXCC() > cc::RELXCA();
  const double dtimeu = cc::DTIMEU(), dtpmax = cc::DTPMAX();
  bool accepted = true;
  if (dtmax > dtpmax) {
    if (cc::DTMIN() * 1.0001 >= dtimeu) {
      ++count_dtp;
    } else {
      accepted = false;
    }
  }
  // No change at all leaves the proposal unbounded: only DTMAX and the
  // output and event times bound the next step.
  double h = cc::DTIMEI();
  if (dtpmax < 1.0e9)
    h = dtmax > 0.0 ? dtimeu * 0.95 * dtpmax / dtmax : std::numeric_limits<double>::infinity();
  cc::DTIMEU() = solver::min_defined(solver::max_defined(h, cc::DTMIN()), cc::DTMAX());

  if (!accepted) {
    cc::TIMEN() = cc::TIMEO() + cc::DTIMEU();
    middle();
    for (int i = 1; i <= n_; ++i) s_.TEMP(i) = t0_(i);
    net_.refresh();
    frame_.check_advance();
    return false;
  }
  frame_.check_absolute_zero("S4TIME");
  V20001();
  frame_.output_rule();
  cc::TIMEO() = cc::TIMEN();
  frame_.set_step_end();
  if (relx) ++count_relx;
  return true;
}

}  // namespace

void SLFWBK() {
  solver::Frame frame(kPlan);
  ForwardBackward(frame).run();
}

}  // namespace tnet
