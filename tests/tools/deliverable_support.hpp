// Shared by the deliverable tests: each model generated once per test
// program, and the committed tables as plain rows.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "modelgen/deliverable.hpp"
#include "models/ashvel/load_tables.hpp"
#include "models/brimot/load_tables.hpp"
#include "models/cordane/load_tables.hpp"
#include "models/dulmar/load_tables.hpp"

namespace tnet::test {

inline const modelgen::Deliverable& generated(const std::string& name) {
  static std::map<std::string, modelgen::Deliverable> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, modelgen::generate(modelgen::deliverable(name))).first;
  return it->second;
}

inline const std::vector<std::string>& deliverable_names() {
  static const std::vector<std::string> names = {"ASHVEL", "BRIMOT", "CORDANE", "DULMAR"};
  return names;
}

// A model's committed tables, as compiled into this program.
struct CompiledTables {
  std::vector<std::pair<int, int>> positions;  // (node position, table position)
  std::vector<std::array<float, 3>> loads;     // QS, QA, QE of rows 1..M
};

template <class P, std::size_t NP, class L, std::size_t NL>
CompiledTables compiled(const P (&positions)[NP], const L (&loads)[NL]) {
  CompiledTables t;
  for (const P& r : positions) t.positions.emplace_back(r.node, r.table);
  for (const L& r : loads) t.loads.push_back({r.qs, r.qa, r.qe});
  return t;
}

inline const CompiledTables& compiled_tables(const std::string& name) {
  static const std::map<std::string, CompiledTables> all = {
      {"ASHVEL", compiled(ashvel::kPositionTable, ashvel::kLoadTable)},
      {"BRIMOT", compiled(brimot::kPositionTable, brimot::kLoadTable)},
      {"CORDANE", compiled(cordane::kPositionTable, cordane::kLoadTable)},
      {"DULMAR", compiled(dulmar::kPositionTable, dulmar::kLoadTable)}};
  return all.at(name);
}

}  // namespace tnet::test
