// What the USERLIB program provides besides its blocks: FLAGS and the model
// name from its description, and its user defined entities.
#include "program.hpp"

#include "mdbwriter/model.hpp"
#include "store/store.hpp"
#include "userlib/model.hpp"

namespace tnet::test {

std::array<int, 41> program_flags() {
  mdb::Model m("USERLIB");
  describe_userlib(m);
  return m.flags();
}

const char* program_model_name() { return "USERLIB                 "; }

void write_program_model() { write_userlib(); }

void program_user_entities() {
  ModelStore& s = store();
  s.SPRSIZ(1) = 4;
  s.SPRSIZ(5) = 4;
  const char* names[] = {"T_MIN", "TIM_MIN", "T_MAX", "TIM_MAX"};
  for (int i = 0; i < 4; ++i) s.SPRNOD(i + 1) = names[i];
}

}  // namespace tnet::test
