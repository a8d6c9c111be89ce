#pragma once

#include <string>

namespace tnet::test {

// Writes the description of STEADY (the writer's text form, "model STEADY"
// first) as STEADY.TXT and its model data file STEADY.MDB into the current
// directory.
void write_steady(const std::string& description);

}  // namespace tnet::test
