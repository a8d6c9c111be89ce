// The text that reports a failed load of the model data file, shared by the
// loader (LOADB) and the link builders (SLKALL).
#pragma once

#include <string>
#include <string_view>

namespace tnet {

// The stage of a load that fails because a conductor sequence outgrows its
// storage (status 11), whichever builder finds it.
inline constexpr std::string_view kSequenceStorageStage = "PCS STORAGE ERROR";

// The text of LOADB's message 5: "Error in reading model ", the submodel's
// name (24 characters), its index I3 in parentheses, then the stage (24
// characters) and the status I2.
std::string load_failure_text(std::string_view submodel, int isub, std::string_view stage, int zerror);

}  // namespace tnet
