// The four deliverables' model descriptions.
#include <cctype>
#include <stdexcept>

#include "modelgen/description.hpp"

namespace tnet::modelgen {

namespace {

// FLAGS words of a deliverable's main program: every word but the ones that
// differ between the four models is the same.
std::array<int, 41> flags_of(int nodes, int gl, int gr, int ainf, int arrays, int arrr, int cseq,
                             int dystor) {
  // The array is 0-based while the trailing comments count words from 1. Word 1 (nodes) is
  // flags[0], GL is flags[1], GR is flags[3] and the array count is flags[18], which is where
  // Description reads its counts. Word 39 is always twice the GR count.
  return {nodes, gl,     0,    gr,  0,                            // 1-5: nodes and conductors
          2,     0,      1,    3,                                 // 6-9: user constants
          0,     2,      0,    49,  25,     16,     5, 92,        // 10-17: control constants, names
          ainf,  arrays, arrr, 0,   0,      0,                    // 18-23: arrays
          cseq,  2,      1,    133, dystor, 1,      0, 0,  0, 0,  // 24-33
          0,     22,     1,    0,   0,      2 * gr, 0, 0};        // 34-41
}

// The boxes' internal loads of the INITIAL block, the same in every model
// but dulmar's fifth (1.1 there).
std::vector<std::pair<int, double>> box_loads(float fifth) {
  // Pairs are (node position, W); 809-818 are the box positions. The literals are float, so each
  // stored double holds the single-precision rounding (0.85f, not 0.85).
  return {{811, 0.85f}, {812, 3.82f}, {809, 0.04f}, {810, 4.22f}, {814, fifth},
          {816, 0.84f}, {815, 0.23f}, {817, 0.23f}, {818, 0.23f}, {813, 0.26f}};
}

// Takes the list by value and appends the extra pairs after it in the given order; each float is
// widened to double like the box loads.
std::vector<std::pair<int, double>> with(std::vector<std::pair<int, double>> v,
                                         std::initializer_list<std::pair<int, float>> more) {
  for (const auto& [node, q] : more) v.emplace_back(node, q);
  return v;
}

// Equal position seeds give equal position tables, so brimot and dulmar get the same one.
constexpr uint64_t kSharedPositionSeed = 0x62726D6F74ULL;  // brimot and dulmar

// The push order fixes the order deliverables() returns.
std::vector<Description> make() {
  std::vector<Description> out;

  Description a;
  a.name = "ASHVEL";
  a.lower = "ashvel";
  // 999 nodes give 997 load rows and 2944 arrays; minus the three INTRP1 arrays and one time array
  // that leaves (2944 - 4) / 3 = 980 loaded nodes.
  a.flags = flags_of(999, 2429, 87599, 32384, 2944, 85463, 366128, 1104014);
  a.structure_before = 20;
  a.cold_interface_T = -61.0;
  // Positions 992-997 fall among the units 991-997, since 20 structure nodes put the first unit at
  // 911 + 20 + 1 + 59 = 991.
  a.initial_qint = with(box_loads(1.33f), {{993, 1.4f}, {992, 1.12f}, {995, 0.12f}, {997, 0.41f}});
  // The INTRP1 arrays take the last three array numbers, up to the total of 2944.
  a.intrp1 = {{994, 2942}, {991, 2943}, {996, 2944}};
  a.zero_entries = {246, 228, 272};
  // This count includes the 997 - 980 = 17 load rows without orbit tables.
  a.zero_rows = 183;
  a.fixed = {{1, kQS, 4.026846e-07f}, {1, kQA, 1.945788e-08f}, {1, kQE, 3.300373e-08f},
             {900, kQS, 24.8257f},    {905, kQA, 27.864983f},  {906, kQE, 199.79689f}};
  a.max_node = {900, 905, 906};
  a.smallest = 7.438087e-11f;
  // In order: all-zero, QS-zero, QA-zero and QE-zero rows, each listing faces.
  a.zero_regions = {{6}, {4}, {3, 1}, {2}};
  a.panel_scale = {12, 8, 12};
  a.radiator_scale = {10, 10, 20};
  a.appendage_scale = {20, 20, 60};
  a.position_seed = 0x61736876656CULL;
  // Pinned rows of the position table, as (node position, table position); 980 is the last table
  // position, matching the loaded count.
  a.position_fixed = {{1, 1}, {2, 92}, {89, 980}, {90, 2}, {808, 976}, {819, 5}, {920, 128}, {990, 205}};
  a.seed = 0x41534856454C0001ULL;
  a.prgfbk = 100;
  out.push_back(a);

  Description b;
  b.name = "BRIMOT";
  b.lower = "brimot";
  b.flags = flags_of(997, 2421, 97330, 32318, 2938, 85289, 405008, 1113709);
  b.structure_before = 18;
  b.cold_interface_T = -30.0;
  // With 18 structure nodes the units are 989-995, so these extra loads go to units.
  b.initial_qint = with(box_loads(1.33f), {{990, 1.12f}, {993, 0.12f}, {995, 0.41f}});
  b.intrp1 = {{992, 2936}, {989, 2937}, {994, 2938}};
  b.zero_entries = {501, 193, 239};
  b.zero_rows = 161;
  // Row 1's QS entry is pinned to exactly zero.
  b.fixed = {{1, kQS, 0.0f},        {1, kQA, 4.073282e-08f}, {1, kQE, 4.211006e-08f},
             {907, kQS, 4327.784f}, {907, kQA, 359.57068f},  {907, kQE, 1302.6188f}};
  b.max_node = {907, 907, 907};
  b.smallest = 4.17763e-11f;
  b.zero_regions = {{5}, {4, 3, 5, 6}, {2}, {2, 1}};
  b.panel_scale = {30, 8, 15};
  b.radiator_scale = {20, 10, 30};
  b.appendage_scale = {400, 60, 150};
  b.position_seed = kSharedPositionSeed;
  b.seed = 0x4252494D4F540002ULL;
  b.prgfbk = 100;
  out.push_back(b);

  Description c;
  c.name = "CORDANE";
  c.lower = "cordane";
  c.flags = flags_of(998, 2429, 83817, 32351, 2941, 85376, 350994, 1100218);
  // With 19 structure nodes the cold interface sits at 910 + 19 + 1 = 930.
  c.structure_before = 19;
  c.cold_interface_T = -61.0;
  c.initial_qint = with(box_loads(1.33f), {{992, 1.4f}, {991, 1.12f}, {994, 0.12f}, {996, 0.41f}});
  c.intrp1 = {{993, 2939}, {990, 2940}, {995, 2941}};
  c.zero_entries = {494, 223, 257};
  c.zero_rows = 198;
  c.fixed = {{1, kQS, 6.356529e-06f}, {1, kQA, 8.146564e-08f}, {1, kQE, 8.422012e-08f},
             {903, kQS, 1351.7388f},  {905, kQA, 123.43752f},  {905, kQE, 456.51938f}};
  c.max_node = {903, 905, 905};
  c.smallest = 9.257431e-11f;
  c.zero_regions = {{6, 5}, {4, 3, 5}, {2}, {2, 1}};
  c.panel_scale = {25, 8, 15};
  c.radiator_scale = {20, 10, 30};
  c.appendage_scale = {400, 40, 120};
  c.position_seed = 0x636F7264616E65ULL;
  c.seed = 0x434F5244414E0003ULL;
  c.prgfbk = 100;
  out.push_back(c);

  Description d;
  d.name = "DULMAR";
  d.lower = "dulmar";
  d.flags = flags_of(997, 2421, 90503, 32285, 2935, 85115, 377700, 1106882);
  d.structure_before = 18;
  d.cold_interface_T = -30.0;
  // With no INTRP1 arrays, 2935 = 3 x 978 + 1 gives 978 loaded nodes.
  d.initial_qint = with(box_loads(1.1f),
                        {{992, 1.9f}, {989, 2.09f}, {990, 1.12f}, {993, 0.12f}, {994, 2.0f}, {995, 0.41f}});
  d.zero_entries = {98, 151, 189};
  d.zero_rows = 66;
  d.fixed = {{1, kQS, 1.91267e-09f}, {1, kQA, 1.147867e-07f}, {1, kQE, 8.422012e-08f}, {808, kQS, 0.177549f},
             {808, kQA, 0.019056f},  {808, kQE, 0.045618f},   {819, kQS, 1.090899f},   {819, kQA, 0.381352f},
             {819, kQE, 1.038f},     {907, kQS, 1707.5148f},  {907, kQA, 468.47787f},  {907, kQE, 1307.0938f},
             {988, kQS, 0.050558f},  {988, kQA, 0.087873f},   {988, kQE, 0.065292f}};
  d.max_node = {907, 907, 907};
  d.smallest = 9.973036e-12f;
  // The pinned rows below include 808 (face 8's insert) and 988, a structure node that is the last
  // loaded position here.
  d.internal_loads = true;
  d.zero_regions = {{6}, {4}, {2, 3}, {2, 1}};
  d.panel_scale = {20, 8, 12};
  d.radiator_scale = {20, 10, 30};
  d.appendage_scale = {300, 60, 150};
  // Exactly 12 non-zero (row, column) entries must coincide with BRIMOT's load table.
  d.shares_with = "BRIMOT";
  d.shared_entries = 12;
  d.position_seed = kSharedPositionSeed;
  d.seed = 0x44554C4D41520004ULL;
  d.prgfbk = 5;
  out.push_back(d);
  return out;
}

}  // namespace

// The static local builds the four descriptions once, on the first call, and returned references
// stay valid for the program's life.
const std::vector<Description>& deliverables() {
  static const std::vector<Description> all = make();
  return all;
}

const Description& deliverable(std::string_view name) {
  std::string upper(name);
  // The cast to unsigned char keeps toupper defined for negative char values; "Brimot" becomes
  // "BRIMOT".
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (const Description& d : deliverables())
    if (d.name == upper) return d;
  // The message quotes the name as given, not upper-cased.
  throw std::invalid_argument("no deliverable named " + std::string(name));
}

}  // namespace tnet::modelgen
