// The submodel path that may lead an array or constant reference of a case
// statement or a CSV item ("SUB:A:VEC(2)", "SUB:TIMEN"): names each followed
// by ":", resolved relative to the current submodel.
#pragma once

#include <string_view>

namespace tnet {

// REF up to its last non-blank character: when it holds a ":" outside
// single quotes, its leading path is resolved relative to MODEL (LSMINT,
// which prints nothing here); M becomes the submodel named and REST the
// text after the path. Without a ":", M = MODEL and REST = the whole text.
// False when the path names no submodel (or more than one), or is not a
// path; M and REST are then meaningless.
[[nodiscard]] bool resolve_reference_path(std::string_view REF, int MODEL, int& M, std::string_view& REST);

}  // namespace tnet
