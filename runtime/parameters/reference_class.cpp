/*
 * Sorts a case reference by whether it holds a "(" outside single quotes. Without one, the longest
 * entity ENTFND finds at the start decides between a node and a constant. With one, the name
 * before the "(" decides between a conductor and an array. Every position here is 1-based, with 0
 * meaning absent.
 */
#include <algorithm>

#include "diagnostics/search.hpp"
#include "diagnostics/strings.hpp"
#include "model/entities.hpp"
#include "parameters/reference_class_impl.hpp"
#include "store/text.hpp"

namespace tnet {

namespace {

constexpr std::size_t kNameLength = 18;  // entity names are compared on 18 characters

std::size_t at(int position) { return static_cast<std::size_t>(position); }

}  // namespace

ReferenceClass classify_reference(std::string_view REF) {
  ReferenceClass out;
  out.part = REF;
  int paren = 0;
  SQNDEX(REF, "(", paren);
  const std::size_t colon_at = REF.find(':');
  // Unlike the "(", this finds the first ":" even inside quotes.
  const int colon = colon_at == std::string_view::npos ? 0 : static_cast<int>(colon_at) + 1;
  FStr<24> name;
  int code = 0, length = 0;

  if (paren == 0) {
    ENTFND(REF, name.ref(), code, length);
    if (length == 0) return out;
    // For example, "T:12" gives length 1 and colon 2, so a node with part "12".
    if (colon == length + 1) {
      out = {ReferenceKind::Node, code, REF.substr(at(colon))};
      return out;
    }
    const std::string_view rest = REF.substr(at(length));
    int digits = 0;
    if (!rest.empty()) IINTCH(rest, static_cast<int>(rest.size()), digits);
    if (digits == 1) out = {ReferenceKind::Node, code, rest};
    return out;
  }

  out.kind = ReferenceKind::Array;
  // Only the name before the "(", cut to 18 characters, is looked up.
  ENTFND(REF.substr(0, std::min(at(paren - 1), kNameLength)), name.ref(), code, length);
  if (code >= 1 && code <= kEntityCodes && (paren == length + 1 || colon == length + 1)) {
    // For example, "GL(1,2)" has colon 0, so from=3 and the part is "(1,2)". "GL:SUB:(3,4)" has
    // from = min(4, 8) = 4, so the part is "SUB:(3,4)".
    const int from = colon == 0 ? paren : std::min(colon + 1, paren);
    out = {ReferenceKind::Conductor, code, REF.substr(at(from - 1))};
  }
  return out;
}

}  // namespace tnet
