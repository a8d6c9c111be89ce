// TiedGroups, JointStep and NodeStop (tied_groups.hpp): the strong
// conductances, groups and κ of a step, the joint Newton step of a group,
// and the per-node stop test of the sweeps.
#include "solvers/tied_groups.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "solvers/arith.hpp"
#include "solvers/numeric/dense_lu.hpp"

namespace tnet::solver {

namespace {

using Link = Neighbours::Link;

// The conductance of an entry linearised at the absolute temperatures of its
// two ends; a GR as 4 STEFAN GR max(Tai, Taj)^3.
double linearised(double value, Link link, double stefan, double tai, double taj) {
  return link == Link::GR ? 4.0 * stefan * value * pow3(std::max(tai, taj)) : value;
}

}  // namespace

void TiedGroups::size(int n) {
  n_ = n;
  const std::size_t u = static_cast<std::size_t>(n > 0 ? n : 0);
  swept_.assign(u, 0);
  own_anchor_.assign(u, 0.0);
  own_outside_.assign(u, 0.0);
  bound_.assign(u, -1.0);
  walked_.assign(u, 0);
  anchor_.assign(u, 0.0);
  outside_.assign(u, 0.0);
  kappa_.assign(u, 0.0);
  parent_.assign(u, 0);
  group_.assign(u, 0);
  slot_.assign(u, 0);
  members_.assign(u, 0);
  first_.assign(u + 1, 0);
  groups_ = 0;
  loose_ = true;
  ref_ = {};
  ref_ta_.assign(u, 0.0);
  ref_own_.assign(u, 0.0);
  ref_outside_.assign(u, 0.0);
  ref_swept_.assign(u, 0);
  ref_walked_.assign(u, 0);
}

int TiedGroups::find(int i) {
  // Path halving: parent_ holds 1-based nodes.
  while (parent_[static_cast<std::size_t>(i - 1)] != i) {
    int& p = parent_[static_cast<std::size_t>(i - 1)];
    p = parent_[static_cast<std::size_t>(p - 1)];
    i = p;
  }
  return i;
}

void TiedGroups::rebuild(const Neighbours& net, const Flags& f, double stefan, std::span<const double> ta) {
  if (keep(net, f, stefan, ta)) return;
  auto at = [](auto& v, int i) -> auto& { return v[static_cast<std::size_t>(i - 1)]; };
  // Anchors, and whether a node has a conductance to a swept node that could
  // be strong (at least 10 x its own anchor).
  bool candidates = false;
  double margin = 0.0;
  for (int i = 1; i <= n_; ++i) {
    at(group_, i) = 0;
    at(parent_, i) = i;
    at(walked_, i) = 0;
    if (at(swept_, i) == 0) {
      at(anchor_, i) = at(outside_, i) = at(kappa_, i) = 0.0;
      continue;
    }
    const double bound = at(bound_, i), own = at(own_anchor_, i);
    if (bound >= 0.0 && bound <= own && at(own_outside_, i) == 0.0) {
      at(anchor_, i) = own;
      at(outside_, i) = bound;
      continue;
    }
    at(walked_, i) = 1;
    const Neighbours::TieSums x = net.tie_sums(i, f, stefan, ta, swept_);
    const double anchor = own + x.held;
    at(anchor_, i) = anchor;
    at(outside_, i) = at(own_outside_, i) + x.swept;
    if (x.strongest >= kStrong * anchor) candidates = true;
    if (anchor > 0.0) margin = std::max(margin, x.strongest / (kStrong * anchor));
  }
  groups_ = 0;
  first_[0] = 0;
  if (candidates) {
    for (int i = 1; i <= n_; ++i) {
      if (at(walked_, i) == 0) continue;
      const double tai = at(ta, i), ai = at(anchor_, i);
      net.for_each_active(i, f, [&](int j, double value, Link link) {
        if (link == Link::GF_ONE_WAY || at(walked_, j) == 0) return;
        const double g = linearised(value, link, stefan, tai, at(ta, j));
        if (g < kStrong * std::max(ai, at(anchor_, j))) return;
        const int a = find(i), b = find(j);
        if (a != b) at(parent_, std::max(a, b)) = std::min(a, b);
      });
    }
    // Sizes by root (in slot_), then groups of 2 .. kJointLimit numbered in
    // the order of their lowest node, members in ascending order.
    for (int i = 1; i <= n_; ++i) at(slot_, i) = 0;
    for (int i = 1; i <= n_; ++i)
      if (at(swept_, i) != 0) ++at(slot_, find(i));
    int used = 0;
    for (int i = 1; i <= n_; ++i) {
      if (at(swept_, i) == 0) continue;
      const int root = find(i);
      if (root == i) {
        const int m = at(slot_, i);
        if (m < 2 || m > kJointLimit) continue;
        ++groups_;
        at(group_, i) = groups_;
        first_[static_cast<std::size_t>(groups_)] = used + m;
        used += m;
      } else {
        at(group_, i) = at(group_, root);
      }
    }
    // Members: fill each group's range in ascending node order.
    for (int g = 1; g <= groups_; ++g) at(parent_, g) = first_[static_cast<std::size_t>(g - 1)];
    for (int i = 1; i <= n_; ++i) {
      const int g = at(group_, i);
      if (g == 0) continue;
      int& next = at(parent_, g);  // parent_ reused as each group's fill position
      at(slot_, i) = next - first_[static_cast<std::size_t>(g - 1)];
      members_[static_cast<std::size_t>(next++)] = i;
    }
  }
  // κ of every unit: a group's sums over its members, less the conductances
  // between them.
  loose_ = true;
  if (groups_ > 0) {
    for (int i = 1; i <= n_; ++i) {
      const int g = at(group_, i);
      if (g == 0) continue;
      const double tai = at(ta, i);
      net.for_each_active(i, f, [&](int j, double value, Link link) {
        if (at(group_, j) == g) at(outside_, i) -= linearised(value, link, stefan, tai, at(ta, j));
      });
    }
  }
  for (int g = 1; g <= groups_; ++g) {
    double outside = 0.0, anchor = 0.0;
    for (const int i : members(g)) {
      outside += at(outside_, i);
      anchor += at(anchor_, i);
    }
    const double kappa = outside + anchor > 0.0 ? std::max(0.0, outside) / (outside + anchor) : 1.0;
    for (const int i : members(g)) at(kappa_, i) = kappa;
  }
  for (int i = 1; i <= n_; ++i) {
    if (at(swept_, i) == 0) continue;
    if (at(group_, i) == 0) {
      const double outside = at(outside_, i), sum = outside + at(anchor_, i);
      at(kappa_, i) = sum > 0.0 ? outside / sum : 1.0;
    }
    if (!(at(kappa_, i) <= kLoose)) loose_ = false;
  }
  ref_.valid = false;
  if (candidates || groups_ > 0 || !loose_) return;
  double kappa = 0.0;
  for (int i = 1; i <= n_; ++i)
    if (at(walked_, i) != 0) kappa = std::max(kappa, at(kappa_, i));
  remember(net, stefan, ta, margin, kappa);
}

void TiedGroups::remember(const Neighbours& net, double stefan, std::span<const double> ta, double margin,
                          double kappa) {
  // The bounds of keep() hold for sums of terms that are all at least 0.
  if (!net.nonnegative() || !(margin < 1.0)) return;
  for (int i = 1; i <= n_; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    if (!(ta[k] >= 0.0) || !(own_anchor_[k] >= 0.0) || !(own_outside_[k] >= 0.0)) return;
    ref_ta_[k] = ta[k];
    ref_own_[k] = own_anchor_[k];
    ref_outside_[k] = own_outside_[k];
    ref_swept_[k] = swept_[k];
    ref_walked_[k] = walked_[k];
  }
  ref_ = {true, net.generation(), stefan, margin, kappa};
}

// Whether a full rebuild would again find no groups and every κ at most
// kLoose; false when that is not proven. The skip is exact: with the table,
// the flags (those of net's last flags_refreshed call), the swept nodes and
// the own outside sums those of the reference, every term of a node's sums
// has moved by a factor within [lo, hi] (lo <= 1 <= hi): a GL or GF by 1, a
// GR's 4 STEFAN GR max(Tai, Taj)^3 by the cube of a ratio Ta / Ta_ref of its
// ends, an own anchor by its own ratio. As all terms are at least 0, a node
// walked at the reference now has strongest' / (10 anchor') <= F margin and
// κ' <= F κ / (F κ + 1 - κ), F = hi / lo: nothing is strong and κ' <= 0.5
// when F margin < 1 and F κ < 1 - κ. F is raised by 1E-9 to cover the
// rounding of the sums (relative errors of a few ulps). A node the cheap
// bound screens now is settled as in the full rebuild; one walked now but
// not at the reference is walked once at the reference's temperatures,
// and its margins join the reference's.
bool TiedGroups::keep(const Neighbours& net, const Flags& f, double stefan, std::span<const double> ta) {
  if (!ref_.valid || net.generation() != ref_.generation || stefan != ref_.stefan) return false;
  double ta_lo = 1.0, ta_hi = 1.0, lo = 1.0, hi = 1.0;
  // Widens [low, high] by now / then; false when a value left or reached 0.
  auto widen = [](double now, double then, double& low, double& high) {
    if (now == then) return true;
    if (!(now > 0.0 && then > 0.0)) return false;
    const double r = now / then;
    low = std::min(low, r);
    high = std::max(high, r);
    return true;
  };
  for (std::size_t k = 0; k < static_cast<std::size_t>(n_); ++k) {
    if (swept_[k] != ref_swept_[k] || own_outside_[k] != ref_outside_[k]) return false;
    if (!widen(ta[k], ref_ta_[k], ta_lo, ta_hi)) return false;
    if (swept_[k] != 0 && !widen(own_anchor_[k], ref_own_[k], lo, hi)) return false;
  }
  lo = std::min(lo, pow3(ta_lo));
  hi = std::max(hi, pow3(ta_hi));
  // A node walked now whose reference sums are unknown (the cheap bound
  // screened it then) is walked once at the reference's temperatures, and
  // joins the reference's margins.
  for (int i = 1; i <= n_; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    if (swept_[k] == 0 || ref_walked_[k] != 0) continue;
    const double bound = bound_[k], own = own_anchor_[k];
    if (bound >= 0.0 && bound <= own && own_outside_[k] == 0.0) continue;
    const Neighbours::TieSums x = net.tie_sums(i, f, stefan, ref_ta_, swept_);
    const double anchor = ref_own_[k] + x.held, outside = ref_outside_[k] + x.swept;
    if (!(anchor > 0.0)) return false;
    const double margin = x.strongest / (kStrong * anchor), kappa = outside / (outside + anchor);
    if (!(margin < 1.0 && kappa <= kLoose)) return false;
    ref_.margin = std::max(ref_.margin, margin);
    ref_.kappa = std::max(ref_.kappa, kappa);
    ref_walked_[k] = 1;
  }
  const double factor = hi / lo * (1.0 + 1.0e-9);
  return factor * ref_.margin < 1.0 && factor * ref_.kappa < 1.0 - ref_.kappa;
}

void JointStep::size() {
  a_.assign(static_cast<std::size_t>(TiedGroups::kJointLimit) * TiedGroups::kJointLimit, 0.0);
  rhs_.assign(static_cast<std::size_t>(TiedGroups::kJointLimit), 0.0);
}

void JointStep::start(int m) {
  m_ = m;
  std::fill_n(a_.begin(), static_cast<std::size_t>(m) * static_cast<std::size_t>(m), 0.0);
}

double JointStep::row(const Neighbours& net, const Flags& f, double stefan, const TiedGroups& groups, int i,
                      double w, double a, double rest) {
  const int g = groups.group_of(i);
  const std::size_t r = static_cast<std::size_t>(groups.slot(i));
  double* row = a_.data() + r * static_cast<std::size_t>(m_);
  const double tai = net.abs_temp(i), ti = net.temp(i);
  const double tai2 = tai * tai;
  double residual = 0.0, diagonal = 0.0;
  net.for_each_active(i, f, [&](int j, double value, Link link) {
    const bool inside = groups.group_of(j) == g;
    if (link == Link::GR) {
      const double x = stefan * value;
      const double taj = net.abs_temp(j);
      residual += x * (taj - tai) * (taj + tai) * (taj * taj + tai2);
      diagonal += 4.0 * x * tai2 * tai;
      if (inside) row[groups.slot(j)] -= w * 4.0 * x * pow3(taj);
    } else {
      residual += value * (net.temp(j) - ti);
      diagonal += value;
      if (inside) row[groups.slot(j)] -= w * value;
    }
  });
  row[r] += w * diagonal + a;
  rhs_[r] = w * residual + rest - a * ti;
  return residual;
}

double JointStep::row(const Neighbours& net, const Flags& f, double stefan, const TiedGroups& groups, int i,
                      double w, double a, double rest, std::span<const double> t, double tabs) {
  const int g = groups.group_of(i);
  const std::size_t r = static_cast<std::size_t>(groups.slot(i));
  double* row = a_.data() + r * static_cast<std::size_t>(m_);
  const double ti = t[static_cast<std::size_t>(i - 1)], tai = ti + tabs;
  const double tai2 = tai * tai;
  double residual = 0.0, diagonal = 0.0;
  net.for_each_active(i, f, [&](int j, double value, Link link) {
    const bool inside = groups.group_of(j) == g;
    const double tj = t[static_cast<std::size_t>(j - 1)];
    if (link == Link::GR) {
      const double x = stefan * value;
      const double taj = tj + tabs;
      residual += x * (taj - tai) * (taj + tai) * (taj * taj + tai2);
      diagonal += 4.0 * x * tai2 * tai;
      if (inside) row[groups.slot(j)] -= w * 4.0 * x * pow3(taj);
    } else {
      residual += value * (tj - ti);
      diagonal += value;
      if (inside) row[groups.slot(j)] -= w * value;
    }
  });
  row[r] += w * diagonal + a;
  rhs_[r] = w * residual + rest - a * ti;
  return residual;
}

void JointStep::hold(const TiedGroups& groups, int i) {
  const std::size_t r = static_cast<std::size_t>(groups.slot(i));
  double* row = a_.data() + r * static_cast<std::size_t>(m_);
  std::fill_n(row, static_cast<std::size_t>(m_), 0.0);
  row[r] = 1.0;
  rhs_[r] = 0.0;
}

bool JointStep::solve() {
  const std::span<double> a(a_.data(), static_cast<std::size_t>(m_) * static_cast<std::size_t>(m_));
  if (numeric::crout_factor(a, m_) != 0) return false;
  numeric::crout_solve(a, m_, rhs_);
  for (int r = 0; r < m_; ++r)
    if (!std::isfinite(rhs_[static_cast<std::size_t>(r)])) return false;
  return true;
}

void NodeStop::size(int n) {
  const std::size_t u = static_cast<std::size_t>(n > 0 ? n : 0);
  history_.assign(u, {-1.0, -1.0, -1.0});
  ratios_only_.assign(u, 0);
}

void NodeStop::floor_again() { std::fill(ratios_only_.begin(), ratios_only_.end(), 0); }

void NodeStop::forget() { std::fill(history_.begin(), history_.end(), History{-1.0, -1.0, -1.0}); }

NodeStop::Verdict NodeStop::judge(int i, double floor, double tolerance) const {
  const History& h = history_[static_cast<std::size_t>(i - 1)];
  // A node not corrected since its history was forgotten has not shown
  // that it settled.
  if (h.c1 < 0.0) return {false, 0.0};
  if (h.c1 <= floor && ratios_only_[static_cast<std::size_t>(i - 1)] == 0) return {true, h.c1};
  const double unknown = 999.0 * h.c1;
  if (!(h.c2 > 0.0 && h.c3 > 0.0)) return {false, unknown};
  const double r1 = h.c1 / h.c2, r2 = h.c2 / h.c3;
  if (!(r1 < 1.0 && r2 < 1.0)) return {false, unknown};
  const double rho = std::max(r1, r2);
  if (std::abs(r1 - r2) > 0.05 * (1.0 - rho)) return {false, unknown};
  const double estimate = h.c1 * rho / (1.0 - rho);
  return {estimate <= tolerance, estimate};
}

double NodeStop::reported(const Sweep& sweep, double tolerance) {
  if (sweep.settled) return sweep.largest;
  return std::max(sweep.largest, std::nextafter(tolerance, std::numeric_limits<double>::infinity()));
}

double NodeStop::floor_of(double scale) { return 64.0 * std::numeric_limits<double>::epsilon() * scale; }

}  // namespace tnet::solver
