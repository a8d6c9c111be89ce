// Entity codes and names.
#include "model/entities.hpp"

#include <algorithm>
#include <array>

#include "diagnostics/guard.hpp"
#include "diagnostics/search.hpp"
#include "diagnostics/strings.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// Entry i - 1 holds the text of code i, and ENTFND scans the codes in this order.
constexpr std::array<std::string_view, kEntityCodes> kEntityText = {
    "L",   "T",   "C",  "QA",  "QE",  "QI",  "QR",  "QS",  "A",  "ALP", "EPS", "QAI", "QEI", "QSI", "FD",
    "FL",  "P",   "FE", "FF",  "FQ",  "FM",  "FH",  "FR",  "FT", "FX",  "FY",  "FZ",  "VQ",  "FRG", "FLA",
    "VOL", "PHI", "FW", "CMP", "VDT", "FST", "ZZB", "ZZC", "ZW", "ZX",  "ZY",  "GL",  "GR",  "GF",  "GV",
    "M",   "GP",  "G",  "D",   "B",   "X",   "F",   "H",   "J",  "K",   "Q",   "R",   "S"};

// Counts of user defined entities per kind t = 1, 2, 3.
int user_count(int t) {
  const ModelStore& s = store();
  switch (t) {
    case 1:
      return s.SPRSIZ(5);
    case 2:
      return s.SPRSIZ(4);
    case 3:
      return s.SPRSIZ(3);
    default:
      return 0;
  }
}

// The names of kind t's first n entries, never beyond SPRNOD.
TextList user_names(int t, int& n) {
  // Kind t's names start at slot (t - 1) SPRSIZ(1) + 1, and n is clamped to what SPRNOD still
  // holds. Example: SPRSIZ(1) 10, t 2 gives first 11; with 15 slots the room is 5, so a count of 8
  // yields n 5.
  ModelStore& s = store();
  const long long first = static_cast<long long>(t - 1) * s.SPRSIZ(1) + 1;
  const long long room = std::max(0LL, s.SPRNOD.size() - first + 1);
  n = static_cast<int>(std::clamp<long long>(user_count(t), 0, room));
  // A start outside SPRNOD, for instance from a negative SPRSIZ(1), leaves an empty window at slot
  // 1.
  if (first < 1 || first > s.SPRNOD.size()) n = 0;
  return TextList(s.SPRNOD).window(n > 0 ? first : 1, n);
}

}  // namespace

FStr<3> ENTNAM(int ICODE) {
  if (ICODE < 1 || ICODE > kEntityCodes) return {};
  return FStr<3>(kEntityText[static_cast<std::size_t>(ICODE - 1)]);
}

int ENTRIC(int ICODE) {
  // Codes 1, 24, 29, 36 (L, FT, FRG, FST) and codes above 300 are character. Codes 201..299 are
  // integer. Every other code is real, including 200, 300 and negative codes.
  if (ICODE == 1 || ICODE == 24 || ICODE == 29 || ICODE == 36 || ICODE > 300) return 3;
  if (ICODE > 200 && ICODE < 300) return 2;
  return 1;
}

int ENTYP(int ICODE) {
  if ((ICODE >= 3 && ICODE <= 8) || (ICODE >= 10 && ICODE <= 14)) return 1;
  if ((ICODE >= 15 && ICODE <= 24) || (ICODE >= 28 && ICODE <= 100)) return -1;
  return 0;
}

void ENTFND(std::string_view STR, TextRef CODE, int& ICODE, int& LEN) {
  // The outputs are cleared first, so a string matching nothing leaves a blank CODE, ICODE 0 and
  // LEN 0.
  CODE = "";
  ICODE = 0;
  LEN = 0;
  int l = 0;
  SLNLEN(STR, l);
  for (int i = 1; i <= kEntityCodes; ++i) {
    const std::string_view code = kEntityText[static_cast<std::size_t>(i - 1)];
    const int n = static_cast<int>(code.size());
    // Names longer than the length l that SLNLEN reports are skipped. Because LEN < n is strict,
    // the first name of a given length wins. Example: "QAIX" matches "QA" (2) first and then "QAI"
    // (3), which replaces it.
    if (n <= l && LEN < n && STR.substr(0, code.size()) == code) {
      CODE = code;
      ICODE = i;
      LEN = n;
    }
  }
  // k counts every entry of every kind by user_count, including entries beyond the names SPRNOD
  // holds. This keeps -k aligned with the full counts.
  int k = 0;
  for (int t = 1; t <= 3; ++t) {
    int count = 0;
    const TextList names = user_names(t, count);
    for (int i = 1; i <= user_count(t); ++i) {
      ++k;
      if (i > count) continue;
      // Names are compared trimmed, so a blank name never matches, but CODE receives the untrimmed
      // slot.
      const std::string_view name = names(i).trim();
      const int n = static_cast<int>(name.size());
      if (n > 0 && n <= l && LEN < n && STR.substr(0, name.size()) == name) {
        CODE = names(i).view();
        ICODE = -k;
        LEN = n;
      }
    }
  }
}

void SPRENT(std::string_view NAME, int& ICODE) {
  ICODE = 0;
  // Only the first min(3, SPRSIZ(2)) kinds are searched, and the loop ends at the first kind that
  // finds NAME.
  const int kinds = std::min(3, static_cast<int>(store().SPRSIZ(2)));
  PassGuard guard("SPRENT");
  for (int t = 1; t <= kinds && ICODE == 0; ++t) {
    guard.pass();
    int count = 0;
    const TextList names = user_names(t, count);
    if (count <= 0) continue;
    int error = 0, found = 0, position = 0;
    SRFNDZ(names, count, NAME, error, found, position);
    // position is the entry within its kind. Example: the second integer entry gives code 202.
    if (found != 0) ICODE = 100 * t + position;
  }
}

void SPRNAM(int ICODE, int& KIND, int& INDEX, TextRef NAME) {
  const ModelStore& s = store();
  // Integer division truncates toward zero. Example: 202 gives KIND 2, INDEX 2; 150 gives KIND 1,
  // INDEX 50; 50 gives KIND 1, INDEX -50, which the check below rejects.
  KIND = (ICODE - 100) / 100 + 1;
  INDEX = ICODE - 100 * KIND;
  NAME = "";
  const long long slot = static_cast<long long>(KIND - 1) * s.SPRSIZ(1) + INDEX;
  if (KIND < 1 || KIND > s.SPRSIZ(2) || INDEX < 1 || INDEX > s.SPRSIZ(1) || slot > s.SPRNOD.size() ||
      s.SPRNOD(slot).blank()) {
    KIND = 0;
    INDEX = 0;
    return;
  }
  NAME = s.SPRNOD(slot).view();
}

int node_entity_code(std::string_view NAME) {
  // Only codes 1..48 are tried, so a status letter never matches here and falls through to the
  // user entity names.
  for (int i = 1; i <= kLastQuantityCode; ++i)
    if (text::equal(kEntityText[static_cast<std::size_t>(i - 1)], NAME)) return i;
  int code = 0;
  SPRENT(NAME, code);
  return code;
}

// Codes 2, 9 and 25..27 have blocks for both kinds of node. Codes 3..8 and 10..14 exist for
// thermal nodes only. Codes 15..23, 28 and 30..35 exist for fluid nodes only.
Block<double>* real_entity_block(int c, bool fluid) {
  ModelStore& s = store();
  if (!fluid) {
    switch (c) {
      case 2:
        return &s.TEMP;
      case 3:
        return &s.CAP;
      case 4:
        return &s.QALB;
      case 5:
        return &s.QEAR;
      case 6:
        return &s.QINT;
      case 7:
        return &s.QRES;
      case 8:
        return &s.QSOL;
      case 9:
        return &s.AREA;
      case 10:
        return &s.APS;
      case 11:
        return &s.EMM;
      case 12:
        return &s.QAIS;
      case 13:
        return &s.QEIS;
      case 14:
        return &s.QSIS;
      case 25:
        return &s.FXNT;
      case 26:
        return &s.FYNT;
      case 27:
        return &s.FZNT;
      default:
        return nullptr;
    }
  }
  switch (c) {
    case 2:
      return &s.FTEMP;
    case 9:
      return &s.FAREA;
    case 15:
      return &s.FDIA;
    case 16:
      return &s.FLEN;
    case 17:
      return &s.FPRESS;
    case 18:
      return &s.FENTH;
    case 19:
      return &s.FFRIC;
    case 20:
      return &s.FQSOR;
    case 21:
      return &s.FMSOR;
    case 22:
      return &s.FHSOR;
    case 23:
      return &s.FRSOR;
    case 25:
      return &s.FXN;
    case 26:
      return &s.FYN;
    case 27:
      return &s.FZN;
    case 28:
      return &s.FQUAL;
    case 30:
      return &s.FLAF;
    case 31:
      return &s.FVOL;
    case 32:
      return &s.FPHI;
    case 33:
      return &s.FWSOR;
    case 34:
      return &s.FCMP;
    case 35:
      return &s.FVDT;
    default:
      return nullptr;
  }
}

namespace {

// Node NODE as (fluid?, index within its kind); false when out of range.
bool node_kind(int NODE, bool& fluid, int& index) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes), nfn = s.FLAGS(flag::kFluidNodes);
  // Example with 100 thermal and 20 fluid nodes: node 105 is fluid index 5, while nodes 121 and 0
  // are out of range.
  if (NODE >= 1 && NODE <= nnd) {
    fluid = false;
    index = NODE;
    return true;
  }
  if (NODE > nnd && NODE - nnd <= nfn) {
    fluid = true;
    index = NODE - nnd;
    return true;
  }
  return false;
}

// The element of user entry i's values for node `index` of its kind.
long long user_element(int i, bool fluid, int index) {
  // Values are stored entry by entry, one full run per node of the kind. Example: entry 2, fluid,
  // 20 fluid nodes, index 5 gives element 25.
  const ModelStore& s = store();
  return static_cast<long long>(i - 1) * (fluid ? s.FLAGS(flag::kFluidNodes) : s.FLAGS(flag::kThermalNodes)) +
         index;
}

}  // namespace

double* real_entity_value(int CODE, int NODE) {
  bool fluid = false;
  int index = 0;
  if (!node_kind(NODE, fluid, index)) return nullptr;
  // Codes 101..199 are real user entities and must not exceed SPRSIZ(5). Code 100 falls through to
  // real_entity_block, which returns nullptr for it.
  if (CODE > 100 && CODE < 200) {
    if (CODE - 100 > store().SPRSIZ(5)) return nullptr;
    Block<double>& b = fluid ? store().FSPRNR : store().SPRNR;
    return &b(user_element(CODE - 100, fluid, index));
  }
  Block<double>* b = real_entity_block(CODE, fluid);
  return b == nullptr ? nullptr : &(*b)(index);
}

int* int_entity_value(int CODE, int NODE) {
  bool fluid = false;
  int index = 0;
  if (!node_kind(NODE, fluid, index) || CODE <= 200 || CODE >= 300 || CODE - 200 > store().SPRSIZ(4))
    return nullptr;
  Block<int>& b = fluid ? store().FSPRNI : store().SPRNI;
  return &b(user_element(CODE - 200, fluid, index));
}

}  // namespace tnet
