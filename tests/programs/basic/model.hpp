#pragma once

#include <string>
#include <vector>

#include "mdbwriter/model.hpp"

namespace tnet::test {

// Describes BASIC into m (a Model named "BASIC") with its user constant FAIL
// set to the value given.
void describe_basic(mdb::Model& m, double fail);

// Writes BASIC.MDB with FAIL set to the value given, broken by the writer's
// spoilers when any are given.
void write_basic(double fail, const std::vector<std::string>& spoilers = {});

}  // namespace tnet::test
