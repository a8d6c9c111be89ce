#pragma once

#include "mdbwriter/model.hpp"

namespace tnet::test {

// Describes BASIC into m (a Model named "BASIC") with its user constant FAIL
// set to the value given.
void describe_basic(mdb::Model& m, double fail);

// Writes BASIC.MDB with FAIL set to the value given.
void write_basic(double fail);

}  // namespace tnet::test
