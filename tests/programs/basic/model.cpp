// BASIC: three thermal nodes in one submodel, two GL conductors, one real
// user constant (FAIL: a value above 0 makes EXECUTION end the run with a
// FATAL ERROR), and the control constants a run needs.
#include "basic/model.hpp"

#include "program.hpp"

namespace tnet::test {

void describe_basic(mdb::Model& m, double fail) {
  mdb::Submodel& top = m.main();
  top.node(1, {.T = 20.0, .C = 100.0, .label = "first"});
  top.node(2, {.T = 50.0, .C = 200.0, .label = "second"});
  top.node(3, {.T = 0.0, .label = "sink", .type = 'B'});
  top.gl(1, 2, 1.0);
  top.gl(2, 3, 0.5);
  top.real_const("FAIL", fail);
  m.cc("WIDTH", 132);
  m.cc("LENGTH", 60);
  m.cc("MLEVEL", 0);
  m.cc("MSHORT", 0);
  m.cc("TRACE", 0);
  m.cc("PRGFBK", 1);
  m.cc("TIMEND", 10.0);
}

void write_basic(double fail, const std::vector<std::string>& spoilers) {
  mdb::Model m("BASIC");
  describe_basic(m, fail);
  if (spoilers.empty()) {
    m.write("BASIC.MDB");
  } else {
    mdb::write_bytes("BASIC.MDB", mdb::spoiled(m.file(), spoilers));
  }
}

std::array<int, 41> program_flags() {
  mdb::Model m("BASIC");
  describe_basic(m, 0.0);
  return m.flags();
}

const char* program_model_name() { return "BASIC                   "; }

void write_program_model() { write_basic(0.0); }

UserEntities program_user_entities() { return {}; }

}  // namespace tnet::test
