// TiedGroups, JointStep and NodeStop (tied_groups.hpp): the strong
// conductances, groups and κ of a step, the joint Newton step of a group,
// and the per-node stop test of the sweeps.
#include "solvers/tied_groups.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "solvers/arith.hpp"
#include "solvers/numeric/dense_lu.hpp"
#include "store/run_state.hpp"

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
  groups_ = largest_ = 0;
  ++formation_;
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

int TiedGroups::hung_on(const Neighbours& net, const Flags& f, double stefan, std::span<const double> ta,
                        int i) const {
  auto at = [](const auto& v, int k) { return v[static_cast<std::size_t>(k - 1)]; };
  int only = 0;
  bool single = true;
  const double tai = at(ta, i);
  net.for_each_active(i, f, [&](int j, double value, Link link) {
    if (link == Link::GF_ONE_WAY) single = false;
    if (!single || !(linearised(value, link, stefan, tai, at(ta, j)) > 0.0)) return;
    if (only != 0 && only != j) single = false;
    only = j;
  });
  if (!single || only == 0 || at(swept_, only) == 0 || !(at(own_anchor_, only) > 0.0)) return 0;
  return only;
}

// After the strong ties' unions: each massless node hanging on a node joins
// that node's group while the group stays within kHangingLimit members, so
// that hanging joins never make a group solved by the sparse LU (which
// allocates at every solve) nor a dense one whose factorisation costs more
// than the sweeps it spares. Sizes by root in slot_.
void TiedGroups::join_hung(const Neighbours& net, const Flags& f, double stefan, std::span<const double> ta) {
  auto at = [](auto& v, int i) -> auto& { return v[static_cast<std::size_t>(i - 1)]; };
  for (int i = 1; i <= n_; ++i) at(slot_, i) = 0;
  for (int i = 1; i <= n_; ++i)
    if (at(swept_, i) != 0) ++at(slot_, find(i));
  for (int i = 1; i <= n_; ++i) {
    if (at(walked_, i) == 0 || at(anchor_, i) != 0.0) continue;
    const int j = hung_on(net, f, stefan, ta, i);
    if (j == 0) continue;
    const int a = find(i), b = find(j);
    const int size = at(slot_, a) + at(slot_, b);
    if (a == b || size > kHangingLimit) continue;
    at(parent_, std::max(a, b)) = std::min(a, b);
    at(slot_, std::min(a, b)) = size;
  }
}

void TiedGroups::rebuild(const Neighbours& net, const Flags& f, double stefan, std::span<const double> ta) {
  if (keep(net, f, stefan, ta)) return;
  ++formation_;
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
    if (x.strongest > 0.0 && x.strongest >= kStrong * anchor) candidates = true;
    if (anchor > 0.0) margin = std::max(margin, x.strongest / (kStrong * anchor));
  }
  groups_ = largest_ = 0;
  first_[0] = 0;
  if (candidates) {
    for (int i = 1; i <= n_; ++i) {
      if (at(walked_, i) == 0) continue;
      const double tai = at(ta, i), ai = at(anchor_, i);
      net.for_each_active(i, f, [&](int j, double value, Link link) {
        if (link == Link::GF_ONE_WAY || at(walked_, j) == 0) return;
        const double g = linearised(value, link, stefan, tai, at(ta, j));
        // A conductance of 0 ties nothing, even between two massless nodes.
        if (!(g > 0.0) || g < kStrong * std::max(ai, at(anchor_, j))) return;
        const int a = find(i), b = find(j);
        if (a != b) at(parent_, std::max(a, b)) = std::min(a, b);
      });
    }
    if (join_hanging_) join_hung(net, f, stefan, ta);
    // Sizes by root (in slot_), then groups of 2 or more numbered in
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
        if (m < 2) continue;
        ++groups_;
        largest_ = std::max(largest_, m);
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

void JointStep::reset() {
  formed_for_ = nullptr;
  for (Sparse& sp : patterns_) {
    sp.members.clear();
    sp.used = false;
  }
  sparse_ = nullptr;
  m_ = 0;
}

void JointStep::start(const Neighbours& net, const TiedGroups& groups, int g) {
  if (formed_for_ != &groups || formation_ != groups.formation()) form(net, groups);
  const std::span<const int> members = groups.members(g);
  m_ = static_cast<int>(members.size());
  const int k = pattern_of_[static_cast<std::size_t>(g - 1)];
  sparse_ = k < 0 ? nullptr : &patterns_[static_cast<std::size_t>(k)];
  off_pattern_ = false;
  held_count_ = 0;
  if (sparse_ == nullptr) {
    std::fill_n(a_.begin(), static_cast<std::size_t>(m_) * static_cast<std::size_t>(m_), 0.0);
  } else {
    const std::span<double> v = sparse_->lu.values();
    std::fill(v.begin(), v.end(), 0.0);
  }
}

void JointStep::form(const Neighbours& net, const TiedGroups& groups) {
  formed_for_ = &groups;
  formation_ = groups.formation();
  sparse_ = nullptr;
  const std::size_t largest = static_cast<std::size_t>(groups.largest());
  const std::size_t dense = std::min(largest, static_cast<std::size_t>(kDenseLimit));
  if (a_.size() < dense * dense) a_.resize(dense * dense);
  if (rhs_.size() < largest) rhs_.resize(largest);
  if (pattern_of_.size() < static_cast<std::size_t>(groups.groups()))
    pattern_of_.resize(static_cast<std::size_t>(groups.groups()));
  for (Sparse& sp : patterns_) sp.used = false;
  // First the large groups whose member list has a pattern already, then
  // the new ones, each on a pattern no group of this formation holds.
  auto same = [](std::span<const int> a, const std::vector<int>& b) { return std::ranges::equal(a, b); };
  for (int g = 1; g <= groups.groups(); ++g) {
    int& k = pattern_of_[static_cast<std::size_t>(g - 1)];
    k = -1;
    const std::span<const int> members = groups.members(g);
    if (members.size() <= static_cast<std::size_t>(kDenseLimit)) continue;
    for (std::size_t p = 0; p < patterns_.size() && k < 0; ++p) {
      if (patterns_[p].used || !same(members, patterns_[p].members)) continue;
      patterns_[p].used = true;
      k = static_cast<int>(p);
    }
  }
  for (int g = 1; g <= groups.groups(); ++g) {
    int& k = pattern_of_[static_cast<std::size_t>(g - 1)];
    if (k >= 0 || groups.members(g).size() <= static_cast<std::size_t>(kDenseLimit)) continue;
    std::size_t p = 0;
    while (p < patterns_.size() && patterns_[p].used) ++p;
    if (p == patterns_.size()) patterns_.emplace_back();
    patterns_[p].used = true;
    k = static_cast<int>(p);
    analyse(net, groups, g, patterns_[p]);
  }
  if (scatter_.size() < largest) scatter_.resize(largest);
  if (held_.size() < largest) held_.resize(largest);
}

void JointStep::analyse(const Neighbours& net, const TiedGroups& groups, int g, Sparse& sp) {
  const std::span<const int> members = groups.members(g);
  const int m = static_cast<int>(members.size());
  sp.members.assign(members.begin(), members.end());
  // The (column, row) pairs: the diagonal and each conductor between two
  // members, taken once.
  pairs_.clear();
  for (const int i : members) {
    const int r = groups.slot(i);
    pairs_.emplace_back(r, r);
    net.for_each_listed(i, [&](int j) {
      if (groups.group_of(j) == g) pairs_.emplace_back(groups.slot(j), r);
    });
  }
  std::ranges::sort(pairs_);
  pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());
  start_.assign(static_cast<std::size_t>(m) + 1, 0);
  rows_.resize(pairs_.size());
  for (std::size_t k = 0; k < pairs_.size(); ++k) {
    ++start_[static_cast<std::size_t>(pairs_[k].first) + 1];
    rows_[k] = pairs_[k].second;
  }
  for (std::size_t c = 0; c < static_cast<std::size_t>(m); ++c) start_[c + 1] += start_[c];
  // By row: each row's entries in ascending columns (the pairs are sorted
  // by column), with their places in the values.
  sp.row_first.assign(static_cast<std::size_t>(m) + 1, 0);
  for (const auto& pr : pairs_) ++sp.row_first[static_cast<std::size_t>(pr.second) + 1];
  for (std::size_t r = 0; r < static_cast<std::size_t>(m); ++r) sp.row_first[r + 1] += sp.row_first[r];
  sp.row_col.resize(pairs_.size());
  sp.row_value.resize(pairs_.size());
  for (std::size_t k = 0; k < pairs_.size(); ++k) {
    int& next = sp.row_first[static_cast<std::size_t>(pairs_[k].second)];
    sp.row_col[static_cast<std::size_t>(next)] = pairs_[k].first;
    sp.row_value[static_cast<std::size_t>(next)] = static_cast<int>(k);
    ++next;
  }
  // row_first[r] now holds row r + 1's first entry.
  for (std::size_t r = static_cast<std::size_t>(m); r > 0; --r) sp.row_first[r] = sp.row_first[r - 1];
  sp.row_first[0] = 0;
  sp.lu.analyse(m, start_, rows_);
  ++analyses_;
  ++run_state().joint_pattern_analyses;
}

void JointStep::scatter(int r) {
  const std::size_t a = static_cast<std::size_t>(sparse_->row_first[static_cast<std::size_t>(r)]);
  const std::size_t b = static_cast<std::size_t>(sparse_->row_first[static_cast<std::size_t>(r) + 1]);
  for (std::size_t k = a; k < b; ++k)
    scatter_[static_cast<std::size_t>(sparse_->row_col[k])] = sparse_->row_value[k];
}

void JointStep::add_sparse(int r, int c, double v) {
  const auto first = sparse_->row_col.begin() + sparse_->row_first[static_cast<std::size_t>(r)];
  const auto last = sparse_->row_col.begin() + sparse_->row_first[static_cast<std::size_t>(r) + 1];
  const auto at = std::lower_bound(first, last, c);
  if (at == last || *at != c) {
    // A zero off the pattern leaves the matrix as it is (a corrector hands
    // a one-way flow's upstream end a coupling of 0 to a neighbour its
    // lists leave out).
    if (v != 0.0) off_pattern_ = true;
    return;
  }
  const std::size_t k = static_cast<std::size_t>(at - sparse_->row_col.begin());
  sparse_->lu.values()[static_cast<std::size_t>(sparse_->row_value[k])] += v;
}

double JointStep::row(const Neighbours& net, const Flags& f, double stefan, const TiedGroups& groups, int i,
                      double w, double a, double rest, const Temperatures& temps) {
  const int g = groups.group_of(i);
  const std::size_t r = static_cast<std::size_t>(groups.slot(i));
  // Entry (r, c) of the matrix: the dense row, or the place the pattern
  // gives column c of row r.
  double* row = nullptr;
  double* values = nullptr;
  if (sparse_ == nullptr) {
    row = a_.data() + r * static_cast<std::size_t>(m_);
  } else {
    scatter(static_cast<int>(r));
    values = sparse_->lu.values().data();
  }
  auto entry = [&](int c) -> double& {
    return row != nullptr ? row[c] : values[scatter_[static_cast<std::size_t>(c)]];
  };
  const bool cached = !temps.ta.empty();
  auto user = [&](int j) { return temps.t[static_cast<std::size_t>(j - 1)]; };
  auto absolute = [&](int j) {
    return cached ? temps.ta[static_cast<std::size_t>(j - 1)]
                  : temps.t[static_cast<std::size_t>(j - 1)] + temps.tabs;
  };
  const double ti = user(i), tai = absolute(i);
  const double tai2 = tai * tai;
  double residual = 0.0, diagonal = 0.0;
  net.for_each_active(i, f, [&](int j, double value, Link link) {
    const bool inside = groups.group_of(j) == g;
    if (link == Link::GR) {
      const double x = stefan * value;
      const double taj = absolute(j);
      residual += x * (taj - tai) * (taj + tai) * (taj * taj + tai2);
      diagonal += 4.0 * x * tai2 * tai;
      if (inside) entry(groups.slot(j)) -= w * 4.0 * x * pow3(taj);
    } else {
      residual += value * (user(j) - ti);
      diagonal += value;
      if (inside) entry(groups.slot(j)) -= w * value;
    }
  });
  entry(static_cast<int>(r)) += w * diagonal + a;
  rhs_[r] = w * residual + rest - a * ti;
  return residual;
}

void JointStep::hold(const TiedGroups& groups, int i) {
  const std::size_t r = static_cast<std::size_t>(groups.slot(i));
  if (sparse_ == nullptr) {
    double* row = a_.data() + r * static_cast<std::size_t>(m_);
    std::fill_n(row, static_cast<std::size_t>(m_), 0.0);
    row[r] = 1.0;
  } else {
    const std::span<double> values = sparse_->lu.values();
    const std::size_t a = static_cast<std::size_t>(sparse_->row_first[r]);
    const std::size_t b = static_cast<std::size_t>(sparse_->row_first[r + 1]);
    for (std::size_t k = a; k < b; ++k) {
      const bool diagonal = sparse_->row_col[k] == static_cast<int>(r);
      values[static_cast<std::size_t>(sparse_->row_value[k])] = diagonal ? 1.0 : 0.0;
    }
    held_[held_count_++] = static_cast<int>(r);
  }
  rhs_[r] = 0.0;
}

bool JointStep::solve() {
  const std::span<double> rhs(rhs_.data(), static_cast<std::size_t>(m_));
  if (sparse_ == nullptr) {
    const std::span<double> a(a_.data(), static_cast<std::size_t>(m_) * static_cast<std::size_t>(m_));
    if (numeric::crout_factor(a, m_) != 0) return false;
    numeric::crout_solve(a, m_, rhs);
  } else {
    if (off_pattern_ || !sparse_->lu.factorise()) return false;
    sparse_->lu.solve(rhs);
    for (std::size_t k = 0; k < held_count_; ++k) rhs[static_cast<std::size_t>(held_[k])] = 0.0;
  }
  for (const double v : rhs)
    if (!std::isfinite(v)) return false;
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

IslandSums island_sums(const Neighbours& net, const Flags& f, double stefan, const TiedGroups& groups, int g,
                       const JointStep::Temperatures& temps) {
  IslandSums x;
  for (const int i : groups.members(g))
    add_links_out(
        x, net, f, stefan, i, [&](int j) { return groups.group_of(j) == g; }, temps);
  return x;
}

}  // namespace tnet::solver
