// What the USERLIB program provides besides its blocks: FLAGS and the model
// name from its description, and its user defined entities.
#include "program.hpp"

#include "mdbwriter/model.hpp"
#include "userlib/model.hpp"

namespace tnet::test {

std::array<int, 41> program_flags() {
  mdb::Model m("USERLIB");
  describe_userlib(m);
  return m.flags();
}

const char* program_model_name() { return "USERLIB                 "; }

void write_program_model() { write_userlib(); }

UserEntities program_user_entities() { return {.real = {"T_MIN", "TIM_MIN", "T_MAX", "TIM_MAX"}}; }

}  // namespace tnet::test
