// Test support for the conductor sequences: an independent reader of CSEQ,
// FCSEQ and NCSEQ, and a small model fixture that fills the store blocks and
// the loading area the way the model loader does and runs the sequence,
// link and merged-node builders in the loader's order.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "store/block.hpp"
#include "store/layout.hpp"

namespace tnet::test {

struct SeqEntry {
  int node = 0;
  int cond = 0;
  friend bool operator==(const SeqEntry&, const SeqEntry&) = default;
  friend auto operator<=>(const SeqEntry&, const SeqEntry&) = default;
};
using SeqSection = std::vector<SeqEntry>;

// Thermal node n's GL, GR and GF sections read from CSP/CSEQ: w > 0 starts
// an entry, w < 0 continues at -w, 0 ends the section. Fails the test (and
// returns what it has) on a position outside CSEQ or a loop.
std::array<SeqSection, 3> thermal_sections(int n);
// Fluid node f's link, GL, GR and GF sections from FCSP/FCSEQ.
std::array<SeqSection, 4> fluid_sections(int f);
// Thermal node n's entries per kind from NCSP/NCSEQ.
std::array<SeqSection, 3> compact_sections(int n);
// CSEQ(first ... last) as a vector.
std::vector<int> cseq_words(int first, int last);
std::vector<int> fcseq_words(int first, int last);

using Pair = std::pair<int, int>;
using Quad = std::array<int, 4>;  // relative submodel, node, relative submodel, node

struct SubmodelData {
  std::string name = "SUB";
  std::vector<int> nodes;                   // thermal user numbers, ascending
  std::vector<int> fluid;                   // fluid user numbers, ascending
  std::vector<Pair> gl, gr, gf;             // own conductor pairs (user numbers); gr ends with the GV pairs
  bool gv = false;                          // list 34 not empty
  std::array<int, 3> tfc{};                 // thermal-fluid conductor counts
  std::vector<Pair> links;                  // own mass flow links (user numbers)
  std::vector<Quad> igl, igr, igf, ilinks;  // lists 30, 31, 32, 224
};

struct ModelData {
  std::vector<SubmodelData> subs;
  std::vector<int> list35;     // the main model's list 35; empty gives (4, 0, 0, 0)
  long long cseq_words = -1;   // FLAGS(flag::kCseqLength); -1: 6 NND + 4 (GL + GR + GF) + 22
  long long fcseq_words = -1;  // FLAGS(flag::kFcseqLength); -1: room enough
  long long dystor = -1;       // FLAGS(flag::kDystor); -1: room enough
};

// What the loader would report: IERR and the stage, the fill counts.
struct LoadOutcome {
  int ierr = 0;
  std::string stage;
  int submodel = 0;
  int fill = 0;
  int ffill = 0;
};

// Sizes the store for the model and loads it through the builders:
// per submodel the link records of lists 30-32 (SGTLNK), SPCSA, SFPCSA, the
// link conversion (SGVNOD, SGTFLN, SLKNOD, SFCUPD) and SIMPCS; then SLKALL,
// SLKPTS, SLKCTR, SFLCTR, the merged-node table (SREDSP, LINCSP, SUPINV) and
// LPCSCN. Stops at the first nonzero status as the loader does.
LoadOutcome load_sequences(const ModelData& model);

// The loading area of the last load_sequences call.
Block<int>& last_loading_area();

// Node index of user number x of submodel s (1-based): thermal index, or
// NND + fluid index when x is a fluid node; 0 when absent.
int node_index_of(const ModelData& model, int s, int x);
int fluid_index_of(const ModelData& model, int s, int x);

// The sequences the model should get, computed from its description alone:
// per thermal node and kind, the inter-model entries (records whose end 1 is
// the node, in list order, then those whose end 2 is), then the own entries
// in ascending conductor index (GV entries after the GR ones); per fluid
// node its own links ascending and then its inter-model links (`links`,
// with `own_links` telling how many come first in a fixed order), and per
// conductor kind its own entries then its inter-model ones. Merged nodes are
// not applied.
struct ExpectedSequences {
  std::vector<std::array<SeqSection, 3>> thermal;  // [t - 1]
  std::vector<std::array<SeqSection, 4>> fluid;    // [f - 1]
  std::vector<std::size_t> own_links;              // [f - 1]
};
ExpectedSequences expected_sequences(const ModelData& model);

// Checks every node's sections (and the compact copy) against what the model
// describes; inter-model links of a fluid node may come in any order.
void expect_as_described(const ModelData& model);

}  // namespace tnet::test
