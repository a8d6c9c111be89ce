// SLGRDJ and its corrector S6CORR (with S6JINT, S6JCLC and S6CONV): the Gear
// solver of SLGEAR (slgear.cpp) with a corrector that takes Newton steps
// node by node, each node's correction from its own row with the
// temperatures of the previous iteration, and gives up as soon as the
// largest correction grows, or when its corrections cycle or stall
// (Progress); the step loop then shortens the step.
//
// Nodes tied by conductances far larger than their anchors (GearTies) would
// move by a tiny fraction of their error in such steps and look settled
// while the tied mode has not moved: each tied group's rows, the entries
// SLGEAR's corrector forms for them, are solved together instead, the rest
// of the network held where it is. Where some unit's steps may
// leave most of its error behind a small correction (κ above 0.5), each
// node is judged by its own corrections (NodeStop) rather than by the
// largest correction.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "model_program.hpp"
#include "solvers/arith.hpp"
#include "solvers/node_arith.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/services.hpp"
#include "solvers/slgear_impl.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace solver::gear {

void GearTies::size(int n) {
  flag_words.size(n);
  net.build();
  groups.size(n);
  joint.reset();
  stop.size(n);
  ta.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0.0);
  // Groups are numbered from 1; there are at most n / 2 of them.
  failed.assign(static_cast<std::size_t>(n > 0 ? n : 0) + 1, 0);
  island_change.assign(static_cast<std::size_t>(n > 0 ? n : 0), std::numeric_limits<double>::quiet_NaN());
}

bool GearTies::islands(double alpha, Span1<const double> b, Span1<const double> start) {
  const ModelStore& s = store();
  const int n = s.FLAGS(flag::kThermalNodes);
  const double tabs = cc::TABS(), stefan = cc::STEFAN();
  auto massless = [&](int m) { return s.STATUS(m) == 'D' && SMINRL(s.CAP(m)); };
  std::fill(island_change.begin(), island_change.end(), std::numeric_limits<double>::quiet_NaN());
  bool found = false;
  auto take = [&](int m, double, double change) {
    island_change[static_cast<std::size_t>(m - 1)] = change;
    found = true;
  };
  auto now = [&](int m) { return s.TEMP(m); };
  // A cut island goes back to its start, where the prediction moved it from.
  auto held = [&](int m) { return start(m); };
  const Flags flags = flag_words.view();
  for (int g = 1; g <= groups.groups(); ++g) {
    const IslandMove move = island_move(net, flags, stefan, groups, g, {net.temps(), {}, tabs}, massless,
                                        [&](int m) { return node_load(s, m); });
    (void)settle_island(groups.members(g), move, tabs, now, take, held);
  }
  for (int i = 1; i <= n; ++i) {
    if (!massless(i) || groups.group_of(i) != 0) continue;
    const Balance bal = node_balance(i, alpha, b(i), nullptr, "S5JCLC");
    if (bal.diagonal != 0.0) continue;
    // Nothing out as linearised: the row's residual is the heat taken in.
    const IslandSums x{0.0, 0.0, bal.radiative, bal.f - bal.held, 0.0};
    const Island kind = island(x, 0.0, bal.held);
    const IslandMove move{kind, kind == Island::kStart ? island_start(x, bal.held) : 0.0};
    (void)settle_island(std::span<const int>(&i, 1), move, tabs, now, take, held);
  }
  return found;
}

// Every diffusion node is moved by the corrector; its anchor is alpha C
// (never below 0) and its conductances to the other nodes. A GR is
// linearised at the predicted temperatures, taken at 0 K where a
// prediction fell below it.
void GearTies::form(double alpha) {
  const ModelStore& s = store();
  const int n = s.FLAGS(flag::kThermalNodes);
  (void)net.update_conductances();
  SLOGST(s.GFST.all(), s.GLST.all(), s.GRST.all(), 1, 1, 1, s.FLAGS(flag::kGF), s.FLAGS(flag::kGL),
         s.FLAGS(flag::kGR), n, s.STATUS.all(), flag_words.gf, flag_words.gl, flag_words.gr, flag_words.node);
  const Flags flags = flag_words.view();
  net.flags_refreshed(flags);
  const double tabs = cc::TABS();
  const std::span<char> moved = groups.swept();
  const std::span<double> own = groups.own_anchor();
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    moved[k] = s.STATUS(i) == 'D' ? 1 : 0;
    own[k] = moved[k] != 0 ? std::max(0.0, alpha * s.CAP(i)) : 0.0;
    ta[k] = std::max(0.0, s.TEMP(i) + tabs);
  }
  groups.rebuild(net, flags, cc::STEFAN(), ta);
  std::fill(failed.begin(), failed.end(), 0);
  stop.floor_again();
}

namespace {

// The part of the last largest correction by which a correction must exceed
// it to count as growth.
constexpr double kGrowthTie = 1.0e-9;

// The rows of group g in the joint step, member by member: each member's
// entries to the other members (an entry to itself is not one: its diagonal
// is set whole), and the group's balance with its members at one
// temperature (its conductors to nodes outside it: the heat they bring at
// 0 K and their sums), for the group's bound.
class GroupRows final : public OffDiagonals {
 public:
  GroupRows(const TiedGroups& groups, JointStep& joint, int g, double stefan)
      : groups_(groups), joint_(joint), g_(g), stefan_(stefan) {}
  // The member whose row comes next.
  void member(int i) {
    i_ = i;
    r_ = groups_.slot(i);
  }
  void add(const Coupling& c) override {
    const bool inside = c.thermal && groups_.group_of(c.j) == g_;
    if (inside) {
      if (c.j != i_) joint_.add(r_, groups_.slot(c.j), c.entry);
      return;
    }
    if (c.radiative) {
      radiative_ += stefan_ * c.value;
      at_zero_ += stefan_ * c.value * pow4(c.ta);
    } else {
      linear_ += c.value;
      at_zero_ += c.value * c.ta;
    }
  }
  // A member's own terms.
  void own(const Balance& bal) {
    at_zero_ += bal.held;
    linear_ += bal.capacity;
  }
  [[nodiscard]] double bound() const { return balance_bound(at_zero_, linear_, radiative_); }

 private:
  const TiedGroups& groups_;
  JointStep& joint_;
  int g_, i_ = 0, r_ = 0;
  double stefan_;
  double at_zero_ = 0.0, linear_ = 0.0, radiative_ = 0.0;
};

}  // namespace

namespace {

// One call of S6CORR: the rows, steps and tests its iterations are made
// of, over the call's columns (f: the residuals, then the corrections;
// the diagonal; the bounds) and the tied groups formed at its first
// iteration.
class GrdjCorrector {
 public:
  GrdjCorrector(const Frame& frame, const History& h, GearTies& t)
      : frame_(frame),
        h_(h),
        t_(t),
        s_(store()),
        groups_(t.groups),
        f_(h.column(col::kCorrection)),
        b_(h.column(col::kHistory)),
        diagonal_(h.column(col::kCorrector)),
        bound_(h.column(col::kBound)),
        progress_(h) {}

  Correction run(const StepWatch& watch);

 private:
  // What an iteration leaves: another iteration, or the call's outcome.
  using Outcome = std::optional<Correction>;

  bool diffusion(int i) const { return s_.STATUS(i) == 'D'; }
  // The call given up on a step too long for its iterations to settle.
  static Correction stalled(double alpha) { return {.alpha = alpha, .stalled = true}; }
  // Whether node i's correction comes from its group's joint solve.
  bool jointly(int i) const {
    const int g = groups_.group_of(i);
    return g != 0 && t_.failed[static_cast<std::size_t>(g)] == 0;
  }
  // Node i's change by the lumped island balance, NaN where its row is
  // solved.
  double island_change(int i) const { return t_.island_change[static_cast<std::size_t>(i - 1)]; }
  // Whether node i is moved to its island's balance in this iteration.
  bool on_island(int i) const { return islands_ && !std::isnan(island_change(i)); }
  // Whether the largest correction grew beyond rounding: a massless node
  // with one neighbour takes that neighbour's last correction as its own,
  // an exact tie that rounding, and so the model time, would decide.
  bool grew(double largest) const { return largest > previous_ * (1.0 + kGrowthTie); }

  // Node i's own row at the current temperatures.
  void own_row(int i, double alpha);
  // Node i's diagonal step from its row.
  void own_step(int i);
  // The rows of group g at the current temperatures, solved together: f
  // holds each member's change and its bound is cleared, unless the solve
  // failed (false; f, the diagonal and the bound then hold each member's
  // own row, and the group is swept node by node for the rest of the
  // call). A change that would carry a radiating member to or below 0 K, or
  // past the runaway test, is replaced by the move of every member to the
  // group's bound, the bound of its balance with all members at one
  // temperature (node_balance), from which Newton's steps fall to its root;
  // when the group has none, the change is taken as it is.
  bool joint_rows(int g, double alpha);
  // An iteration with every row formed at the previous iterate, tested on
  // the largest correction.
  Outcome rows_at_once(double alpha);
  // An iteration over the units in turn, each from the temperatures its
  // neighbours have just taken, each node judged by its own corrections.
  Outcome units_in_turn(double alpha);

  const Frame& frame_;
  const History& h_;
  GearTies& t_;
  const ModelStore& s_;
  const TiedGroups& groups_;
  const Span1<double> f_;
  const Span1<const double> b_;
  const Span1<double> diagonal_, bound_;
  const double tabs_ = cc::TABS(), relxca_ = cc::RELXCA(), stefan_ = cc::STEFAN();
  double previous_ = 1.0e11;       // the last iteration's largest correction
  double previous_held_ = 1.0e11;  // the same over the nodes with a capacitance
  bool per_node_ = false, massless_ = false, islands_ = false;
  Progress progress_;
};

void GrdjCorrector::own_row(int i, double alpha) {
  const Balance bal = node_balance(i, alpha, b_(i), nullptr, "S6JCLC");
  f_(i) = bal.f;
  diagonal_(i) = bal.diagonal;
  bound_(i) = bal.bound;
}

void GrdjCorrector::own_step(int i) {
  if (std::abs(diagonal_(i)) < 1.0e-37)
    node_fatal(frame_.text("Singular matrix in corrector@"), i, 8, frame_.name());
  f_(i) = f_(i) / diagonal_(i);
}

bool GrdjCorrector::joint_rows(int g, double alpha) {
  const std::span<const int> members = groups_.members(g);
  t_.joint.start(t_.net, groups_, g);
  GroupRows rows(groups_, t_.joint, g, stefan_);
  PassGuard guard("S6JCLC");
  for (const int i : members) {
    guard.pass();
    if (!diffusion(i)) {
      t_.joint.hold(groups_, i);
      continue;
    }
    const int r = groups_.slot(i);
    rows.member(i);
    const Balance bal = node_balance(i, alpha, b_(i), &rows, "S6JCLC");
    rows.own(bal);
    t_.joint.add(r, r, bal.diagonal);
    t_.joint.set_rhs(r, bal.f);
    f_(i) = bal.f;
    diagonal_(i) = bal.diagonal;
    // Until the solve, whether the member radiates.
    bound_(i) = bal.radiative > 0.0 ? 1.0 : -1.0;
  }
  if (!t_.joint.solve()) {
    t_.failed[static_cast<std::size_t>(g)] = 1;
    for (const int i : members) {
      t_.stop.forget(i);
      t_.stop.by_ratios(i);
      if (diffusion(i)) own_row(i, alpha);
    }
    return false;
  }
  bool out = false;
  for (const int i : members) {
    if (!diffusion(i) || !(bound_(i) > 0.0)) continue;
    const double d = t_.joint.change(groups_.slot(i));
    if (s_.TEMP(i) + tabs_ + d <= 0.0 || runaway(s_.TEMP(i) + d)) out = true;
  }
  const double u = out ? rows.bound() : -1.0;
  for (const int i : members) {
    if (!diffusion(i)) continue;
    f_(i) = u > 0.0 ? u - (s_.TEMP(i) + tabs_) : t_.joint.change(groups_.slot(i));
    bound_(i) = -1.0;
  }
  return true;
}

GrdjCorrector::Outcome GrdjCorrector::rows_at_once(double alpha) {
  const int n = h_.n;
  // The rows: an island member's move, a lone node's own row, and each
  // group's rows solved together (a failed solve turns the call to units
  // in turn from the next iteration).
  {
    PassGuard guard("S6JCLC");
    for (int i = 1; i <= n; ++i) {
      guard.pass();
      if (!diffusion(i) || on_island(i)) {
        f_(i) = diffusion(i) ? island_change(i) : 0.0;
        bound_(i) = -1.0;
      } else if (!jointly(i)) {
        own_row(i, alpha);
      }
    }
  }
  for (int g = 1; g <= groups_.groups(); ++g) {
    if (on_island(groups_.members(g).front())) continue;
    if (t_.failed[static_cast<std::size_t>(g)] == 0 && !joint_rows(g, alpha)) per_node_ = true;
  }
  // The lone nodes' steps.
  {
    PassGuard guard("S6CORR");
    for (int i = 1; i <= n; ++i) {
      guard.pass();
      if (!diffusion(i) || on_island(i)) continue;
      if (!jointly(i)) own_step(i);
    }
  }
  // The update and the test.
  const bool met = update_and_test(frame_, f_, bound_, false, "S6CONV");
  for (int i = 1; i <= n; ++i)
    if (diffusion(i)) t_.stop.note(i, f_(i));
  // A failed joint solve leaves the rest of the call to the per-node
  // stop, whose iterations take the units in turn: corrections of rows
  // formed all at once give no ratios for them.
  if (per_node_) t_.stop.forget();
  if (met && !per_node_) return Correction{alpha, true, false};
  if (!met && progress_.at_limit(frame_, "S6CONV")) return stalled(alpha);
  // An island's move to its lumped balance is no growth of the Newton
  // steps' corrections.
  if (grew(cc::RELXCC()) && !islands_) return Correction{alpha, false, false};
  // Corrections that neither grow nor shrink: a cycle.
  if (!met && progress_.stalled(islands_)) return stalled(alpha);
  previous_ = islands_ ? 1.0e11 : cc::RELXCC();
  return std::nullopt;
}

GrdjCorrector::Outcome GrdjCorrector::units_in_turn(double alpha) {
  const int n = h_.n;
  double scale = 0.0;
  for (int i = 1; i <= n; ++i)
    if (diffusion(i)) scale = std::max(scale, std::abs(s_.TEMP(i) + tabs_));
  // Each unit's step taken at once: an island member's move, a lone
  // node's own step, a group's joint change at its first diffusion member.
  {
    Update update;
    PassGuard guard("S6CONV");
    for (int i = 1; i <= n; ++i) {
      guard.pass();
      if (!diffusion(i)) {
        f_(i) = 0.0;
        bound_(i) = -1.0;
        continue;
      }
      if (on_island(i)) {
        bound_(i) = -1.0;
        f_(i) = update.take(i, island_change(i), -1.0);
        continue;
      }
      if (!jointly(i)) {
        own_row(i, alpha);
        own_step(i);
        f_(i) = update.take(i, f_(i), bound_(i));
        continue;
      }
      const int g = groups_.group_of(i);
      if (groups_.entry(g, [&](int m) { return diffusion(m); }) != i) continue;
      const bool own = !joint_rows(g, alpha);
      for (const int m : groups_.members(g)) {
        if (!diffusion(m)) continue;
        if (own) own_step(m);
        f_(m) = update.take(m, f_(m), bound_(m));
      }
    }
    update.end(frame_);
  }
  // Each node judged by its own corrections.
  const double largest = cc::RELXCC();
  NodeStop::Sweep sweep;
  const double floor = NodeStop::floor_of(scale);
  double held = 0.0;  // the largest correction of a node with a capacitance
  for (int i = 1; i <= n; ++i) {
    if (!diffusion(i)) continue;
    if (!SMINRL(s_.CAP(i))) held = std::max(held, std::abs(f_(i)));
    t_.stop.note(i, f_(i));
    t_.stop.add(i, floor, relxca_, sweep);
  }
  if (sweep.settled) {
    cc::RELXCC() = NodeStop::reported(sweep, relxca_);
    if (sweep.node != 0) cc::NRLXCC() = sweep.node;
    return Correction{alpha, true, false};
  }
  if (progress_.at_limit(frame_, "S6CONV")) return stalled(alpha);
  // Growth counts only above RELXCA and where the nodes with a capacitance
  // share it: a massless node taken before the neighbour whose move it
  // follows catches that move up in the next iteration, a growth that a
  // shorter step keeps in proportion, so giving up there would shorten the
  // step again and again.
  if (grew(largest) && largest > relxca_ && held > previous_held_ && !islands_) {
    // Given up: the step is shortened by RELXCA over RELXCC, at least by
    // the factor of a correction just above RELXCA.
    cc::RELXCC() = std::max(largest, std::nextafter(relxca_, std::numeric_limits<double>::infinity()));
    return Correction{alpha, false, false};
  }
  previous_ = islands_ ? 1.0e11 : largest;
  previous_held_ = islands_ ? 1.0e11 : held;
  return std::nullopt;
}

Correction GrdjCorrector::run(const StepWatch& watch) {
  cc::LOOPCT() = 0;
  PassGuard iterations("S6CORR");
  for (;;) {
    iterations.pass();
    cc::LOOPCT() += 1;
    V10001();
    if (watch.switched()) return {.switched = true};

    const double alpha = history_term(h_, false, "S6JINT");
    if (cc::LOOPCT() == 1) {
      t_.form(alpha);
      per_node_ = !groups_.loose();
      t_.stop.forget();
      massless_ = massless_nodes();
    }
    islands_ = massless_ && t_.islands(alpha, b_, h_.phi(0));
    const Outcome out = per_node_ ? units_in_turn(alpha) : rows_at_once(alpha);
    if (out) return *out;
  }
}

}  // namespace

// Each iteration: VARIABLES1 (and the return on a switch); alpha and B for
// all nodes (S6JINT), and at the first the groups; the residual
// (col::kCorrection, 0 for other nodes) and the diagonal (col::kCorrector)
// of every diffusion node (S6JCLC); delta_i = F_i / J_ii, or a group's joint
// change; the update and test (S6CONV).
//
// Where every unit has κ <= 0.5 all rows are formed at the temperatures of
// the previous iteration and the test is on the largest correction
// (rows_at_once). Else the units are taken in turn, each from the
// temperatures its neighbours have just taken (a unit's corrections then
// shrink by the same ratio from one iteration to the next, which the
// per-node stop reads; with rows formed all at once, two neighbours'
// corrections alternate in size), and each node is judged by its own
// corrections (units_in_turn).
//
// A group's change that would carry a radiating member to or below 0 K, or
// past the runaway test, from where Newton's steps on its Ta^4 run away
// (after an eclipse the prediction may place a tied pair below 0 K, where
// neither member's own balance has a bound), takes every member to the
// bound of the group's balance instead. A group whose joint solve fails (a
// pivot zero, a change not finite) takes its members' own steps for the
// rest of the call, judged node by node, and its members settle only by
// the ratios of their corrections, never by the rounding alone.
Correction S6CORR(const Frame& frame, const History& h, GearTies& t, const StepWatch& watch) {
  return GrdjCorrector(frame, h, t).run(watch);
}

}  // namespace solver::gear

void SLGRDJ() { solver::gear::run_gear(false); }

}  // namespace tnet
