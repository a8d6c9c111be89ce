// STEADY: a model program whose model each test describes. The test writes
// the description (STEADY.TXT, in the writer's text form) and the model data
// file made from it; the program takes its FLAGS from the same description,
// as a generated program has them from its model.
#include "steady/model.hpp"

#include <fstream>

#include "mdbwriter/describe.hpp"
#include "mdbwriter/format.hpp"
#include "program.hpp"

namespace tnet::test {

namespace {
constexpr const char* kDescription = "STEADY.TXT";
}

void write_steady(const std::string& description) {
  std::ofstream(kDescription) << description;
  write_program_model();
}

std::array<int, 41> program_flags() { return mdb::read_description(kDescription).model->flags(); }

const char* program_model_name() { return "STEADY                  "; }

void write_program_model() { mdb::write_bytes("STEADY.MDB", mdb::render(mdb::read_description(kDescription))); }

}  // namespace tnet::test
