// What the TMDMOD program provides besides its blocks: FLAGS and the model
// name from its description, and its user defined entities (two real, one
// integer, one character; none when built with TMD_PLAIN).
#include "program.hpp"

#include "mdbwriter/model.hpp"
#include "tmd/model.hpp"

namespace tnet::test {

std::array<int, 41> program_flags() {
  mdb::Model m("TMDMOD");
  describe_tmd(m, TmdRun{});
  return m.flags();
}

const char* program_model_name() { return "TMDMOD                  "; }

void write_program_model() { write_tmd(TmdRun{}); }

UserEntities program_user_entities() {
#ifndef TMD_PLAIN
  return {.real = {"TPLUS", "TPLUS_HALF_ENTITY1"},  // 18 characters
          .integer = {"COUNT"},
          .text = {"NOTE"}};
#else
  return {};
#endif
}

}  // namespace tnet::test
