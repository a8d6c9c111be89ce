// What the ORBITER1X program provides besides its blocks.
#include "program.hpp"

#include "orbiter/model.hpp"

namespace tnet::test {

std::array<int, 41> program_flags() {
  mdb::Model m("ORBITER1X");
  describe_orbiter(m);
  return m.flags();
}

const char* program_model_name() { return "ORBITER1X               "; }

void write_program_model() { write_orbiter(); }

UserEntities program_user_entities() { return {}; }

}  // namespace tnet::test
