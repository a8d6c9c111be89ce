#include "modelgen/checks.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <sstream>

#include "modelgen/layout.hpp"
#include "modelgen/network.hpp"
#include "modelgen/orbit.hpp"

namespace tnet::modelgen {

namespace {

class Checker {
 public:
  Checker(const Deliverable& m, CheckReport& r) : m_(m), d_(*m.d), r_(r) {}

  void fail(const std::string& what) { r_.failures.push_back(d_.name + ": " + what); }
  template <class... T>
  void expect(bool ok, T&&... what) {
    if (ok) return;
    std::ostringstream s;
    (s << ... << what);
    fail(s.str());
  }

  void counts(const std::array<int, 41>& flags) {
    for (int w = 1; w <= 41; ++w)
      expect(flags[static_cast<std::size_t>(w - 1)] == d_.flags[static_cast<std::size_t>(w - 1)],
             "FLAGS word ", w, " of the file is ", flags[static_cast<std::size_t>(w - 1)],
             ", the program has ", d_.flags[static_cast<std::size_t>(w - 1)]);
    expect(m_.n() == d_.nodes(), "thermal nodes ", m_.n());
    expect(static_cast<int>(m_.gl.size()) == d_.gl_count(), "GL conductors ", m_.gl.size());
    expect(static_cast<int>(m_.gr.size()) == d_.gr_count(), "GR conductors ", m_.gr.size());
    const int n = static_cast<int>(m_.loaded.size());
    expect(n == d_.loaded(), "loaded nodes ", n);
    expect(3 * n + 1 + static_cast<int>(m_.intrp1.size()) == d_.arrays(), "arrays");
    for (std::size_t i = 1; i < m_.nodes.size(); ++i)
      expect(m_.nodes[i].user > m_.nodes[i - 1].user, "user numbers do not rise at position ", i + 1);
    for (const auto* list : {&m_.gl, &m_.gr})
      for (std::size_t i = 0; i < list->size(); ++i) {
        const Conductor& c = (*list)[i];
        expect(c.a < c.b && c.a >= 1 && c.b <= m_.n() && c.value > 0.0, "conductor ", c.a, "-", c.b);
        if (i > 0) {
          const Conductor& p = (*list)[i - 1];
          expect(p.a < c.a || (p.a == c.a && p.b < c.b), "conductors out of order at ", c.a, "-", c.b);
        }
      }
  }

  void load_table() {
    const int rows = d_.load_rows();
    expect(static_cast<int>(m_.load_table.size()) == rows, "load table rows ", m_.load_table.size());
    std::array<int, 3> zeros{};
    int zero_rows = 0;
    float smallest = 0;
    std::array<float, 3> largest{};
    std::array<int, 3> largest_at{};
    for (int p = 1; p <= rows; ++p) {
      const LoadRow& row = m_.load_table[static_cast<std::size_t>(p - 1)];
      bool all = true;
      for (int c = 0; c < 3; ++c) {
        const float v = row[static_cast<std::size_t>(c)];
        expect(v >= 0.0f, "negative load in row ", p);
        if (v == 0.0f) {
          ++zeros[static_cast<std::size_t>(c)];
          continue;
        }
        all = false;
        if (smallest == 0.0f || v < smallest) smallest = v;
        if (v > largest[static_cast<std::size_t>(c)]) {
          largest[static_cast<std::size_t>(c)] = v;
          largest_at[static_cast<std::size_t>(c)] = p;
        } else if (v == largest[static_cast<std::size_t>(c)]) {
          largest_at[static_cast<std::size_t>(c)] = -1;  // not a unique maximum
        }
      }
      if (all) ++zero_rows;
      if (!m_.node(p).loaded) expect(all, "row ", p, " of a node without orbit tables is not zero");
    }
    for (int c = 0; c < 3; ++c) {
      expect(zeros[static_cast<std::size_t>(c)] == d_.zero_entries[static_cast<std::size_t>(c)],
             "zero entries in column ", c + 1, ": ", zeros[static_cast<std::size_t>(c)]);
      expect(largest_at[static_cast<std::size_t>(c)] == d_.max_node[static_cast<std::size_t>(c)],
             "maximum of column ", c + 1, " at row ", largest_at[static_cast<std::size_t>(c)]);
    }
    expect(zero_rows == d_.zero_rows, "all-zero rows: ", zero_rows);
    expect(smallest == d_.smallest, "smallest non-zero entry ", smallest);
    for (const FixedEntry& f : d_.fixed)
      expect(
          m_.load_table[static_cast<std::size_t>(f.node - 1)][static_cast<std::size_t>(f.column)] == f.value,
          "bound entry of row ", f.node, " column ", f.column + 1);
  }

  void position_table() {
    const std::size_t n = m_.loaded.size();
    std::vector<bool> seen(n + 1, false);
    expect(m_.position.size() == n, "position table rows");
    for (int k : m_.position) {
      expect(k >= 1 && k <= static_cast<int>(n) && !seen[static_cast<std::size_t>(k)], "table position ", k);
      if (k >= 1 && k <= static_cast<int>(n)) seen[static_cast<std::size_t>(k)] = true;
    }
    for (const auto& [node, k] : d_.position_fixed) {
      const auto it = std::lower_bound(m_.loaded.begin(), m_.loaded.end(), node);
      expect(it != m_.loaded.end() && *it == node &&
                 m_.position[static_cast<std::size_t>(it - m_.loaded.begin())] == k,
             "telling row ", node, " -> ", k);
    }
  }

  void orbit_tables() {
    const std::vector<double>& t = m_.orbit_time;
    expect(t.size() == kTablePoints && t.front() == 0.0 && t.back() == kPeriod, "orbit time array ends");
    for (std::size_t i = 1; i < t.size(); ++i) expect(t[i] > t[i - 1], "orbit time array does not rise");
    for (std::size_t i = 0; i < m_.loaded.size(); ++i) {
      const int p = m_.loaded[i];
      for (int c = 0; c < 3; ++c) {
        const std::vector<double>& y = m_.orbit[i][static_cast<std::size_t>(c)];
        const float entry = m_.load_table[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(c)];
        expect(y.size() == kTablePoints && y.front() == y.back(), "orbit table of node ", p,
               " is not periodic");
        const bool nonnegative = std::all_of(y.begin(), y.end(), [](double v) { return v >= 0.0; });
        expect(nonnegative, "negative orbit load at node ", p);
        if (entry == 0.0f) {
          expect(std::all_of(y.begin(), y.end(), [](double v) { return v == 0.0; }), "node ", p,
                 " has a zero entry but not a zero table");
        } else {
          expect(static_cast<float>(orbit_mean(t, y)) == entry, "orbit mean of node ", p, " column ", c + 1);
        }
      }
    }
    for (const auto& a : m_.intrp1) {
      expect(a.size() == kTablePoints && a.front().first < 0.0 && a.back().first >= kTimeEnd &&
                 a.front().second == a.back().second,
             "an INTRP1 array's ends");
      for (std::size_t i = 1; i < a.size(); ++i)
        expect(a[i].first > a[i - 1].first, "INTRP1 x values do not rise");
    }
  }

  void nodes() {
    const Layout L(d_);
    for (int p = 1; p <= m_.n(); ++p) {
      const Node& x = m_.node(p);
      expect(x.type == (x.role == Role::Space ? 'B' : 'D'), "type of node ", p);
      if (x.type == 'D') expect(x.T == 20.0, "start temperature of node ", p);
    }
    expect(m_.node(L.cold).user == 1240 && m_.node(L.space).C == 0.0 && m_.node(L.space).T == -269.15,
           "cold interface or space");
    // The INITIAL block's internal loads and VARIABLES1's INTRP1 loads go to
    // boxes and units, nodes without orbit tables.
    for (const auto& [p, q] : d_.initial_qint)
      expect(m_.node(p).role == Role::Box || m_.node(p).role == Role::Unit, "INITIAL load on node ", p);
    for (const auto& [p, a] : d_.intrp1)
      expect(
          m_.node(p).role == Role::Unit && a > 3 * static_cast<int>(m_.loaded.size()) + 1 && a <= d_.arrays(),
          "INTRP1 load on node ", p, " from array ", a);
  }

  void capacitances(const NodeConductance& g) {
    for (int p = 1; p <= m_.n(); ++p) {
      const Node& x = m_.node(p);
      if (x.type != 'D') continue;
      const auto i = static_cast<std::size_t>(p - 1);
      const double floor = kFloorSeconds * g.hot[i], esc = escape_conductance(g, p);
      const double slack = 1e-12 * x.C;
      expect(x.C + slack >= floor && x.C + slack >= kTauMin * esc &&
                 x.C <= std::max(floor, kTauMax * esc) + slack,
             "capacitance of node ", p, " (", x.C, ") outside the rule");
    }
  }

  void groups() {
    for (const NodeGroup& grp : kNodeGroups) {
      int count = 0;
      double cap = 0;
      std::array<double, 4> loads{};  // QS, QA, QE peaks over the orbit, QI
      for (int p = 1; p <= m_.n(); ++p) {
        const Node& x = m_.node(p);
        if (x.user < grp.first_user || x.user > grp.last_user) continue;
        ++count;
        cap += x.C;
        const auto it = std::lower_bound(m_.loaded.begin(), m_.loaded.end(), p);
        if (it != m_.loaded.end() && *it == p)
          for (int c = 0; c < 3; ++c) {
            const auto& y =
                m_.orbit[static_cast<std::size_t>(it - m_.loaded.begin())][static_cast<std::size_t>(c)];
            loads[static_cast<std::size_t>(c)] += *std::max_element(y.begin(), y.end());
          }
        for (const auto& [q, v] : d_.initial_qint)
          if (q == p) loads[3] += std::fabs(v);
      }
      for (std::size_t a = 0; a < m_.intrp1.size(); ++a) {
        const int p = d_.intrp1[a].first;
        if (m_.node(p).user < grp.first_user || m_.node(p).user > grp.last_user) continue;
        double top = 0;
        for (const auto& pt : m_.intrp1[a]) top = std::max(top, std::fabs(pt.second));
        loads[3] += top;
      }
      expect(count > 0 && count < m_.n(), "group ", grp.name, " is not a proper subset");
      expect(std::fabs(cap) < kGroupTotalLimit, "group ", grp.name, " capacitance total ", cap);
      for (double l : loads) expect(l < kGroupTotalLimit, "group ", grp.name, " load total ", l);
    }
  }

  void radiation_share(const NodeConductance& g) {
    for (int p = 1; p <= m_.n(); ++p) {
      if (m_.boundary(p)) continue;
      const auto i = static_cast<std::size_t>(p - 1);
      const double share = g.radiation_between_diffusion[i] / g.hot[i];
      r_.largest_radiation_share = std::max(r_.largest_radiation_share, share);
      expect(share <= kRadiationShareLimit, "radiation between diffusion nodes at node ", p, " is ", share,
             " of its conductance");
    }
  }

  // Groups of diffusion nodes joined by GL only: each needs a GR conductor
  // or a GL to a boundary node, or the steady-state matrix is singular.
  void gl_groups() {
    std::vector<int> parent(static_cast<std::size_t>(m_.n() + 1));
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int a) {
      while (parent[static_cast<std::size_t>(a)] != a)
        a = parent[static_cast<std::size_t>(a)] =
            parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(a)])];
      return a;
    };
    std::vector<bool> anchored(static_cast<std::size_t>(m_.n() + 1), false);
    for (const Conductor& c : m_.gl) {
      const bool ba = m_.boundary(c.a), bb = m_.boundary(c.b);
      if (ba || bb) {
        anchored[static_cast<std::size_t>(ba ? c.b : c.a)] = true;
      } else {
        parent[static_cast<std::size_t>(root(c.a))] = root(c.b);
      }
    }
    for (const Conductor& c : m_.gr)
      anchored[static_cast<std::size_t>(c.a)] = anchored[static_cast<std::size_t>(c.b)] = true;
    std::vector<bool> group_anchored(static_cast<std::size_t>(m_.n() + 1), false);
    for (int p = 1; p <= m_.n(); ++p)
      if (!m_.boundary(p) && anchored[static_cast<std::size_t>(p)])
        group_anchored[static_cast<std::size_t>(root(p))] = true;
    for (int p = 1; p <= m_.n(); ++p)
      if (!m_.boundary(p))
        expect(group_anchored[static_cast<std::size_t>(root(p))], "node ", p,
               " is in a group tied only by GL");
  }

  void slowest_mode() {
    r_.slow = modelgen::slowest_mode(mode_network(m_, kColdLinearisation));
    expect(r_.slow.ok, "slowest mode: ", r_.slow.error);
    expect(r_.slow.upper <= kSlowestModeLimit, "slowest mode 1/lambda up to ", r_.slow.upper, " s");
  }

  // Orbit-mean temperature of each loaded external node from its own loads
  // and its conductor to space alone (a report, not a check).
  void alone_temperatures() {
    r_.alone_T_min = 1e9;
    r_.alone_T_max = 0;
    for (int p : m_.loaded) {
      const Node& x = m_.node(p);
      if (x.area_eps <= 0) continue;
      const LoadRow& row = m_.load_table[static_cast<std::size_t>(p - 1)];
      const double q =
          static_cast<double>(row[0]) + static_cast<double>(row[1]) + static_cast<double>(row[2]);
      if (q < 0.5) continue;  // nodes with almost no load take their neighbours' temperature
      const double T = std::pow(q / (kStefan * x.area_eps), 0.25);
      r_.alone_T_min = std::min(r_.alone_T_min, T);
      r_.alone_T_max = std::max(r_.alone_T_max, T);
      if (T < kTabs - 60 || T > kTabs + 60) ++r_.alone_outside;
    }
  }

 private:
  const Deliverable& m_;
  const Description& d_;
  CheckReport& r_;
};

}  // namespace

LinearNetwork mode_network(const Deliverable& m, double T) {
  LinearNetwork net;
  for (int p = 1; p <= m.n(); ++p) {
    net.C.push_back(m.node(p).C);
    net.fixed.push_back(m.boundary(p));
  }
  for (const Conductor& c : m.gl) net.links.push_back({c.a - 1, c.b - 1, c.value});
  for (const Conductor& c : m.gr) net.links.push_back({c.a - 1, c.b - 1, linearised(c.value, T)});
  return net;
}

CheckReport check(const Deliverable& m, const std::array<int, 41>& flags) {
  CheckReport r;
  Checker k(m, r);
  k.counts(flags);
  k.nodes();
  k.load_table();
  k.position_table();
  k.orbit_tables();
  const NodeConductance g = node_conductances(m);
  k.capacitances(g);
  k.groups();
  k.radiation_share(g);
  k.gl_groups();
  k.alone_temperatures();
  k.slowest_mode();
  return r;
}

}  // namespace tnet::modelgen
