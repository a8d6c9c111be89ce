// Nodes tied by conductances far larger than the rest of their network, for
// the sweeps that solve a step node by node (SLFWBK, SLCRNC, the balance of
// the massless nodes, the fluid-loop solvers' thermal passes) and for
// SLGRDJ's corrector:
//
// - TiedGroups: which conductances are strong, the groups they join (the
//   connected sets over strong conductances, of any size) and, for every
//   unit the sweeps take (a node, or a group solved jointly), κ: its
//   conductances to swept nodes outside it over the sum of those and its
//   anchors. A sweep over units whose κ are all at most 0.5 moves each unit
//   by at least half of its error, so its last correction bounds what is
//   left; a larger κ can leave most of the error behind a small correction.
// - JointStep: one damped Newton step of a group's balances together, rows
//   assembled from the node's own conductances, solved by the dense LU or,
//   for a large group, the sparse LU.
// - NodeStop: the stop test of sweeps judged node by node, from the last
//   three corrections of each node.
//
// A node's anchor is what holds it while the sweep moves its neighbours:
// its capacitance over the step plus its conductances to nodes the sweep
// does not move (a GL, a GF that carries heat both ways, a GR linearised as
// 4 STEFAN GR max(Tai, Taj)^3); a GF that carries heat one way only is
// neither an anchor nor strong. A conductance between two swept nodes is
// strong when it is at least 10 times the larger of their anchors.
//
// TiedGroups' tables are sized once, at the opening of a call (size()); a
// rebuild or a sweep allocates nothing. JointStep's are sized when groups
// larger than any before, or new large groups, are formed; a group past 64
// members also allocates in Eigen's factorisation at every solve.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "solvers/arith.hpp"
#include "solvers/neighbours.hpp"
#include "solvers/numeric/sparse_lu.hpp"

namespace tnet::solver {

class TiedGroups {
 public:
  // A conductance is strong at this many times the larger anchor.
  static constexpr double kStrong = 10.0;
  // The largest κ for which a sweep's last correction bounds its error.
  static constexpr double kLoose = 0.5;

  // Tables for n nodes.
  void size(int n);

  // When on, a swept node without an anchor whose every conductance above
  // 0 joins it to one and the same swept node with an anchor of its own
  // (a massless node hanging on a single node) is tied to that node
  // however weak the conductance: swept apart, it follows the node one
  // correction behind, and the node's stop test sees only that lag. Such
  // a node joins only while the group stays within kHangingLimit members
  // (in node order: on a node alone, the first 15 hanging on it), so that
  // hanging joins never form a group solved by the sparse LU nor a dense
  // one whose factorisation (cubic in its size) costs more than the sweeps
  // it spares; those beyond are swept as before. The groups of strong ties
  // are formed first, whatever their size.
  void join_hanging(bool on) { join_hanging_ = on; }
  static constexpr int kHangingLimit = 16;

  // Filled by the caller before rebuild(), element i at [i - 1]: whether
  // node i is swept, the part of its anchor the table does not hold (its
  // capacitance over the step, conductances to nodes outside the table),
  // and its conductances to swept nodes outside the table (0 for none).
  std::span<char> swept() { return swept_; }
  std::span<double> own_anchor() { return own_anchor_; }
  std::span<double> own_outside() { return own_outside_; }
  // Optional, filled by the caller (else -1): an upper bound of node i's
  // linearised conductances to the nodes of the table. A node whose bound is
  // within its own anchor has κ <= 0.5 and no strong conductance (neither at
  // its end nor at the other, whose anchor would have to be 10 times as
  // large), so its conductances are not walked: its κ is then the bound's
  // (bound / (bound + own anchor), at most 0.5) and its anchor its own.
  std::span<double> bound() { return bound_; }

  // Forms the groups and every unit's κ from the caller's tables, the
  // active conductances of `net` under flags f, and the absolute
  // temperatures ta (element i at [i - 1]) at which a GR is linearised.
  // When the last full rebuild found no groups and every κ well below
  // kLoose, and the same table, flags and swept nodes can have moved its
  // sums too little to change that, its answer is kept (keep()); anchor()
  // and kappa() are then still those of that rebuild.
  void rebuild(const Neighbours& net, const Flags& f, double stefan, std::span<const double> ta);

  // True when every unit has κ <= kLoose (the sweeps may stop on their
  // largest correction).
  [[nodiscard]] bool loose() const { return loose_; }
  // The number of groups solved jointly (1 .. groups()).
  [[nodiscard]] int groups() const { return groups_; }
  // The members of the largest group (0 for none).
  [[nodiscard]] int largest() const { return largest_; }
  // Moves on at every rebuild that formed the groups again (not at one that
  // kept the last answer): the groups, members and slots may have changed.
  [[nodiscard]] unsigned long long formation() const { return formation_; }
  // The jointly solved group of node i, or 0.
  [[nodiscard]] int group_of(int i) const { return group_[static_cast<std::size_t>(i - 1)]; }
  // The members of group g in ascending order (its first is its lowest node).
  [[nodiscard]] std::span<const int> members(int g) const {
    const std::size_t a = static_cast<std::size_t>(first_[static_cast<std::size_t>(g - 1)]);
    const std::size_t b = static_cast<std::size_t>(first_[static_cast<std::size_t>(g)]);
    return std::span<const int>(members_).subspan(a, b - a);
  }
  // The member at which a sweep solves group g: its first member for which
  // swept_now(member) holds, 0 when none does. A member whose letter has
  // changed since the groups were formed is held in its group's rows
  // (JointStep::hold), and the group is still solved through the others.
  template <class SweptNow>
  [[nodiscard]] int entry(int g, SweptNow swept_now) const {
    for (const int i : members(g))
      if (swept_now(i)) return i;
    return 0;
  }
  // Node i's row within its group (0-based), for a jointly solved node.
  [[nodiscard]] int slot(int i) const { return slot_[static_cast<std::size_t>(i - 1)]; }
  // κ of node i's unit at the last full rebuild (its group's when it is jointly solved; 0 for a node
  // that is not swept; the bound's for a node whose bound settled it).
  [[nodiscard]] double kappa(int i) const { return kappa_[static_cast<std::size_t>(i - 1)]; }
  // The anchor of node i at the last full rebuild.
  [[nodiscard]] double anchor(int i) const { return anchor_[static_cast<std::size_t>(i - 1)]; }

 private:
  int find(int i);
  // The node that swept node i (without an anchor) hangs on, or 0.
  [[nodiscard]] int hung_on(const Neighbours& net, const Flags& f, double stefan, std::span<const double> ta,
                            int i) const;
  // Joins the nodes that hang on a node to its group (join_hanging()).
  void join_hung(const Neighbours& net, const Flags& f, double stefan, std::span<const double> ta);
  [[nodiscard]] bool keep(const Neighbours& net, const Flags& f, double stefan, std::span<const double> ta);
  void remember(const Neighbours& net, double stefan, std::span<const double> ta, double margin,
                double kappa);

  // The last full rebuild, kept when it found no groups and every κ at most
  // kLoose: the table's generation, STEFAN, the largest strongest / (10
  // anchor) and the largest κ over the nodes walked at its temperatures
  // (ref_walked_: the rebuild's, and those keep() walked since), and its
  // temperatures, own anchors, own outside sums and swept flags.
  struct Reference {
    bool valid = false;
    unsigned long long generation = 0;
    double stefan = 0.0, margin = 0.0, kappa = 0.0;
  };
  Reference ref_;
  std::vector<double> ref_ta_, ref_own_, ref_outside_;
  std::vector<char> ref_swept_, ref_walked_;

  int n_ = 0;
  std::vector<char> swept_;
  std::vector<double> own_anchor_, own_outside_, bound_;
  std::vector<char> walked_;
  std::vector<double> anchor_, outside_, kappa_;
  std::vector<int> parent_, group_, slot_, members_, first_;
  int groups_ = 0, largest_ = 0;
  unsigned long long formation_ = 0;
  bool loose_ = true;
  bool join_hanging_ = false;
};

// The Newton step of one group: row r is the derivative of the balance of
// the group's r-th member, the rest of the network held, and its
// right-hand side the balance's residual; the solution is the change of each
// member. A member's balance is
//   F = w [sum g (Tj - Ti) + sum STEFAN GR (Taj - Tai)(Taj + Tai)(Taj^2 + Tai^2)] + b - a Ti,
// with w the weight of its conductor terms (1/2 for a trapezoid's implicit
// half, 1 for a full balance), a the coefficient of its own temperature
// outside them (C / DTIMEU, or 0) and b what is left (loads, the frozen
// forward half, a T0); the residual's conductor terms are formed from
// temperature differences, never as H - G Ta, whose rounding grows with
// the tie.
//
// A group of up to kDenseLimit members is solved by the dense LU (Crout,
// without pivoting). A larger one by the sparse LU (numeric/sparse_lu.hpp),
// whose pattern is that group's: the diagonal and every conductor of a
// member's lists to another member, whatever its flags, so that a conductor
// switched off or a held row leaves explicit zeros and the pattern stands.
// The pattern is analysed when a group's member list is new (a rebuild that
// forms the same groups keeps every analysis), and factorised at every
// solve. The tables of both paths are sized when the groups are formed:
// the first start() after a rebuild that formed them. Eigen's
// factorisation allocates its supernodes at every solve of a group past
// kDenseLimit members: such groups allocate at every solve.
class JointStep {
 public:
  // The largest group solved by the dense LU.
  static constexpr int kDenseLimit = 64;

  // At a call's opening: forgets the groups and patterns it holds (the
  // neighbour table may have been built again).
  void reset();
  // Clears the rows of group g of `groups` (net: the table whose lists
  // give a large group's pattern).
  void start(const Neighbours& net, const TiedGroups& groups, int g);

  // The temperatures a row is formed at, node j at [j - 1]: t in user
  // units, and ta absolute, or, when ta is empty, t + tabs.
  struct Temperatures {
    std::span<const double> t;
    std::span<const double> ta;
    double tabs = 0.0;
  };
  // The table's temperatures and their absolute cache.
  [[nodiscard]] static Temperatures of(const Neighbours& net) { return {net.temps(), net.abs_temps(), 0.0}; }

  // Adds the row of member i of its group (TiedGroups) with weight w and
  // coefficient a; `rest` is b, the temperatures those of `temps`. Returns
  // the member's conductor heat flow (the bracket, unweighted).
  double row(const Neighbours& net, const Flags& f, double stefan, const TiedGroups& groups, int i, double w,
             double a, double rest, const Temperatures& temps);
  // Entries set directly, for a caller that forms its rows itself: adds v
  // to the matrix at row r, column c (slots of the group's members, 0-based),
  // and sets row r's right-hand side. In a group solved by the sparse LU an
  // entry off the pattern (neither the diagonal nor a conductor between the
  // two members) makes solve() fail unless it is 0.
  void add(int r, int c, double v) {
    if (sparse_ == nullptr) {
      a_[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_) + static_cast<std::size_t>(c)] += v;
    } else {
      add_sparse(r, c, v);
    }
  }
  void set_rhs(int r, double v) { rhs_[static_cast<std::size_t>(r)] = v; }
  // The row of member i held where it is (a node that is no longer swept,
  // a boundary in the other members' rows): its change is exactly 0.
  void hold(const TiedGroups& groups, int i);
  // Solves the rows added; false when a pivot is zero, the sparse
  // factorisation fails or a change is not finite (the group is then to be
  // swept node by node).
  [[nodiscard]] bool solve();
  // The change of member r after solve().
  [[nodiscard]] double change(int r) const { return rhs_[static_cast<std::size_t>(r)]; }

  // The patterns analysed since the object was made.
  [[nodiscard]] long long analyses() const { return analyses_; }

 private:
  // The pattern and factorisation of one group solved by the sparse LU:
  // its member list, and by row the pattern's entries (ascending columns)
  // with their places in the values.
  struct Sparse {
    std::vector<int> members;
    std::vector<int> row_first, row_col, row_value;
    numeric::SparseLu lu;
    bool used = false;
  };
  // After a rebuild: the tables sized for the groups formed, every large
  // group given its pattern (an earlier one with the same member list, or a
  // new analysis).
  void form(const Neighbours& net, const TiedGroups& groups);
  void analyse(const Neighbours& net, const TiedGroups& groups, int g, Sparse& sp);
  void add_sparse(int r, int c, double v);
  // Points scatter_ at row r's places in the values: scatter_[c] for
  // column c of the pattern.
  void scatter(int r);

  int m_ = 0;
  std::vector<double> a_, rhs_;
  // The groups the tables were formed for.
  const TiedGroups* formed_for_ = nullptr;
  unsigned long long formation_ = 0;
  // The large groups' patterns (kept for reuse), the one of each group of
  // the formation (-1 for a dense group), the one being filled.
  std::vector<Sparse> patterns_;
  std::vector<int> pattern_of_;
  Sparse* sparse_ = nullptr;
  std::vector<int> scatter_;
  // The rows held in the group being filled (sparse path), whose changes
  // are set to exactly 0 after the solve (the pivoting may leave rounding).
  std::vector<int> held_;
  std::size_t held_count_ = 0;
  std::vector<std::pair<int, int>> pairs_;  // (column, row) while a pattern is formed
  std::vector<int> start_, rows_;
  bool off_pattern_ = false;
  long long analyses_ = 0;
};

// The stop test of sweeps judged node by node. Each swept node keeps the
// magnitudes of its last three corrections |c1| (newest), |c2|, |c3|, from
// sweeps with nothing moved between them. A node is settled when |c1| is at
// the rounding of the temperatures, or when r1 = |c1| / |c2| and
// r2 = |c2| / |c3| are both below 1 and agree within 5 % of 1 - rho, and
// its remaining error |c1| rho / (1 - rho) is within the tolerance, rho the
// larger ratio. A node without such an estimate counts 999 |c1|. A node
// judged by its ratios only (by_ratios) is never settled by the rounding
// alone: the node-by-node sweeps of a group whose joint solve failed can
// leave its tied mode where it was with corrections below the rounding.
class NodeStop {
 public:
  struct Verdict {
    bool settled;
    double estimate;
  };
  // The worst of a sweep's nodes.
  struct Sweep {
    bool settled = true;
    double largest = 0.0;  // the largest estimate
    int node = 0;          // its node
  };

  // Tables for n nodes.
  void size(int n);
  // Every node's history forgotten: at a call's start, and after the
  // temperatures were moved outside a sweep. A node whose history is
  // forgotten is unsettled until it is noted again.
  void forget();
  // Node i's history forgotten.
  void forget(int i) { history_[static_cast<std::size_t>(i - 1)] = {-1.0, -1.0, -1.0}; }
  // Node i judged by its ratios only, until floor_again(); forget() keeps
  // this.
  void by_ratios(int i) { ratios_only_[static_cast<std::size_t>(i - 1)] = 1; }
  // Every node settled at the rounding again.
  void floor_again();
  // Node i's correction in the sweep just made.
  void note(int i, double change) {
    History& h = history_[static_cast<std::size_t>(i - 1)];
    h.c3 = h.c2;
    h.c2 = h.c1;
    h.c1 = change < 0.0 ? -change : change;
  }
  // Node i against the tolerance; `floor` is the rounding of the
  // temperatures.
  [[nodiscard]] Verdict judge(int i, double floor, double tolerance) const;
  // Adds node i's verdict to a sweep's.
  void add(int i, double floor, double tolerance, Sweep& sweep) const {
    const Verdict v = judge(i, floor, tolerance);
    sweep.settled = sweep.settled && v.settled;
    if (sweep.node == 0 || v.estimate > sweep.largest) {
      sweep.largest = v.estimate;
      sweep.node = i;
    }
  }
  // The sweep of the nodes i of 1 .. n for which swept(i) holds, at
  // temperatures whose largest magnitude (absolute) is `scale`.
  template <class Swept>
  [[nodiscard]] Sweep judge_all(int n, Swept swept, double scale, double tolerance) const {
    Sweep sweep;
    const double floor = floor_of(scale);
    for (int i = 1; i <= n; ++i)
      if (swept(i)) add(i, floor, tolerance, sweep);
    return sweep;
  }
  // The error a sweep reports as RELXCC against `tolerance`: its largest
  // estimate, raised just above the tolerance when the sweep is unsettled.
  [[nodiscard]] static double reported(const Sweep& sweep, double tolerance);
  // The rounding of temperatures whose largest magnitude (absolute) is
  // `scale`, below which a correction is noise.
  [[nodiscard]] static double floor_of(double scale);

 private:
  struct History {
    double c1, c2, c3;  // -1: none
  };
  std::vector<History> history_;
  std::vector<char> ratios_only_;
};

// A massless island: a group of massless nodes whose every conductance out
// of the group, as linearised, is zero (its links to the rest radiative
// only, from members at 0 K, or switched off), so that its rows are
// singular, or too small beside its ties to be resolved in them (below
// kIsland times the strongest tie: the rows are singular in rounding). The
// island's own balance is taken in place of its Newton step (the lumped
// island balance):
// - nothing out at all (every link to the rest at 0): the group keeps its
//   temperatures and counts settled; with a load left over (its loads and
//   held heat summed, above 1.0E-37 in magnitude) it has no balance, and
//   runs away as a lone node with a load and no conductance does (1.0E20,
//   so that the solver's temperature check ends the run);
// - radiation out, and the heat the group takes in (its loads, what its
//   neighbours radiate to it) at most 0: the group is at 0 K;
// - radiation out and heat in above 0: every member starts at the group's
//   radiative balance as one node, (heat / sum STEFAN GR)^(1/4), above
//   0 K, from which its Newton steps find the balance (as the fourth root
//   does for a single massless node).
struct IslandSums {
  double linear = 0.0;       // the linear conductances out of the group
  double conductance = 0.0;  // all out of the group, as linearised
  double radiation = 0.0;    // sum STEFAN GR out of the group
  double heat = 0.0;         // sum STEFAN GR Taj^4 from outside the group
  double tie = 0.0;          // the strongest conductance within the group, as linearised
};
enum class Island { kNone, kCut, kZero, kStart, kRunaway };
inline constexpr double kIsland = 1.0e-12;
// Adds member i's links out of its group to x, at `temps`; in_group(j)
// says whether node j is a member.
template <class InGroup>
void add_links_out(IslandSums& x, const Neighbours& net, const Flags& f, double stefan, int i,
                   InGroup in_group, const JointStep::Temperatures& temps) {
  const bool cached = !temps.ta.empty();
  auto absolute = [&](int j) {
    const std::size_t k = static_cast<std::size_t>(j - 1);
    return cached ? temps.ta[k] : temps.t[k] + temps.tabs;
  };
  const double tai = absolute(i);
  net.for_each_active(i, f, [&](int j, double value, Neighbours::Link link) {
    const bool radiative = link == Neighbours::Link::GR;
    if (in_group(j)) {
      const double g = radiative ? 4.0 * stefan * value * pow3(std::max(tai, absolute(j))) : value;
      x.tie = std::max(x.tie, g);
    } else if (radiative) {
      const double taj = absolute(j);
      x.radiation += stefan * value;
      x.heat += stefan * value * pow4(taj);
      x.conductance += 4.0 * stefan * value * pow3(tai);
    } else {
      x.linear += value;
      x.conductance += value;
    }
  });
}
// Group g's links out of the group at `temps`.
[[nodiscard]] IslandSums island_sums(const Neighbours& net, const Flags& f, double stefan,
                                     const TiedGroups& groups, int g, const JointStep::Temperatures& temps);
// Whether a group with sums x and the members' own anchors `anchor` (their
// conductances outside the table, as linearised) is a massless island: no
// linear link out, all it has out within kIsland of its strongest tie, and
// either radiation out or nothing at all. The one test of every solver that
// takes an island out of its rows.
[[nodiscard]] inline bool is_island(const IslandSums& x, double anchor) {
  return x.linear == 0.0 && x.conductance + anchor <= kIsland * x.tie &&
         (x.radiation != 0.0 || anchor == 0.0);
}
// What group g is, with sums x, the members' own anchors `anchor` and their
// loads and held heat `load` summed.
[[nodiscard]] inline Island island(const IslandSums& x, double anchor, double load) {
  if (!is_island(x, anchor)) return Island::kNone;
  if (x.radiation == 0.0) return std::abs(load) > kRunawayLoad ? Island::kRunaway : Island::kCut;
  return x.heat + load > 0.0 ? Island::kStart : Island::kZero;
}
// The absolute temperature every member of an island takes as its start.
[[nodiscard]] inline double island_start(const IslandSums& x, double load) {
  return std::pow((x.heat + load) / x.radiation, 0.25);
}
// Group g as a massless island, for a sweep whose group rows are the
// members' full balances (no anchor of their own): kNone unless every
// member is a massless node (massless(m)) and the group an island at
// `temps` with the members' loads load(m); `ta` the absolute temperature
// every member takes (kZero, kStart).
struct IslandMove {
  Island kind = Island::kNone;
  double ta = 0.0;
};
template <class Massless, class Load>
[[nodiscard]] IslandMove island_move(const Neighbours& net, const Flags& f, double stefan,
                                     const TiedGroups& groups, int g, const JointStep::Temperatures& temps,
                                     Massless massless, Load load) {
  double q = 0.0;
  for (const int m : groups.members(g)) {
    if (!massless(m)) return {};
    q += load(m);
  }
  const IslandSums x = island_sums(net, f, stefan, groups, g, temps);
  const Island kind = island(x, 0.0, q);
  return {kind, kind == Island::kStart ? island_start(x, q) : 0.0};
}

// A massless island settled, `members` its nodes (a group's, or a single
// node's) and `island` what it is (island_move(), or a caller's own
// island()): at kZero and kStart every member m goes to the
// island's temperature, move(m, target, change) with target = island.ta -
// tabs in user units and change = target - now(m); at kRunaway every
// member moves by kRunawayMove (the caller's runaway check then ends the
// run); at kCut none moves,
// unless the caller holds a cut island at temperatures of its own (held(m),
// absolute: a corrector that had moved its members by a prediction), when
// each member goes to held(m) - tabs alike. True when the group needs no
// Newton step after (kCut, kZero): at kStart its rows go on from the start.
struct KeepCut {};
template <class Now, class Move, class Held = KeepCut>
bool settle_island(std::span<const int> members, const IslandMove& island, double tabs, Now now, Move move,
                   Held held = {}) {
  if (island.kind == Island::kNone) return false;
  if (island.kind == Island::kRunaway) {
    for (const int m : members) move(m, now(m) + kRunawayMove, kRunawayMove);
    return true;
  }
  if (island.kind == Island::kCut) {
    if constexpr (!std::is_same_v<Held, KeepCut>) {
      for (const int m : members) {
        const double target = held(m) - tabs;
        move(m, target, target - now(m));
      }
    }
    return true;
  }
  const double target = island.ta - tabs;
  for (const int m : members) move(m, target, target - now(m));
  return island.kind == Island::kZero;
}

}  // namespace tnet::solver
