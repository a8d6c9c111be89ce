// The ZENTS grammar of node tables: LSDNTT, LSNTID and ACONI.
#include <string>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "model/entities.hpp"
#include "model/node_tables.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

bool conductor_code(int code) { return code >= 42 && code <= 48; }

}  // namespace

// Walks i in long long so that i += K cannot overflow near INT_MAX, and stops at the span's end.
// With K ≤ 0 only element 1 is set. Example: K = 2, N = 5 sets elements 1, 3 and 5.
void ACONI(int K, int N, int IVAL, std::span<int> IARR, int& IERR) {
  IERR = 0;
  PassGuard guard("ACONI ");
  for (long long i = 1; i <= N; i += K) {
    guard.pass();
    if (i > static_cast<long long>(IARR.size())) break;
    IARR[static_cast<std::size_t>(i - 1)] = IVAL;
    if (K <= 0) break;
  }
}

void LSNTID(int MAXN, int MAXC, int MAXCODE, int ICODE, std::string_view ROUTIN, std::span<int> ENTS,
            int& ICOND, std::span<int> SEEN, int& INODE, int& NENT, int& IERR) {
  const std::string prefix(text::rtrim(ROUTIN));
  auto seen = [&](int c) -> int& { return SEEN[static_cast<std::size_t>(c - 1)]; };
  // A code outside 1..MAXC is dropped silently, and IERR keeps its value.
  if (ICODE < 1 || ICODE > MAXC) return;  // not a code of the list
  if (seen(ICODE) != 0) {
    SETERX(text::padded(prefix + ": Mistake in ZENTS, repeated entity reference", 60), 2, 1, "LSNTID");
    IERR = 1;
    return;
  }
  // A column beyond the list's room is refused.
  auto append = [&](int c) {
    if (NENT >= MAXN) {
      SETERX(prefix + ": Mistake in ZENTS, too many entities@At most " + std::to_string(MAXN) +
                 " columns can be printed",
             3, 2, "LSNTID");
      IERR = 6;
      return false;
    }
    ENTS[static_cast<std::size_t>(NENT++)] = c;
    seen(c) = 1;
    return true;
  };
  IERR = 0;
  // "G" expands to codes 42..47 in order. A code already listed sets IERR 3 and is skipped, while
  // the rest are still added. The expansion stops at the first code that finds no room.
  if (ICODE == MAXCODE) {
    for (int c = 42; c <= 47; ++c) {
      if (seen(c) != 0) {
        IERR = 3;
        continue;
      }
      if (!append(c)) break;
    }
    // Marks "G" itself, so a second "G" counts as a repeat.
    seen(ICODE) = 1;
  } else if (!append(ICODE)) {
    return;
  }
  (conductor_code(ICODE) ? ICOND : INODE) = 1;
}

void LSDNTT(int MAXN, int MAXC, int MAXCODE, std::string_view ROUTIN, std::string_view ZENTS, int LEN,
            std::span<int> ENTS, int& ICOND, std::span<int> SEEN, int& INODE, int& NENT, int& ISEQ,
            int& IERR) {
  int ierr = 0;
  ACONI(1, MAXN, 0, ENTS, ierr);
  ACONI(1, MAXC, 0, SEEN, ierr);
  // The status from ACONI is dropped; only the parse status reaches IERR.
  ICOND = INODE = NENT = ISEQ = IERR = 0;
  const ModelStore& s = store();
  // User-defined names are looked up only when some user entity sizes are nonzero.
  const bool users = s.SPRSIZ(3) + s.SPRSIZ(4) + s.SPRSIZ(5) > 0;
  const std::string prefix(text::rtrim(ROUTIN));
  // LEN is clamped to 0..ZENTS.size(), so a negative or oversized LEN cannot reach past the text.
  const std::string_view list = ZENTS.substr(
      0, static_cast<std::size_t>(std::max(0, std::min<int>(LEN, static_cast<int>(ZENTS.size())))));

  auto refuse = [&](int number, const std::string& what) {
    SETERX(text::padded(prefix + ": Mistake in ZENTS, " + what, 100), 3, number, "LSDNTT");
    IERR = number;
  };
  const std::string invalid = "invalid entity reference@Entity=";

  std::size_t pos = 0;
  PassGuard guard("LSDNTT");
  for (;;) {
    guard.pass();
    const std::size_t comma = list.find(',', pos);
    const std::string_view item =
        list.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    // An empty item, as in "A,,B" or a leading ",", is refused, and parsing goes on with the next
    // item.
    if (item.empty()) {
      refuse(5, invalid);
    } else {
      // The name ends at the first "-INC", failing that at the first "-DEC".
      std::size_t cut = item.find("-INC");
      int order = cut == std::string_view::npos ? 0 : 1;
      if (order == 0) {
        cut = item.find("-DEC");
        if (cut != std::string_view::npos) order = -1;
      }
      const std::string_view name = item.substr(0, cut);
      int code = 0;
      // Fixed names are tried first, and the first equal name wins.
      for (int c = 1; c <= MAXCODE && code == 0; ++c)
        if (text::equal(ENTNAM(c).view(), name)) code = c;
      if (code == 0 && users) SPRENT(name, code);

      if (code == 0) {
        refuse(4, invalid + std::string(item));
      } else if ((conductor_code(code) && INODE != 0) || (!conductor_code(code) && ICOND != 0)) {
        refuse(1, "mixed node & conductor entities");
      } else if (order == 0) {
        LSNTID(MAXN, MAXC, MAXCODE, code, ROUTIN, ENTS, ICOND, SEEN, INODE, NENT, IERR);
      } else if (code < 2 || code > 300 || code == 24 || code == 29 || code == 36 ||
                 (code >= 42 && code <= 47 && NENT == 0)) {
        // A conductor key before any column would read conductor values at
        // node numbers: refused like a character key.
        refuse(3, "invalid sequence identifier@Entity=" + std::string(item));
      } else {
        // A new key replaces the old one. It is refused, and the key cleared, when the previous
        // key's kind now clashes with the columns.
        const int t = ISEQ < 0 ? -ISEQ : ISEQ;
        if (t >= 1 && ((!conductor_code(t) && ICOND != 0) || (conductor_code(t) && INODE != 0))) {
          refuse(2, "mixed node & conductor entities");
          ISEQ = 0;
        } else {
          ISEQ = order * code;
        }
      }
    }
    // A trailing "," ends the list like its end.
    if (comma == std::string_view::npos || comma + 1 >= list.size()) break;
    pos = comma + 1;
  }
}

}  // namespace tnet
