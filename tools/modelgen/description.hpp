// The description of one deliverable's model: the counts of its main
// program, the facts that its generated routines bind (node positions, the
// load table's counts, maxima and telling rows, the position table's telling
// rows) and the free choices of the network (seeds, scales). The generator
// builds the model data file and the two tables from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tnet::modelgen {

// Columns of the load table and of the orbit tables.
enum Column { kQS = 0, kQA = 1, kQE = 2 };

// One entry of the load table that the routines bind: node position (1-based)
// and column, with its single-precision value.
struct FixedEntry {
  int node;
  int column;
  float value;
};

// Scales of the generated loads of one class of nodes, per column (W): the
// largest load a fully exposed node of the class gets.
using Scales = std::array<double, 3>;

// Faces (0-7, the eight panel faces of 101 nodes) or -1 for the radiators
// and appendages, from which the nodes of one kind of zero row are taken.
struct ZeroRegions {
  std::vector<int> all_zero, qs_zero, qa_zero, qe_zero;
};

struct Description {
  std::string name;             // model name, upper case: "ASHVEL"
  std::string lower;            // folder and namespace name: "ashvel"
  std::array<int, 41> flags{};  // FLAGS words 1..41 of the main program

  // Node layout: internal structure nodes before the cold interface 1240
  // (their user numbers end at 1239); 59 more (1241-1299) follow it.
  int structure_before = 0;

  // INITIAL block: the cold interface's temperature and the internal loads
  // (node position, W) it stores; VARIABLES1's INTRP1 statements (node
  // position, array number).
  double cold_interface_T = 0;
  std::vector<std::pair<int, double>> initial_qint;
  std::vector<std::pair<int, int>> intrp1;

  // Load table facts: zero entries per column, rows zero in all three
  // columns (the 17 rows without orbit tables included), the bound entries
  // (first row, maxima, telling rows) and the smallest non-zero entry.
  std::array<int, 3> zero_entries{};
  int zero_rows = 0;
  std::vector<FixedEntry> fixed;
  std::array<int, 3> max_node{};  // node position of each column's maximum
  float smallest = 0;
  // Internal nodes carry small orbit loads (else their rows are zero).
  bool internal_loads = false;
  ZeroRegions zero_regions;
  Scales panel_scale{}, radiator_scale{}, appendage_scale{};
  // The model whose load table shares exactly `shared_entries` non-zero
  // entries (same row and column) with this one; empty for none.
  std::string shares_with;
  int shared_entries = 0;

  // Position table: its seed (equal seeds give equal tables) and its
  // telling rows (node position, table position).
  uint64_t position_seed = 0;
  std::vector<std::pair<int, int>> position_fixed;

  // Seed of every other free choice.
  uint64_t seed = 0;

  // Control constant PRGFBK.
  int prgfbk = 0;

  // Derived counts.
  int nodes() const { return flags[0]; }
  int gl_count() const { return flags[1]; }
  int gr_count() const { return flags[3]; }
  int arrays() const { return flags[18]; }
  // Loaded nodes N: the arrays are 3N + 1 orbit arrays and the INTRP1 ones.
  int loaded() const { return (arrays() - static_cast<int>(intrp1.size()) - 1) / 3; }
  int load_rows() const { return nodes() - 2; }
  // Position of the cold interface (user number 1240).
  int cold_interface() const { return 910 + structure_before + 1; }
};

// The four deliverables, in the order ashvel, brimot, cordane, dulmar.
const std::vector<Description>& deliverables();
// The deliverable of a name in either case; throws when there is none.
const Description& deliverable(std::string_view name);

}  // namespace tnet::modelgen
