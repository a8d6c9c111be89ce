// HEATER's model, described once: the model data file and the main
// program's FLAGS both come from this description.
#pragma once

#include "mdbwriter/model.hpp"

namespace heater {

void describe(tnet::mdb::Model& m);

}  // namespace heater
