// The one rule that tells what a reference of a case statement or a CSV
// item names: node entities (T12, T:*, HEATFLUX:PANEL), conductors
// (GL(1,2), GL:SUB:(3,4)), a user array (VEC(2), SUB:MAT(*,1)) or a user or
// control constant (K, SUB:K, TIMEND).
#pragma once

#include <string_view>

namespace tnet {

enum class ReferenceKind { Node, Conductor, Array, Constant };

struct ReferenceClass {
  ReferenceKind kind = ReferenceKind::Constant;
  // Node: the entity code (minus the running index of a user defined
  // entity, as ENTFND gives it); Conductor: the fixed entity code in front
  // of the parentheses (PARCND refuses one that is no conductor type).
  int code = 0;
  // Node: the node reference (after the entity's ":", or the digits that
  // follow the entity); Conductor: the text from "(" on, or from the
  // submodel path on; Array, Constant: the whole reference. A view into
  // the reference passed in.
  std::string_view part;
};

// REF: the reference up to its last non-blank character, blanks outside
// quotes removed. With no "(" outside single quotes, the longest entity
// code or user defined entity name that begins it makes a node reference
// when the first ":" follows it directly or when only digits follow it;
// otherwise REF names a constant. With a "(", a fixed entity code (1 to
// 58) followed directly by that "(" or by the first ":" makes a conductor
// reference; otherwise REF names an array.
[[nodiscard]] ReferenceClass classify_reference(std::string_view REF);

}  // namespace tnet
