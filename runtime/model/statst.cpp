// STATST and the parsers of its references: LSVENT, LSNREF, LSNSST, LSCSST,
// LSC1RF, and INTNOD.
#include <algorithm>
#include <string>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "model/entities.hpp"
#include "model/selection.hpp"
#include "model/status.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// The routine name without trailing blanks, used as the head of LSC1RF's messages.
std::string head(std::string_view routine) { return std::string(text::rtrim(routine)); }

// True only for a non-empty run of ASCII digits.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A node number written in digits; false for anything else, digits past
// the integer range included.
bool read_number(std::string_view text, int& value) {
  int ok = 0;
  // value starts at 0, so callers that fall back to an alias lookup begin from "not found".
  value = 0;
  if (all_digits(text)) IINTC2(text, static_cast<int>(text.size()), ok, value);
  return ok == 1;
}

// STR(first:last) (1-based, inclusive); empty when last < first.
std::string_view part(std::string_view STR, int first, int last) {
  // first below 1 also yields empty, which keeps substr from receiving a wrapped-around offset.
  if (last < first || first < 1) return {};
  return STR.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

// The end of the node text from IPOS: before the first "," or ")" after
// IPOS, else the last character.
int node_text_end(std::string_view t, int IPOS) {
  // The search starts at index IPOS, one character past 1-based position IPOS. A 0-based cut is
  // the 1-based position of the last node character. With "12,7" and IPOS 1, end is 2 and the node
  // text is "12".
  const std::size_t cut = t.find_first_of(",)", static_cast<std::size_t>(IPOS));
  return cut == std::string_view::npos ? static_cast<int>(t.size()) : static_cast<int>(cut);
}

}  // namespace

// Searches MODEL's own thermal nodes and then its fluid nodes for user number IUSER, so a thermal
// match wins. Returns 0 after raising a box: code 2 for a bad submodel, 1 for no match.
int INTNOD(int MODEL, int IUSER) {
  const ModelStore& s = store();
  if (MODEL < 1 || MODEL > submodels_known()) {
    SETERX("Invalid submodel", 2, 2, "INTNOD");
    return 0;
  }
  // Thermal nodes of MODEL lie between its MDIR entry and the next submodel's.
  for (int n = s.MDIR(mdir::kThermalNodes, MODEL) + 1; n <= s.MDIR(mdir::kThermalNodes, MODEL + 1); ++n)
    if (s.NUMBR(n) == IUSER) return n;
  for (int j = s.MDIR(mdir::kFluidNodes, MODEL) + 1; j <= s.MDIR(mdir::kFluidNodes, MODEL + 1); ++j)
    if (s.FNUMB(j) == IUSER) return s.FLAGS(flag::kThermalNodes) + j;
  SETERX("Node node found", 2, 1, "INTNOD");
  return 0;
}

// Reads the leading capital letters of STR as an entity code and sets IPOS to the first character
// after them. INODEF marks a node quantity, and ICONDF with ITYPE marks a conductor kind.
void LSVENT(std::string_view STR, int& ICONDF, int& IPOS, int& ITYPE, int& INODEF, int& IERR) {
  ICONDF = 0;
  INODEF = 0;
  ITYPE = 0;
  IERR = 0;
  PassGuard guard("LSVENT");
  std::size_t n = 0;
  for (;; ++n) {
    guard.pass();
    if (n >= STR.size() || STR[n] < 'A' || STR[n] > 'Z') break;
  }
  IPOS = static_cast<int>(n) + 1;
  const std::string_view code = STR.substr(0, n);
  // The code must be 1..3 letters. The message shows at most three of them.
  if (n < 1 || n > 3) {
    IERR = 312;
    SETERX("Mistake in ZENT, invalid entity reference, " + std::string(code.substr(0, 3)), 3, 2, "LSVENT");
    return;
  }
  if (code == "N") {
    INODEF = 1;
    return;
  }
  // "M" without "(" returns with every flag 0 and IERR 0, which STATST takes as nothing to do.
  if (code == "M" && STR.find('(') == std::string_view::npos) return;
  for (int c = 1; c <= kLastQuantityCode; ++c) {
    if (!text::equal(ENTNAM(c).view(), code)) continue;
    // The table index decides the kind. Entries 1..41 are node quantities, and 42..47 are
    // conductor kinds, ITYPE 1..6. An entry matching at 43 gives ITYPE 2.
    if (c <= 41) {
      INODEF = 1;
    } else if (c <= 47) {
      ICONDF = 1;
      ITYPE = c - 41;
    } else {
      break;  // "G" names no conductor kind
    }
    return;
  }
  IERR = 312;
  SETERX("Mistake in ZENT, invalid entity reference, " + std::string(code), 3, 1, "LSVENT");
}

// Reads a node number or alias of MODEL from STR(IPOS..). The node text ends before the next ","
// or ")". IERR 1 means a bad alias and 2 means no such node (INTNOD reports it).
void LSNREF(int MODEL, std::string_view STR, int LAST, int& IPOS, int& NODE, int& IERR) {
  NODE = 0;
  IERR = 0;
  // LAST is clipped to the string, so positions never run past STR.
  const std::string_view t =
      STR.substr(0, static_cast<std::size_t>(std::clamp<int>(LAST, 0, static_cast<int>(STR.size()))));
  const int end = node_text_end(t, IPOS);
  const std::string_view node = part(t, IPOS, end);
  int number = 0;
  if (!read_number(node, number)) {
    int ierr = 0;
    LGTALI(MODEL, node, number, ierr);
    if (number == 0) {
      IERR = 1;
      SETERX("Unrecognised sub-model / alias in ZENT@" + std::string(node), 3, 1, "LSNREF");
      return;
    }
  }
  // IPOS moves to the delimiter, or to LAST + 1 when the text runs to the end. LSNSST relies on
  // the latter.
  IPOS = end + 1;
  NODE = INTNOD(MODEL, number);
  if (NODE == 0) IERR = 2;
}

void LSNSST(int& IPOS, int MODEL, std::string_view STR, int LAST, std::string_view NEWST, int& IERR) {
  static constexpr std::string_view kLetters = "BDXFJRVQSHUIKO";
  const std::size_t at = NEWST.empty() ? std::string_view::npos : kLetters.find(NEWST[0]);
  // k is the 1-based place of NEWST's first letter in kLetters, or 0. Places 1..3 may be given
  // only to thermal nodes and places 4 and above only to fluid nodes.
  const int k = at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
  int node = 0;
  LSNREF(MODEL, STR, LAST, IPOS, node, IERR);
  if (IERR != 0) return;
  // The node text must reach exactly to LAST.
  if (IPOS != LAST + 1) {
    IERR = 1;
    SETERX("Mistake at end of zent", 2, 1, "LSNSST");
  }
  ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  if (node <= nnd && k >= 1 && k <= 3) {
    // STAT2 is always set. STATUS is set as well only while the model's STATM is 'A'.
    s.STAT2(node) = NEWST[0];
    if (s.STATM(MODEL) == 'A') s.STATUS(node) = NEWST[0];
  } else if (node > nnd && k >= 4) {
    s.FLSTT(node - nnd) = NEWST[0];
  } else {
    IERR = 2;
    SETERX("Mistake at end of zent", 2, 2, "LSNSST");
  }
}

// Parses "(node1,node2[,seq])" starting at IPOS, which must hold "(". Either node may carry its
// own submodel path. NSEQ defaults to 1, and on success IPOS lands past ")".
void LSC1RF(std::string_view ROUTIN, int MODEL, std::string_view STR, int LAST, int& IPOS, int& NSEQ,
            int& NODE1, int& NODE2, int& IERR) {
  NSEQ = 0;
  NODE1 = 0;
  NODE2 = 0;
  IERR = 0;
  const std::string_view t =
      STR.substr(0, static_cast<std::size_t>(std::clamp<int>(LAST, 0, static_cast<int>(STR.size()))));
  const int last = static_cast<int>(t.size());
  auto fail = [&](int code, const std::string& text) {
    IERR = code;
    // Code 7 is reported at severity 2 and every other code at 3.
    SETERX(head(ROUTIN) + text, code == 7 ? 2 : 3, code, "LSC1RF");
  };
  const std::string reference(t);
  if (IPOS < 1 || IPOS > last || t[static_cast<std::size_t>(IPOS - 1)] != '(') {
    fail(10, ": Mistake in ZENT, expecting \"(\"@" + reference);
    return;
  }
  // Node text STR(first:end) with an optional path of its own: the internal
  // node number, or 0 with IERR set (bad alias `alias_code`, none `none_code`).
  auto node_of = [&](int first, int end, int alias_code, int none_code) {
    const std::string_view whole = part(t, first, end);
    int sub = MODEL, pos = first, ierr = 0;
    // A path is read only when the node text holds ":". LSMINT resolves it from MODEL and moves
    // pos past its last ":".
    if (whole.find(':') != std::string_view::npos) {
      LSMINT(store().MDIR, mdir::kRows, store().FLAGS(flag::kSubmodels), 1, MODEL, store().NAMM, t, end, pos,
             sub, ierr);
      if (ierr != 0) {  // LSMINT has reported it
        IERR = alias_code;
        return 0;
      }
    }
    const std::string_view node = part(t, pos, end);
    int number = 0;
    if (!read_number(node, number)) {
      // The alias is looked up in the submodel the path named, not in MODEL.
      LGTALI(sub, node, number, ierr);
      if (number == 0) {
        fail(alias_code, ": Unrecognised sub-model / alias in ZENT@" + std::string(whole));
        return 0;
      }
    }
    const int internal = INTNOD(sub, number);
    if (internal == 0) fail(none_code, ": Unrecognised node:" + std::string(whole));
    return internal;
  };

  const std::size_t comma = t.find(',', static_cast<std::size_t>(IPOS));
  // A comma right after "(" means the first node is empty.
  if (comma == std::string_view::npos || static_cast<int>(comma) == IPOS) {
    fail(3, ": Mistake in ZENT, expecting \",\"@" + reference);
    return;
  }
  // In "(12,7)" with IPOS 1, the comma is at index 3, so node 1 is positions 2..3, "12".
  NODE1 = node_of(IPOS + 1, static_cast<int>(comma), 1, 2);
  if (IERR != 0) return;

  // The 0-based comma index + 2 is the 1-based position just after the comma.
  const int second = static_cast<int>(comma) + 2;
  const std::size_t close = t.find(')', static_cast<std::size_t>(second - 1));
  if (close == std::string_view::npos) {
    fail(6, ": Mistake in ZENT, expecting \")\"@" + reference);
    return;
  }
  const std::size_t cut = part(t, second, static_cast<int>(close)).find(',');
  // In "(12,7,3)", second is 5 and the part "7,3" is cut at its comma, so node 2 is "7" and
  // second_end is 5.
  const int second_end =
      cut == std::string_view::npos ? static_cast<int>(close) : second - 1 + static_cast<int>(cut);
  NODE2 = node_of(second, second_end, 4, 5);
  if (IERR != 0) return;

  int p = second_end + 1;
  NSEQ = 1;
  if (p <= last && t[static_cast<std::size_t>(p - 1)] == ',') {
    ++p;
    int value = 0, error = 0;
    // LSRDIN reads the sequence number from p and advances p. A zero or negative value fails like
    // a read error.
    LSRDIN(t, last, p, value, error);
    if (error != 0 || value <= 0) {
      fail(8, ": Mistake in ZENT, invalid conductor sequence number@" + reference);
      return;
    }
    NSEQ = value;
  }
  if (p > last || t[static_cast<std::size_t>(p - 1)] != ')') {
    fail(7, ": Mistake in ZENT,expecting \")\"@" + reference);
    return;
  }
  IPOS = p + 1;
}

// ON becomes 'A' and OFF becomes 'I'. LSC2RF finds the conductor index from the sequence number,
// kind and both nodes. ITYPE 1..4 each pick their own status array, and the other kinds share
// FLST.
void LSCSST(std::string_view ROUTIN, std::string_view NEWST, int& IERR, int& IPOS, int ITYPE, int MODEL,
            std::string_view STR, int LAST) {
  IERR = 0;
  char letter = 0;
  if (text::equal(NEWST, "ON")) {
    letter = 'A';
  } else if (text::equal(NEWST, "OFF")) {
    letter = 'I';
  } else {
    IERR = 318;
    SETERX("STATST: Mistake in ZENT, invalid conductor status@STATUS =  \"ON\"  or  \"OFF\"", 3, 1, "LSCSST");
    return;
  }
  int nseq = 0, node1 = 0, node2 = 0, icond = 0;
  LSC1RF(ROUTIN, MODEL, STR, LAST, IPOS, nseq, node1, node2, IERR);
  if (IERR != 0) return;
  LSC2RF(nseq, ITYPE, node1, node2, icond, IERR);
  if (IERR != 0) return;
  ModelStore& s = store();
  switch (ITYPE) {
    case 1:
      s.GLST(icond) = letter;
      break;
    case 2:
      s.GRST(icond) = letter;
      break;
    case 3:
      s.GFST(icond) = letter;
      break;
    case 4:
      s.GVST(icond) = letter;
      break;
    default:
      s.FLST(icond) = letter;
      break;
  }
}

void STATST(std::string_view ZENT, std::string_view STATUS) {
  // At least one character, so the buffer handed to SDBLKX is never empty.
  std::string work(std::max<std::size_t>(ZENT.size(), 1), ' ');
  int inquote = 0, count = 0;
  SDBLKX(ZENT, inquote, TextRef(work.data(), work.size()), count);
  const int last = STRLNA(work);
  if (last > kMaxReference) {
    SETERX("STATST: Mistake in ZENT, reference longer than 480 characters", 3, 1, "STATST");
    return;
  }
  const std::string_view t = std::string_view(work).substr(0, static_cast<std::size_t>(last));

  // References resolve from the current model unless a path follows the entity code.
  int mod = cc::MODEL();
  int icondf = 0, ipos = 0, itype = 0, inodef = 0, ierr = 0;
  LSVENT(t, icondf, ipos, itype, inodef, ierr);
  // LSVENT has already reported its error. A code naming neither kind returns silently.
  if (ierr != 0 || (icondf == 0 && inodef == 0)) return;
  // A ":" right after the code starts a path. LSMINT resolves it from mod and writes the result
  // back to mod.
  if (ipos <= last && t[static_cast<std::size_t>(ipos - 1)] == ':') {
    ++ipos;
    const ModelStore& s = store();
    LSMINT(s.MDIR, mdir::kRows, s.FLAGS(flag::kSubmodels), 1, mod, s.NAMM, t, last, ipos, mod, ierr);
    if (ierr != 0) return;
  }
  if (inodef != 0) {
    LSNSST(ipos, mod, t, last, STATUS, ierr);
    return;
  }
  // This flag is set before the reference is parsed, so it is set even when LSCSST then fails.
  if (text::equal(STATUS, "OFF")) store().FLAGS(flag::kSwitchedOff) = 1;
  LSCSST("STATST", STATUS, ierr, ipos, itype, mod, t, last);
}

}  // namespace tnet
