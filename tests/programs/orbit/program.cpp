// What the ORBIT program provides besides its blocks.
#include "program.hpp"

#include "orbit/model.hpp"

namespace tnet::test {

std::array<int, 41> program_flags() {
  mdb::Model m("ORBIT");
  describe_orbit(m);
  return m.flags();
}

const char* program_model_name() { return "ORBIT                   "; }

void write_program_model() { write_orbit(); }

UserEntities program_user_entities() { return {}; }

}  // namespace tnet::test
