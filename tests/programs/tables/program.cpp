// What the TABLES program provides besides its blocks: FLAGS and the model
// name from its description, and its user defined entities: the reals T_MIN
// and HEAT_FLOW_INTO_X, the integer COUNT and the character MATERIAL.
#include "program.hpp"

#include "mdbwriter/model.hpp"
#include "store/store.hpp"
#include "tables/model.hpp"

namespace tnet::test {

std::array<int, 41> program_flags() {
  mdb::Model m("TABLES");
  describe_tables(m);
  return m.flags();
}

const char* program_model_name() { return "TABLES                  "; }

void write_program_model() { write_tables(); }

void program_user_entities() {
  ModelStore& s = store();
  s.SPRSIZ(1) = 2;
  s.SPRSIZ(3) = 1;
  s.SPRSIZ(4) = 1;
  s.SPRSIZ(5) = 2;
  s.SPRNOD(1) = "T_MIN";
  s.SPRNOD(2) = "HEAT_FLOW_INTO_X";
  s.SPRNOD(3) = "COUNT";
  s.SPRNOD(5) = "MATERIAL";
}

}  // namespace tnet::test
