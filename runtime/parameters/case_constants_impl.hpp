// The control constants that parameter cases reach by name: CHANGE and
// SCALE statements (PARCCT) and the CSV table's titles and cells. 90 of the
// 92 of the store's table: ENBNDM and INBNDM (GLOR 48 and 49) cannot be
// changed, scaled or written to the CSV table by name. NODES and NODESM are
// held per submodel (LOCI rows 1 and 2): the submodel in which the name was
// resolved says whose.
#pragma once

#include <span>
#include <string_view>

#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "store/text.hpp"

namespace tnet {

inline constexpr int kCaseConstantCount = 90;

// The 90 in the order in which names are compared: the reals of GLOR, the
// integers of GLOI, the texts of GLOC, then NODES and NODESM.
[[nodiscard]] std::span<const cc::Info> case_constants();

// The constant named NAME, compared on its first 18 characters,
// case-sensitive, trailing blanks ignored (no abbreviations); nullptr when
// NAME is none of the 90.
[[nodiscard]] const cc::Info* find_case_constant(std::string_view NAME);

// Calls f with the constant's value where it lies: a double& (GLOR), an int&
// (GLOI, or LOCI of submodel MODEL for NODES and NODESM) or a TextRef over
// its whole field of GLOC.
template <class F>
void visit_case_constant(const cc::Info& c, int MODEL, F&& f) {
  ModelStore& s = store();
  switch (c.kind) {
    case cc::Kind::Real:
      f(s.GLOR(c.index));
      break;
    case cc::Kind::Int:
      f(s.GLOI(c.index));
      break;
    case cc::Kind::LocalInt:
      f(s.LOCI(c.index, MODEL));
      break;
    case cc::Kind::Text:
      f(TextRef(s.GLOC.data() + c.first - 1, static_cast<std::size_t>(c.length)));
      break;
  }
}

}  // namespace tnet
