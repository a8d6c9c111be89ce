// The conductors and capacitances of a deliverable.
//
// GL: the panel grids of the eight faces with their inserts and edge joints,
// the radiators' grids and mounts, the appendages' chains and hinges, the
// boxes' mounts on the radiators, the structure chain tied to the cold
// interface at several points and to the faces' inserts, the units and the
// harness tied to the structure; then diagonal links in the panel grids
// until the count is exact.
//
// GR: every external node to space, sized against its loads; every internal
// node to the inner faces of all panel nodes; pairs of panel nodes of
// different faces inside the enclosure until the count is exact. Radiation
// between diffusion nodes is kept to a small share of each node's total
// conductance.
//
// C: max(20 s x the node's total conductance, tau x its conductance to
// boundary nodes), radiation linearised at the hottest temperature expected
// for the first and at -60 C for the second; an internal node without
// conductors to a boundary node takes a fifth of its total conductance.
#include "modelgen/network.hpp"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "modelgen/deliverable.hpp"
#include "modelgen/layout.hpp"
#include "modelgen/rng.hpp"

namespace tnet::modelgen {

namespace {

enum Purpose : uint64_t { kGl = 21, kSpace = 22, kInternal = 23, kPanelPairs = 24, kCapacitance = 25 };

// Share of a node's conductance (at the hot linearisation) given to
// radiation towards other diffusion nodes; the check allows a fifth.
constexpr double kRadiationShare = 0.1;

bool external(Role r) {
  return r == Role::Panel || r == Role::Insert || r == Role::Radiator || r == Role::Appendage;
}
bool internal(Role r) {
  return r == Role::Box || r == Role::Structure || r == Role::ColdInterface || r == Role::Unit ||
         r == Role::Harness;
}

class NetworkBuilder {
 public:
  explicit NetworkBuilder(Deliverable& m) : m_(m), d_(*m.d), L_(d_) {}

  void run() {
    build_gl();
    size_space_conductors();
    build_gr();
    std::sort(m_.gl.begin(), m_.gl.end(), by_pair);
    std::sort(m_.gr.begin(), m_.gr.end(), by_pair);
    assign_capacitances(m_);
  }

 private:
  static bool by_pair(const Conductor& x, const Conductor& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }
  static uint64_t key(int a, int b) {
    if (a > b) std::swap(a, b);
    return static_cast<uint64_t>(a) << 32 | static_cast<uint32_t>(b);
  }

  void add(std::vector<Conductor>& list, std::unordered_set<uint64_t>& keys, int a, int b, double g) {
    if (a == b || !keys.insert(key(a, b)).second)
      throw std::runtime_error(d_.name + ": conductor " + std::to_string(a) + "-" + std::to_string(b) +
                               " twice");
    list.push_back({std::min(a, b), std::max(a, b), g});
  }
  void gl(int a, int b, double g) { add(m_.gl, gl_keys_, a, b, g * rng_.uniform(0.8, 1.2)); }

  // A structure node near chain index s that is not the cold interface.
  int structure_near(int s) const {
    int p = L_.structure(std::min(s, L_.structure_count - 1));
    return p == L_.cold ? p + 1 : p;
  }

  void build_gl() {
    rng_ = Rng::derive(d_.seed, kGl);
    for (int f = 0; f < Layout::kFaces; ++f) {
      for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
          if (c < 9) gl(Layout::panel(f, r, c), Layout::panel(f, r, c + 1), 0.15);
          if (r < 9) gl(Layout::panel(f, r, c), Layout::panel(f, r + 1, c), 0.15);
        }
      for (int r = 4; r <= 5; ++r)
        for (int c = 4; c <= 5; ++c) gl(Layout::insert(f), Layout::panel(f, r, c), 0.3);
      for (int r = 0; r < 10; ++r)
        gl(Layout::panel(f, r, 9), Layout::panel((f + 1) % Layout::kFaces, r, 0), 0.05);
    }
    for (int q = 0; q < 4; ++q) {
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) {
          if (c < 4) gl(Layout::radiator(q, r, c), Layout::radiator(q, r, c + 1), 0.4);
          if (r < 3) gl(Layout::radiator(q, r, c), Layout::radiator(q, r + 1, c), 0.4);
        }
      const int f = Layout::radiator_face(q);
      gl(Layout::radiator(q, 0, 0), Layout::panel(f, 2, 2), 0.1);
      gl(Layout::radiator(q, 0, 4), Layout::panel(f, 2, 7), 0.1);
      gl(Layout::radiator(q, 3, 0), Layout::panel(f, 7, 2), 0.1);
      gl(Layout::radiator(q, 3, 4), Layout::panel(f, 7, 7), 0.1);
    }
    for (int i = 0; i < 10; ++i) {
      const int q = i % 4, k = i / 4;
      gl(Layout::box(i), Layout::radiator(q, k, 1), 0.6);
      gl(Layout::box(i), Layout::radiator(q, k + 1, 3), 0.6);
    }
    for (int i = 0; i < 5; ++i) {
      gl(Layout::appendage(i), Layout::appendage(i + 1), 0.3);
      gl(Layout::appendage(6 + i), Layout::appendage(7 + i), 0.5);
    }
    gl(Layout::appendage(0), Layout::insert(0), 0.05);
    gl(Layout::appendage(6), Layout::insert(4), 0.05);

    const int ns = L_.structure_count, cold_s = L_.cold - L_.structure_first;
    for (int s = 0; s + 1 < ns; ++s) gl(L_.structure(s), L_.structure(s + 1), 1.0);
    for (int s = 2; s < ns; s += 4)
      if (std::abs(s - cold_s) > 1) gl(L_.structure(s), L_.cold, 0.5);
    for (int f = 0; f < Layout::kFaces; ++f) {
      gl(Layout::insert(f), structure_near(f * ns / 8), 0.2);
      gl(Layout::insert(f), structure_near(f * ns / 8 + ns / 16), 0.2);
    }
    for (int i = 0; i < 7; ++i) {
      gl(L_.unit(i), structure_near(5 + 9 * i), 0.4);
      gl(L_.unit(i), structure_near(9 + 9 * i), 0.4);
    }
    for (int s : {3, 23, 43, 63}) gl(L_.harness, structure_near(s), 0.1);

    // Diagonals of the panel grids until the count is exact.
    std::vector<std::pair<int, int>> diagonals;
    for (int f = 0; f < Layout::kFaces; ++f)
      for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
          diagonals.emplace_back(Layout::panel(f, r, c), Layout::panel(f, r + 1, c + 1));
          diagonals.emplace_back(Layout::panel(f, r, c + 1), Layout::panel(f, r + 1, c));
        }
    const int need = d_.gl_count() - static_cast<int>(m_.gl.size());
    if (need < 0 || need > static_cast<int>(diagonals.size()))
      throw std::runtime_error(d_.name + ": the GL count cannot be met with panel diagonals");
    for (std::size_t i = diagonals.size(); i > 1; --i) std::swap(diagonals[i - 1], diagonals[rng_.below(i)]);
    for (int i = 0; i < need; ++i)
      gl(diagonals[static_cast<std::size_t>(i)].first, diagonals[static_cast<std::size_t>(i)].second, 0.05);
  }

  double gl_sum(int p) const {
    double s = 0.0;
    for (const Conductor& c : m_.gl)
      if (c.a == p || c.b == p) s += c.value;
    return s;
  }

  // A x eps of each external node's conductor to space: its orbit-mean loads
  // (and, on a radiator, its share of the boxes' dissipation) alone would
  // hold it at a target temperature; panels stay between 0.01 and 0.1 m2.
  void size_space_conductors() {
    Rng rng = Rng::derive(d_.seed, kSpace);
    std::array<double, 4> box_heat{};
    for (const auto& [p, q] : d_.initial_qint)
      if (m_.node(p).role == Role::Box) box_heat[static_cast<std::size_t>(m_.node(p).index % 4)] += q;
    for (Node& x : m_.nodes) {
      if (!external(x.role)) continue;
      const int p = static_cast<int>(&x - m_.nodes.data()) + 1;
      const LoadRow& row = m_.load_table[static_cast<std::size_t>(p - 1)];
      double q = static_cast<double>(row[0]) + static_cast<double>(row[1]) + static_cast<double>(row[2]);
      double lo = 0.002, hi = 1e9, T = rng.uniform(243.15, 303.15);
      if (x.role == Role::Panel || x.role == Role::Insert) {
        hi = 0.1;
      } else if (x.role == Role::Radiator) {
        q += box_heat[static_cast<std::size_t>(x.index / 20)] / 20.0;
        lo = 0.005;
        T = rng.uniform(253.15, 293.15);
      } else if (q > 1000.0) {
        T = 330.0;  // a large solar array runs warm
      }
      x.target_T = T;
      x.area_eps = std::clamp(q / (kStefan * T * T * T * T), lo, hi);
    }
  }

  void build_gr() {
    std::unordered_set<uint64_t> keys;
    auto gr = [&](int a, int b, double g) { add(m_.gr, keys, a, b, g); };
    for (int p = 1; p <= m_.n(); ++p)
      if (external(m_.node(p).role)) gr(p, L_.space, m_.node(p).area_eps);

    // Internal nodes to the inner faces of every panel node: a radiating
    // area that keeps their radiation to a small share of their conduction,
    // spread over the panels by weight.
    Rng rng = Rng::derive(d_.seed, kInternal);
    const double hot = linearised(1.0, kHotLinearisation);
    std::vector<double> weight(809, 0.0), inner(809, 0.0);
    for (int j = 1; j <= 808; ++j) weight[static_cast<std::size_t>(j)] = rng.uniform(0.5, 1.5);
    for (int p = 1; p <= m_.n(); ++p) {
      if (!internal(m_.node(p).role)) continue;
      const double area = kRadiationShare * gl_sum(p) / hot;
      std::vector<double> w(809, 0.0);
      double total = 0.0;
      for (int j = 1; j <= 808; ++j)
        total += w[static_cast<std::size_t>(j)] =
            weight[static_cast<std::size_t>(j)] * rng.uniform(0.75, 1.25);
      for (int j = 1; j <= 808; ++j) {
        const double g = area * w[static_cast<std::size_t>(j)] / total;
        gr(j, p, g);
        inner[static_cast<std::size_t>(j)] += g;
      }
    }

    // Pairs of panel nodes of different faces, each pair's value within the
    // budget of both ends.
    const int need = d_.gr_count() - static_cast<int>(m_.gr.size());
    if (need < 0)
      throw std::runtime_error(d_.name + ": the GR count is below the space and internal conductors");
    Rng pr = Rng::derive(d_.seed, kPanelPairs);
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> degree(809, 0);
    while (static_cast<int>(pairs.size()) < need) {
      const int a = 1 + static_cast<int>(pr.below(808)), b = 1 + static_cast<int>(pr.below(808));
      if ((a - 1) / 101 == (b - 1) / 101 || !keys.insert(key(a, b)).second) continue;
      pairs.emplace_back(std::min(a, b), std::max(a, b));
      ++degree[static_cast<std::size_t>(a)];
      ++degree[static_cast<std::size_t>(b)];
    }
    std::vector<double> budget(809, 0.0);
    for (int j = 1; j <= 808; ++j) {
      const double total = gl_sum(j) + linearised(m_.node(j).area_eps, kHotLinearisation);
      const double room = kRadiationShare * total / hot - inner[static_cast<std::size_t>(j)];
      budget[static_cast<std::size_t>(j)] = std::max(room, 1e-3 * kRadiationShare * total / hot);
    }
    for (const auto& [a, b] : pairs) {
      const double ga = budget[static_cast<std::size_t>(a)] / degree[static_cast<std::size_t>(a)];
      const double gb = budget[static_cast<std::size_t>(b)] / degree[static_cast<std::size_t>(b)];
      m_.gr.push_back({a, b, pr.uniform(0.5, 1.0) * std::min(ga, gb)});
    }
  }

  Deliverable& m_;
  const Description& d_;
  Layout L_;
  Rng rng_{0};
  std::unordered_set<uint64_t> gl_keys_;
};

}  // namespace

NodeConductance node_conductances(const Deliverable& m) {
  NodeConductance g;
  const auto n = static_cast<std::size_t>(m.n());
  g.hot.assign(n, 0.0);
  g.cold.assign(n, 0.0);
  g.escape.assign(n, 0.0);
  g.radiation_between_diffusion.assign(n, 0.0);
  auto add = [&](int a, int b, double hot, double cold, bool radiative) {
    for (auto [p, q] : {std::pair{a, b}, std::pair{b, a}}) {
      const auto i = static_cast<std::size_t>(p - 1);
      g.hot[i] += hot;
      g.cold[i] += cold;
      if (m.boundary(q)) g.escape[i] += cold;
      if (radiative && !m.boundary(q)) g.radiation_between_diffusion[i] += hot;
    }
  };
  for (const Conductor& c : m.gl) add(c.a, c.b, c.value, c.value, false);
  for (const Conductor& c : m.gr)
    add(c.a, c.b, linearised(c.value, kHotLinearisation), linearised(c.value, kColdLinearisation), true);
  return g;
}

double escape_conductance(const NodeConductance& g, int position) {
  const auto i = static_cast<std::size_t>(position - 1);
  return g.escape[i] > 0.0 ? g.escape[i] : g.cold[i] / 5.0;
}

void assign_capacitances(Deliverable& m) {
  const NodeConductance g = node_conductances(m);
  Rng rng = Rng::derive(m.d->seed, kCapacitance);
  for (int p = 1; p <= m.n(); ++p) {
    Node& x = m.node(p);
    if (x.type != 'D') {
      x.C = 0.0;
      continue;
    }
    x.tau = external(x.role) ? rng.uniform(500.0, 1000.0) : rng.uniform(300.0, 600.0);
    x.C = std::max(kFloorSeconds * g.hot[static_cast<std::size_t>(p - 1)], x.tau * escape_conductance(g, p));
  }
}

void build_network(Deliverable& m) { NetworkBuilder(m).run(); }

}  // namespace tnet::modelgen
