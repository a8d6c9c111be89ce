// NetworkWatch, SwitchWatch and MasslessBalance (network_change.hpp):
// whether model code changed or switched the network, and the massless nodes
// balanced again against it.
#include "solvers/network_change.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "solvers/arith.hpp"
#include "solvers/node_arith.hpp"
#include "solvers/services.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet::solver {

namespace {

// The three conductance blocks as the neighbour table copies them.
struct ConductanceBlocks {
  std::array<std::span<const double>, 3> blocks;
  std::size_t total = 0;
};

ConductanceBlocks conductance_blocks() {
  const ModelStore& s = store();  // const: reading does not move the write counter
  auto head = [](const Block<double>& b, int n) {
    return std::span<const double>(b.data(), static_cast<std::size_t>(n > 0 ? n : 0));
  };
  ConductanceBlocks c{
      {head(s.GLIN, s.FLAGS(flag::kGL)), head(s.GRAD, s.FLAGS(flag::kGR)), head(s.GFLO, s.FLAGS(flag::kGF))}};
  for (const auto b : c.blocks) c.total += b.size();
  return c;
}

// Copies the blocks into `copy` (sized to them); true when a value differed
// (bit for bit) from what `copy` held.
template <class Blocks, class T>
bool take(const Blocks& from, std::vector<T>& copy) {
  bool differs = copy.size() != from.total;
  if (differs) copy.resize(from.total);  // the run's first look, or another model
  T* to = copy.data();
  for (const auto b : from.blocks) {
    if (!b.empty()) {
      const std::size_t bytes = b.size() * sizeof(T);
      if (!differs && std::memcmp(to, b.data(), bytes) != 0) differs = true;
      if (differs) std::memcpy(to, b.data(), bytes);
    }
    to += b.size();
  }
  return differs;
}

}  // namespace

bool NetworkWatch::check(bool letters_unchanged) {
  RunState::NetworkSnapshot& n = run_state().network;
  const ModelStore& s = store();
  // The common case first: nothing written, letters known to be as at the
  // last look, no change seen by another family since.
  if (letters_unchanged && n.valid && s.conductor_writes() == n.writes && *seen_ == n.revision) return false;
  const LetterBlocks letters = letter_blocks();
  const ConductanceBlocks conductances = conductance_blocks();
  if (!n.valid || n.letters.size() != letters.total || n.conductances.size() != conductances.total) {
    // The first look of the run (or of another model): the copy, no change.
    (void)take(letters, n.letters);
    (void)take(conductances, n.conductances);
    n.writes = s.conductor_writes();
    n.valid = true;
    *seen_ = n.revision;
    return false;
  }
  bool changed = !letters_unchanged && take(letters, n.letters);
  if (s.conductor_writes() != n.writes) {
    if (take(conductances, n.conductances)) changed = true;
    n.writes = s.conductor_writes();
  }
  if (changed) ++n.revision;
  const bool unseen = *seen_ != n.revision;
  *seen_ = n.revision;
  return unseen;
}

namespace {

// Whether two doubles differ bit for bit.
bool differ(double a, double b) { return std::bit_cast<std::uint64_t>(a) != std::bit_cast<std::uint64_t>(b); }

// Whether the letter blocks differ from `copy`.
bool letters_differ(const LetterBlocks& from, const std::vector<char>& copy) {
  const char* at = copy.data();
  for (const auto b : from.blocks) {
    if (!b.empty() && std::memcmp(at, b.data(), b.size()) != 0) return true;
    at += b.size();
  }
  return false;
}

}  // namespace

namespace {

// Whether a conductance's (or a capacitance's) change from `was` to `now` is
// a switch: more than kSwitchShare of the larger magnitude (a value that is
// not a number on either side counts as one).
constexpr double kSwitchShare = 0.2;
bool value_switched(double was, double now) {
  if (!differ(was, now)) return false;
  return !(std::abs(now - was) <= kSwitchShare * std::max(std::abs(was), std::abs(now)));
}

// Thermal node i's capacitance as the switch rule compares it: a diffusion
// node's CAP, 0 when below 1.0E-37 in magnitude (massless) or for a node
// that is not a diffusion node (its letter is compared on its own).
double watched_capacitance(const ModelStore& s, int i) {
  const double c = s.CAP(i);
  return s.STATUS(i) == 'D' && !SMINRL(c) ? c : 0.0;
}

}  // namespace

void SwitchWatch::start() {
  (void)take(letter_blocks(), letters_);
  (void)take(conductance_blocks(), conductances_);
  const ModelStore& s = store();
  capacitances_.resize(static_cast<std::size_t>(std::max(0, s.FLAGS(flag::kThermalNodes))));
  take_capacitances();
  writes_ = s.conductor_writes();
}

void SwitchWatch::take_capacitances() {
  const ModelStore& s = store();
  for (std::size_t k = 0; k < capacitances_.size(); ++k)
    capacitances_[k] = watched_capacitance(s, static_cast<int>(k) + 1);
}

void SwitchWatch::accepted() {
  (void)take(letter_blocks(), letters_);
  take_capacitances();
  const unsigned long long writes = store().conductor_writes();
  if (writes == writes_) return;  // nothing written since the last copy
  writes_ = writes;
  (void)take(conductance_blocks(), conductances_);
}

bool SwitchWatch::switched() const {
  if (letters_differ(letter_blocks(), letters_)) return true;
  const ModelStore& s = store();
  for (std::size_t k = 0; k < capacitances_.size(); ++k)
    if (value_switched(capacitances_[k], watched_capacitance(s, static_cast<int>(k) + 1))) return true;
  if (s.conductor_writes() == writes_) return false;
  const double* copy = conductances_.data();
  for (const auto b : conductance_blocks().blocks) {
    if (!b.empty() && std::memcmp(copy, b.data(), b.size() * sizeof(double)) != 0) {
      for (std::size_t k = 0; k < b.size(); ++k)
        if (value_switched(copy[k], b[k])) return true;
    }
    copy += b.size();
  }
  return false;
}

void MasslessBalance::size(int n) {
  stop_.size(n);
  tied_.size(n, {&stop_});
  const std::size_t u = static_cast<std::size_t>(n > 0 ? n : 0);
  ta_.assign(u, 0.0);
  massless_.assign(u, 0);
  copy_.assign(u, 0.0);
}

NodeSums1 MasslessBalance::sums(const Neighbours& net, const Flags& f, int i, std::span<const double> t,
                                double tabs, double stefan, const Outside* outside) const {
  NodeSums1 x = outside != nullptr ? outside->sums(i) : NodeSums1{0.0, 0.0, 0.0, 0.0};
  net.for_each_active(i, f, [&](int j, double value, Neighbours::Link link) {
    const double taj = t[static_cast<std::size_t>(j - 1)] + tabs;
    if (link == Neighbours::Link::GR) {
      x.r += stefan * value;
      x.s += stefan * value * pow4(taj);
    } else {
      x.g += value;
      x.h += value * taj;
    }
  });
  return x;
}

bool MasslessBalance::form(const Neighbours& net, const Flags& f, std::span<const double> t, double tabs,
                           double stefan, const Outside* outside) {
  const ModelStore& s = store();
  const int n = net.nodes();
  bool any = false;
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    massless_[k] = s.STATUS(i) == 'D' && SMINRL(s.CAP(i)) ? 1 : 0;
    any = any || massless_[k] != 0;
    ta_[k] = t[k] + tabs;
  }
  if (!any) return false;
  tied_.form(net, f, stefan, ta_, [&](int i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    GroupedSweep::Terms terms{massless_[k] != 0};
    if (terms.swept && outside != nullptr) {
      // The held couplings outside the table anchor the node.
      const NodeSums1 o = outside->sums(i);
      terms.own_anchor = o.g + 4.0 * o.r * pow3(ta_[k]);
    }
    return terms;
  });
  return true;
}

bool MasslessBalance::form_tied_groups(const Neighbours& net, const Flags& f, std::span<const double> t,
                                       double tabs, double stefan) {
  return form(net, f, t, tabs, stefan, nullptr) && tied_.groups().groups() > 0;
}

MasslessBalance::Outcome MasslessBalance::balance(const Neighbours& net, const Flags& f, std::span<double> t,
                                                  double tabs, double stefan, double relxca, int nloop,
                                                  const Outside* outside) {
  const ModelStore& s = store();
  const int n = net.nodes();
  Outcome out;
  if (!form(net, f, t, tabs, stefan, outside)) return out;
  const TiedGroups& groups = tied_.groups();
  JointStep& joint = tied_.joint();
  if (tied_.per_node()) stop_.forget();
  SweepStop stop(relxca);
  auto is_massless = [&](int i) { return massless_[static_cast<std::size_t>(i - 1)] != 0; };
  const int sweeps = std::max(1, nloop);
  for (int k = 1; k <= sweeps; ++k) {
    double largest = 0.0, scale = 0.0;
    int node = 0;
    // Node i moved by `change`; applied() does the move itself and moved()
    // notes it as well (the largest change, the stop test).
    auto applied = [&](int i, double change) {
      double& ti = t[static_cast<std::size_t>(i - 1)];
      ti += change;
      scale = std::max(scale, std::abs(ti + tabs));
      if (runaway(ti) && out.runaway == 0) out.runaway = i;
      return ti + tabs;
    };
    auto moved = [&](int i, double change) {
      (void)applied(i, change);
      keep_largest(change, i, largest, node);
      if (tied_.per_node()) stop_.note(i, change);
    };
    // Group g's members in one Newton step of their balances; false when
    // the solve failed (nothing moved).
    auto joint_step = [&](int g) {
      const std::span<const int> members = groups.members(g);
      joint.start(net, groups, g);
      for (const int m : members) {
        const NodeSums1 o = outside != nullptr ? outside->sums(m) : NodeSums1{0.0, 0.0, 0.0, 0.0};
        const double tm = t[static_cast<std::size_t>(m - 1)], tam = tm + tabs;
        // The held outside couplings linearised at the member's temperature.
        const double slope = o.g + 4.0 * o.r * pow3(tam);
        const double flow = o.h - o.g * tam + o.s - o.r * pow4(tam);
        (void)joint.row(net, f, stefan, groups, m, 1.0, slope, node_load(s, m) + flow + slope * tm,
                        {t, {}, tabs});
      }
      if (!joint.solve()) return false;
      for (const int m : members) moved(m, joint.change(groups.slot(m)));
      return true;
    };
    // Group g as a massless island (tied_groups.hpp): true when it is
    // settled without its singular rows; an island that takes heat in
    // starts at its lumped balance, from which its joint step goes on.
    auto island_step = [&](int g) {
      const IslandSums x = island_sums(net, f, stefan, groups, g, {t, {}, tabs});
      double anchor = 0.0, load = 0.0;
      for (const int m : groups.members(g)) {
        const NodeSums1 o = outside != nullptr ? outside->sums(m) : NodeSums1{0.0, 0.0, 0.0, 0.0};
        anchor += o.g + 4.0 * o.r * pow3(t[static_cast<std::size_t>(m - 1)] + tabs);
        load += node_load(s, m) + o.s;
      }
      const Island kind = island(x, anchor, load);
      const IslandMove move{kind, kind == Island::kStart ? island_start(x, load) : 0.0};
      return tied_.settle_island(
          g, move, tabs, [&](int m) { return t[static_cast<std::size_t>(m - 1)]; },
          [&](int m, double, double change) { return applied(m, change); }, largest, node,
          tied_.per_node() ? &stop_ : nullptr);
    };
    auto node_step = [&](int i) {
      const double ti = t[static_cast<std::size_t>(i - 1)];
      const NodeSums1 x = sums(net, f, i, t, tabs, stefan, outside);
      moved(i, balance_change(x.g, x.h, x.r, x.s, node_load(s, i), ti, ti + tabs, tabs));
    };
    for (int i = 1; i <= n; ++i) {
      if (!is_massless(i)) continue;
      const int g = groups.group_of(i);
      if (g == 0) {
        node_step(i);
      } else if (groups.entry(g, is_massless) == i && !island_step(g)) {
        tied_.solve(
            g, is_massless, [&] { return joint_step(g); }, node_step);
      }
      if (out.runaway != 0) break;
    }
    out.sweeps = k;
    out.node = node;
    if (out.runaway != 0) {
      out.settled = false;
      out.largest = largest;
      return out;
    }
    if (tied_.per_node()) {
      const NodeStop::Sweep sweep = stop_.judge_all(n, is_massless, scale, relxca);
      out.settled = sweep.settled;
      out.largest = sweep.largest;
      if (sweep.node != 0) out.node = sweep.node;
    } else {
      out.settled = stop.converged(largest, scale);
      out.largest = out.settled ? largest : stop.error();
    }
    if (out.settled) return out;
  }
  return out;
}

double MasslessBalance::start_tolerance(const Neighbours& net, const Flags& f, int i,
                                        std::span<const double> t, double tabs, double stefan, double relxca,
                                        double dt) const {
  const ModelStore& s = store();
  const double tai = t[static_cast<std::size_t>(i - 1)] + tabs;
  double share = 1.0;
  net.for_each_active(i, f, [&](int j, double value, Neighbours::Link link) {
    const double c = s.CAP(j);
    if (s.STATUS(j) != 'D' || SMINRL(c)) return;
    const double taj = t[static_cast<std::size_t>(j - 1)] + tabs;
    const double g = link == Neighbours::Link::GR ? 4.0 * stefan * value * pow3(std::max(tai, taj)) : value;
    if (g * dt > 0.0) share = std::min(share, c / (g * dt));
  });
  return relxca * share;
}

MasslessBalance::Start MasslessBalance::balance_start(const Neighbours& net, const Flags& f,
                                                      std::span<double> t, double tabs, double stefan,
                                                      double relxca, int nloop, double dt,
                                                      const Outside* outside) {
  const ModelStore& s = store();
  const int n = net.nodes();
  auto is_massless = [&](int i) { return s.STATUS(i) == 'D' && SMINRL(s.CAP(i)); };
  Start start;
  int first = 0;
  for (int i = 1; i <= n && first == 0; ++i)
    if (is_massless(i)) first = i;
  if (first == 0) return start;
  std::copy(t.begin(), t.begin() + n, copy_.begin());
  start.outcome = balance(net, f, copy_, tabs, stefan, relxca, nloop, outside);
  for (int i = first; i <= n && !start.moved; ++i) {
    if (!is_massless(i)) continue;
    const std::size_t k = static_cast<std::size_t>(i - 1);
    // A NaN change (a runaway on the way) counts as one beyond tolerance.
    const double change = std::abs(copy_[k] - t[k]);
    start.moved = !(change <= start_tolerance(net, f, i, t, tabs, stefan, relxca, dt));
  }
  if (start.moved)
    for (int i = first; i <= n; ++i)
      if (is_massless(i)) t[static_cast<std::size_t>(i - 1)] = copy_[static_cast<std::size_t>(i - 1)];
  return start;
}

bool massless_nodes() {
  const ModelStore& s = store();
  const int n = s.FLAGS(flag::kThermalNodes);
  for (int i = 1; i <= n; ++i)
    if (s.STATUS(i) == 'D' && SMINRL(s.CAP(i))) return true;
  return false;
}

namespace {

void report(const MasslessBalance::Outcome& out, const BalanceMessages& m) {
  if (out.runaway != 0) runaway_fatal(m.solver, out.runaway, m.runaway_number, m.runaway_routine);
  if (!out.settled && !m.unsettled.empty())
    SETERX(std::string(m.solver) + ": " + std::string(m.unsettled), 3, 2, m.unsettled_routine);
}

}  // namespace

MasslessBalance::Outcome rebalance(MasslessBalance& balance, Neighbours& net, const Flags& f,
                                   std::span<double> t, const BalanceMessages& messages) {
  const MasslessBalance::Outcome out =
      balance.balance(net, f, t, cc::TABS(), cc::STEFAN(), cc::RELXCA(), cc::NLOOP());
  net.refresh();
  report(out, messages);
  return out;
}

bool balanced_start(MasslessBalance& balance, Neighbours& net, const Flags& f, std::span<double> t, double dt,
                    const BalanceMessages& messages) {
  const MasslessBalance::Start start =
      balance.balance_start(net, f, t, cc::TABS(), cc::STEFAN(), cc::RELXCA(), cc::NLOOP(), dt);
  if (!start.moved) return false;
  net.refresh();
  report(start.outcome, messages);
  return true;
}

}  // namespace tnet::solver
