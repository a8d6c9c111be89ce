// GFF data lines: the real format, the cell writes, STRSPC, SETVU and the
// data-line write.
#include <algorithm>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "io/units.hpp"
#include "results/gff/gff.hpp"
#include "results/gff/gff_impl.hpp"

namespace tnet {

namespace gff {

namespace {

constexpr std::string_view kGeneralFormat = "(G12.6)";

// The forms a real format may take: fixed-point, exponent and general, with
// width, decimals and an optional scale factor (no exponent-digit count).
bool usable_real_form(const edit::Descriptor& d) {
  using K = edit::Descriptor::Kind;
  return (d.kind == K::F || d.kind == K::E || d.kind == K::D || d.kind == K::ES || d.kind == K::G) &&
         d.e == 0;
}

std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

}  // namespace

// Only the first 8 characters of FORMAT count. After trailing blanks are trimmed, a lone "*"
// selects the general form. Any other text is padded to 8 and bracketed, so "F10.3" becomes
// "(F10.3   )". If that text fails to parse, the descriptor stays empty.
RealFormat real_format(std::string_view FORMAT) {
  RealFormat f;
  const std::string_view stored = FORMAT.substr(0, std::min<std::size_t>(FORMAT.size(), 8));
  if (text::rtrim(stored) == "*") {
    f.text = kGeneralFormat;
  } else {
    f.text = "(" + text::padded(stored, 8) + ")";
  }
  f.descriptor = real_format_from_text(f.text.view()).descriptor;
  return f;
}

RealFormat real_format_from_text(std::string_view format_text) {
  RealFormat f;
  f.text = format_text;
  // "*" stands for the general form only as the whole of FORMAT, which the
  // format text already spells out.
  if (format_text.find('*') != std::string_view::npos) return f;
  const auto d = edit::parse_descriptor(format_text);
  // The descriptor is kept only when it parses and is one of the real forms. Otherwise it stays
  // empty, and write_real then reports a format error.
  if (d && usable_real_form(*d)) f.descriptor = d;
  return f;
}

int write_real(const RealFormat& format, double value, TextRef cell) {
  // Both failures return before formatting, so the cell keeps its old text. The width is checked
  // against the cell size first, so the formatted value always fits.
  if (!format.descriptor) return io::kFormatError;
  if (static_cast<std::size_t>(format.descriptor->w) > cell.size()) return io::kFieldOverflow;
  cell = edit::format(*format.descriptor, value);
  return 0;
}

int write_integer(long long value, TextRef cell) {
  // Values from -999,999,999 upward go through the I10 field. Smaller values need more than 10
  // characters (-1234567890 has 11), so they are written unpadded and left to the cell-size check.
  const std::string field = value < -999'999'999LL ? std::to_string(value) : edit::I(10, value);
  if (field.size() > cell.size()) return io::kFieldOverflow;
  cell = field;
  return 0;
}

int write_quoted(std::string_view text, TextRef cell) {
  std::size_t first = 0, last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  // Only blanks are trimmed, not tabs. An empty or all-blank text becomes one blank, so the cell
  // gets `" "`, which is 3 characters. The cell must hold the field plus its two quotes.
  const std::string_view field = first < last ? text.substr(first, last - first) : std::string_view(" ");
  if (field.size() + 2 > cell.size()) return io::kFieldOverflow;
  std::string quoted;
  quoted.reserve(field.size() + 2);
  quoted += '"';
  quoted += field;
  quoted += '"';
  cell = quoted;
  return 0;
}

int write_data_line(int unit, int record_type, std::string_view line, int length) {
  // The record is the type as an I1 field, a blank, then the first LENGTH characters of the line.
  // LENGTH is clamped to the range 0 to the line size.
  std::string record = edit::I(1, record_type);
  record += ' ';
  record += line.substr(0, std::min(static_cast<std::size_t>(std::max(length, 0)), line.size()));
  return io::write(unit, record);
}

std::string io_status_text(int status) { return "I/O status =" + edit::I(6, status); }

std::string write_failure_text(std::string_view lead, int status) {
  return cut(std::string(lead) + " " + io_status_text(status), 255);
}

void check_write(int status, std::string_view routine, int number, std::string_view lead) {
  if (status != 0) fatal(write_failure_text(lead, status), number, routine);
}

void join_and_write(const RecordContext& context, TextList cells, int n, std::span<char> line,
                    std::string_view routine, int line_message, std::string_view lead) {
  int length = 0;
  // STRSPC fills the line and its used length. Only that prefix is written, and a failed write is
  // fatal with line_message.
  STRSPC(cells, n, line, length);
  check_write(
      write_data_line(context.unit, context.record_type, std::string_view(line.data(), line.size()), length),
      routine, line_message, lead);
}

}  // namespace gff

// Each cell is trimmed of blanks and joined to the line with one blank between fields. A blank
// cell adds nothing once the line has text. A blank first cell leaves a one-blank placeholder, so
// cells "" then "A" give "  A", with length 3.
void STRSPC(TextList CELLS, int N, std::span<char> LINE, int& LENGTH) {
  LENGTH = 0;
  const std::size_t capacity = LINE.size();
  PassGuard cells_guard("STRSPC");
  for (int i = 1; i <= N; ++i) {
    cells_guard.pass();
    const std::string_view cell = CELLS(i).view();
    // The field: its first and last characters other than the blank.
    PassGuard search_guard("STRSPC");
    std::size_t start = 0, end = cell.size();
    while (start < end && cell[start] == ' ') {
      search_guard.pass();
      ++start;
    }
    while (end > start && cell[end - 1] == ' ') {
      search_guard.pass();
      --end;
    }
    const std::size_t field = end - start;
    // Room for the field plus one separator is demanded even for the first or a blank cell. The
    // check comes before anything is copied, so an overflow is fatal with the line unchanged.
    if (capacity < static_cast<std::size_t>(LENGTH) + field + 1)
      fatal(" Size of output buffer too small.   Current length = " +
                edit::I(6, static_cast<long long>(capacity)),
            1, "STRSPC");
    if (field > 0) {
      if (LENGTH == 0) {
        text::assign(LINE, cell.substr(start, field));
        LENGTH = static_cast<int>(field);
      } else {
        LINE[static_cast<std::size_t>(LENGTH)] = ' ';
        std::copy_n(cell.data() + start, field, LINE.data() + LENGTH + 1);
        LENGTH += static_cast<int>(field) + 1;
      }
    } else if (LENGTH == 0) {
      text::blank(LINE);
      LENGTH = 1;
    }
  }
}

void SETVU(const gff::RealFormat& FORMAT, double VALUE, TextRef CELL) {
  // Zero prints as "0.0" and an undefined value prints as "NULL", whatever the format. A cell too
  // short for these fixed texts is fatal. Format or width failures are fatal with message 3.
  if (VALUE == 0.0) {
    if (CELL.size() < 3) fatal(gff::write_failure_text(gff::kDataWriteLead, io::kFieldOverflow), 1, "SETVU");
    CELL = "0.0";
  } else if (SLUNDF(VALUE)) {
    if (CELL.size() < 4) fatal(gff::write_failure_text(gff::kDataWriteLead, io::kFieldOverflow), 2, "SETVU");
    CELL = "NULL";
  } else {
    gff::check_write(gff::write_real(FORMAT, VALUE, CELL), "SETVU", 3);
  }
}

void SETVU(std::string_view FORMAT, double VALUE, TextRef CELL) {
  // The format text is parsed again on every call. A text containing "*" yields no descriptor
  // here, so nonzero defined values fail as a format error.
  SETVU(gff::real_format_from_text(FORMAT), VALUE, CELL);
}

}  // namespace tnet
