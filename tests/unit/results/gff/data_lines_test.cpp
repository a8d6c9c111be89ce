// The pieces every GFF data line is made of: the real format, SETVU, the
// integer and quoted cells, STRSPC and the data-line write.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "diagnostics/undefined.hpp"
#include "io/units.hpp"
#include "results/gff/gff.hpp"
#include "results/gff/gff_impl.hpp"
#include "support/harness.hpp"
#include "support/messages.hpp"

namespace tnet {
namespace {

using gff::Cell;

// A cell's field: its text without leading and trailing blanks.
std::string field_of(const Cell& cell) {
  // The leading blanks left after trim() are stripped here; an all-blank cell yields an empty
  // string.
  const std::string_view t = cell.trim();
  const std::size_t first = t.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(t.substr(first));
}

// The helpers reduce each formatting outcome to one string, so a table can compare fields and
// fatal messages alike.
class GffDataLines : public test::RuntimeTest {
 protected:
  // The field SETVU makes of value under FORMAT, or the message it ends
  // the run with ("SETVU n: text").
  static std::string setvu(std::string_view format, double value) {
    Cell cell;
    // run_end reports how the run ended; status -1 means SETVU returned normally and the cell
    // holds its field.
    const test::RunEnd end = test::run_end([&] { SETVU(gff::real_format(format), value, cell.ref()); });
    if (end.status == -1) return field_of(cell);
    // Any other ending must be a fatal message (status 1), rendered as "SETVU 3: text" for
    // comparison.
    EXPECT_EQ(end.status, 1);
    const test::Message m = end.fatal();
    return m.routine + " " + std::to_string(m.number) + ": " + m.trimmed();
  }
  // write_real returns a status instead of ending the run, so failures come back as "status n".
  static std::string time_field(std::string_view format, double value) {
    Cell cell;
    const int status = gff::write_real(gff::real_format(format), value, cell.ref());
    return status == 0 ? field_of(cell) : "status " + std::to_string(status);
  }
};

TEST_F(GffDataLines, TheRealFormatComesFromFormat) {
  // "*" becomes (G12.6) padded with blanks; any other form is FORMAT's eight characters wrapped in
  // parentheses, trailing blank kept.
  EXPECT_EQ(gff::real_format("*       ").text.view(), "(G12.6)   ");
  EXPECT_EQ(gff::real_format("1PE13.6 ").text.view(), "(1PE13.6 )");
  EXPECT_TRUE(gff::real_format("F10.3   ").descriptor.has_value());
  // Not a real form, or "*" that is not the whole of FORMAT.
  for (const char* bad : {"I10     ", "  *     ", "E12.4E3 ", "F10.3,A ", "        "})
    EXPECT_FALSE(gff::real_format(bad).descriptor.has_value()) << bad;
}

TEST_F(GffDataLines, RealCellsAndTimeFieldsUnderBothFormats) {
  const double undefined = undefined_double();
  struct Case {
    const char* format;
    double value;
    const char* setvu;
    const char* time;
  };
  // G12.6 switches to E form for 1e-3 and 2.5e7 but stays fixed for 123.456. SETVU writes an exact
  // zero (of either sign) as "0.0" and an undefined value as "NULL", while write_real passes both
  // through the format, giving "0.00000", "-0.00000" and "NaN".
  const Case cases[] = {
      {"*", 123.456, "123.456", "123.456"},
      {"*", 1.0e-3, "0.100000E-02", "0.100000E-02"},
      {"*", 2.5e7, "0.250000E+08", "0.250000E+08"},
      {"*", 1.0, "1.00000", "1.00000"},
      {"*", -1.5, "-1.50000", "-1.50000"},
      {"*", -1.0e-3, "-.100000E-02", "-.100000E-02"},  // no room for the leading zero
      {"*", 0.0, "0.0", "0.00000"},
      {"*", -0.0, "0.0", "-0.00000"},
      {"*", undefined, "NULL", "NaN"},
      {"1PE13.6", 123.456, "1.234560E+02", "1.234560E+02"},
      {"1PE13.6", -2.5e7, "-2.500000E+07", "-2.500000E+07"},
      {"1PE13.6", 0.0, "0.0", "0.000000E+00"},
  };
  // Each value is checked through both paths, SETVU and the time-field write.
  for (const Case& c : cases) {
    EXPECT_EQ(setvu(c.format, c.value), c.setvu) << c.format << " " << c.value;
    EXPECT_EQ(time_field(c.format, c.value), c.time) << c.format << " " << c.value;
  }
}

TEST_F(GffDataLines, AFormatThatCannotWriteACellEndsTheRunWithMessage3) {
  const std::string wide = "SETVU 3: Error writing data for KORVEL neutral file : I/O status =  " +
                           std::to_string(io::kFieldOverflow);
  // F26.3 fits and F27.3 overflows, consistent with a 26-character cell; the overflow status is
  // quoted in message 3.
  EXPECT_EQ(setvu("F27.3", 1.5), wide);  // wider than the cell
  EXPECT_EQ(setvu("F26.3", 1.5), "1.500");
  EXPECT_EQ(setvu("I10", 1.5), "SETVU 3: Error writing data for KORVEL neutral file : I/O status =  " +
                                   std::to_string(io::kFormatError));
  // Zero and undefined values never reach the format.
  EXPECT_EQ(setvu("I10", 0.0), "0.0");
  EXPECT_EQ(setvu("I10", undefined_double()), "NULL");
  // The same overflow through write_real comes back as a status, and the run goes on.
  EXPECT_EQ(time_field("F27.3", 1.5), "status " + std::to_string(io::kFieldOverflow));
}

// Values up to both ends of the 32-bit range write with status 0 and keep their sign.
TEST_F(GffDataLines, IntegerAndQuotedCells) {
  Cell cell;
  for (const auto& [value, field] : {std::pair<long long, const char*>{7, "7"},
                                     {-12, "-12"},
                                     {2147483647, "2147483647"},
                                     {-999999999, "-999999999"},
                                     {-2147483648LL, "-2147483648"}}) {
    ASSERT_EQ(gff::write_integer(value, cell.ref()), 0);
    EXPECT_EQ(field_of(cell), field);
  }
  ASSERT_EQ(gff::write_integer(7, cell.ref()), 0);
  // A small value sits right-justified in the first ten columns.
  EXPECT_EQ(cell.view().substr(0, 10), "         7");  // I10

  // Outer blanks are trimmed and inner ones kept; empty or all-blank text becomes one quoted
  // blank; embedded quotes are not doubled.
  for (const auto& [text, field] :
       {std::pair<const char*, const char*>{"  inner  blanks  ", "\"inner  blanks\""},
        {"", "\" \""},
        {"     ", "\" \""},
        {"say \"hi\"", "\"say \"hi\"\""}}) {
    ASSERT_EQ(gff::write_quoted(text, cell.ref()), 0);
    EXPECT_EQ(field_of(cell), field);
  }
  // 24 characters plus two quotes fill the 26-character cell; one character more returns
  // kFieldOverflow.
  const std::string label(24, 'L');
  ASSERT_EQ(gff::write_quoted(label, cell.ref()), 0);
  EXPECT_EQ(cell.view(), "\"" + label + "\"");  // fills the cell exactly
  EXPECT_EQ(gff::write_quoted(label + "M", cell.ref()), io::kFieldOverflow);
}

// Each field is trimmed and joined with one blank. Empty fields are dropped, except a leading one,
// which shows as one blank, so {"", "a", "", "b"} gives "  a b". length is set to the joined
// length.
TEST_F(GffDataLines, StrspcJoinsFieldsAndDropsEmptyOnesButTheFirst) {
  struct Case {
    std::vector<const char*> cells;
    const char* line;
  };
  const Case cases[] = {
      {{"  a ", "b", "   c  d "}, "a b c  d"},
      {{"a", "", "b"}, "a b"},
      {{"", "a", "", "b"}, "  a b"},  // the first empty field is one blank
      {{"", ""}, " "},
  };
  for (const Case& c : cases) {
    std::vector<Cell> cells(c.cells.begin(), c.cells.end());
    // The line starts as "x"s so the check below proves that everything past length is overwritten
    // with blanks.
    std::string line(20, 'x');
    int length = -1;
    STRSPC(TextList(cells), static_cast<int>(cells.size()), line, length);
    EXPECT_EQ(line.substr(0, static_cast<std::size_t>(length)), c.line);
    EXPECT_EQ(line.find_first_not_of(' ', static_cast<std::size_t>(length)), std::string::npos);
  }
}

TEST_F(GffDataLines, AJoinThatReachesTheCapacityEndsTheRun) {
  std::vector<Cell> cells{"ab", "cd"};
  std::string line(5, ' ');
  int length = 0;
  // The line's own length is the capacity: "ab cd" fits in five characters.
  STRSPC(TextList(cells), 2, line, length);  // "ab cd" plus room for one more
  EXPECT_EQ(line, "ab cd");

  test::MessageRecorder messages;
  line.assign(4, ' ');
  // With four characters the join ends the run with STRSPC message 1, severity 4, quoting the
  // capacity.
  EXPECT_THROW(STRSPC(TextList(cells), 2, line, length), test::RunEnded);
  ASSERT_EQ(messages.messages().size(), 1u);
  const test::Message& m = messages.messages()[0];
  EXPECT_EQ(m.routine, "STRSPC");
  EXPECT_EQ(m.number, 1);
  EXPECT_EQ(m.severity, 4);
  EXPECT_EQ(m.trimmed(), " Size of output buffer too small.   Current length =      4");
}

// The context's record number 3 leads the written line, followed by a blank and the joined text.
TEST_F(GffDataLines, ADataLineIsTheRecordNumberABlankAndTheText) {
  ASSERT_EQ(io::open(14, "T.GFF", io::Form::Formatted, "UNKNOWN"), 0);
  std::vector<Cell> cells{"0.00000", "1", "\"x\""};
  std::string line(gff::kLineCapacity, ' ');
  gff::RealFormat format = gff::real_format("*");
  const gff::RecordContext context{14, 3, &format, 0.0};
  gff::join_and_write(context, TextList(cells), 3, line, "GTCNDB", 10);

  test::MessageRecorder messages;
  // Makes the next write on unit 14 fail with status 5028. The second join must then end the run
  // with the caller's name and number, here GVFB 6, using the view-factor lead text.
  io::fail_nth_write(14, 1, 5028);
  EXPECT_THROW(gff::join_and_write(context, TextList(cells), 3, line, "GVFB", 6, gff::kViewFactorWriteLead),
               test::RunEnded);
  // Flushed before reading back, so the file shows only the first line, since the failed write
  // added nothing.
  ASSERT_EQ(io::flush(14), 0);
  EXPECT_EQ(test::read_lines("T.GFF"), std::vector<std::string>{"3 0.00000 1 \"x\""});
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].routine, "GVFB");
  EXPECT_EQ(messages.messages()[0].number, 6);
  EXPECT_EQ(messages.messages()[0].trimmed(),
            "Error writing view factor data for KORVEL neutral file : I/O status =  5028");
}

}  // namespace
}  // namespace tnet
