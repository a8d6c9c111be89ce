// What the GFF record writers share: the cells, the real format of a data
// block, the cell writes, the data-line write and the failed-write messages.
//
// Every cell write returns an I/O status (0 on success) as a formatted write
// into a text field would: io::kFormatError for a real format that is not
// usable, io::kFieldOverflow for a text longer than its cell. The writer that
// made the write reports a failure under its own message number.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "diagnostics/edit.hpp"
#include "store/text.hpp"

namespace tnet::gff {

// Cells: one attribute value before the cells of a line are joined.
inline constexpr int kCellLength = 26;
using Cell = FStr<kCellLength>;
// The node work table of GRECDB: 21 or 29 fixed attributes and up to 305 or
// 297 user defined entities.
inline constexpr int kNodeTableCells = 326;
// Line capacities: the node lines (326 fields of at most 26 characters with
// their separators) and every other line.
inline constexpr int kNodeLineCapacity = 8802;
inline constexpr int kLineCapacity = 1000;
// Character user constants: the text read from the packed store and the
// cells of their lines (the text and its two quotes).
inline constexpr int kConstantTextLength = 480;
inline constexpr int kTextCellLength = kConstantTextLength + 2;
using TextCell = FStr<kTextCellLength>;

// The real format of one data block, built from the control constant FORMAT:
// "*" (trailing blanks ignored) gives "(G12.6)", anything else "(", the 8
// characters of FORMAT and ")". The descriptor is read once; it is empty
// when the text is not a fixed-point, exponent or general form with width,
// decimals and an optional scale factor.
struct RealFormat {
  FStr<10> text;
  std::optional<edit::Descriptor> descriptor;
};
[[nodiscard]] RealFormat real_format(std::string_view FORMAT);
// The same from a format text as built above ("(G12.6)", "(1PE13.6)" ...).
[[nodiscard]] RealFormat real_format_from_text(std::string_view format_text);

// A real under the real format, left-aligned in the cell: the output time is
// written so, without SETVU's "0.0" and "NULL". A field wider than the cell
// cannot be written.
[[nodiscard]] int write_real(const RealFormat& format, double value, TextRef cell);
// An integer as "(I10)": right-aligned in 10 columns; a value below
// -999,999,999 with all its digits. Never fails in a cell of 11 or more.
[[nodiscard]] int write_integer(long long value, TextRef cell);
// A double quote, the text without its leading and trailing blanks (one
// blank for an all-blank text) and a double quote; nothing is escaped.
[[nodiscard]] int write_quoted(std::string_view text, TextRef cell);

// One data line, "(I1, 1X, A)": the record-type number, a blank, the first
// length characters of line. Returns the unit's I/O status.
[[nodiscard]] int write_data_line(int unit, int record_type, std::string_view line, int length);

// The inputs every record writer takes besides the store blocks it reads.
struct RecordContext {
  int unit = 0;         // 14
  int record_type = 0;  // the header's number of the record type, 1..7
  const RealFormat* format = nullptr;
  double timen = 0.0;  // TIMEN
};

// Failed writes. The texts of the messages that report them:
// lead + " " + io_status_text(status), cut at 255 characters.
inline constexpr std::string_view kDataWriteLead = "Error writing data for KORVEL neutral file :";
inline constexpr std::string_view kViewFactorWriteLead =
    "Error writing view factor data for KORVEL neutral file :";
// "I/O status =" and the status right-aligned in 6 columns.
[[nodiscard]] std::string io_status_text(int status);
[[nodiscard]] std::string write_failure_text(std::string_view lead, int status);
// A FATAL ERROR of routine with that number when status is not 0.
void check_write(int status, std::string_view routine, int number, std::string_view lead = kDataWriteLead);

// The common end of every record writer's line: joins cells(1..n) into line
// (STRSPC) and writes it as a data line; a failed write is the FATAL ERROR
// of routine with line_message.
void join_and_write(const RecordContext& context, TextList cells, int n, std::span<char> line,
                    std::string_view routine, int line_message, std::string_view lead = kDataWriteLead);

}  // namespace tnet::gff
