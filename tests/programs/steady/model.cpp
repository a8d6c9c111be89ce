// STEADY: a model program whose model each test describes. The test writes
// the description (STEADY.TXT, in the writer's text form) and the model data
// file made from it; the program takes its FLAGS from the same description
// (blocks.cpp), as a generated program has them from its model.
#include "steady/model.hpp"

#include <fstream>

#include "mdbwriter/describe.hpp"
#include "mdbwriter/format.hpp"

namespace tnet::test {

void write_steady(const std::string& description) {
  std::ofstream(kSteadyDescription) << description;
  mdb::write_bytes("STEADY.MDB", mdb::render(mdb::read_description(kSteadyDescription)));
}

}  // namespace tnet::test
