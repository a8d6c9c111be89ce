#include "models.hpp"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

namespace tnet::test::convergence {
namespace {

// a at ta, b at tb, linear between and constant outside.
double ramp(double x, double ta, double a, double tb, double b) {
  if (x <= ta) return a;
  if (x >= tb) return b;
  return a + (b - a) * (x - ta) / (tb - ta);
}

double band(const CapLaw& law, double temp) {
  if (temp <= law.t1) return ramp(temp, law.t1 - 1.0, law.c1, law.t1, law.c2);
  if (temp <= law.t2) return law.c2;
  return ramp(temp, law.t2, law.c2, law.t2 + 1.0, law.c1);
}

// Where in its period an orbit table starts to fall to the eclipse: two
// thirds of the period less 300 s (an event time of an OrbitStep table).
double fall_of(const Periodic& p) { return 2.0 * p.period / 3.0 - 300.0; }

// The profile at t; `side` decides the step of an OrbitStep table at its
// event time.
double periodic_load(const Periodic& p, double t, double side) {
  const double s = std::fmod(t, p.period);
  if (p.kind == Periodic::Kind::Triangle) return p.peak * (1.0 - std::abs(2.0 * s / p.period - 1.0));
  const double fall = fall_of(p);
  if (p.kind == Periodic::Kind::OrbitStep) {
    if (std::fmod(side, p.period) >= fall) return 0.0;
    return s < 300.0 ? p.peak * s / 300.0 : p.peak;
  }
  if (s < 300.0) return p.peak * s / 300.0;
  if (s < fall) return p.peak;
  if (s < fall + 300.0) return p.peak * (fall + 300.0 - s) / 300.0;
  return 0.0;
}

}  // namespace

std::vector<double> Model::events() const {
  std::vector<double> t;
  for (const CapStep& c : cap_steps) t.push_back(c.time);
  for (const Switch& s : switches) {
    t.push_back(s.from);
    t.push_back(s.to);
  }
  for (const LoadStep& l : load_steps) t.push_back(l.time);
  for (const Hold& h : holds) t.push_back(h.until);
  for (const Periodic& p : periodic)
    if (p.kind == Periodic::Kind::OrbitStep)
      for (double from = 0.0; from < end; from += p.period) t.push_back(from + fall_of(p));
  std::erase_if(t, [&](double x) { return x <= 0.0 || x >= end; });
  std::sort(t.begin(), t.end());
  t.erase(std::unique(t.begin(), t.end()), t.end());
  return t;
}

std::vector<double> Model::output_times() const {
  std::vector<double> t;
  for (int k = 0;; ++k) {
    const double x = std::min(k * outint, end);
    t.push_back(x);
    if (x >= end) break;
  }
  return t;
}

double Model::capacitance(int i, double temp, double side) const {
  double c = nodes[static_cast<std::size_t>(i)].cap;
  for (const CapLaw& law : cap_laws)
    if (law.node == i)
      c = law.kind == CapLaw::Kind::Ramp ? ramp(temp, law.t1, law.c1, law.t2, law.c2) : band(law, temp);
  for (const CapStep& s : cap_steps)
    if (s.node == i && side > s.time) c *= s.factor;
  return c;
}

double Model::load(int i, double t, double side) const {
  double q = nodes[static_cast<std::size_t>(i)].q;
  double latest = -1.0;
  for (const LoadStep& l : load_steps)
    if (l.node == i && side > l.time && l.time > latest) {
      q = l.q;
      latest = l.time;
    }
  for (const Periodic& p : periodic)
    if (p.node == i && !p.temperature) q += periodic_load(p, t, side);
  return q;
}

double Model::temperature(int i, double temp, double t) const {
  const Node& node = nodes[static_cast<std::size_t>(i)];
  if (!node.boundary) return temp;
  double profiled = node.t0;
  bool follows = false;
  for (const Periodic& p : periodic)
    if (p.node == i && p.temperature) {
      profiled += periodic_load(p, t, t);
      follows = true;
    }
  return follows ? profiled : temp;
}

bool Model::active(int link, double side) const {
  for (const Switch& s : switches)
    if (s.link == link && s.by_letter && side > s.from && !(side > s.to)) return false;
  return true;
}

double Model::conductance(int link, const double* temps, double side) const {
  double g = links[static_cast<std::size_t>(link)].g;
  for (const CondLaw& law : cond_laws)
    if (law.link == link) g = ramp(temps[law.node], law.t1, law.g1, law.t2, law.g2);
  for (const Switch& s : switches)
    if (s.link == link && !s.by_letter && side > s.from && !(side > s.to)) g = s.value;
  return g;
}

bool Model::held(int i, double side, double& temp) const {
  for (const Hold& h : holds)
    if (h.node == i && !(side > h.until)) {
      temp = h.temp;
      return true;
    }
  return false;
}

namespace {

// Board 0 (C 500 J/K, 40 W) - GL 1 - baseplate 1 (C 20000 J/K) - GL 1 -
// boundary 2 at 0 C.
Model plain_board(const std::string& name) {
  Model m;
  m.name = name;
  m.nodes = {{500.0, 20.0, 40.0}, {20000.0}, {0.0, 0.0, 0.0, true}};
  m.links = {{0, 1, 1.0}, {1, 2, 1.0}};
  return m;
}

// Board 0 - GL 1 - massless interface 1 - GL 0.5 - baseplate 2 - GL 1 -
// boundary 3 at 0 C.
Model switch_board(const std::string& name) {
  Model m;
  m.name = name;
  m.nodes = {{500.0, 20.0, 40.0}, {0.0}, {20000.0}, {0.0, 0.0, 0.0, true}};
  m.links = {{0, 1, 1.0}, {1, 2, 0.5}, {2, 3, 1.0}};
  return m;
}

// One node (C `cap`, from 100 C) cooling through GL 1 to 0 C, with outputs
// every 600 s.
Model cooling(const std::string& name, double cap, double dtimei) {
  Model m;
  m.name = name;
  m.nodes = {{cap, 100.0}, {0.0, 0.0, 0.0, true}};
  m.links = {{0, 1, 1.0}};
  m.outint = 600.0;
  m.end = 6000.0;
  m.dtimei = dtimei;
  return m;
}

// The first steps of a call on a slow node and on long outputs, the
// capacitance that changes at an event time or follows the temperature on
// both boards and at long outputs, the conductance law at long outputs, and
// a time-varying load on a massless node.
void more_of_the_table(std::vector<Model>& t) {
  t.push_back(cooling("Cooling1000Dtimei600", 1000.0, 600.0));
  t.push_back(cooling("Cooling1000NoDtimei", 1000.0, kUndefined));
  {
    Model m = plain_board("PlainBoardOutint2000");
    m.outint = 2000.0;
    m.dtimei = kUndefined;
    t.push_back(m);
  }
  for (const auto& [suffix, factor] : {std::pair{"X2", 2.0}, std::pair{"X1_5", 1.5}}) {
    Model m = plain_board(std::string("CapacitanceStep") + suffix);
    m.cap_steps = {{0, 2000.0, factor}};
    t.push_back(m);
  }
  for (const auto& [suffix, factor] :
       {std::pair{"X10", 10.0}, std::pair{"X2", 2.0}, std::pair{"X1_5", 1.5}}) {
    Model m = switch_board(std::string("SwitchBoardCapacitanceStep") + suffix);
    m.cap_steps = {{0, 2000.0, factor}};
    t.push_back(m);
  }
  const CapLaw ramp_law{0, CapLaw::Kind::Ramp, 500.0, 2000.0, 20.0, 120.0};
  const CapLaw band_law{0, CapLaw::Kind::Band, 500.0, 5000.0, 40.0, 45.0};
  for (const double outint : {500.0, 2000.0}) {
    const std::string at = outint == 500.0 ? "" : "Outint2000";
    Model ramp = plain_board("PlainBoardCapacitanceLaw" + at);
    ramp.cap_laws = {ramp_law};
    ramp.outint = outint;
    t.push_back(ramp);
    Model band = switch_board("SwitchBoardPhaseChangeBand" + at);
    band.cap_laws = {band_law};
    band.outint = outint;
    band.reference_step = 0.5;  // 3E-4 K from steps half as long at 1 s
    t.push_back(band);
  }
  {
    Model m = switch_board("CapacitanceLawOutint2000");
    m.cap_laws = {ramp_law};
    m.outint = 2000.0;
    t.push_back(m);
  }
  {
    Model m = plain_board("PhaseChangeBandOutint2000");
    m.cap_laws = {band_law};
    m.outint = 2000.0;
    t.push_back(m);
  }
  {
    Model m = plain_board("ConductanceLawOutint2000");
    m.cond_laws = {{0, 0, 20.0, 1.0, 60.0, 0.1}};
    m.outint = 2000.0;
    t.push_back(m);
  }
  {
    // The plain board without its 40 W, a massless node 3 tied to the board
    // by 20 W/K carrying the triangle load (SLFRWD steps at the limit of the
    // board with the node balanced, as on the plain board).
    Model m = plain_board("TriangleOnMassless");
    m.nodes[0].q = 0.0;
    m.nodes.push_back({0.0});
    m.links.push_back({0, 3, 20.0});
    m.periodic = {{3, Periodic::Kind::Triangle, 100.0, 6000.0}};
    t.push_back(m);
  }
  // Corners of a load inside a step, none of them an event time: the
  // triangle on a board of 50 J/K (its time constant 50 s, so that its
  // temperature bends at each corner within a step), and the orbit table
  // under DTMAX 100 s for the Gear rows, whose steps then repeat at DTMAX
  // over the table's flat stretches and meet its corners unannounced.
  {
    Model m = plain_board("TriangleOnLightBoard");
    m.nodes[0].q = 0.0;
    m.nodes[0].cap = 50.0;
    m.periodic = {{0, Periodic::Kind::Triangle, 100.0, 6000.0}};
    t.push_back(m);
  }
  {
    Model m = plain_board("OrbitLoadDtmax100");
    m.nodes[0].q = 0.0;
    m.periodic = {{0, Periodic::Kind::Orbit, 150.0, 5400.0}};
    m.dtmax = 100.0;
    t.push_back(m);
  }
}

}  // namespace

std::vector<Model> table() {
  std::vector<Model> t;
  t.push_back(plain_board("PlainBoard"));
  t.push_back(switch_board("LinearMassless"));
  {
    // A box (2000 J/K, 60 W) radiating to a plate (4000 J/K) that radiates
    // to a sink at -270 C.
    Model m;
    m.name = "RadiationToColdSink";
    m.nodes = {{2000.0, 20.0, 60.0}, {4000.0}, {0.0, -270.0, 0.0, true}};
    m.links = {{0, 1, 0.5, true}, {1, 2, 1.0, true}};
    t.push_back(m);
  }
  {
    Model m = plain_board("ConductanceLaw");
    m.cond_laws = {{0, 0, 20.0, 1.0, 60.0, 0.1}};
    t.push_back(m);
  }
  {
    Model m = switch_board("CapacitanceLaw");
    m.cap_laws = {{0, CapLaw::Kind::Ramp, 500.0, 2000.0, 20.0, 120.0}};
    t.push_back(m);
  }
  {
    Model m = plain_board("PhaseChangeBand");
    m.cap_laws = {{0, CapLaw::Kind::Band, 500.0, 5000.0, 40.0, 45.0}};
    t.push_back(m);
  }
  {
    Model m = plain_board("CapacitanceStep");
    m.cap_steps = {{0, 2000.0, 10.0}};
    t.push_back(m);
  }
  {
    Model m = switch_board("SwitchByLetter");
    m.switches = {{1, 4000.0, 8000.0, true}};
    t.push_back(m);
  }
  {
    Model m = switch_board("SwitchByValue");
    m.switches = {{0, 4000.0, 8000.0, false, 100.0}};
    t.push_back(m);
  }
  {
    Model m = plain_board("LoadStep");
    m.load_steps = {{0, 3000.0, 120.0}};
    t.push_back(m);
  }
  {
    // The plain board with a lid (1000 J/K, GL 0.5 to the board), the
    // baseplate held at 0 C until 4000 s.
    Model m = plain_board("HeldThenReleased");
    m.nodes.push_back({1000.0});
    m.links.push_back({0, 3, 0.5});
    m.holds = {{1, 4000.0, 0.0}};
    t.push_back(m);
  }
  t.push_back(cooling("CoolingDtimei600", 100.0, 600.0));
  t.push_back(cooling("CoolingNoDtimei", 100.0, kUndefined));
  {
    Model m = plain_board("TriangleLoad");
    m.nodes[0].q = 0.0;
    m.periodic = {{0, Periodic::Kind::Triangle, 100.0, 6000.0}};
    t.push_back(m);
  }
  {
    Model m = plain_board("OrbitLoad");
    m.nodes[0].q = 0.0;
    m.periodic = {{0, Periodic::Kind::Orbit, 150.0, 5400.0}};
    t.push_back(m);
  }
  more_of_the_table(t);
  return t;
}

Model named(const std::string& name) {
  for (Model& m : table())
    if (m.name == name) return std::move(m);
  throw std::out_of_range("no model " + name + " in the convergence table");
}

Model orbit_panels(const Periodic& load, double end, double outint) {
  Model m;
  m.name = "OrbitPanels";
  m.nodes = {{3000.0, 60.0}, {8000.0, 20.0, 60.0}, {2000.0, 0.0}, {0.0, 20.0}, {0.0, -269.15, 0.0, true}};
  m.links = {{0, 3, 0.8}, {1, 3, 1.2}, {1, 2, 1.5}, {0, 4, 1.2, true}, {2, 4, 0.6, true}, {0, 1, 0.05, true}};
  m.periodic = {load};
  m.end = end;
  m.outint = outint;
  return m;
}

namespace {

// Whether some massless node, with link `off` taken out, keeps no path
// through massless nodes to a node with a capacitance or a boundary.
bool leaves_massless_alone(const Model& m, int off) {
  const int n = static_cast<int>(m.nodes.size());
  const auto massless = [&](int i) {
    const Node& node = m.nodes[static_cast<std::size_t>(i)];
    return node.cap == 0.0 && !node.boundary;
  };
  for (int start = 0; start < n; ++start) {
    if (!massless(start)) continue;
    std::vector<int> seen{start}, next{start};
    bool anchored = false;
    while (!next.empty() && !anchored) {
      const int i = next.back();
      next.pop_back();
      for (int k = 0; k < static_cast<int>(m.links.size()) && !anchored; ++k) {
        const Link& l = m.links[static_cast<std::size_t>(k)];
        if (k == off || (l.a != i && l.b != i)) continue;
        const int j = l.a == i ? l.b : l.a;
        if (!massless(j)) {
          anchored = true;
        } else if (std::find(seen.begin(), seen.end(), j) == seen.end()) {
          seen.push_back(j);
          next.push_back(j);
        }
      }
    }
    if (!anchored) return true;
  }
  return false;
}

}  // namespace

Model generated(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  const auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  const auto below = [&](int n) {
    return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(rng));
  };
  const auto chance = [&](double p) { return uniform(0.0, 1.0) < p; };
  const auto event_time = [&] { return 10.0 * std::round(uniform(1000.0, 10000.0) / 10.0); };

  Model m;
  m.name = "Seed" + std::to_string(seed);
  const int n = 3 + below(10);
  const int boundaries = 1 + (n > 6 ? below(2) : 0);
  const int free = n - boundaries;
  // Capacitive nodes first, then massless ones (at most a third, never the
  // first), then the boundaries.
  const int massless = free > 2 ? below(free / 3 + 1) : 0;
  for (int i = 0; i < free; ++i) {
    Node node;
    node.cap = i < free - massless ? std::exp(uniform(std::log(300.0), std::log(20000.0))) : 0.0;
    node.t0 = uniform(0.0, 60.0);
    if (chance(0.4)) node.q = uniform(5.0, 80.0);
    m.nodes.push_back(node);
  }
  const bool cold_sink = chance(0.4);
  for (int i = 0; i < boundaries; ++i)
    m.nodes.push_back({0.0, i == 0 && cold_sink ? -270.0 : uniform(-20.0, 20.0), 0.0, true});
  const auto capacitive = [&](int i) { return m.nodes[static_cast<std::size_t>(i)].cap > 0.0; };
  const auto is_massless = [&](int i) {
    return !capacitive(i) && !m.nodes[static_cast<std::size_t>(i)].boundary;
  };

  // A tree over the nodes, then a few more links; radiative links only
  // between nodes with a capacitance or to the cold sink.
  const auto add_link = [&](int a, int b) {
    Link l{a, b, std::exp(uniform(std::log(0.2), std::log(5.0)))};
    const bool to_sink = cold_sink && b == free;
    if ((capacitive(a) && capacitive(b) && chance(0.2)) || (capacitive(a) && to_sink)) {
      l.radiative = true;
      l.g = uniform(0.2, 1.0);
    } else if ((is_massless(a) || is_massless(b)) && chance(0.3)) {
      l.g = std::exp(uniform(std::log(10.0), std::log(1.0e5)));  // a tie to a massless node
    }
    m.links.push_back(l);
  };
  for (int i = 1; i < n; ++i) add_link(below(i), i);
  for (int extra = below(n / 2 + 1); extra > 0; --extra) {
    const int a = below(n - boundaries), b = below(n);
    if (a != b) add_link(std::min(a, b), std::max(a, b));
  }

  // One strong tie per massless node: its other links at most 5 W/K, so
  // that two nodes with a capacitance are never tied together through it.
  for (int i = 0; i < free; ++i) {
    if (!is_massless(i)) continue;
    Link* strongest = nullptr;
    for (Link& l : m.links)
      if ((l.a == i || l.b == i) && (strongest == nullptr || l.g > strongest->g)) strongest = &l;
    for (Link& l : m.links)
      if ((l.a == i || l.b == i) && &l != strongest) l.g = std::min(l.g, 5.0);
  }
  // Each capacitive node's time constant over its conductances at least 50
  // s, a conductance grown tenfold by a law or a switch included (a link to
  // a massless node counted at most at that node's other links), so that the
  // reference's steps and an explicit method's tightest steps stay short
  // beside it. In some models one node (`fast`) is given a time constant of
  // 20 to 100 s instead and an orbit-like load: it settles on the load's
  // flat stretches (in the sun and in eclipse), where a step that grows
  // over the stretch may step over the next turn of the load; no law or
  // switch grows its conductances, no law changes its capacitance.
  const int fast = chance(0.3) ? below(free - massless) : -1;
  double fast_g = 0.0;  // its conductances, W/K
  const auto conductance_of = [](const Link& l) {
    return l.radiative ? 4.0 * kStefan * l.g * std::pow(400.0, 3) : l.g;
  };
  for (int i = 0; i < free; ++i) {
    if (!capacitive(i)) continue;
    double g = 0.0;
    for (const Link& l : m.links) {
      if (l.a != i && l.b != i) continue;
      const int other = l.a == i ? l.b : l.a;
      double value = conductance_of(l);
      if (is_massless(other)) {
        double beyond = 0.0;
        for (const Link& o : m.links)
          if ((o.a == other || o.b == other) && &o != &l) beyond += conductance_of(o);
        value = std::min(value, beyond);
      }
      g += value;
    }
    Node& node = m.nodes[static_cast<std::size_t>(i)];
    if (i == fast) fast_g = g;
    node.cap = i == fast ? uniform(20.0, 100.0) * g : std::max(node.cap, 50.0 * 10.0 * g);
  }

  // The kinds of the table, mixed.
  const int first_massless = free - massless;
  const auto some_capacitive = [&] { return below(first_massless); };
  // No capacitance law on the fast node: a band crossed within a second
  // under its load stalls the reference's Newton iterations.
  if (chance(0.3) && !(fast == 0 && first_massless == 1)) {
    int i = some_capacitive();
    if (i == fast) i = (i + 1) % first_massless;
    const Node& node = m.nodes[static_cast<std::size_t>(i)];
    if (chance(0.5))
      m.cap_laws.push_back(
          {i, CapLaw::Kind::Ramp, node.cap, node.cap * uniform(0.25, 4.0), node.t0, node.t0 + 80.0});
    else {
      const double lo = node.t0 + uniform(5.0, 30.0);
      m.cap_laws.push_back(
          {i, CapLaw::Kind::Band, node.cap, node.cap * uniform(2.0, 10.0), lo, lo + uniform(2.0, 8.0)});
    }
  }
  if (chance(0.25))
    m.cap_steps.push_back({some_capacitive(), event_time(), chance(0.5) ? uniform(1.5, 10.0) : 0.5});
  // Laws and switches on conductive links.
  std::vector<int> conductive;
  for (int k = 0; k < static_cast<int>(m.links.size()); ++k) {
    const Link& l = m.links[static_cast<std::size_t>(k)];
    if (!l.radiative && l.g <= 5.0 && l.a != fast && l.b != fast) conductive.push_back(k);
  }
  // A law follows a node with a capacitance: one that follows a massless
  // node's own balance is read at the balance of the step before.
  if (!conductive.empty() && chance(0.3)) {
    const int k = conductive[static_cast<std::size_t>(below(static_cast<int>(conductive.size())))];
    const Link& l = m.links[static_cast<std::size_t>(k)];
    if (capacitive(l.a) || capacitive(l.b))
      m.cond_laws.push_back(
          {k, capacitive(l.a) ? l.a : l.b, 20.0, l.g, 60.0, l.g * (chance(0.5) ? 0.1 : 5.0)});
  }
  if (!conductive.empty() && chance(0.3)) {
    const int k = conductive[static_cast<std::size_t>(below(static_cast<int>(conductive.size())))];
    const double from = event_time();
    const double to = std::min(from + uniform(500.0, 6000.0), m.end + 1000.0);
    const double g = m.links[static_cast<std::size_t>(k)].g;
    m.switches.push_back(
        {k, from, 10.0 * std::round(to / 10.0), chance(0.5), g * (chance(0.5) ? 0.1 : 10.0)});
    // A switch by letter never takes the last link out of a massless node or
    // of a group of them: a load there would have no balance (every solver
    // ends the run). Such a switch is made by value instead.
    Switch& w = m.switches.back();
    if (w.by_letter && leaves_massless_alone(m, k)) w.by_letter = false;
  }
  if (chance(0.3))
    m.load_steps.push_back({below(free), event_time(), chance(0.3) ? 0.0 : uniform(10.0, 150.0)});
  if (chance(0.2)) m.holds.push_back({some_capacitive(), event_time(), uniform(-10.0, 60.0)});
  if (chance(0.3))
    m.periodic.push_back({below(free), chance(0.5) ? Periodic::Kind::Triangle : Periodic::Kind::Orbit,
                          uniform(20.0, 150.0), chance(0.5) ? 6000.0 : 5400.0});
  // The fast node's load lifts it by 20 to 100 K in the sun.
  if (fast >= 0) m.periodic.push_back({fast, Periodic::Kind::Orbit, fast_g * uniform(20.0, 100.0), 5400.0});
  const double outints[] = {250.0, 500.0, 1000.0, 2000.0};
  m.outint = outints[below(4)];
  const double dtimeis[] = {60.0, 60.0, 600.0, kUndefined};
  m.dtimei = dtimeis[below(4)];
  return m;
}

Model settled_node(double tau, bool boundary, double outint, double dtmax) {
  Model m;
  m.name = std::string(boundary ? "Boundary" : "Load") + (tau == 100.0 ? "100s" : "20s") + "_Outint" +
           std::to_string(static_cast<int>(outint));
  if (!std::isnan(dtmax)) m.name += "_Dtmax" + std::to_string(static_cast<int>(dtmax));
  m.dtmax = dtmax;
  const double g = 5.0;
  m.nodes = {{g * tau, 0.0}, {0.0, 0.0, 0.0, true}};
  m.links = {{0, 1, g}};
  if (boundary) {
    m.periodic = {{1, Periodic::Kind::Orbit, 100.0, 5400.0, true}};
  } else {
    m.periodic = {{0, Periodic::Kind::Orbit, g * 100.0, 5400.0}};
  }
  m.end = 16200.0;
  m.outint = outint;
  m.dtimei = 60.0;
  return m;
}

Model with_tied_massless(const Model& m, double tie) {
  Model r = m;
  const int last = static_cast<int>(r.nodes.size());
  r.nodes.push_back({0.0, m.nodes[0].t0});
  r.links.push_back({0, last, tie});
  return r;
}

Model split_first(const Model& m, double tie, bool load_on_hanging) {
  Model r = m;
  const int half = static_cast<int>(r.nodes.size());
  Node& first = r.nodes[0];
  first.cap *= 0.5;
  Node hanging = first;
  if (load_on_hanging) {
    first.q = 0.0;
  } else {
    hanging.q = 0.0;
  }
  r.nodes.push_back(hanging);
  r.links.push_back({0, half, tie});
  for (std::size_t k = 0, n = r.cap_laws.size(); k < n; ++k) {
    CapLaw& law = r.cap_laws[k];
    if (law.node != 0) continue;
    law.c1 *= 0.5;
    law.c2 *= 0.5;
    CapLaw other = law;
    other.node = half;
    r.cap_laws.push_back(other);
  }
  for (std::size_t k = 0, n = r.cap_steps.size(); k < n; ++k)
    if (r.cap_steps[k].node == 0) r.cap_steps.push_back({half, r.cap_steps[k].time, r.cap_steps[k].factor});
  if (load_on_hanging) {
    for (LoadStep& l : r.load_steps)
      if (l.node == 0) l.node = half;
    for (Periodic& p : r.periodic)
      if (p.node == 0 && !p.temperature) p.node = half;
  }
  return r;
}

}  // namespace tnet::test::convergence

namespace tnet::test::convergence {

Model board_on_baseplate(const std::string& name, Periodic::Kind kind) {
  Model m;
  m.name = name;
  m.nodes = {{500.0, 0.0}, {500.0, 0.0}, {0.0, 0.0, 0.0, true}};
  m.links = {{0, 1, 5.0}, {1, 2, 5.0}};
  m.periodic = {{0, kind, 500.0, kind == Periodic::Kind::Triangle ? 6000.0 : 5400.0}};
  m.end = 16200.0;
  m.outint = 300.0;
  return m;
}

Model ordinary_box() {
  Model m;
  m.name = "OrdinaryBox";
  m.nodes = {{1500.0, 20.0, 25.0}, {1000.0, 20.0, 15.0}, {0.0, 20.0},
             {4000.0, 0.0},        {2000.0, 15.0},       {0.0, -270.0, 0.0, true}};
  m.links = {{0, 2, 2.0}, {1, 2, 1.5}, {2, 3, 3.0}, {2, 4, 1.0}, {3, 4, 0.5}, {3, 5, 0.4, true}};
  m.periodic = {{3, Periodic::Kind::Orbit, 120.0, 5400.0}};
  m.end = 16200.0;
  m.outint = 300.0;
  return m;
}

}  // namespace tnet::test::convergence

namespace tnet::test::convergence {

Model loaded_massless_on_weak_link() {
  Model m;
  m.name = "LoadedMasslessOnWeakLink";
  m.nodes = {{500.0, 0.0}, {500.0, 0.0}, {0.0, 0.0}, {0.0, 0.0, 0.0, true}};
  m.links = {{0, 3, 5.0}, {0, 1, 5.0}, {1, 2, 0.22}};
  m.periodic = {{2, Periodic::Kind::Orbit, 141.0, 5400.0}};
  m.end = 16200.0;
  m.outint = 300.0;
  return m;
}

}  // namespace tnet::test::convergence
