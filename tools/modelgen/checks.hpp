// The generator's checks of its own model: counts, the tables' bound facts,
// the orbit tables against the load table, the capacitance rule, group
// totals, radiation shares, GL-only groups and the slowest mode.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "modelgen/deliverable.hpp"
#include "modelgen/slow_mode.hpp"

namespace tnet::modelgen {

inline constexpr double kSlowestModeLimit = 2000.0;  // s
inline constexpr double kRadiationShareLimit = 0.2;
inline constexpr double kGroupTotalLimit = 1e7;

// The three node groups of the character user constants: name, text (padded
// to its length) and the user numbers it selects.
struct NodeGroup {
  const char* name;
  const char* text;
  int length;
  int first_user, last_user;
};
inline constexpr std::array<NodeGroup, 3> kNodeGroups = {{{"BOXES", "#901-910", 12, 901, 910},
                                                          {"PANELS", "#1-808", 24, 1, 808},
                                                          {"UNITS", "#2001-2007", 12, 2001, 2007}}};

struct CheckReport {
  std::vector<std::string> failures;
  SlowMode slow;                            // the slowest mode at -60 C
  double largest_radiation_share = 0;       // radiation between diffusion nodes / total, hot
  double alone_T_min = 0, alone_T_max = 0;  // orbit-mean temperature of external nodes alone, K
  int alone_outside = 0;                    // external nodes with load whose T alone is outside -60..+60 C
  bool ok() const { return failures.empty(); }
};

// Runs every check; `flags` are the FLAGS words the model data file gives
// (the writer's), compared with the description's.
CheckReport check(const Deliverable& m, const std::array<int, 41>& flags);

// The slowest-mode network of a deliverable: GL plus GR linearised at
// temperature T, boundary nodes as at run time.
LinearNetwork mode_network(const Deliverable& m, double T);

}  // namespace tnet::modelgen
