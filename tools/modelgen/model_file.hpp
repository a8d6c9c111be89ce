// A deliverable's model data file as the writer's model.
#pragma once

#include <memory>
#include <string>

#include "mdbwriter/model.hpp"
#include "modelgen/deliverable.hpp"

namespace tnet::modelgen {

// The writer's model of the deliverable: nodes, conductors, user constants,
// arrays and control constants.
std::unique_ptr<mdb::Model> model_file(const Deliverable& m);

// Name of a node's orbit or INTRP1 array: the prefix (QA_, QE_, QS_, QI_)
// and the node's user number.
std::string array_name(const char* prefix, int user);

}  // namespace tnet::modelgen
