// PRHARR, PRCARR, PRCIAR, PRCRAR, PRCZA1 and PRCZA2: the columns of array
// items of the CSV table, one per selected element, first index fastest.
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "diagnostics/strings.hpp"
#include "parameters/array_index_impl.hpp"
#include "parameters/csv.hpp"
#include "parameters/csv_impl.hpp"
#include "parameters/packed_text.hpp"
#include "parameters/reference_path_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// Array names are compared on their first 18 characters, the length of a Name18.
constexpr std::size_t kNameLength = 18;
// The text after the submodel path is cut to 256 characters before its "(" is looked for.
constexpr std::size_t kWorkText = 256;
constexpr std::size_t kTitleLength = 300;
constexpr std::string_view kUnpackFailure =
    "Unable to unpack character array from data base@Contact Central Support";

// for_each_place hands element offsets as long long; this turns one into an index of the DATA
// spans.
std::size_t at(long long i) { return static_cast<std::size_t>(i); }

using array_index::element;
using array_index::for_each_in_ranges;
using array_index::for_each_place;
using array_index::in_ranges;

// The text at position S of ARRC as it is stored (its whole length); false
// when it cannot be fetched. LENGTH: its length.
bool stored_text(TextList ARRC, int NREC, int S, std::string_view& TEXT, int& LENGTH) {
  Rec133 scratch;
  int status = 0;
  // DBFZPK gets the whole character capacity of ARRC (NREC records of ARRC.length() each) and
  // returns the text's LENGTH even when it reports status 1, a text longer than the scratch
  // record; only a negative status is a failure.
  DBFZPK(ARRC, NREC, NREC * static_cast<int>(ARRC.length()), S, LENGTH, scratch.ref(), status);
  if (status < 0) return false;  // 1: longer than the scratch text, its length still known
  // The records lie end to end: the text is read in place, whole.
  TEXT = std::string_view(ARRC(1).data() + (S - 1), static_cast<std::size_t>(LENGTH));
  return true;
}

}  // namespace

void PRHARR(std::string_view ITEM, int MODEL, int IUNIT, int& IERR, CsvItemSelection& KEEP) {
  IERR = 0;
  ModelStore& s = store();
  const std::string_view item = text::rtrim(ITEM);
  int m = MODEL;
  std::string_view work;
  // On success m is the submodel the path names (MODEL when there is no path) and work is the
  // reference after the path, e.g. "VEC(2)" for "SUB:VEC(2)".
  if (!resolve_reference_path(item, MODEL, m, work)) {
    IERR = 1;
    csv::failure("Unrecognised submodel name@" + message_value(item), 1, "PRHARR");
    return;
  }
  work = work.substr(0, std::min(work.size(), kWorkText));
  const std::size_t open = work.find('(');
  if (open == std::string_view::npos) {
    IERR = 2;
    csv::failure("Invalid array reference syntax@" + message_value(work), 2, "PRHARR");
    return;
  }
  const Name18 name(work.substr(0, std::min(open, kNameLength)));
  const int first = s.MDIR(mdir::kArrays, m);
  // The arrays of submodel m are the MDIR entries between its start and the next submodel's; a
  // count of 0 skips the search.
  const int count = s.MDIR(mdir::kArrays, m + 1) - first;
  // ierr starts at 1 so that a submodel without arrays reports an unrecognised array name (IERR
  // 3).
  int ierr = 1, found = 0, pos = 0;
  if (count > 0) SRFNDZ(TextList(s.NAMA).window(first + 1, count), count, name, ierr, found, pos);
  if (ierr != 0 || found == 0) {
    IERR = 3;
    csv::failure("Unrecognised array name@" + message_value(item), 3, "PRHARR");
    return;
  }
  int range = 0, rank = 0;
  // PARAIN reads the index text from "(" on; its IERR is passed straight back. A zero range leaves
  // section false, and PRCARR then reads a text array's single element at the ranges' first
  // indices.
  PARAIN(first + pos, work.substr(open), KEEP.data_start, KEEP.array_kind, rank, KEEP.dims, KEEP.ranges,
         range, IERR);
  if (IERR != 0) return;
  KEEP.kind = CsvItemKind::Array;
  KEEP.section = range != 0;

  // The name part as written (path included), then each element's indices.
  const std::string_view name_part = item.substr(0, item.size() - (work.size() - open));
  for_each_in_ranges(KEEP.ranges, [&](int i, int j, int k) {
    // After the first failed title write, the remaining elements write no titles.
    if (IERR != 0) return;
    std::string t = ",\"" + std::string(name_part) + "(" + edit::I(10, i);
    if (rank >= 2) t += "," + edit::I(10, j);
    if (rank >= 3) t += "," + edit::I(10, k);
    t += ")\"";
    FStr<kTitleLength> out;
    int inquote = 0, n = 0;
    // The title, with its I10 blank-padded indices, passes through SDBLKX, and its result out is
    // written trimmed.
    SDBLKX(t, inquote, out.ref(), n);
    if (const int ios = csv::put(IUNIT, out.trim()); ios != 0) {
      IERR = 4;
      csv::failure("Error writing to csv file@" + csv::write_error(ios, false), 4, "PRHARR");
    }
  });
}

void PRCIAR(int D1, int D2, int /*D3*/, const ArrayRanges& IRANGE, std::span<const int> DATA, int IUNIT,
            int& ISTAT) {
  // D3 is not passed on: an offset is found from D1 and D2 alone. ISTAT is never reset here, so a
  // failed cell leaves 1 while the later cells are still written.
  for_each_place(D1, D2, IRANGE, [&](long long e) { PRCCCI(DATA[at(e)], IUNIT, ISTAT); });
}

void PRCRAR(int D1, int D2, int /*D3*/, const ArrayRanges& IRANGE, std::span<const double> DATA, int IUNIT,
            int& ISTAT) {
  for_each_place(D1, D2, IRANGE, [&](long long e) { PRCCCR(DATA[at(e)], IUNIT, ISTAT); });
}

void PRCZA1(int IORD, int IDPTR, int NREC, TextList ARRC, int IUNIT, int& ISTAT) {
  ISTAT = 0;
  int start = IDPTR, length = 0;
  std::string_view text;
  // The texts lie one after another, each taking its length plus one position. For IORD 3 at IDPTR
  // 10 with lengths 4 and 6, start goes 10, 15, 22.
  for (int n = 1; n < IORD; ++n) {
    if (!stored_text(ARRC, NREC, start, text, length)) {
      ISTAT = 1;
      csv::failure(std::string(kUnpackFailure), 1, "PRCZA1");
      return;
    }
    start += length + 1;
  }
  if (!stored_text(ARRC, NREC, start, text, length)) {
    ISTAT = 2;
    csv::failure(std::string(kUnpackFailure), 2, "PRCZA1");
    return;
  }
  PRCCCZ(text, IUNIT, ISTAT);
}

void PRCZA2(int D1, int D2, int D3, const ArrayRanges& IRANGE, int IDPTR, int NREC, TextList ARRC, int IUNIT,
            int& ISTAT) {
  ISTAT = 0;
  int start = IDPTR, length = 0;
  std::string_view text;
  // A text's position is known only by walking from the first text, so every element is visited in
  // storage order (first index fastest), and only those inside the ranges get a cell.
  for (int k = 1; k <= D3; ++k)
    for (int j = 1; j <= D2; ++j)
      for (int i = 1; i <= D1; ++i) {
        if (!stored_text(ARRC, NREC, start, text, length)) {
          ISTAT = 1;
          csv::failure(std::string(kUnpackFailure), 1, "PRCZA2");
          return;
        }
        if (in_ranges(IRANGE, i, j, k)) {
          PRCCCZ(text, IUNIT, ISTAT);
          if (ISTAT != 0) return;
        }
        start += length + 1;
      }
}

void PRCARR(const CsvItemSelection& ITEM, int IUNIT, int& ISTAT) {
  ISTAT = 0;
  ModelStore& s = store();
  const int d1 = ITEM.dims[0], d2 = ITEM.dims[1], d3 = ITEM.dims[2];
  // The product is formed as long long so that the window's extent does not overflow int.
  const long long elements = static_cast<long long>(d1) * d2 * d3;
  const ArrayRanges& r = ITEM.ranges;
  // array_kind 1 is an integer array, 2 a real one; any other value is taken as a character array.
  switch (ITEM.array_kind) {
    case 1:
      PRCIAR(d1, d2, d3, r, s.ARRI.window(ITEM.data_start, elements), IUNIT, ISTAT);
      break;
    case 2:
      PRCRAR(d1, d2, d3, r, s.ARRR.window(ITEM.data_start, elements), IUNIT, ISTAT);
      break;
    default: {
      const int nrec = s.FLAGS(flag::kArrcLength);
      if (ITEM.section)
        PRCZA2(d1, d2, d3, r, ITEM.data_start, nrec, TextList(s.ARRC), IUNIT, ISTAT);
      else
        PRCZA1(static_cast<int>(element(d1, d2, r[0][0], r[1][0], r[2][0]) + 1), ITEM.data_start, nrec,
               TextList(s.ARRC), IUNIT, ISTAT);
      break;
    }
  }
}

}  // namespace tnet
