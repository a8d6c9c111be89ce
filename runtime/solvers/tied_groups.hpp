// Nodes tied by conductances far larger than the rest of their network, for
// the sweeps that solve a step node by node (SLFWBK, SLCRNC; the fluid-loop
// solvers' thermal passes can take the same pieces):
//
// - TiedGroups: which conductances are strong, the groups they join (the
//   connected sets over strong conductances) and, for every unit the sweeps
//   take (a node, or a group solved jointly), κ: its conductances to swept
//   nodes outside it over the sum of those and its anchors. A sweep over
//   units whose κ are all at most 0.5 moves each unit by at least half of
//   its error, so its last correction bounds what is left; a larger κ can
//   leave most of the error behind a small correction.
// - JointStep: one damped Newton step of a group's balances together, rows
//   assembled from the node's own conductances, solved by the dense LU.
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
// Every table is sized once, at the opening of a call (size()); a rebuild or
// a sweep allocates nothing.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "solvers/neighbours.hpp"

namespace tnet::solver {

class TiedGroups {
 public:
  // Groups of more nodes than this are swept node by node.
  static constexpr int kJointLimit = 64;
  // A conductance is strong at this many times the larger anchor.
  static constexpr double kStrong = 10.0;
  // The largest κ for which a sweep's last correction bounds its error.
  static constexpr double kLoose = 0.5;

  // Tables for n nodes.
  void size(int n);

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
  int groups_ = 0;
  bool loose_ = true;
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
class JointStep {
 public:
  // The matrix and right-hand side of the largest group.
  void size();
  // Clears the matrix of a group of m members.
  void start(int m);
  // Adds the row of member i of its group (TiedGroups) with weight w and
  // coefficient a; `rest` is b. The temperatures are the table's. Returns
  // the member's conductor heat flow (the bracket, unweighted).
  double row(const Neighbours& net, const Flags& f, double stefan, const TiedGroups& groups, int i, double w,
             double a, double rest);
  // The same row with the temperatures of t (user units, element j at
  // [j - 1]; absolute at + tabs) in place of the table's, for passes that
  // iterate vectors of their own.
  double row(const Neighbours& net, const Flags& f, double stefan, const TiedGroups& groups, int i, double w,
             double a, double rest, std::span<const double> t, double tabs);
  // Entries set directly, for a caller that forms its rows itself: adds v
  // to the matrix at row r, column c (slots of the group's members, 0-based),
  // and sets row r's right-hand side.
  void add(int r, int c, double v) {
    a_[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_) + static_cast<std::size_t>(c)] += v;
  }
  void set_rhs(int r, double v) { rhs_[static_cast<std::size_t>(r)] = v; }
  // The row of member i held where it is (a node that is no longer swept,
  // a boundary in the other members' rows): its change is exactly 0.
  void hold(const TiedGroups& groups, int i);
  // Solves the rows added; false when a pivot is zero or a change is not
  // finite (the group is then to be swept node by node).
  [[nodiscard]] bool solve();
  // The change of member r after solve().
  [[nodiscard]] double change(int r) const { return rhs_[static_cast<std::size_t>(r)]; }

 private:
  int m_ = 0;
  std::vector<double> a_, rhs_;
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

}  // namespace tnet::solver
