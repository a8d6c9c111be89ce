// A solver's tied groups formed and swept: the one place where a sweep that
// solves a step node by node (SLFWBK, SLCRNC, the balance of the massless
// nodes, the fluid-loop solvers' thermal passes) forms its TiedGroups from
// what it knows of each node, solves a group in its joint Newton step, and
// falls back to node-by-node sweeps when a joint solve fails.
//
//   sweep.size(n, {&stop});                         // at a call's opening
//   sweep.form(net, f, stefan, ta, [&](int i) { return GroupedSweep::Terms{...}; });
//   ...
//   if (sweep.groups().entry(g, swept_now) == i)
//     sweep.solve(g, swept_now, [&] { return joint_step(g); }, [&](int m) { node_step(m); });
//   ... if (sweep.per_node()) judge every node by stop ...
//
// A failed joint solve (a pivot zero or a change not finite) leaves the
// group's nodes where they were; the group is then swept node by node for
// the rest of the step, whatever κ chose, and judged node by node: the
// sweeps become per-node (per_node()), and each member is judged by the
// ratios of its corrections only, never settled by the rounding floor, in
// every stop test the sweep was given (a stiff tie swept node by node moves
// each node by less than the rounding while the tied mode stays where it
// was). The step then ends with the solver's own report if they do not
// settle.
//
// Within a step, nodes that warm far beyond the temperatures at which the
// groups were formed can make a radiative conductance strong that was weak
// there (4 STEFAN GR Ta^3): a solver tells moved() each node it moves, and
// warmed() says when some swept node with a radiative conductance has
// risen past kWarmer times its absolute temperature at the last forming
// (never in a network without one), so that the solver forms the groups
// again at the iterate's temperatures.
//
// Sized at a call's opening; forming and the checks allocate nothing, and
// solving only where the joint step sizes its tables for groups just
// formed (a group larger than any before, a new large group's pattern) and
// in Eigen's factorisation at every solve of a group past 64 members
// (JointStep::kDenseLimit).
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <vector>

#include "solvers/neighbours.hpp"
#include "solvers/node_arith.hpp"
#include "solvers/tied_groups.hpp"

namespace tnet::solver {

class GroupedSweep {
 public:
  // The factor of absolute temperature past which warmed() holds: a
  // linearised radiative conductance has then doubled.
  static constexpr double kWarmer = 1.26;

  // What a solver says of node i when the groups are formed (TiedGroups'
  // tables): whether it is swept, the part of its anchor outside the table
  // and its conductances to swept nodes outside the table.
  struct Terms {
    bool swept = false;
    double own_anchor = 0.0;
    double own_outside = 0.0;
  };

  // Tables for n nodes; `stops` are the per-node stop tests that judge the
  // sweeps over these groups (at most two, kept by address).
  void size(int n, std::initializer_list<NodeStop*> stops = {});
  // TiedGroups::join_hanging().
  void join_hanging(bool on) { groups_.join_hanging(on); }

  // The optional bounds of TiedGroups::bound(), -1 after size(); kept from
  // one forming to the next, the caller's to set.
  std::span<double> bound() { return groups_.bound(); }

  // Forms the groups and κ from terms(i) of every node 1 .. n, the active
  // conductances of `net` under flags f and the absolute temperatures ta
  // (element i at [i - 1]). A new step (`new_step`) solves every group
  // jointly again and judges every node at the rounding again; a forming
  // within a step keeps the nodes of a group whose joint solve failed
  // swept node by node.
  template <class TermsOf>
  void form(const Neighbours& net, const Flags& f, double stefan, std::span<const double> ta, TermsOf terms,
            bool new_step = true) {
    const std::span<char> swept = groups_.swept();
    const std::span<double> own = groups_.own_anchor(), outside = groups_.own_outside();
    for (int i = 1; i <= n_; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      const Terms t = terms(i);
      swept[k] = t.swept ? 1 : 0;
      own[k] = t.own_anchor;
      outside[k] = t.own_outside;
    }
    groups_.rebuild(net, f, stefan, ta);
    formed(net, swept, ta, new_step);
  }

  [[nodiscard]] const TiedGroups& groups() const { return groups_; }
  [[nodiscard]] JointStep& joint() { return joint_; }
  [[nodiscard]] const JointStep& joint() const { return joint_; }

  // True when the sweeps are to be judged node by node: some unit's κ is
  // above 0.5, or a joint solve failed within the step.
  [[nodiscard]] bool per_node() const { return !groups_.loose() || fell_back_; }
  // Whether group g is swept node by node (its joint solve failed).
  [[nodiscard]] bool fallen(int g) const { return fallen_group_[static_cast<std::size_t>(g - 1)] != 0; }

  // Solves group g: joint(), its joint step (false when the solve failed,
  // nothing moved), unless the group fell back within the step; then, and
  // for the rest of the step, node(m) for every member m for which
  // swept_now(m) holds.
  template <class SweptNow, class Joint, class Node>
  void solve(int g, SweptNow swept_now, Joint joint, Node node) {
    if (!fallen(g)) {
      if (joint()) return;
      fall_back(g);
    }
    for (const int m : groups_.members(g))
      if (swept_now(m)) node(m);
  }

  // Group g settled as the massless island `island` (settle_island() of
  // tied_groups.hpp): set(m, target, change) moves member m to `target`
  // (user units; `change` from now(m)) and returns its absolute
  // temperature; each move is told to moved(), kept in largest and node
  // when it is the largest, and noted in `stop` (nullptr where the sweep is
  // not judged node by node). True when the group needs no joint step. A
  // cut island's members, which do not move, are noted as settled (a zero
  // correction): the stop test holds a node that was never corrected for
  // unsettled.
  template <class Now, class Set>
  bool settle_island(int g, const IslandMove& island, double tabs, Now now, Set set, double& largest,
                     int& node, NodeStop* stop) {
    if (island.kind == Island::kCut && stop != nullptr)
      for (const int m : groups_.members(g)) stop->note(m, 0.0);
    return solver::settle_island(groups_.members(g), island, tabs, now,
                                 [&](int m, double target, double change) {
                                   moved(m, set(m, target, change));
                                   keep_largest(change, m, largest, node);
                                   if (stop != nullptr) stop->note(m, change);
                                 });
  }

  // Node i moved to the absolute temperature ta.
  void moved(int i, double ta) {
    if (ta > warm_[static_cast<std::size_t>(i - 1)]) warmed_ = true;
  }
  // True when a node told to moved() since the last forming is a swept
  // node with a radiative conductance above kWarmer times its absolute
  // temperature at that forming.
  [[nodiscard]] bool warmed() const { return warmed_; }

 private:
  void formed(const Neighbours& net, std::span<const char> swept, std::span<const double> ta, bool new_step);
  void fall_back(int g);

  int n_ = 0;
  TiedGroups groups_;
  JointStep joint_;
  std::array<NodeStop*, 2> stops_{};
  // Per node, whether its group fell back within the step; per group, the
  // same for the groups of the last forming (some set: group_fell_).
  std::vector<char> fallen_node_, fallen_group_;
  bool fell_back_ = false, group_fell_ = false;
  // Per node, the absolute temperature above which it makes warmed() hold
  // (infinite for a node not swept or without a radiative conductance).
  std::vector<double> warm_;
  bool warmed_ = false;
};

}  // namespace tnet::solver
