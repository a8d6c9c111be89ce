/*
 * Joins the padded submodel name, its index, the padded stage and the status into one message text
 * for a failed load.
 */
#include "startup/loading/load_failure.hpp"

#include "diagnostics/edit.hpp"
#include "store/text.hpp"

namespace tnet {

std::string load_failure_text(std::string_view submodel, int isub, std::string_view stage, int zerror) {
  return "Error in reading model " + text::padded(submodel, 24) + "(" + edit::I(3, isub) + ")@" +
         text::padded(stage, 24) + "  Zerror = " + edit::I(2, zerror);
}

}  // namespace tnet
