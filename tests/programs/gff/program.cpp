// What the GFFMOD program provides besides its blocks: FLAGS and the model
// name from its description, and its user defined entities (one of each
// kind).
#include "program.hpp"

#include "gff/model.hpp"
#include "mdbwriter/model.hpp"

namespace tnet::test {

std::array<int, 41> program_flags() {
  mdb::Model m("MAIN");
  describe_gff(m);
  return m.flags();
}

const char* program_model_name() { return "MAIN                    "; }

void write_program_model() { write_gff(); }

UserEntities program_user_entities() {
  return {.real = {"HEATFLUX"}, .integer = {"ICOUNT"}, .text = {"NOTE"}};
}

}  // namespace tnet::test
