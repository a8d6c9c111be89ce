// The FATAL ERROR of a runaway node: the text, blank-padded to `width`
// characters, followed by the context of the node (its user number and
// submodel) within them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "diagnostics/messages.hpp"
#include "store/text.hpp"

namespace tnet::solver {

[[noreturn]] inline void node_fatal(std::string_view text, int node, int number, std::string_view routine,
                                    std::size_t width = 256) {
  std::string messg = text::padded(text, width);
  MESBLD(node, messg);
  fatal(messg, number, routine);
}

}  // namespace tnet::solver
