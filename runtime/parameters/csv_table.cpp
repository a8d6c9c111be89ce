// PARHDC, PARCSV and WRITEH: the CSV table's header and rows, and the
// helpers its title and cell writers share.
#include <string>
#include <vector>

#include "diagnostics/edit.hpp"
#include "diagnostics/listing.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "diagnostics/undefined.hpp"
#include "io/units.hpp"
#include "parameters/csv.hpp"
#include "parameters/csv_impl.hpp"
#include "parameters/reference_class_impl.hpp"
#include "store/control_constants.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet {

namespace csv {

void failure(std::string text, int number, std::string_view routine) {
  if (text.size() > kMessageLength) text.resize(kMessageLength);
  SETERX(text, 3, number, routine);
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string real_cell(double x) { return SLUNDF(x) ? std::string(",U") : "," + edit::PE(13, 6, x); }

std::string integer_cell(int n) { return SUNDCK(n) ? std::string(",U") : "," + edit::I(10, n); }

std::string text_cell(std::string_view text) { return "," + quoted(text::rtrim(text)); }

std::string write_error(int ios, bool causes) {
  std::string t = "Run-time I/O error code" + edit::I(10, ios) + " returned";
  if (causes) t += ". Possible causes are network error, disc full, or record being written is too long.";
  return t;
}

int put(int IUNIT, std::string_view PIECE) {
  if (IUNIT == 0) return 0;
  int ios = 0;
  WRITEH(IUNIT, PIECE, ios);
  return ios;
}

}  // namespace csv

namespace {

constexpr std::string_view kFixedTitles = "Parameter case number,Parameter case name,Time";

// The list up to its last non-blank character when it is enclosed in
// brackets; empty when it is not.
std::string_view bracketed(std::string_view CSVENT) {
  const std::string_view list = text::rtrim(CSVENT);
  if (list.size() < 2 || list.front() != '(' || list.back() != ')') return {};
  return list;
}

// Calls f(item) for every non-empty item of a bracketed list: items end at
// a "," outside quotes and parentheses or at the closing ")".
template <class F>
void for_each_item(std::string_view list, F f) {
  std::string_view rest = list.substr(1, list.size() - 2);
  while (!rest.empty()) {
    int comma = 0;
    SBQNDX(rest, ",", comma);
    const std::size_t end = comma == 0 ? rest.size() : static_cast<std::size_t>(comma - 1);
    const std::string_view item = rest.substr(0, end);
    if (!item.empty() && !f(item)) return;
    if (comma == 0) return;
    rest = rest.substr(end + 1);
  }
}

// The text of an item before its first "(" outside quotes.
std::string_view before_paren(std::string_view item) {
  int paren = 0;
  SQNDEX(item, "(", paren);
  return paren == 0 ? item : item.substr(0, static_cast<std::size_t>(paren - 1));
}

// Resolves ITEM, writes its titles on IUNIT (none when 0) and returns the
// title writer's status.
int resolve_item(std::string_view item, int MODEL, int IUNIT, CsvItemSelection& keep) {
  const ReferenceClass ref = classify_reference(item);
  int ierr = 0;
  switch (ref.kind) {
    case ReferenceKind::Node: {
      std::string_view entity = item.substr(0, item.size() - ref.part.size());
      if (!entity.empty() && entity.back() == ':') entity.remove_suffix(1);
      PRHNOD(entity, ref.part, item, MODEL, IUNIT, ierr, keep);
      break;
    }
    case ReferenceKind::Conductor:
      PRHCND(ref.code, ref.part, before_paren(item), item, MODEL, IUNIT, ierr, keep);
      break;
    case ReferenceKind::Array:
      PRHARR(item, MODEL, IUNIT, ierr, keep);
      break;
    case ReferenceKind::Constant:
      PRHCST(item, MODEL, IUNIT, ierr, keep);
      break;
  }
  return ierr;
}

// Resolves every item of LIST into the run state's selection, writing the
// titles on IUNIT (none when 0). Returns 0, or 3 after the box naming the
// item whose titles failed.
int keep_selection(std::string_view list, int MODEL, int IUNIT) {
  CsvSelection& sel = run_state().par.csv;
  sel = CsvSelection{};
  sel.list = std::string(list);
  int status = 0;
  for_each_item(list, [&](std::string_view item) {
    CsvItemSelection keep;
    keep.item = std::string(item);
    if (resolve_item(item, MODEL, IUNIT, keep) != 0) {
      status = 3;
      csv::failure("Error processing CSV_ENTITIES at @" + message_value(item), 3, "PARHDC");
      return false;
    }
    sel.items.push_back(std::move(keep));
    return true;
  });
  sel.kept = status == 0;
  return status;
}

// The cells of one kept item; the cell writer's status.
int write_cells(const CsvItemSelection& item, int IUNIT) {
  int istat = 0;
  switch (item.kind) {
    case CsvItemKind::Node:
      PRCNOD(item, IUNIT, istat);
      break;
    case CsvItemKind::Conductor:
      PRCCND(item, IUNIT, istat);
      break;
    case CsvItemKind::Array:
      PRCARR(item, IUNIT, istat);
      break;
    case CsvItemKind::Constant:
      PRCCST(item, IUNIT, istat);
      break;
  }
  return istat;
}

}  // namespace

void WRITEH(int IUNIT, std::string_view TEXT, int& IOS) { IOS = io::write_part(IUNIT, TEXT); }

void PARHDC(std::string_view CSVENT, int MODEL, int IUNIT, int& IERR) {
  IERR = 0;
  run_state().par.csv = CsvSelection{};
  // Each line reaches the file whole, in one write, when it ends.
  (void)io::write_records_whole(IUNIT);
  const ModelStore& s = store();
  const std::string line1 = "KORVEL " + std::string(kVersionText) + ";  MODEL " +
                            std::string(s.JOBINF.model.trim()) + ";  TIME " +
                            std::string(s.JOBINF.date.trim()) + "  " + std::string(s.JOBINF.time.trim());
  int ios = io::write(IUNIT, line1);
  if (ios == 0) ios = io::write(IUNIT, "");
  if (ios != 0) {
    IERR = 2;
    csv::failure("Error writing to csv file@" + csv::write_error(ios, false), 2, "PARHDC");
    return;
  }

  const std::string_view list = bracketed(CSVENT);
  if (list.empty()) {
    IERR = 1;
    csv::failure("Entity list must be enclosed in brackets", 1, "PARHDC");
    return;
  }
  WRITEH(IUNIT, kFixedTitles, ios);
  if (ios != 0) {
    IERR = 2;
    csv::failure("Error writing to csv file@" + csv::write_error(ios, false), 2, "PARHDC");
    return;
  }
  IERR = keep_selection(list, MODEL, IUNIT);
  ios = io::write(IUNIT, "");
  if (IERR == 0 && ios != 0) {
    IERR = 2;
    csv::failure("Error writing to csv file@" + csv::write_error(ios, false), 2, "PARHDC");
  }
}

void PARCSV(std::string_view CSVENT, int ICASE, int MODEL, int IUNIT, int& IERR) {
  IERR = 0;
  const std::string_view list = bracketed(CSVENT);
  if (list.empty()) {
    IERR = 1;
    csv::failure("Entity list must be enclosed in brackets@" + message_value(text::rtrim(CSVENT)), 1,
                 "PARCSV");
    return;
  }

  // The case number without its leading blanks, the case name (quoted when
  // a comma or a double quote in it would split the row) and the time.
  std::string number = edit::I(5, ICASE);
  number.erase(0, number.find_first_not_of(' '));
  std::string name(cc::PARNAM().trim());
  if (name.find_first_of(",\"") != std::string::npos) name = csv::quoted(name);
  const std::string fixed = number + "," + name + "," + edit::PE(11, 4, cc::TIMEN());
  // The row is made whole and reaches the file in one write when it ends:
  // a killed run leaves no part of a row, and every row written is on disk.
  (void)io::write_records_whole(IUNIT);
  int ios = 0;
  WRITEH(IUNIT, text::rtrim(fixed), ios);
  if (ios != 0) {
    IERR = 2;
    csv::failure("Error writing to csv file@" + csv::write_error(ios, false), 2, "PARCSV");
    return;
  }

  const CsvSelection& sel = run_state().par.csv;
  bool ready = sel.kept && sel.list == list;
  if (!ready) ready = keep_selection(list, MODEL, 0) == 0;
  if (ready)
    for (const CsvItemSelection& item : sel.items)
      if (write_cells(item, IUNIT) != 0) break;
  ios = io::write(IUNIT, "");
  if (ios != 0) {
    IERR = 2;
    csv::failure("Error writing to csv file@" + csv::write_error(ios, false), 2, "PARCSV");
  }
}

}  // namespace tnet
