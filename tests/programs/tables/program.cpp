// What the TABLES program provides besides its blocks: FLAGS and the model
// name from its description, and its user defined entities: the reals T_MIN
// and HEAT_FLOW_INTO_X, the integer COUNT and the character MATERIAL.
#include "program.hpp"

#include "mdbwriter/model.hpp"
#include "tables/model.hpp"

namespace tnet::test {

std::array<int, 41> program_flags() {
  mdb::Model m("TABLES");
  describe_tables(m);
  return m.flags();
}

const char* program_model_name() { return "TABLES                  "; }

void write_program_model() { write_tables(); }

UserEntities program_user_entities() {
  return {.real = {"T_MIN", "HEAT_FLOW_INTO_X"}, .integer = {"COUNT"}, .text = {"MATERIAL"}};
}

}  // namespace tnet::test
