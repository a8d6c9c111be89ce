// The FATAL ERROR of a runaway node: the text followed by the context of the
// thermal node (its user number and submodel).
#pragma once

#include <string>
#include <string_view>

#include "diagnostics/messages.hpp"
#include "store/text.hpp"

namespace tnet::solver {

[[noreturn]] inline void node_fatal(std::string_view text, int node, int number, std::string_view routine) {
  std::string messg = text::padded(text, 256);
  MESBLD(node, messg);
  SETERX(messg, 4, number, routine);
  FAILUR();  // not reached: a FATAL ERROR ends the run
}

}  // namespace tnet::solver
