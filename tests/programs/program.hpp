// What a test model program provides besides its operation blocks: its model
// description, from which both its model data file and its FLAGS come.
#pragma once

#include <array>

namespace tnet::test {

// The FLAGS words of the model (word k at [k - 1]).
std::array<int, 41> program_flags();

// The model name the program passes to MAINA (24 characters, blank-padded).
const char* program_model_name();

// Writes the model data file into the current directory.
void write_program_model();

// The user defined entities, as the generated main program sets SPRSIZ and
// SPRNOD before MAINA (after the defaults of no entities).
void program_user_entities();

}  // namespace tnet::test
