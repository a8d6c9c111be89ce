// What a test model program provides besides its operation blocks: its model
// description, from which both its model data file and its FLAGS come.
#pragma once

#include <array>

#include "support/user_entities.hpp"

namespace tnet::test {

// The FLAGS words of the model (word k at [k - 1]).
std::array<int, 41> program_flags();

// The model name the program passes to MAINA (24 characters, blank-padded).
const char* program_model_name();

// Writes the model data file into the current directory.
void write_program_model();

// The user defined entities, which the main program sets before MAINA as a
// generated main program does.
UserEntities program_user_entities();

}  // namespace tnet::test
