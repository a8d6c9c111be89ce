// MESBLD: appends the context of a node (its user number and submodel) to a
// message text before it is reported, the submodel's names quoted as
// values (message_value).
#include <string>
#include <string_view>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "model/submodels.hpp"
#include "store/text.hpp"

namespace tnet {

namespace {}  // namespace

void MESBLD(int NODE, std::span<char> MESSG) {
  if (NODE == 0) return;
  const std::size_t n = static_cast<std::size_t>(STRLNA({MESSG.data(), MESSG.size()}));

  const FStr<256> own_text = SUBMDN(NODE, "SUBMODEL");
  const std::string_view own = text::rtrim(own_text.view().substr(0, 24));
  FStr<256> path_text = SUBMDN(NODE, "ALL");
  std::string_view path = path_text.trim();

  // Asked twice, as the digits and their count are taken separately: a node
  // out of range reports twice.
  const int u = NODNUM(NODE);
  const std::string number = edit::I(LENDGT(NODNUM(NODE)), u);

  std::string context = "Node " + number;
  if (own.size() == path.size()) {
    context += " in main model";
  } else {
    if (path.size() > 255) {  // the full 256 characters: show that it is cut
      path_text[253] = path_text[254] = path_text[255] = '.';
      path = path_text.view();
    }
    // Names are quoted as values: an "@" in them is no field separator.
    context += " in model ";
    context += message_value(own);
    context += " (";
    context += message_value(path);
    context += ")";
  }
  // From one blank after the last non-blank on, blank-padded or cut.
  if (n + 1 < MESSG.size()) text::assign(MESSG.subspan(n + 1), context);
}

}  // namespace tnet
