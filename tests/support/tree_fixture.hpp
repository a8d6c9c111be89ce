// Builds a model store with a tree of submodels, for tests of the lookups that
// read MDIR, NAMM and the node numbers, and sets up the listing state of a
// started run.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tnet::test {

// One submodel, in depth-first order: its name, nesting level and the counts
// of its own items.
struct SubmodelSpec {
  std::string name;
  int level = 0;
  int thermal = 0;                  // thermal nodes
  int fluid = 0;                    // fluid nodes
  std::array<int, 5> conductors{};  // GL, GR, GF, GV, mass flow links
  int first_user = 1;               // user number of its first thermal node
  int first_fluid_user = 1;         // user number of its first fluid node
};

// Fills FLAGS (node and conductor totals, submodel count), allocates the
// store, and fills MDIR (levels, subtree sizes, cumulative counts), NAMM and
// STATM ("A"). Thermal node k of a submodel has the user number
// first_user + k - 1, fluid node k first_fluid_user + k - 1.
void build_tree(const std::vector<SubmodelSpec>& subs);

// Listing state of a started run: PRTINF = (lines per page, 0, 6, 1), WIDTH,
// the run date, time and model name.
void start_listing(int width = 80, int lines = 60);

}  // namespace tnet::test
