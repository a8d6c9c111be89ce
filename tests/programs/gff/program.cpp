// What the GFFMOD program provides besides its blocks: FLAGS and the model
// name from its description, and its user defined entities (one of each
// kind).
#include "program.hpp"

#include "gff/model.hpp"
#include "mdbwriter/model.hpp"
#include "store/store.hpp"

namespace tnet::test {

std::array<int, 41> program_flags() {
  mdb::Model m("MAIN");
  describe_gff(m);
  return m.flags();
}

const char* program_model_name() { return "MAIN                    "; }

void write_program_model() { write_gff(); }

void program_user_entities() {
  ModelStore& s = store();
  s.SPRSIZ(1) = 1;  // names per kind
  s.SPRSIZ(3) = 1;  // character
  s.SPRSIZ(4) = 1;  // integer
  s.SPRSIZ(5) = 1;  // real
  s.SPRNOD(1) = "HEATFLUX";
  s.SPRNOD(2) = "ICOUNT";
  s.SPRNOD(3) = "NOTE";
}

}  // namespace tnet::test
