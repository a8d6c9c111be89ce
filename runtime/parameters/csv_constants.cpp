// PRHCST, PRCCST, PRHCCT, PRCCCT and the single-cell writers PRCCCR,
// PRCCCI, PRCCCZ: the column of a user or control constant of the CSV
// table, and the cells the array items share.
#include <string>
#include <type_traits>

#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "parameters/case_constants_impl.hpp"
#include "parameters/csv.hpp"
#include "parameters/csv_impl.hpp"
#include "parameters/packed_text.hpp"
#include "parameters/reference_path_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

constexpr std::size_t kNameLength = 18;

// Position of NAME among entries FIRST + 1 .. FIRST + COUNT of NAMU; 0 when
// absent.
int find_user_constant(int first, int count, std::string_view NAME) {
  // A submodel with no entries of this kind is not searched.
  if (count <= 0) return 0;
  int ierr = 0, found = 0, pos = 0;
  SOFNDZ(TextList(store().NAMU).window(first + 1, count), count, NAME, ierr, found, pos);
  // A failed search reads as absent too.
  return ierr == 0 && found != 0 ? pos : 0;
}

// ISTAT is set only on failure, so a run of cells keeps an earlier 1.
void cell(const std::string& text, int IUNIT, int& ISTAT, std::string_view routine) {
  if (const int ios = csv::put(IUNIT, text); ios != 0) {
    ISTAT = 1;
    csv::failure("Error writing to csv file@" + csv::write_error(ios, true), 1, routine);
  }
}

}  // namespace

void PRCCCR(double X, int IUNIT, int& ISTAT) { cell(csv::real_cell(X), IUNIT, ISTAT, "PRCCCR"); }

void PRCCCI(int N, int IUNIT, int& ISTAT) { cell(csv::integer_cell(N), IUNIT, ISTAT, "PRCCCI"); }

// The text is written whole, whatever its length.
void PRCCCZ(std::string_view TEXT, int IUNIT, int& ISTAT) {
  cell(csv::text_cell(TEXT), IUNIT, ISTAT, "PRCCCZ");
}

void PRHCCT(std::string_view NAME, int& FOUND) {
  // Only sets FOUND, so the caller must start it at 0.
  if (find_case_constant(NAME) != nullptr) FOUND = 1;
}

void PRCCCT(std::string_view NAME, int M, int IUNIT, int& ISTAT) {
  ISTAT = 0;
  const cc::Info* c = find_case_constant(NAME);
  if (c == nullptr) {
    ISTAT = 1;
    csv::failure("Unrecognised constant name - " + text::padded(NAME, kNameLength), 1, "PRCCCT");
    return;
  }
  // The visitor hands the storage of the constant for submodel M; its type chooses a real, integer
  // or text cell.
  visit_case_constant(*c, M, [&](auto&& place) {
    using T = std::remove_cvref_t<decltype(place)>;
    if constexpr (std::is_same_v<T, double>)
      PRCCCR(place, IUNIT, ISTAT);
    else if constexpr (std::is_same_v<T, int>)
      PRCCCI(place, IUNIT, ISTAT);
    else
      PRCCCZ(place.view(), IUNIT, ISTAT);
  });
}

void PRHCST(std::string_view ITEM, int MODEL, int IUNIT, int& IERR, CsvItemSelection& KEEP) {
  IERR = 0;
  ModelStore& s = store();
  const std::string_view item = text::rtrim(ITEM);
  int m = MODEL;
  std::string_view rest;
  if (!resolve_reference_path(item, MODEL, m, rest)) {
    IERR = 1;
    csv::failure("Unrecognised submodel name@" + message_value(item), 1, "PRHCST");
    return;
  }
  const Name18 name(rest.substr(0, std::min(rest.size(), kNameLength)));
  KEEP.kind = CsvItemKind::Constant;
  KEEP.model = m;

  // M's names in NAMU: its reals, its integers right after them, then its
  // texts.
  const int reals = s.MDIR(mdir::kUserReals, m + 1) - s.MDIR(mdir::kUserReals, m);
  const int ints = s.MDIR(mdir::kUserInts, m + 1) - s.MDIR(mdir::kUserInts, m);
  // The text names of m end where the real names of m + 1 begin.
  const int texts = s.MDIR(mdir::kRealNames, m + 1) - s.MDIR(mdir::kTextNames, m);
  const int first_real = s.MDIR(mdir::kRealNames, m);
  // Reals are searched first, then the integers right after them, then the texts, and only then
  // the control constants; the first match wins.
  if (const int i = find_user_constant(first_real, reals, name); i != 0) {
    KEEP.constant = CsvConstantKind::Real;
    // The position found, counted from 1, is added to the start of m's block of UCNR.
    KEEP.index = s.MDIR(mdir::kUserReals, m) + i;
  } else if (const int j = find_user_constant(first_real + reals, ints, name); j != 0) {
    KEEP.constant = CsvConstantKind::Integer;
    KEEP.index = s.MDIR(mdir::kUserInts, m) + j;
  } else if (const int k = find_user_constant(s.MDIR(mdir::kTextNames, m), texts, name); k != 0) {
    const int a = static_cast<int>(Rec133::size());
    const int records = s.FLAGS(flag::kUserTextRecords);
    KEEP.constant = CsvConstantKind::Text;
    // The text's character position in UCNC: m's records before it, times the record size, plus
    // its UCPT offset.
    KEEP.index = a * s.MDIR(mdir::kUserTextRecords, m) + s.UCPT(s.MDIR(mdir::kUserTextOffsets, m) + k);
    Rec133 scratch;
    int status = 0;
    DBFZPK(TextList(s.UCNC), records, records * a, KEEP.index, KEEP.length, scratch.ref(), status);
    // The title is still written; PRCCST then reports status 2 for this item in every row.
    if (status < 0) KEEP.length = -1;  // the cell reports it
  } else {
    int found = 0;
    PRHCCT(name, found);
    if (found == 0) {
      IERR = 4;
      csv::failure("Unrecognised entity reference@" + message_value(item), 4, "PRHCST");
      return;
    }
    KEEP.constant = CsvConstantKind::Control;
    // The control constant is found again by name; PRCCST passes its name and the kept submodel to
    // PRCCCT.
    KEEP.control = find_case_constant(name);
  }
  // The title is the item as written, not quoted.
  if (const int ios = csv::put(IUNIT, "," + std::string(item)); ios != 0) {
    IERR = 2;
    csv::failure("Error writing to csv file@" + csv::write_error(ios, false), 2, "PRHCST");
  }
}

void PRCCST(const CsvItemSelection& ITEM, int IUNIT, int& ISTAT) {
  ISTAT = 0;
  ModelStore& s = store();
  switch (ITEM.constant) {
    case CsvConstantKind::Real:
      PRCCCR(s.UCNR(ITEM.index), IUNIT, ISTAT);
      break;
    case CsvConstantKind::Integer:
      PRCCCI(s.UCNI(ITEM.index), IUNIT, ISTAT);
      break;
    case CsvConstantKind::Text: {
      // A changed text keeps its stored length, so it lies where the header
      // found it; it is read in place, whole.
      if (ITEM.length < 0) {
        ISTAT = 2;
        csv::failure("Error retrieving user constant from store@Contact Central Support", 2, "PRCCST");
        return;
      }
      // The whole text must lie within the UCNC records before it is read in place.
      TNET_BOUNDS(ITEM.index - 1LL + ITEM.length <= s.UCNC.size() * static_cast<long long>(Rec133::size()));
      PRCCCZ(std::string_view(TextList(s.UCNC)(1).data() + (ITEM.index - 1),
                              static_cast<std::size_t>(ITEM.length)),
             IUNIT, ISTAT);
      break;
    }
    case CsvConstantKind::Control:
      PRCCCT(ITEM.control->name, ITEM.model, IUNIT, ISTAT);
      break;
  }
}

}  // namespace tnet
