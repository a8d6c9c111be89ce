// The small models of the convergence checks, described once as equations:
// nodes with a capacitance C(T) (0: massless), a load q(t), conductors whose
// value follows a temperature or a switch, boundary nodes. The same
// description drives the model code a solver calls (model_code.hpp) and the
// reference integrator (reference.hpp), so both see one set of equations:
//   C_i(T_i) dT_i/dt = q_i(t) + sum over the links of the flow into i,
// the massless nodes balanced, the held nodes at their temperature.
//
// A change at a time te (a capacitance or load step, a switch, a release)
// holds for t > te, and te is given to the solver as an event time, so that
// a step ends there; model code decides it from TIMEM, the reference from
// the span it integrates.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tnet::test::convergence {

inline constexpr double kStefan = 5.670374419e-8;
inline constexpr double kTabs = 273.15;
inline constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

struct Node {
  double cap = 0.0;  // J/K; 0: massless
  double t0 = 20.0;  // start temperature, C
  double q = 0.0;    // constant load, W
  bool boundary = false;
};

struct Link {
  int a = 0, b = 0;  // node indices, 0-based
  double g = 0.0;    // W/K, or m^2 for a radiative link
  bool radiative = false;
};

// The capacitance of `node` following its own temperature: a ramp from c1 at
// t1 to c2 at t2 (constant outside), or a phase-change band: c1, and c2
// between t1 and t2 with linear ramps over the kelvin on either side.
struct CapLaw {
  enum class Kind { Ramp, Band };
  int node = 0;
  Kind kind = Kind::Ramp;
  double c1 = 0.0, c2 = 0.0, t1 = 0.0, t2 = 0.0;
};

// The capacitance of `node` multiplied by `factor` after `time`.
struct CapStep {
  int node = 0;
  double time = 0.0, factor = 1.0;
};

// Link `link` following the temperature of `node`: g1 at t1, g2 at t2,
// linear between and constant outside.
struct CondLaw {
  int link = 0, node = 0;
  double t1 = 0.0, g1 = 0.0, t2 = 0.0, g2 = 0.0;
};

// Link `link` switched after `from` and back after `to`: by its status letter
// (inactive meanwhile) or by its value (`value` meanwhile).
struct Switch {
  int link = 0;
  double from = 0.0, to = 0.0;
  bool by_letter = false;
  double value = 0.0;
};

// The load of `node` set to `q` after `time`.
struct LoadStep {
  int node = 0;
  double time = 0.0, q = 0.0;
};

// `node` held at `temp` (a boundary) until `until`, then released.
struct Hold {
  int node = 0;
  double until = 0.0, temp = 0.0;
};

// A load on `node` repeating every `period`: a triangle 0 -> peak -> 0, or an
// orbit-like table (0 -> peak over 300 s, the peak until two thirds of the
// period less 300 s, down to 0 over 300 s, 0 in eclipse for the last third),
// or that table falling to 0 at once at two thirds of the period less 300 s
// (OrbitStep: the fall is an event time of every period).
// With `temperature` the profile (peak in K) is added to the temperature of
// `node`, a boundary, instead of its load.
struct Periodic {
  enum class Kind { Triangle, Orbit, OrbitStep };
  int node = 0;
  Kind kind = Kind::Triangle;
  double peak = 0.0, period = 6000.0;
  bool temperature = false;
};

struct Model {
  std::string name;
  std::vector<Node> nodes;
  std::vector<Link> links;
  std::vector<CapLaw> cap_laws;
  std::vector<CapStep> cap_steps;
  std::vector<CondLaw> cond_laws;
  std::vector<Switch> switches;
  std::vector<LoadStep> load_steps;
  std::vector<Hold> holds;
  std::vector<Periodic> periodic;
  double end = 12000.0, outint = 500.0;
  double dtimei = 60.0;       // kUndefined: not given
  double dtmax = kUndefined;  // kUndefined: not given; given, only the RELXCA rows take the model
  // The reference's step, s: shorter where a capacitance law's kinks are
  // crossed in a stiff stretch (the phase-change band on the switch board).
  double reference_step = 1.0;

  // Every time at which something changes at once, ascending, within (0, end).
  [[nodiscard]] std::vector<double> events() const;
  // The output times: 0, outint, ... end.
  [[nodiscard]] std::vector<double> output_times() const;

  // What holds at time t; `side` decides the changes at event times (after
  // te when side > te), t the loads that vary continuously.
  [[nodiscard]] double capacitance(int i, double temp, double side) const;
  [[nodiscard]] double load(int i, double t, double side) const;
  [[nodiscard]] bool active(int link, double side) const;
  // The value of an active link; `temps` every node's temperature.
  [[nodiscard]] double conductance(int link, const double* temps, double side) const;
  // Whether node i is held at `side`, and at what temperature.
  [[nodiscard]] bool held(int i, double side, double& temp) const;
  // Node i's temperature at time t: `temp`, or for a boundary whose
  // temperature follows a profile, its start plus the profile.
  [[nodiscard]] double temperature(int i, double temp, double t) const;
};

// The table of the convergence test.
[[nodiscard]] std::vector<Model> table();
// The model of the table named `name` (std::out_of_range when none is).
[[nodiscard]] Model named(const std::string& name);

// Panel 0 (C 3000 J/K, from 60 C) under `load` (its node 0), box 1 (C 8000
// J/K, from 20 C, 60 W), radiator 2 (C 2000 J/K, from 0 C), a massless node 3
// between panel and box (GL 0-3 0.8, 1-3 1.2), GL 1-2 1.5, GR 0-4 1.2, 2-4
// 0.6 and 0-1 0.05 to space 4 at -269.15 C; to `end` s, outputs every
// `outint` s.
[[nodiscard]] Model orbit_panels(const Periodic& load, double end, double outint);

// A model generated from `seed`: 3 to 12 nodes and the kinds of the table
// mixed.
[[nodiscard]] Model generated(std::uint64_t seed);

// One node (time constant `tau` 100 or 20 s: C 500 or 100 J/K, from 0 C)
// tied by GL 5 W/K to a boundary at 0 C, driven by the orbit profile
// (0 -> 100 over 300 s, 100 to 3300 s, down to 0 by 3600 s, 0 to 5400 s,
// every 5400 s) as a load (5 W/K times the profile) or as the boundary's
// temperature; to 16200 s, DTIMEI 60 s, `dtmax` kUndefined: not given.
[[nodiscard]] Model settled_node(double tau, bool boundary, double outint, double dtmax = kUndefined);

// The same model written another way. With an unloaded massless node (the
// last) tied to node 1 by `tie` W/K, which only follows node 1: node 1's
// answer is the model's own.
[[nodiscard]] Model with_tied_massless(const Model& m, double tie);
// Node 1 split into two halves of half its capacitance (and of its
// capacitance law, each half following its own temperature) tied by `tie`
// W/K: node 1 keeps its links, the other half (the last node) hangs on the
// tie alone, and the loads of node 1 go to the hanging half when
// `load_on_hanging`. Node 1 must be no boundary and held at no time.
[[nodiscard]] Model split_first(const Model& m, double tie, bool load_on_hanging);

}  // namespace tnet::test::convergence

namespace tnet::test::convergence {

// Board 0 (C 500 J/K, from 0 C) under `kind`'s profile with a peak of
// 500 W (5 times the profile of 100 that the settled-node rows take as
// kelvin), tied by GL 5 to baseplate 1 (C 500 J/K) tied by GL 5 to
// boundary 2 at 0 C; to 16200 s, outputs every 300 s.
[[nodiscard]] Model board_on_baseplate(const std::string& name, Periodic::Kind kind);

// An ordinary box: boards 0 and 1 (1500 J/K with 25 W, 1000 J/K with 15 W)
// on a massless interface 2, which is tied to radiator 3 (4000 J/K, under a
// sun of 0 -> 120 W with an eclipse every 5400 s) and to battery 4
// (2000 J/K); the radiator radiates to space 5 at -270 C. To 16200 s,
// outputs every 300 s.
[[nodiscard]] Model ordinary_box();

}  // namespace tnet::test::convergence

namespace tnet::test::convergence {

// Node 0 (C 500 J/K, from 0 C) tied by GL 5 to boundary 3 at 0 C and to
// node 1 (C 500 J/K), and a massless node 2 carrying 1.41 times the orbit
// profile of the settled-node rows (141 W in the sun) through GL 0.22 to
// node 1: the massless node sits 641 K above node 1 in the sun, and its
// balance moves with the load. To 16200 s, outputs every 300 s.
[[nodiscard]] Model loaded_massless_on_weak_link();

}  // namespace tnet::test::convergence
