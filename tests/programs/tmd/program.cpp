// What the TMDMOD program provides besides its blocks: FLAGS and the model
// name from its description, and its user defined entities (two real, one
// integer, one character; none when built with TMD_PLAIN).
#include "program.hpp"

#include "mdbwriter/model.hpp"
#include "store/store.hpp"
#include "tmd/model.hpp"

namespace tnet::test {

std::array<int, 41> program_flags() {
  mdb::Model m("TMDMOD");
  describe_tmd(m, TmdRun{});
  return m.flags();
}

const char* program_model_name() { return "TMDMOD                  "; }

void write_program_model() { write_tmd(TmdRun{}); }

void program_user_entities() {
#ifndef TMD_PLAIN
  ModelStore& s = store();
  s.SPRSIZ(1) = 2;  // names per kind
  s.SPRSIZ(3) = 1;  // character
  s.SPRSIZ(4) = 1;  // integer
  s.SPRSIZ(5) = 2;  // real
  s.SPRNOD(1) = "TPLUS";
  s.SPRNOD(2) = "TPLUS_HALF_ENTITY1";  // 18 characters
  s.SPRNOD(3) = "COUNT";
  s.SPRNOD(5) = "NOTE";
#endif
}

}  // namespace tnet::test
