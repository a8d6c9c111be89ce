// The tables of a deliverable's generated routines as C++ source: the
// position table of QS0101 and the load table of QS0102.
#pragma once

#include <string>
#include <vector>

#include "modelgen/deliverable.hpp"

namespace tnet::modelgen {

struct SourceFile {
  std::string path;  // relative to the repository root: models/<name>/...
  std::string text;
};

// models/<name>/load_tables.hpp, position_table.cpp and load_table.cpp.
std::vector<SourceFile> table_sources(const Deliverable& m);

// The shortest decimal text that reads back as v, as a float literal.
std::string float_literal(float v);

}  // namespace tnet::modelgen
