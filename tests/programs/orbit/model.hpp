#pragma once

#include "mdbwriter/model.hpp"

namespace tnet::test {

// Describes ORBIT into m (a Model named "ORBIT").
void describe_orbit(mdb::Model& m);

// Writes ORBIT.MDB into the current directory.
void write_orbit();

}  // namespace tnet::test
