// A message that names a node: the text, blank-padded to `width`
// characters, followed by the context of the node (its user number and
// submodel) within them. node_fatal reports it as a FATAL ERROR (the
// runaway and the other node failures of the solvers), node_warning as a
// WARNING.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "diagnostics/messages.hpp"
#include "store/text.hpp"

namespace tnet::solver {

[[nodiscard]] inline std::string with_node_context(std::string_view text, int node, std::size_t width = 256) {
  std::string messg = text::padded(text, width);
  MESBLD(node, messg);
  return messg;
}

[[noreturn]] inline void node_fatal(std::string_view text, int node, int number, std::string_view routine,
                                    std::size_t width = 256) {
  fatal(with_node_context(text, node, width), number, routine);
}

inline void node_warning(std::string_view text, int node, int number, std::string_view routine,
                         std::size_t width = 256) {
  SETERX(with_node_context(text, node, width), 2, number, routine);
}

}  // namespace tnet::solver
