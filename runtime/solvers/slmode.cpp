// SLMODE and its internal routines S8SLVE, S8PTST, S8PMLT, S8CSVL, S8TMST,
// S8CTMP, S8ARTH, SRCOMP, S8TIME and S8RHSV (S8RCLC and S8GSUM, the walks of a
// node's conductors, are in slmode_rows.cpp): modal solution of the thermal
// network. At the start of a call the conductance matrix of the capacitive
// diffusion nodes (radiation linearised at the start temperatures) and their
// capacitances give the modes of the network; each step then advances the
// modal amplitudes exactly for loads held constant over the step. The
// diffusion nodes without capacitance are eliminated from the rows (their
// linearised balance folded into the capacitive nodes' rows and loads:
// G_cc - G_cm G_mm^-1 G_mc), so a node tied to one moves at its own rate;
// after each modal step they are balanced by MasslessBalance (tied groups
// solved together). A massless group that is an island by the balance's own
// test (no linear link out, its linearised conductance out below kIsland of
// its strongest tie) is left out of the elimination.
//
// The modes are formed again, as at a call's start, at a switch
// (SwitchWatch: a status letter, a conductance changed by more than 20 % of
// the larger of its old and new values since the last accepted step, a
// capacitance from zero or to zero; a matrix node's capacitance changed by
// more than 20 % since that step), and when the network has drifted from
// the one the modes hold: a conductance or a matrix node's capacitance more
// than 20 % from its value at the forming (a law followed over many steps).
// Every smaller change since the modes were formed (a law, the radiation's
// linearisation, a changed capacitance) is carried as a load lagged by a
// step. A capacitance C that differs from the modes' C0 enters as
// -(C - C0) times the node's rate over the last accepted step (its change
// over that step's own length): an error in that rate comes back at the
// next step multiplied by at most (C - C0) / C0, which the forming at 20 %
// keeps within 0.25, so the lag damps an error instead of multiplying it
// (beyond C = 2 C0 it would multiply it). Without massless nodes that load
// is formed from each matrix node's row at the step's start. With them it is the flow the network gives each
// capacitive node at the step's start, the massless nodes first balanced
// against that step's loads (the lagged flow: a pass over the conductors,
// no dense rows): the heat a massless node passes on is taken from its own
// balance, its residual shared among its capacitive neighbours by
// conductance, so that a residual on a strong tie does not enter as heat.
// Each step starts from 0.95 times the stability limit at the temperatures
// reached (the lagged loads make the method explicit in the changes of the
// network; with massless nodes, C over the diagonal of the reduced row,
// estimated from each massless neighbour's own conductance, a radiative
// one at its slope as in CSGMIN; the call's first step too where a
// capacitive node is tied to a massless one more strongly than that one is
// held by the rest, else CSGMIN's); DTPMAX limits the step. When model
// code has changed the network without a switch, the step is also limited
// to 0.95 x C over the change of the node's reduced conductances since the
// modes were formed (the lagged load, or DTMIN); a step chosen before and
// longer than that limit is cut, and VARIABLES1 called again once.
// VARIABLES1 opens each step: it is not called after the last one.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "diagnostics/edit.hpp"
#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "diagnostics/strings.hpp"
#include "diagnostics/undefined.hpp"
#include "model_program.hpp"
#include "solvers/arith.hpp"
#include "solvers/frame.hpp"
#include "solvers/neighbours.hpp"
#include "solvers/network_change.hpp"
#include "solvers/node_arith.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/numeric/dense_lu.hpp"
#include "solvers/numeric/eigen.hpp"
#include "solvers/parallel_ties.hpp"
#include "solvers/slmode_impl.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/span1.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

using modal::kArithmetic;
using Link = solver::Neighbours::Link;

constexpr solver::Required kConstants[] = {
    {"TABS", 10, solver::tabs_undefined},
    {"STEFAN", 11, solver::stefan_undefined},
};
constexpr solver::SolverPlan kPlan{
    .name = "SLMODE",
    .required = solver::kLoopStepCriterion,
    .work_number = 6,
    .work =
        [](long long n) {
          const long long ints = modal::reserved_ints(n);
          const long long doubles = modal::reserved_doubles(n);
          return solver::WorkWords{
              .int_check = ints - 1, .int_take = ints, .real_check = doubles - 1, .real_take = doubles};
        },
    .too_small_number = 8,
    .middle_time = true,
    .constants = kConstants,
    .below_zero_number = 9};
// The share of the stability limit CSGMIN that a step starts from.
constexpr double kStabilityShare = 0.95;
// The steps a call may take: the step guard ends the run with a FATAL ERROR
// instead of taking the next one.
constexpr int kStepGuard = 999'999;

// The sum of a(i) b(i) over i = 1 .. a.size(), in order.
double dot(Span1<const double> a, Span1<const double> b) {
  double sum = 0.0;
  for (long long i = 1; i <= a.size(); ++i) sum += a(i) * b(i);
  return sum;
}

class Modal {
 public:
  explicit Modal(solver::Frame& frame) : frame_(frame), s_(store()) {}
  void run();

 private:
  void S8SLVE();
  // The modes of the network as it stands (classes, rows, eigen solution,
  // modal loads and amplitudes at the temperatures reached): at a call's
  // start and at a switch.
  void form_modes(bool in_call);
  // The eigen solution of G and C into V and the eigenvalues.
  void solve_modes();
  // A switch within the call: the modes formed again, and a step chosen
  // before cut to the new limit as after a change of the network.
  void modes_again();
  // A step cut for a change of the network (cut_step() true) or for DTPMAX:
  // VARIABLES1 called again for the shorter step, which is then taken with
  // the network that call leaves (its modal loads, or the modes formed again
  // at a switch), and no longer than 0.95 x the stability limit found there.
  // A step is cut once for a change of the network.
  void take_cut_step();
  // A switch since the last accepted step (or since the modes were formed),
  // or a network drifted from the one the modes were formed with.
  [[nodiscard]] bool switched() const;
  void S8PTST();
  void place_work();
  void S8PMLT();
  // The rows of the matrix nodes at the current temperatures: row i of G
  // into g (M x M, zeros on entry), its b into b. With massless nodes, their
  // balance eliminated (G_cc - G_cm G_mm^-1 G_mc, b_c - G_cm G_mm^-1 b_m),
  // the result symmetrised (form_modes then takes reduced_limit_ from the
  // reduced rows, a radiative conductance at its slope).
  void matrix_rows(std::span<double> g, Span1<double> b);
  // Massless nodes whose tied group has no conductance out of it (rows that
  // cannot be solved) made identity rows with no load: their couplings to
  // the capacitive nodes are then zero too. With `lost_links`, also a group
  // whose links out, linear ones included, are within kIsland of its
  // strongest tie (the fall-back when the massless block is singular in
  // rounding).
  void leave_out_islands(bool lost_links);
  void S8CSVL();
  void S8TMST(int& step, int& count_relx, int& count_dtp);
  void S8CTMP(double h);
  void S8ARTH();
  double SRCOMP() const;
  bool S8TIME(double d, int& count_dtp);
  void S8RHSV();
  // The modal loads of S8RHSV, and the lag limit when the network changed.
  void rhs_loads();
  // The lagged load of matrix node i's capacitance where it differs from
  // the modes': (C - C0) times the node's rate over the last accepted step,
  // over that step's own length; none before a step of the call has been
  // accepted (the modes are then formed from the capacitance as it stands).
  [[nodiscard]] double capacitance_lag(int i) const;
  // With massless nodes: the lagged flow into each matrix node at the
  // step's start (into bf, before S8PMLT), the massless nodes balanced
  // first; the reduced limit, and the lag limit when the network changed.
  void lagged_flow();
  // The reduced limit at the temperatures an accepted step reached (its
  // massless nodes balanced there), from which the next step is chosen:
  // the limit the last lagged flow found was at that step's start, and a
  // node that warmed within the step (a load come on) radiates far more at
  // its end, where a step of the old limit would take it past its sink.
  [[nodiscard]] double reached_limit();
  // Every matrix node's reduced entries (recorded as formed with `form`)
  // after massless_pass(); returns the smallest C over the reduced
  // diagonal, a radiative conductance at its slope, and with `lag` lowers
  // lag_limit_ to C over the change since the modes were formed.
  double reduced_rows(const solver::Flags& flags, bool form, bool lag);
  // Each massless node's conductance sum and the residual of its balance
  // per unit of its conductance to matrix nodes (what it passes on).
  void massless_pass(const solver::Flags& flags);
  // Matrix node i's reduced conductances as now linearised, one per active
  // entry of its lists (through a massless neighbour, g (G_m - G) / G_m:
  // G the node's conductances to it summed, G_m that neighbour's own sum):
  // into `formed_` at `at` on (form), or their change against it summed,
  // each doubled unless its neighbour is held; `diag` receives the estimate
  // of the reduced diagonal. Returns the next entry's place.
  std::size_t reduced_entries(int i, const solver::Flags& flags, std::size_t at, bool form, double& change,
                              double& diag);
  // The modal loads f = V^T b: with massless nodes, b is the lagged flow,
  // and the modal product of the formed rows (lambda y) is added.
  void modal_loads();
  // The stability limit of the step: CSGMIN, and once model code has
  // changed the network within the call, the smallest C over the sum of
  // |changes| of a matrix node's row that the modes carry as a lagged load
  // (the step is explicit in them: closing a switch adds its conductance,
  // opening one leaves the modes' fast mode to be undone by the load).
  [[nodiscard]] double stability_limit() const;
  // After a VARIABLES1 that opens a step: when the network has changed
  // (true), the nodes without capacitance balanced again and CSGMIN
  // searched at the changed network.
  bool network_changed();
  // After a change: a step chosen before it and longer than the changed
  // network's stability limit (the lagged load counted) is cut to 0.95 x
  // that limit (or DTMIN); true when the cut moved TIMEN.
  bool cut_step();
  // The neighbour table, flags and balance built at their first use in a
  // call, and brought to the network as it stands.
  solver::Flags refresh_table();
  // The table brought to the network as it stands and massless_pass() over
  // it, its vectors sized for the call's classes.
  solver::Flags first_massless_pass();
  // The call's first step, as every later one, at 0.95 x the limit of the
  // network reduced by its nodes without capacitance where a matrix node is
  // tied to one of them (tied_massless); else the search's step stands, bit
  // for bit. Found before the first step's VARIABLES1, which must open the
  // step it will be taken with.
  void reduced_first_step();
  // Whether a matrix node's linear conductances to a massless neighbour sum
  // to more than that neighbour's other conductances: it then passes on
  // less than it holds, and the search's limit is cut by a tie that the
  // reduced rows weigh at what it passes on.
  bool tied_massless(const solver::Flags& flags);
  solver::BalanceMessages balance_messages() const { return {frame_.name(), 1, "S8ARTH", "", ""}; }

  // Row i of G and column j of V (both M long, stored one after another).
  Span1<double> g_row(int i) const { return slice(g_, i); }
  Span1<const double> v_column(int j) const { return slice(v_, j); }
  Span1<double> slice(std::span<double> matrix, int k) const {
    return Span1<double>(matrix.subspan(static_cast<std::size_t>(k - 1) * m_, static_cast<std::size_t>(m_)));
  }
  int node_of(int i) const { return node_(i); }

  solver::Frame& frame_;
  ModelStore& s_;
  int n_ = 0;        // thermal nodes
  int m_ = 0;        // matrix nodes
  int a_count_ = 0;  // massless diffusion nodes, matrix indices M + 1 .. M + A
  // Work space: the class of each node and the node of each matrix index in
  // WORKI, the doubles of the layout from `work_` on.
  Span1<int> index_, node_;
  Span1<double> work_;
  std::span<double> g_, v_, a_;                                  // M x M
  Span1<double> c_, bf_, y_, lambda_, y_saved_, row_, scratch_;  // M each
  Span1<double> t_saved_;                                        // N
  // Whether model code changed the network; the neighbour table, flags and
  // balance of the nodes without capacitance are built at the first change
  // of a call.
  solver::NetworkWatch watch_;
  bool balance_ready_ = false;
  solver::Neighbours net_;
  solver::FlagWords flags_;
  solver::MasslessBalance balance_;
  bool changed_in_call_ = false;
  double lag_limit_ = 0.0;
  // The elimination of the massless nodes, sized when the modes are formed:
  // the rows of all M + A nodes (row-major), their loads, the massless block
  // and its factors, the solves G_mm^-1 [G_mc b_m] (column j of A), a group
  // label per massless node.
  std::vector<double> full_, full_b_, mm_, solve_;
  std::vector<int> group_;
  double reduced_limit_ = 0.0;
  // Switches (capacitances included) since the last accepted step, and since
  // the modes were formed (the drift of a law: never accepted()); that step's
  // length, over which the lagged capacitance load takes a node's rate.
  solver::SwitchWatch switches_, formed_network_;
  double last_step_ = 0.0;
  // Per node: its change over the last accepted step, taken as the step's
  // loads are read, which a step cut for DTPMAX reads again from the
  // temperatures of that step's start.
  std::vector<double> last_change_;
  // Per node: a massless node's conductance sum and its residual per unit
  // of conductance to the matrix nodes; the reduced conductances of the
  // matrix nodes' entries when the modes were formed.
  std::vector<double> conduct_, share_, formed_;
  // Per node, a matrix node's conductances to it summed while that node's
  // entries are weighed (tied_massless, reduced_entries); zero between.
  std::vector<double> tie_;
  bool fluids_ = false;  // the model has fluid nodes (couplings outside the table)
  modal::FluidCouplings fluid_;
};

void Modal::run() {
  n_ = s_.FLAGS(flag::kThermalNodes);
  const solver::Opened w = frame_.open(n_);
  if (!w.solve) return;
  index_ = Span1<int>::of(s_.WORKI, w.int_first, n_);
  node_ = Span1<int>::of(s_.WORKI, w.int_first + n_, n_);
  work_ = Span1<double>::of(s_.WORK, w.real_first, modal::reserved_doubles(n_));

  watch_.open(run_state().thermal_network_seen);
  fluids_ = s_.FLAGS(flag::kFluidNodes) > 0;
  last_change_.assign(static_cast<std::size_t>(n_), 0.0);

  cc::TIMEN() = cc::TIMEM() = cc::TIMEO();
  V10001();
  solver::copy_merged_temperatures();
  solver::explicit_first_step(kStabilityShare);
  // The call's balanced start; the watch then looks for changes within it.
  (void)watch_.check();
  if (solver::massless_nodes()) {
    solver::explicit_balanced_start(balance_, net_, refresh_table(), s_.TEMP.all(), kStabilityShare,
                                    balance_messages());
    reduced_first_step();
  }
  frame_.output_at_start();

  frame_.first_step();

  S8SLVE();
  cc::TIMEM() = cc::TIMEN() = cc::TIMEO() = cc::TIMEND();
}

// Matrix nodes: the diffusion nodes with a capacitance, in node order;
// arithmetic nodes: the diffusion nodes without one.
void Modal::S8PTST() {
  m_ = 0;
  a_count_ = 0;
  PassGuard guard("S8PTST");
  for (int i = 1; i <= n_; ++i) {
    guard.pass();
    int& k = index_(i);
    k = 0;
    if (s_.STATUS(i) != 'D') continue;
    if (SMINRL(s_.CAP(i))) {
      k = kArithmetic;
      ++a_count_;
    } else {
      k = ++m_;
      node_(m_) = i;
    }
  }
  // The massless nodes take the indices after the matrix nodes, for the
  // rows their elimination starts from.
  int next = m_;
  for (int i = 1; i <= n_ && a_count_ > 0; ++i) {
    if (index_(i) != kArithmetic) continue;
    index_(i) = ++next;
    node_(next) = i;
  }
}

void Modal::place_work() {
  const std::size_t m = static_cast<std::size_t>(m_), n = static_cast<std::size_t>(n_);
  TNET_BOUNDS(modal::layout_doubles(m_, n_) <= work_.size());
  double* p = work_.data();
  auto take = [&](std::size_t len) {
    std::span<double> r(p, len);
    p += len;
    return r;
  };
  g_ = take(m * m);
  c_ = take(m);
  v_ = take(m * m);
  bf_ = take(m);
  y_ = take(m);
  double* area = p;
  a_ = take(m * m);
  p = area;
  lambda_ = take(m);
  y_saved_ = take(m);
  t_saved_ = take(n);
  row_ = take(m);
  scratch_ = take(m);
}

void Modal::S8SLVE() {
  V10001();
  // A network changed since the last call: the nodes without capacitance
  // balanced again; the modes are then formed from it.
  (void)network_changed();
  form_modes(false);

  int step = 1, count_relx = 0, count_dtp = 0;
  S8TMST(step, count_relx, count_dtp);

  // The RELXCA fraction is compared with 0.1 as a single-precision constant
  // and the DTPMAX fraction with 0.1 itself: a fraction of exactly 0.1 reads
  // "up to" for the first and "more than" for the second.
  frame_.report_exceeded("RELXCA", count_relx, step, 4, "S8SLVE", static_cast<double>(0.1f));
  frame_.report_exceeded("DTPMAX", count_dtp, step, 6, "S8SLVE");
}

void Modal::form_modes(bool in_call) {
  changed_in_call_ = false;
  lag_limit_ = SRLMAX();
  S8PTST();
  place_work();
  switches_.start();
  formed_network_.start();
  const std::size_t k = static_cast<std::size_t>(m_ + a_count_), a = static_cast<std::size_t>(a_count_);
  if (a_count_ > 0) {
    full_.assign(k * k, 0.0);
    full_b_.assign(k, 0.0);
    mm_.assign(a * a, 0.0);
    solve_.assign(a * static_cast<std::size_t>(m_ + 1), 0.0);
    group_.assign(a, 0);
  }
  std::fill(g_.begin(), g_.end(), 0.0);
  for (int i = 1; i <= m_; ++i) c_(i) = s_.CAP(node_of(i));
  matrix_rows(g_, bf_);
  if (in_call && m_ < 2) {
    // Fewer than two matrix nodes left by a letter changed within the call:
    // one mode, V = 1 / sqrt(C) and lambda = G / C, or none.
    if (m_ == 1) {
      v_[0] = 1.0 / std::sqrt(c_(1));
      lambda_(1) = g_[0] / c_(1);
    }
  } else {
    solve_modes();
  }
  S8PMLT();
  S8CSVL();
  if (a_count_ == 0) return;
  // The reduced conductances the modes were formed with, against which the
  // lagged flow's step limit measures a change.
  const solver::Flags flags = first_massless_pass();
  reduced_limit_ = reduced_rows(flags, true, false);
}

solver::Flags Modal::first_massless_pass() {
  const solver::Flags flags = refresh_table();
  net_.refresh();
  conduct_.assign(static_cast<std::size_t>(n_), 0.0);
  share_.assign(static_cast<std::size_t>(n_), 0.0);
  formed_.assign(static_cast<std::size_t>(net_.entries()), 0.0);
  tie_.assign(static_cast<std::size_t>(n_), 0.0);
  massless_pass(flags);
  return flags;
}

void Modal::reduced_first_step() {
  S8PTST();
  if (a_count_ == 0) return;
  const solver::Flags flags = first_massless_pass();
  if (!tied_massless(flags)) return;
  cc::DTIMEI() = kStabilityShare * reduced_rows(flags, false, false);
  cc::DTIMEU() = cc::DTIMEI();
}

bool Modal::tied_massless(const solver::Flags& flags) {
  // Each massless neighbour's linear conductances to the node summed (a tie
  // written as several conductors is one tie), then weighed against what
  // the neighbour holds besides.
  auto tie = [&](int j, double, Link link) {
    return index_(j) > m_ && link != Link::GR && link != Link::GF_ONE_WAY;
  };
  solver::ParallelSums ties(tie_);
  bool tied = false;
  for (int i = 1; i <= m_ && !tied; ++i) {
    const int node = node_of(i);
    ties.gather(net_, node, flags, tie, [](int, double g, Link) { return g; });
    ties.drain(net_, node, flags, tie, [&](int j, double g) {
      if (solver::stronger_tie(g, conduct_[static_cast<std::size_t>(j - 1)])) tied = true;
    });
  }
  return tied;
}

void Modal::solve_modes() {
  int ierr = 0;
  SCOPYD(g_, m_ * m_, ierr, a_);
  if (ierr != 0) fatal(frame_.text("Error copying conductance array to work space"), 2, "S8SLVE");

  switch (numeric::LEIGEN(m_, a_, c_.span(), v_, lambda_.span())) {
    case numeric::EigenStatus::kInvalidDimension:
      fatal(frame_.text("Invalid dimension of conductivity matrix"), 2, "LEIGEN");
    case numeric::EigenStatus::kNoConvergence:
      fatal(frame_.text("Failed in Eigen value solution"), 1, "LDIAGN");
    case numeric::EigenStatus::kSolved:
      break;
  }
}

void Modal::matrix_rows(std::span<double> g, Span1<double> b) {
  PassGuard rows("S8SLVE", 2'000'000'000);
  if (a_count_ == 0) {
    for (int i = 1; i <= m_; ++i) {
      rows.pass();
      b(i) = modal::S8RCLC(node_of(i), index_, slice(g, i));
    }
    return;
  }
  // Rows of all M + A nodes, the massless ones indexed after the matrix
  // nodes.
  const int k = m_ + a_count_;
  const auto uk = static_cast<std::size_t>(k);
  std::ranges::fill(full_, 0.0);
  for (int i = 1; i <= k; ++i) {
    rows.pass();
    const std::size_t r = static_cast<std::size_t>(i - 1);
    full_b_[r] = modal::S8RCLC(node_(i), index_, Span1<double>(std::span<double>(full_).subspan(r * uk, uk)));
  }
  leave_out_islands(false);
  // G_mm (A x A) factorised; column j of solve_ is G_mm^-1 G_mc(:, j), its
  // column M + 1 G_mm^-1 b_m.
  const int a = a_count_;
  const auto ua = static_cast<std::size_t>(a);
  auto full = [&](int r, int c) {
    return full_[static_cast<std::size_t>(r - 1) * uk + static_cast<std::size_t>(c - 1)];
  };
  auto factor_block = [&] {
    for (int r = 1; r <= a; ++r)
      for (int c = 1; c <= a; ++c)
        mm_[static_cast<std::size_t>(r - 1) * ua + static_cast<std::size_t>(c - 1)] = full(m_ + r, m_ + c);
    return numeric::crout_factor(mm_, a) == 0;
  };
  // A group whose only links out are linear yet lost beside its ties in
  // rounding (1E9 + 1E-8 is 1E9) makes the block singular: such groups are
  // then left out as islands too, balanced after each step as before.
  if (!factor_block()) {
    leave_out_islands(true);
    if (!factor_block()) fatal(frame_.text("Singular matrix of the nodes without capacitance"), 3, "S8SLVE");
  }
  for (int j = 1; j <= m_ + 1; ++j) {
    const std::span<double> col = std::span<double>(solve_).subspan(static_cast<std::size_t>(j - 1) * ua, ua);
    for (int r = 1; r <= a; ++r)
      col[static_cast<std::size_t>(r - 1)] =
          j <= m_ ? full(m_ + r, j) : full_b_[static_cast<std::size_t>(m_ + r - 1)];
    numeric::crout_solve(mm_, a, col);
  }
  auto solved = [&](int r, int j) {
    return solve_[static_cast<std::size_t>(j - 1) * ua + static_cast<std::size_t>(r - 1)];
  };
  for (int i = 1; i <= m_; ++i) {
    const Span1<double> gi = slice(g, i);
    for (int j = i; j <= m_; ++j) {
      double x = full(i, j), y = full(j, i);
      // Only the massless nodes coupled to the row's node enter it (a
      // massless node coupled to no matrix node leaves the rows as they are).
      for (int r = 1; r <= a; ++r) {
        if (full(i, m_ + r) != 0.0) x -= full(i, m_ + r) * solved(r, j);
        if (full(j, m_ + r) != 0.0) y -= full(j, m_ + r) * solved(r, i);
      }
      gi(j) = 0.5 * (x + y);
      slice(g, j)(i) = gi(j);
    }
    double bi = full_b_[static_cast<std::size_t>(i - 1)];
    for (int r = 1; r <= a; ++r)
      if (full(i, m_ + r) != 0.0) bi -= full(i, m_ + r) * solved(r, m_ + 1);
    b(i) = bi;
  }
}

void Modal::leave_out_islands(bool lost_links) {
  // Groups: massless nodes joined by a nonzero coupling, labelled by
  // repeated relabelling to the smallest label of a neighbour.
  const int a = a_count_;
  const auto uk = static_cast<std::size_t>(m_ + a);
  auto at = [&](int r, int c) -> double& {
    return full_[static_cast<std::size_t>(r - 1) * uk + static_cast<std::size_t>(c - 1)];
  };
  for (int r = 1; r <= a; ++r) group_[static_cast<std::size_t>(r - 1)] = r;
  for (bool moved = true; moved;) {
    moved = false;
    for (int r = 1; r <= a; ++r)
      for (int c = 1; c <= a; ++c) {
        int& gr = group_[static_cast<std::size_t>(r - 1)];
        const int gc = group_[static_cast<std::size_t>(c - 1)];
        if (at(m_ + r, m_ + c) != 0.0 && gc < gr) {
          gr = gc;
          moved = true;
        }
      }
  }
  // A group is left out when it is a massless island by the balance's own
  // test (is_island: no linear link out, what it has out within kIsland of
  // its strongest tie), its links to fluid nodes counted as its anchor.
  const solver::Flags flags = refresh_table();
  net_.refresh();
  const double stefan = cc::STEFAN();
  const solver::JointStep::Temperatures temps = solver::JointStep::of(net_);
  for (int g = 1; g <= a; ++g) {
    solver::IslandSums x;
    double anchor = 0.0;
    bool any = false;
    for (int r = 1; r <= a; ++r) {
      if (group_[static_cast<std::size_t>(r - 1)] != g) continue;
      any = true;
      const int node = node_(m_ + r);
      auto in_group = [&](int j) {
        const int k = index_(j) - m_;
        return k >= 1 && group_[static_cast<std::size_t>(k - 1)] == g;
      };
      solver::add_links_out(x, net_, flags, stefan, node, in_group, temps);
      if (fluids_) {
        const solver::NodeSums1 o = fluid_.sums(node);
        anchor += o.g + 4.0 * o.r * solver::pow3(net_.abs_temp(node));
      }
    }
    const bool lost = lost_links && x.conductance + anchor <= solver::kIsland * x.tie;
    if (!any || !(lost || solver::is_island(x, anchor))) continue;
    for (int r = 1; r <= a; ++r) {
      if (group_[static_cast<std::size_t>(r - 1)] != g) continue;
      for (int c = 1; c <= m_ + a; ++c) {
        at(m_ + r, c) = 0.0;
        at(c, m_ + r) = 0.0;
      }
      at(m_ + r, m_ + r) = 1.0;
      full_b_[static_cast<std::size_t>(m_ + r - 1)] = 0.0;
    }
  }
}

// f = V^T b, through the scratch vector.
void Modal::S8PMLT() {
  for (int j = 1; j <= m_; ++j) scratch_(j) = dot(v_column(j), bf_);
  std::ranges::copy(scratch_.span(), bf_.data());
}

// y = V^T C Ta over the matrix nodes.
void Modal::S8CSVL() {
  const double tabs = cc::TABS();
  for (int i = 1; i <= m_; ++i) scratch_(i) = c_(i) * (s_.TEMP(node_of(i)) + tabs);
  for (int j = 1; j <= m_; ++j) y_(j) = dot(v_column(j), scratch_);
}

void Modal::S8TMST(int& step, int& count_relx, int& count_dtp) {
  for (;;) {
    if (step > kStepGuard) {
      auto value = [](double x) { return LTRIM(edit::PE(11, 4, x)); };
      fatal(frame_.text("Step guard reached@" + std::to_string(step - 1) + " steps taken to TIMEO = " +
                        value(cc::TIMEO()) + " of TIMEND = " + value(cc::TIMEND())),
            7, "S8TMST");
    }
    for (int i = 1; i <= n_; ++i) t_saved_(i) = s_.TEMP(i);
    std::ranges::copy(y_.span(), y_saved_.data());
    PassGuard attempts("S8TMST");
    for (;;) {
      attempts.pass();
      S8CTMP(cc::DTIMEU());
      S8ARTH();
      if (S8TIME(SRCOMP(), count_dtp)) break;
    }
    // The accepted step: VARIABLES2 and the outputs, then the next step
    // from the stability limit at the temperatures reached (the lagged
    // loads make the step explicit in the changes of the network).
    frame_.check_absolute_zero("S8TIME");
    switches_.accepted();
    last_step_ = cc::DTIMEU();
    V20001();
    frame_.output_rule();
    if (cc::RELXCC() > cc::RELXCA()) ++count_relx;
    solver::explicit_stability_search();
    if (a_count_ > 0) reduced_limit_ = reached_limit();
    cc::DTIMEI() = kStabilityShare * stability_limit();
    const bool done = cc::TIMEN() >= cc::TIMEND();
    if (!done) {
      cc::DTIMEU() = solver::min_defined(solver::max_defined(cc::DTIMEI(), cc::DTMIN()), cc::DTMAX());
      cc::TIMEO() = cc::TIMEN();
      frame_.set_step_end();
    }
    ++step;
    if (done) return;
    S8RHSV();
  }
}

// The exact step of every mode over h for loads constant within the step,
// then the temperatures of the matrix nodes. 1 - exp(-lambda h) is taken as
// -expm1(-lambda h), so that a mode whose eigenvalue is tiny but not below
// 1.0E-37 (the mode of a network without a boundary) still receives its load.
void Modal::S8CTMP(double h) {
  for (int j = 1; j <= m_; ++j) {
    const double lambda = lambda_(j);
    if (SMINRL(lambda)) {
      y_(j) = y_(j) + h * bf_(j);
    } else {
      const double x = -lambda * h;
      const double e = std::exp(x);
      y_(j) = y_(j) * e + -std::expm1(x) * bf_(j) / lambda;
    }
  }
  // Ta = V y, column by column.
  std::ranges::fill(scratch_.span(), 0.0);
  for (int j = 1; j <= m_; ++j) {
    const Span1<const double> vj = v_column(j);
    const double yj = y_(j);
    for (int i = 1; i <= m_; ++i) scratch_(i) += vj(i) * yj;
  }
  const double tabs = cc::TABS();
  for (int i = 1; i <= m_; ++i) s_.TEMP(node_of(i)) = scratch_(i) - tabs;
  // A state that is not finite (a NaN spreads through the modes to every
  // coupled node) ends the run at the first node in node order.
  for (int i = 1; i <= m_; ++i)
    if (solver::runaway(s_.TEMP(node_of(i)))) solver::runaway_fatal(frame_.name(), node_of(i), 1, "S8CTMP");
}

// The massless nodes balanced by MasslessBalance against the temperatures
// reached (tied groups solved together), the sweeps, the largest remaining
// change and its node in LOOPCT, RELXCC and NRLXCC. Without massless nodes
// the loop below makes one empty sweep.
void Modal::S8ARTH() {
  const double tabs = cc::TABS(), relxca = cc::RELXCA();
  if (a_count_ > 0) {
    const solver::Flags flags = refresh_table();
    const solver::MasslessBalance::Outcome out =
        balance_.balance(net_, flags, s_.TEMP.all(), tabs, cc::STEFAN(), relxca, cc::NLOOP(), &fluid_);
    if (out.runaway != 0) solver::runaway_fatal(frame_.name(), out.runaway, 1, "S8ARTH");
    cc::LOOPCT() = out.sweeps;
    cc::RELXCC() = std::abs(out.largest);
    cc::NRLXCC() = out.node;
    return;
  }
  cc::LOOPCT() = 0;
  do {
    cc::LOOPCT() += 1;
    cc::RELXCC() = 0.0;
    for (int i = 1; i <= n_; ++i) {
      if (index_(i) != kArithmetic) continue;
      double g = 0.0, h = 0.0, r = 0.0, s = 0.0;
      modal::S8GSUM(i, g, h, r, s);
      const double t = s_.TEMP(i);
      const double d = solver::balance_change(g, h, r, s, solver::node_load(s_, i), t, t + tabs, tabs);
      s_.TEMP(i) = t + d;
      if (solver::runaway(s_.TEMP(i))) solver::runaway_fatal(frame_.name(), i, 1, "S8ARTH");
      solver::keep_largest(d, i, cc::RELXCC(), cc::NRLXCC());
    }
  } while (cc::LOOPCT() <= cc::NLOOP() && cc::RELXCC() > relxca);
}

double Modal::SRCOMP() const {
  double d = 0.0;
  for (int i = 1; i <= n_; ++i) d = std::max(d, std::abs(s_.TEMP(i) - t_saved_(i)));
  return d;
}

solver::Flags Modal::refresh_table() {
  if (!balance_ready_) {
    flags_.size(n_);
    net_.build();
    balance_.size(n_);
    balance_ready_ = true;
  }
  (void)net_.update_conductances();
  return flags_.refresh(net_, n_);
}

bool Modal::network_changed() {
  if (!watch_.check()) return false;
  solver::rebalance(balance_, net_, refresh_table(), s_.TEMP.all(), balance_messages());
  solver::explicit_stability_search();
  changed_in_call_ = true;
  lag_limit_ = SRLMAX();  // formed again with the loads
  return true;
}

// True when the attempt is accepted. A rejected one is repeated from the
// saved state over DTIMEU x 0.95 x DTPMAX / D, with its loads read again at
// the middle of the shorter step: the loads of the longer one run up to half
// of it ahead, and with a tight DTPMAX nearly every step is such a repeat.
bool Modal::S8TIME(double d, int& count_dtp) {
  const double dtpmax = cc::DTPMAX();
  if (SDUNDF(dtpmax) || d <= dtpmax) return true;
  if (cc::DTIMEU() <= 1.0001 * cc::DTMIN()) {
    ++count_dtp;
    return true;
  }
  const double h = cc::DTIMEU() * 0.95 * dtpmax / d;
  cc::DTIMEU() = solver::min_defined(solver::max_defined(h, cc::DTMIN()), cc::DTMAX());
  cc::TIMEN() = cc::TIMEO() + cc::DTIMEU();
  cc::TIMEM() = (cc::TIMEO() + cc::TIMEN()) / 2.0;
  for (int i = 1; i <= n_; ++i) s_.TEMP(i) = t_saved_(i);
  std::ranges::copy(y_saved_.span(), y_.data());
  frame_.check_advance();
  take_cut_step();
  // The massless nodes balanced at those loads (or the modes formed again)
  // are the state the step starts from.
  for (int i = 1; i <= n_; ++i) t_saved_(i) = s_.TEMP(i);
  std::ranges::copy(y_.span(), y_saved_.data());
  return false;
}

// The modal loads of the coming step: VARIABLES1, then for every matrix node
// the changes of the network since the modes were formed carried as loads at
// the temperatures reached, or the modes formed again at a switch.
void Modal::S8RHSV() {
  V10001();
  for (int i = 1; i <= n_; ++i) last_change_[static_cast<std::size_t>(i - 1)] = s_.TEMP(i) - t_saved_(i);
  const bool changed = network_changed();
  if (switched()) {
    modes_again();
    return;
  }
  rhs_loads();
  // With massless nodes the lagged flow found the limit again with them
  // balanced at the step's loads: a load come on at a massless node
  // shortens the step chosen before it as a changed network does.
  if ((changed || a_count_ > 0) && cut_step()) {
    take_cut_step();
    return;
  }
  modal_loads();
}

bool Modal::switched() const { return switches_.switched() || formed_network_.switched(); }

void Modal::modes_again() {
  form_modes(true);
  // Without massless nodes the limit is CSGMIN, searched again here: a
  // capacitance switched by model code is no change of the network that
  // network_changed() searches at.
  if (a_count_ == 0) solver::explicit_stability_search();
  if (cut_step()) take_cut_step();
}

void Modal::take_cut_step() {
  V10001();
  (void)network_changed();
  if (switched()) {
    form_modes(true);
    return;
  }
  rhs_loads();
  // The limits found again at the cut step's middle hold it too; its loads
  // stay those read there (another VARIABLES1 would move the middle again).
  (void)cut_step();
  modal_loads();
}

bool Modal::cut_step() {
  const double limit = stability_limit();
  return frame_.cut_step(limit, solver::max_defined(kStabilityShare * limit, cc::DTMIN()));
}

double Modal::stability_limit() const {
  return std::min(a_count_ > 0 ? reduced_limit_ : cc::CSGMIN(), lag_limit_);
}

void Modal::rhs_loads() {
  if (a_count_ > 0) {
    lagged_flow();
    return;
  }
  const double tabs = cc::TABS();
  const Span1<double> ta = scratch_;
  for (int k = 1; k <= m_; ++k) ta(k) = s_.TEMP(node_of(k)) + tabs;
  std::ranges::fill(row_.span(), 0.0);
  PassGuard guard("S8RHSV");
  for (int i = 1; i <= m_; ++i) {
    guard.pass();
    const int node = node_of(i);
    const double b = modal::S8RCLC(node, index_, row_);
    const Span1<const double> g = g_row(i);
    double sum = 0.0, lag = 0.0;
    for (int k = 1; k <= m_; ++k) {
      sum += (row_(k) - g(k)) * ta(k);
      if (changed_in_call_) lag += std::abs(row_(k) - g(k));
      row_(k) = 0.0;
    }
    bf_(i) = b - capacitance_lag(i) - sum;
    if (changed_in_call_ && !SMINRL(lag)) lag_limit_ = std::min(lag_limit_, s_.CAP(node) / lag);
  }
}

void Modal::lagged_flow() {
  const solver::Flags flags = refresh_table();
  const solver::MasslessBalance::Outcome out = balance_.balance(
      net_, flags, s_.TEMP.all(), cc::TABS(), cc::STEFAN(), cc::RELXCA(), cc::NLOOP(), &fluid_);
  if (out.runaway != 0) solver::runaway_fatal(frame_.name(), out.runaway, 1, "S8ARTH");
  net_.refresh();
  massless_pass(flags);
  const double stefan = cc::STEFAN();
  for (int i = 1; i <= m_; ++i) {
    const int node = node_of(i);
    const double tai = net_.abs_temp(node);
    // The node's flow in: its load, its links, and the residual of each
    // massless neighbour's balance in its share.
    double q = solver::node_load(s_, node);
    net_.for_each_active(node, flags, [&](int j, double value, Link link) {
      const double taj = net_.abs_temp(j);
      const double g = link == Link::GR ? solver::radiative_linear(stefan, value, tai, taj) : value;
      q += g * (taj - tai);
      if (index_(j) > m_ && link != Link::GF_ONE_WAY) q += g * share_[static_cast<std::size_t>(j - 1)];
    });
    if (fluids_) {
      const solver::NodeSums1 o = fluid_.sums(node);
      q += o.h - o.g * tai + o.s - o.r * solver::pow4(tai);
    }
    bf_(i) = q - capacitance_lag(i);
  }
  reduced_limit_ = reduced_rows(flags, false, changed_in_call_);
}

double Modal::reached_limit() {
  const solver::Flags flags = refresh_table();
  net_.refresh();
  massless_pass(flags);
  return reduced_rows(flags, false, false);
}

double Modal::reduced_rows(const solver::Flags& flags, bool form, bool lag) {
  double limit = SRLMAX();
  std::size_t at = 0;
  for (int i = 1; i <= m_; ++i) {
    double change = 0.0, diag = 0.0;
    at = reduced_entries(i, flags, at, form, change, diag);
    const double cap = s_.CAP(node_of(i));
    if (diag > 0.0) limit = std::min(limit, cap / diag);
    if (lag && !SMINRL(change)) lag_limit_ = std::min(lag_limit_, cap / change);
  }
  return limit;
}

double Modal::capacitance_lag(int i) const {
  if (!(last_step_ > 0.0)) return 0.0;
  const int node = node_of(i);
  return (s_.CAP(node) - c_(i)) * last_change_[static_cast<std::size_t>(node - 1)] / last_step_;
}

void Modal::massless_pass(const solver::Flags& flags) {
  const double stefan = cc::STEFAN();
  for (int r = m_ + 1; r <= m_ + a_count_; ++r) {
    const int j = node_(r);
    const double taj = net_.abs_temp(j);
    double q = solver::node_load(s_, j), total = 0.0, to_matrix = 0.0;
    net_.for_each_active(j, flags, [&](int k, double value, Link link) {
      const double tak = net_.abs_temp(k);
      const double g = link == Link::GR ? solver::radiative_linear(stefan, value, taj, tak) : value;
      q += g * (tak - taj);
      total += g;
      const int c = index_(k);
      if (c >= 1 && c <= m_ && link != Link::GF_ONE_WAY) to_matrix += g;
    });
    if (fluids_) {
      const solver::NodeSums1 o = fluid_.sums(j);
      q += o.h - o.g * taj + o.s - o.r * solver::pow4(taj);
      total += o.g + 4.0 * o.r * solver::pow3(taj);
    }
    const std::size_t u = static_cast<std::size_t>(j - 1);
    conduct_[u] = total;
    share_[u] = to_matrix > 0.0 ? q / to_matrix : 0.0;
  }
}

std::size_t Modal::reduced_entries(int i, const solver::Flags& flags, std::size_t at, bool form,
                                   double& change, double& diag) {
  const double stefan = cc::STEFAN();
  const int node = node_of(i);
  const double tai = net_.abs_temp(node);
  auto linearised = [&](int j, double value, Link link) {
    return link == Link::GR ? solver::radiative_linear(stefan, value, tai, net_.abs_temp(j)) : value;
  };
  auto through = [&](int j, double, Link link) { return index_(j) > m_ && link != Link::GF_ONE_WAY; };
  // Each massless neighbour's conductances to the node summed first: the
  // node reaches through it G (G_m - G) / G_m, G the sum, shared among
  // its conductors in proportion (one conductor or several in parallel
  // alike).
  solver::ParallelSums ties(tie_);
  ties.gather(net_, node, flags, through, linearised);
  net_.for_each_active(node, flags, [&](int j, double value, Link link) {
    const double g = linearised(j, value, link);
    const int c = index_(j);
    double e = g;
    if (through(j, value, link)) {
      // Through a massless neighbour only what its other links take on.
      const double gm = conduct_[static_cast<std::size_t>(j - 1)];
      if (gm > 0.0) e = g - g * ties.sum(j) / gm;
    }
    // The limit takes a radiative conductance as CSGMIN does, 4 STEFAN GR
    // max(Ta)^3, the slope of the flow the lag carries explicitly: the
    // linearised g is a quarter of it towards a cold sink.
    diag += link == Link::GR && g > 0.0
                ? e * 4.0 * stefan * value * solver::pow3(std::max(tai, net_.abs_temp(j))) / g
                : e;
    if (form) {
      formed_[at] = e;
    } else {
      change += (c >= 1 ? 2.0 : 1.0) * std::abs(e - formed_[at]);
    }
    ++at;
  });
  ties.clear(net_, node, flags, through);
  return at;
}

void Modal::modal_loads() {
  S8PMLT();
  if (a_count_ > 0)
    for (int j = 1; j <= m_; ++j) bf_(j) += lambda_(j) * y_(j);
}

}  // namespace

void SLMODE() {
  solver::Frame frame(kPlan);
  Modal(frame).run();
}

}  // namespace tnet
