// LOOP's model, described once: its model data file and the main program's
// FLAGS both come from this description.
#pragma once

#include "mdbwriter/model.hpp"

namespace loop {

void describe(tnet::mdb::Model& m);

}  // namespace loop
