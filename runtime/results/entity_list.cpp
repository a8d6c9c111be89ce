// GffParseEntityList: the entity string that chooses what a results file
// holds: blocks NODES, CONDUCTORS and CONSTANTS separated by ",", each with
// an optional list in parentheses. Problems are FAILURE boxes; parsing goes
// on with what could be read.
#include <algorithm>
#include <string>

#include "diagnostics/messages.hpp"
#include "model/entities.hpp"
#include "results/results.hpp"
#include "results/tmd_layout.hpp"
#include "store/state/tmd_state.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

constexpr std::string_view kRoutine = "ParseGffEntityList";
constexpr std::size_t kWordLength = 20;
constexpr std::size_t kListLength = 100;
constexpr std::size_t kElementLength = 10;

// The text without its leading blanks and tabs.
std::string_view skip_blanks(std::string_view s) {
  const std::size_t p = s.find_first_not_of(" \t");
  return p == std::string_view::npos ? std::string_view() : s.substr(p);
}

std::string_view cut(std::string_view s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }

// The pieces of the messages that quote the string with a caret line
// under column COLUMN of the string (a blank for each position before it).
// The string and its element are quoted as values: their "@" and "<NL>"
// print as text.
std::string caret_message(std::string_view problem, std::string_view entities, std::size_t blanks,
                          std::string_view caller) {
  return std::string(problem) + "@Parsing GFF entity string@'" + message_value(entities) + "'<NL>" +
         std::string(blanks, ' ') + "^@" + std::string(caller) + " called";
}

std::string element_message(std::string_view problem, std::string_view element, std::string_view entities,
                            std::string_view caller) {
  return std::string(problem) + "@Parsing GFF entity string@'" + message_value(text::rtrim(element)) +
         "' found in<NL>'" + message_value(entities) + "'@" + std::string(caller) + " called";
}

// Selects the node entity ELEMENT names: the first fixed code 1..41 of that
// name, else in every user defined kind its first entry of that name.
bool select_node_entity(std::string_view element, std::span<int> sel) {
  for (int code = 1; code <= results::kFixedNodeEntities; ++code) {
    if (text::equal(ENTNAM(code).trim(), element)) {
      sel[static_cast<std::size_t>(code - 1)] = 1;
      return true;
    }
  }
  const ModelStore& s = store();
  const int per_kind = s.SPRSIZ(1);
  const int counts[3] = {s.SPRSIZ(5), s.SPRSIZ(4), s.SPRSIZ(3)};  // real, integer, character
  bool found = false;
  std::size_t base = results::kFixedNodeEntities;
  for (int t = 1; t <= 3; ++t) {
    for (int i = 1; i <= counts[t - 1]; ++i) {
      if (text::equal(s.SPRNOD(static_cast<long long>(t - 1) * per_kind + i).view(), element)) {
        const std::size_t at = base + static_cast<std::size_t>(i - 1);
        if (at < sel.size()) sel[at] = 1;
        found = true;
        break;
      }
    }
    base += static_cast<std::size_t>(std::max(0, counts[t - 1]));
  }
  return found;
}

bool select_conductor_kind(std::string_view element, std::span<int> sel) {
  for (std::size_t k = 0; k < results::layout::kConductorKindNames.size(); ++k) {
    if (text::equal(results::layout::kConductorKindNames[k], element)) {
      sel[k] = 1;
      return true;
    }
  }
  return false;
}

// Each element of LIST: leading blanks and tabs dropped, cut to 10.
template <class Select>
void read_list(std::string_view list, Select select) {
  std::size_t p = 0;
  for (;;) {
    const std::size_t comma = list.find(',', p);
    const std::string_view raw =
        list.substr(p, comma == std::string_view::npos ? std::string_view::npos : comma - p);
    select(cut(skip_blanks(raw), kElementLength));
    if (comma == std::string_view::npos) break;
    p = comma + 1;
  }
}

}  // namespace

void GffParseEntityList(std::string_view ENTITIES, std::string_view CALLER, int& NODES, int& CONDUCTORS,
                        int& CONSTANTS, std::span<int> NODESEL, std::span<int> CONDSEL) {
  NODES = CONDUCTORS = CONSTANTS = 0;
  if (text::is_blank(ENTITIES)) {
    NODES = CONDUCTORS = CONSTANTS = 1;
    std::fill(NODESEL.begin(), NODESEL.end(), 1);
    std::fill(CONDSEL.begin(), CONDSEL.end(), 1);
    return;
  }

  const std::string_view s = ENTITIES;
  const std::size_t end = s.size();
  std::size_t pos = 0;
  for (;;) {
    const std::size_t stop = std::min(s.find_first_of(",(", pos), end);
    const std::string_view word = text::rtrim(cut(skip_blanks(s.substr(pos, stop - pos)), kWordLength));
    bool last = false;
    std::size_t next = end;
    bool has_list = false;
    std::string list;
    if (stop < end && s[stop] == '(') {
      has_list = true;
      const std::size_t close = s.find(')', stop + 1);
      const std::size_t list_end = close == std::string_view::npos ? end : close;
      list = text::padded(cut(s.substr(stop + 1, list_end - stop - 1), kListLength), kListLength);
      if (close == std::string_view::npos) {
        // The caret stands under the "(": as many blanks as its position.
        SETERX(caret_message("Close-bracket missing", s, stop + 1, CALLER), 3, 2, kRoutine);
        last = true;
      } else {
        const std::size_t comma = s.find(',', close + 1);
        const std::size_t after_end = comma == std::string_view::npos ? end : comma;
        if (!text::is_blank(s.substr(close + 1, after_end - close - 1)))
          SETERX(caret_message("Comma missing after close-bracket", s, close + 2, CALLER), 3, 1, kRoutine);
        if (comma == std::string_view::npos)
          last = true;
        else
          next = comma + 1;
      }
    } else if (stop < end) {
      next = stop + 1;
    } else {
      last = true;
    }

    if (word == "NODES") {
      NODES = 1;
      std::fill(NODESEL.begin(), NODESEL.end(), has_list ? 0 : 1);
      if (has_list)
        read_list(list, [&](std::string_view element) {
          if (!select_node_entity(element, NODESEL))
            SETERX(element_message("Entity name invalid", element, s, CALLER), 3, 3, kRoutine);
        });
    } else if (word == "CONDUCTORS") {
      CONDUCTORS = 1;
      std::fill(CONDSEL.begin(), CONDSEL.end(), has_list ? 0 : 1);
      if (has_list)
        read_list(list, [&](std::string_view element) {
          if (!select_conductor_kind(element, CONDSEL))
            SETERX(element_message("Invalid conductor type", element, s, CALLER), 3, 4, kRoutine);
        });
    } else if (word == "CONSTANTS") {
      CONSTANTS = 1;
    } else {
      SETERX("Invalid block name@Parsing GFF entity string@Found \"" + std::string(word) + "\"@" +
                 std::string(CALLER) + " called",
             3, 5, kRoutine);
    }
    if (last || next >= end) break;
    pos = next;
  }
}

}  // namespace tnet
