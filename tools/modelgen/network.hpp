// Conductance sums per node, and the capacitance rule.
#pragma once

#include <vector>

#include "modelgen/deliverable.hpp"

namespace tnet::modelgen {

// The floor of the capacitance rule: every node's time constant at its
// hottest stays at least this long (far above ARITH x DTIMEI = 5 s).
inline constexpr double kFloorSeconds = 20.0;
inline constexpr double kTauMin = 300.0, kTauMax = 1500.0;

// Per node (0-based), radiation linearised at the hot and at the cold
// temperature: total conductance, conductance to boundary nodes (cold), and
// radiation to diffusion nodes (hot). Boundary nodes are those of run time.
struct NodeConductance {
  std::vector<double> hot, cold, escape, radiation_between_diffusion;
};
NodeConductance node_conductances(const Deliverable& m);

// G_esc of the capacitance rule: the conductance to boundary nodes, or a
// fifth of the total (cold) for a node without one.
double escape_conductance(const NodeConductance& g, int position);

// C = max(20 s x total (hot), tau x G_esc) for every node of type "D"; 0 for
// the others.
void assign_capacitances(Deliverable& m);

}  // namespace tnet::modelgen
