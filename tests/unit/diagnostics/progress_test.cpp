/*
 * Tests the progress-monitor output. PROGHD writes the comma-separated header, PROGRS writes one
 * line of the current control constants stamped with the clock time, and PROGCL writes the end
 * line and closes the run files. The fixture pins the clock and sets the control constants. Calls
 * with unit 0 write to unit 9, which the tests open as M.MON and read back at once. Lines are
 * fixed width: 77 characters, or 113 when the fluid-node flag adds four columns. A value that does
 * not fit its column shows as asterisks.
 */
#include "diagnostics/progress.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "diagnostics/dates.hpp"
#include "diagnostics/undefined.hpp"
#include "io/units.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

using Lines = std::vector<std::string>;

class Progress : public test::RuntimeTest {
 protected:
  Progress() {
    set_clock([] { return LocalTime{2011, 5, 5, 9, 3, 7}; });
    cc::MODULE() = "SLCRNC";
    // 3600 of 5400 is 66.7 percent, which the line shows truncated as 66.
    cc::TIMEN() = 3600.0;
    cc::TIMEND() = 5400.0;
    cc::DTIMEU() = 0.005;
    cc::STEPCT() = 12;
    cc::LOOPCT() = 3;
    cc::NLOOP() = 100;
    cc::RELXCC() = 0.25;
  }
  // Restores the real clock for later tests.
  ~Progress() override { set_clock({}); }

  static void open_progress() { ASSERT_EQ(io::open(9, "M.MON", io::Form::Formatted, "UNKNOWN"), 0); }

  // The one progress line written with the current control constants.
  static std::string line() {
    EXPECT_EQ(io::rewind(9), 0);
    PROGRS(0);
    const Lines l = test::read_lines("M.MON");  // flushed: readable at once
    return l.empty() ? std::string() : l.back();
  }
};

const char* const kHeader = "Realtime,SOLVER,     TIMEN,  %,    DTIMEU,  STEPCT,  LOOPCT,   NLOOP,  RELXCC";
const char* const kFluidHeader =
    "Realtime,SOLVER,     TIMEN,  %,    DTIMEU,  STEPCT,  LOOPCT,   NLOOP,  RELXCC,  SUMFLL,  RELXMC,  SUMTHL,  FRLXCC";

TEST_F(Progress, HeaderLines) {
  open_progress();
  PROGHD(0);
  EXPECT_EQ(test::read_lines("M.MON"), Lines{kHeader});
  // Each header name is padded to its column's width, so the header is as long as a progress line.
  EXPECT_EQ(std::string(kHeader).size(), 77u);

  // A nonzero flag, 2 here and 1 in FluidColumns, adds the four fluid columns.
  store().FLAGS(flag::kFluidNodes) = 2;  // fluid nodes
  ASSERT_EQ(io::rewind(9), 0);
  PROGHD(0);
  EXPECT_EQ(test::read_lines("M.MON"), Lines{kFluidHeader});
  EXPECT_EQ(std::string(kFluidHeader).size(), 113u);
}

TEST_F(Progress, WorkedExampleLine) {
  open_progress();
  const std::string l = line();
  EXPECT_EQ(l, "09:03:07,SLCRNC,  3600.000, 66, 5.000E-03,      12,       3,     100,   0.250");
  EXPECT_EQ(l.size(), 77u);
}

TEST_F(Progress, ColumnForms) {
  open_progress();
  struct Case {
    const char* what;
    double timen, timend, relxcc;
    const char* timen_col;   // columns 17-26
    const char* pct_col;     // columns 28-30
    const char* relxcc_col;  // columns 70-77
  };
  const double und = undefined_double();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Worked cases: 999999 of 5400 is 18518 percent, too wide for three characters, hence asterisks;
  // 0.005 of 1 is 0.5 percent, truncated to 0.
  const Case cases[] = {
      {"exponent form from a million", 2.5e6, 5.0e6, 0.25, " 2.500E+06", " 50", "   0.250"},
      {"fixed form just below a million", 999999.0, 5400.0, 0.25, "999999.000", "***", "   0.250"},
      {"below 0.01 the exponent form", 0.005, 1.0, 0.01, " 5.000E-03", "  0", "   0.010"},
      {"undefined end time gives 0 percent", 3600.0, und, 0.25, "  3600.000", "  0", "   0.250"},
      {"end time below the zero threshold", 3600.0, 1.0e-38, 0.25, "  3600.000", "  0", "   0.250"},
      {"undefined time: zero in exponent form, no percent", und, 5400.0, und, " 0.000E+00", "***",
       "0.00E+00"},
      {"a NaN end time gives no percent", 10.0, nan, 0.25, "    10.000", "***", "   0.250"},
      {"percent truncated toward zero", -99.9, 100.0, 12000.0, "   -99.900", "-99", "1.20E+04"},
      {"percent below -99; F8.3 too narrow", -100.0, 100.0, -9999.0, "  -100.000", "***", "********"},
      {"percent 999", 999.99, 100.0, 0.25, "   999.990", "999", "   0.250"},
      {"percent 1000", 1000.0, 100.0, 0.25, "  1000.000", "***", "   0.250"},
  };
  // Each case writes the one line again and checks that it keeps 77 characters.
  for (const Case& c : cases) {
    cc::TIMEN() = c.timen;
    cc::TIMEND() = c.timend;
    cc::RELXCC() = c.relxcc;
    const std::string l = line();
    ASSERT_EQ(l.size(), 77u) << c.what << ": " << l;
    // The substr offsets are zero-based: offset 16 is column 17.
    EXPECT_EQ(l.substr(16, 10), c.timen_col) << c.what;
    EXPECT_EQ(l.substr(27, 3), c.pct_col) << c.what;
    EXPECT_EQ(l.substr(69, 8), c.relxcc_col) << c.what;
  }
}

TEST_F(Progress, FluidColumns) {
  open_progress();
  store().FLAGS(flag::kFluidNodes) = 1;
  cc::SUMFLL() = 7;
  cc::RELXMC() = 1.0e-3;
  // 2147483647 is shown as asterisks in its eight-character column.
  cc::SUMTHL() = 2147483647;  // undefined: does not fit I8
  // 9999.5 still fits the eight-character fixed form.
  cc::FRLXCC() = 9999.5;
  const std::string l = line();
  EXPECT_EQ(
      l,
      "09:03:07,SLCRNC,  3600.000, 66, 5.000E-03,      12,       3,     100,   0.250,       7,1.00E-03,********,9999.500");
  EXPECT_EQ(l.size(), 113u);
}

TEST_F(Progress, OtherUnitAndEndLine) {
  ASSERT_EQ(io::open(21, "OTHER.MON", io::Form::Formatted, "UNKNOWN"), 0);
  PROGHD(21);
  PROGRS(21);
  // A second argument of 1 writes END-FAILURE, while 0 writes END-SUCCESS.
  PROGCL(21, 1);
  const Lines l = test::read_lines("OTHER.MON");
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], kHeader);
  EXPECT_EQ(l[2], "09:03:07,END-FAILURE");
}

TEST_F(Progress, NothingGoesToAProgressUnitWithoutAFile) {
  PROGHD(0);
  PROGRS(0);
  PROGCL(0, 0);
  // With unit 9 never opened, no file is created in the working folder and nothing reaches the
  // listing.
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
  EXPECT_TRUE(listing_.lines().empty());
}

TEST_F(Progress, EndLineClosesTheRunFiles) {
  open_progress();
  PROGHD(0);
  PROGRS(0);
  ASSERT_EQ(io::open(4, "M.DMP", io::Form::Unformatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::open(2, "M.COM", io::Form::Unformatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::open(3, "M.PAR", io::Form::Formatted, "UNKNOWN"), 0);
  // PROGCL closes units 9 and 3, deletes the files on units 4 and 2, and keeps the parameters
  // file.
  PROGCL(0, 0);
  EXPECT_FALSE(io::is_open(9));
  EXPECT_FALSE(io::is_open(3));
  EXPECT_FALSE(std::filesystem::exists("M.DMP"));
  EXPECT_FALSE(std::filesystem::exists("M.COM"));
  EXPECT_TRUE(std::filesystem::exists("M.PAR"));
  const Lines l = test::read_lines("M.MON");
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[2], "09:03:07,END-SUCCESS");
}

}  // namespace
}  // namespace tnet
