// The load table of the constant heat-load routine and the position table of
// the orbit heat-load routine. Both are written into committed source, so
// they are drawn with integer arithmetic and correctly rounded double
// operations only (no library functions whose last bit may differ between
// platforms).
#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "modelgen/deliverable.hpp"
#include "modelgen/layout.hpp"
#include "modelgen/rng.hpp"
#include "modelgen/round.hpp"

namespace tnet::modelgen {

namespace {

enum Purpose : uint64_t { kZeroRows = 1, kValues = 2, kSmallest = 3, kShared = 4 };

bool internal_role(Role r) { return r == Role::Structure || r == Role::ColdInterface; }

// A value with a uniform mantissa in [1, 10) and a decade drawn from
// [lo, hi): spread over several orders of magnitude.
double decades(Rng& rng, int lo, int hi) {
  const int e = lo + static_cast<int>(rng.below(static_cast<uint64_t>(hi - lo)));
  return rng.uniform(1.0, 10.0) * power_of_ten(e);
}

struct RowState {
  bool decided = false;
  int zero_mask = 0;            // bit c: column c is zero
  std::array<bool, 3> fixed{};  // entry bound by the routines
};

class LoadTableBuilder {
 public:
  explicit LoadTableBuilder(Deliverable& m)
      : m_(m), d_(*m.d), rows_(static_cast<std::size_t>(d_.load_rows())) {}

  void run() {
    m_.load_table.assign(rows_.size(), LoadRow{0, 0, 0});
    decide_fixed_rows();
    choose_zero_rows();
    draw_values();
    place_smallest();
    if (!d_.shares_with.empty()) share_entries();
  }

 private:
  RowState& state(int p) { return rows_[static_cast<std::size_t>(p - 1)]; }
  float& entry(int p, int c) {
    return m_.load_table[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(c)];
  }

  void decide_fixed_rows() {
    for (int p = 1; p <= d_.load_rows(); ++p) {
      const Node& x = m_.node(p);
      RowState& s = state(p);
      if (!x.loaded || (internal_role(x.role) && (!d_.internal_loads || x.role == Role::ColdInterface))) {
        s.decided = true;
        s.zero_mask = 7;
      }
    }
    for (const FixedEntry& f : d_.fixed) {
      RowState& s = state(f.node);
      s.decided = true;
      s.fixed[static_cast<std::size_t>(f.column)] = true;
      entry(f.node, f.column) = f.value;
      if (f.value == 0.0f) s.zero_mask |= 1 << f.column;
    }
  }

  // Takes `count` undecided external rows from the regions in turn, a run
  // of neighbouring nodes from a drawn start in each, and gives them the
  // zero mask; the rest, if any, from all undecided external rows.
  void take(int count, const std::vector<int>& regions, int mask, Rng& rng) {
    auto eligible = [&](int p) {
      const Node& x = m_.node(p);
      return x.loaded && !internal_role(x.role) && !state(p).decided;
    };
    auto region_nodes = [](int region) {
      std::vector<int> v;
      if (region < 0) {
        for (int p = 819; p <= 910; ++p) v.push_back(p);
      } else {
        for (int p = 101 * region + 1; p <= 101 * region + 101; ++p) v.push_back(p);
      }
      return v;
    };
    std::vector<int> order;
    for (int r : regions) {
      const std::vector<int> v = region_nodes(r);
      const std::size_t start = rng.below(v.size());
      for (std::size_t k = 0; k < v.size(); ++k) order.push_back(v[(start + k) % v.size()]);
    }
    for (int p = 1; p <= d_.load_rows(); ++p) order.push_back(p);
    for (int p : order) {
      if (count == 0) break;
      if (!eligible(p)) continue;
      state(p).decided = true;
      state(p).zero_mask = mask;
      --count;
    }
    if (count != 0)
      throw std::runtime_error(d_.name + ": too few rows for the zero entries of the load table");
  }

  void choose_zero_rows() {
    Rng rng = Rng::derive(d_.seed, kZeroRows);
    int all_zero = 0;
    std::array<int, 3> zeros{};
    for (const RowState& s : rows_) {
      if (s.zero_mask == 7) ++all_zero;
      for (int c = 0; c < 3; ++c)
        if (s.zero_mask & (1 << c)) ++zeros[static_cast<std::size_t>(c)];
    }
    const int more = d_.zero_rows - all_zero;
    if (more < 0) throw std::runtime_error(d_.name + ": more zero rows than the load table allows");
    take(more, d_.zero_regions.all_zero, 7, rng);
    const std::vector<int>* regions[3] = {&d_.zero_regions.qs_zero, &d_.zero_regions.qa_zero,
                                          &d_.zero_regions.qe_zero};
    for (int c = 0; c < 3; ++c) {
      const int need = d_.zero_entries[static_cast<std::size_t>(c)] - d_.zero_rows -
                       (zeros[static_cast<std::size_t>(c)] - all_zero);
      if (need < 0) throw std::runtime_error(d_.name + ": more zero entries than the load table allows");
      take(need, *regions[c], 1 << c, rng);
    }
  }

  const Scales& scales(const Node& x) const {
    switch (x.role) {
      case Role::Radiator:
        return d_.radiator_scale;
      case Role::Appendage:
        return d_.appendage_scale;
      default:
        return d_.panel_scale;
    }
  }

  float max_of(int c) const {
    for (const FixedEntry& f : d_.fixed)
      if (f.column == c && f.node == d_.max_node[static_cast<std::size_t>(c)]) return f.value;
    throw std::runtime_error(d_.name + ": no maximum given for a column");
  }

  // Loads of every entry that is neither zero nor bound: a node's exposure
  // (most nodes see a fair share of their face's flux, some only grazing
  // amounts) times its face's share of each flux and a spread per entry.
  void draw_values() {
    Rng rng = Rng::derive(d_.seed, kValues);
    std::array<std::array<double, 3>, 8> face_share{};
    for (auto& f : face_share)
      for (double& s : f) s = rng.uniform(0.3, 1.0);
    const double floor = 2.0 * static_cast<double>(d_.smallest);
    for (int p = 1; p <= d_.load_rows(); ++p) {
      const RowState& s = state(p);
      const Node& x = m_.node(p);
      if (s.zero_mask == 7 || !x.loaded) continue;
      const bool grazing = !internal_role(x.role) && rng.unit() < 0.15;
      const double exposure = grazing ? decades(rng, -9, -3) : rng.uniform(0.02, 1.0);
      for (int c = 0; c < 3; ++c) {
        const double spread = rng.uniform(0.4, 1.0);
        if ((s.zero_mask & (1 << c)) || s.fixed[static_cast<std::size_t>(c)]) continue;
        double v;
        if (internal_role(x.role)) {
          v = decades(rng, -2, -1) * spread;  // small loads through openings
        } else {
          const double share =
              x.face >= 0 ? face_share[static_cast<std::size_t>(x.face)][static_cast<std::size_t>(c)] : 1.0;
          v = scales(x)[static_cast<std::size_t>(c)] * share * exposure * spread;
        }
        v = std::min(v, 0.9 * static_cast<double>(max_of(c)));
        v = std::max(v, floor);
        entry(p, c) = round7(v);
      }
    }
  }

  bool drawn(int p, int c) {
    const RowState& s = state(p);
    return m_.node(p).loaded && !(s.zero_mask & (1 << c)) && !s.fixed[static_cast<std::size_t>(c)];
  }

  void place_smallest() {
    Rng rng = Rng::derive(d_.seed, kSmallest);
    for (;;) {
      const int p = 1 + static_cast<int>(rng.below(static_cast<uint64_t>(d_.load_rows())));
      const int c = static_cast<int>(rng.below(3));
      if (!drawn(p, c) || internal_role(m_.node(p).role)) continue;
      entry(p, c) = d_.smallest;
      smallest_at_ = {p, c};
      return;
    }
  }

  // Copies entries of the other model's table into this one at the same
  // row and column, then moves every other entry that happens to be equal.
  void share_entries() {
    Deliverable other;
    other.d = &deliverable(d_.shares_with);
    build_nodes(other);
    build_load_table(other);
    if (other.load_table.size() != m_.load_table.size())
      throw std::runtime_error(d_.name + ": shares entries with a table of another size");
    Rng rng = Rng::derive(d_.seed, kShared);
    std::set<std::pair<int, int>> shared;
    const double floor = 2.0 * static_cast<double>(d_.smallest);
    while (static_cast<int>(shared.size()) < d_.shared_entries) {
      const int p = 1 + static_cast<int>(rng.below(static_cast<uint64_t>(d_.load_rows())));
      const int c = static_cast<int>(rng.below(3));
      const float v = other.load_table[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(c)];
      if (!drawn(p, c) || std::make_pair(p, c) == smallest_at_ || v == 0.0f) continue;
      if (static_cast<double>(v) < floor || static_cast<double>(v) >= 0.9 * static_cast<double>(max_of(c)))
        continue;
      entry(p, c) = v;
      shared.insert({p, c});
    }
    for (int p = 1; p <= d_.load_rows(); ++p)
      for (int c = 0; c < 3; ++c) {
        const float v = other.load_table[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(c)];
        if (v == 0.0f || entry(p, c) != v || shared.count({p, c})) continue;
        if (!drawn(p, c) || std::make_pair(p, c) == smallest_at_)
          throw std::runtime_error(d_.name + ": a bound entry equals the shared table's");
        entry(p, c) = round7(static_cast<double>(v) * 1.000002);
      }
  }

  Deliverable& m_;
  const Description& d_;
  std::vector<RowState> rows_;
  std::pair<int, int> smallest_at_{0, 0};
};

}  // namespace

void build_load_table(Deliverable& m) { LoadTableBuilder(m).run(); }

void build_position_table(Deliverable& m) {
  const Description& d = *m.d;
  const int n = static_cast<int>(m.loaded.size());
  m.position.assign(m.loaded.size(), 0);
  std::vector<bool> taken(static_cast<std::size_t>(n + 1), false);
  for (const auto& [node, k] : d.position_fixed) {
    const auto it = std::lower_bound(m.loaded.begin(), m.loaded.end(), node);
    if (it == m.loaded.end() || *it != node || k < 1 || k > n || taken[static_cast<std::size_t>(k)])
      throw std::runtime_error(d.name + ": a telling row of the position table does not fit");
    m.position[static_cast<std::size_t>(it - m.loaded.begin())] = k;
    taken[static_cast<std::size_t>(k)] = true;
  }
  std::vector<int> free;
  for (int k = 1; k <= n; ++k)
    if (!taken[static_cast<std::size_t>(k)]) free.push_back(k);
  Rng rng(d.position_seed);
  for (std::size_t i = free.size(); i > 1; --i) std::swap(free[i - 1], free[rng.below(i)]);
  std::size_t next = 0;
  for (int& k : m.position)
    if (k == 0) k = free[next++];
}

}  // namespace tnet::modelgen
