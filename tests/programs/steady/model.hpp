#pragma once

#include <string>

namespace tnet::test {

// The description that STEADY reads its FLAGS from, in its run directory.
inline constexpr const char* kSteadyDescription = "STEADY.TXT";

// Writes the description of STEADY (the writer's text form, "model STEADY"
// first) as STEADY.TXT and its model data file STEADY.MDB into the current
// directory.
void write_steady(const std::string& description);

}  // namespace tnet::test
