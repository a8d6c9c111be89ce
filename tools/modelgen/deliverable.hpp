// A deliverable's model as the generator builds it from its description:
// the nodes in file order, the load and position tables, the orbit tables,
// the INTRP1 arrays and the network. Positions are 1-based node positions
// (the j of the generated routines); vectors indexed by node are 0-based.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "modelgen/description.hpp"

namespace tnet::modelgen {

enum class Role { Panel, Insert, Box, Radiator, Appendage, Structure, ColdInterface, Unit, Harness, Space };

struct Node {
  int user = 0;  // user node number
  Role role = Role::Panel;
  int face = -1;      // panels and inserts: their face (0-7); radiators: the face they sit on
  int index = 0;      // index within its role (0-based)
  std::string label;  // 24 characters at most
  char type = 'D';    // as written in the file; the cold interface becomes "B" at run time
  double T = 20.0;
  double C = 0.0;
  bool loaded = false;    // has orbit tables
  double area_eps = 0.0;  // A x eps of its conductor to space (external nodes), m2
  double target_T = 0.0;  // orbit-mean temperature its conductor to space is sized for, K
  double tau = 0.0;       // time constant of its capacitance rule, s
};

struct Conductor {
  int a = 0, b = 0;  // node positions, a < b
  double value = 0.0;
};

using LoadRow = std::array<float, 3>;  // QS, QA, QE

struct Deliverable {
  const Description* d = nullptr;
  std::vector<Node> nodes;          // in file order
  std::vector<int> loaded;          // positions of the loaded nodes, ascending
  std::vector<LoadRow> load_table;  // rows 1..M
  std::vector<int> position;        // table position k of loaded node i (loaded[i])
  std::vector<double> orbit_time;   // 29 values, 0 .. the orbit period
  // Orbit tables of loaded node i: QS, QA, QE, 29 values each.
  std::vector<std::array<std::vector<double>, 3>> orbit;
  // INTRP1 arrays: 29 (x, y) pairs each, in array order; the node each feeds.
  std::vector<std::vector<std::pair<double, double>>> intrp1;
  std::vector<Conductor> gl, gr;  // sorted by (a, b)

  int n() const { return static_cast<int>(nodes.size()); }
  const Node& node(int p) const { return nodes[static_cast<std::size_t>(p - 1)]; }
  Node& node(int p) { return nodes[static_cast<std::size_t>(p - 1)]; }
  // Whether a node is a boundary node at run time: space, and the cold
  // interface that INITIAL makes one.
  bool boundary(int p) const {
    const Node& x = node(p);
    return x.type == 'B' || x.role == Role::ColdInterface;
  }
};

// Physical constants and the orbit.
inline constexpr double kStefan = 5.670374419e-8;
inline constexpr double kTabs = 273.15;
inline constexpr double kPeriod = 5402.084449;        // ORBIT_PERIOD, the period EXECTN passes
inline constexpr double kTimeEnd = 5402.08447265625;  // TIMEND of EXECTN
inline constexpr int kTablePoints = 29;
// Temperatures at which radiation is linearised: the slow-mode check (and
// the escape conductance of the capacitance rule) at -60 C, the capacitance
// floor and the radiation-share rule at the hottest temperature expected.
inline constexpr double kColdLinearisation = 213.15;
inline constexpr double kHotLinearisation = 423.15;
inline double linearised(double area, double T) { return 4.0 * kStefan * T * T * T * area; }

// Builds the whole model; throws std::runtime_error when the description
// cannot be met.
Deliverable generate(const Description& d);

// Steps of generate(), in their order.
void build_nodes(Deliverable& m);
void build_load_table(Deliverable& m);
void build_position_table(Deliverable& m);
void build_orbit_tables(Deliverable& m);
void build_network(Deliverable& m);

}  // namespace tnet::modelgen
