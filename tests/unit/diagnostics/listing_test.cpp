/*
 * Tests the listing writers on a four-submodel tree. PRPAGE writes page headers. It keeps the
 * lines on the page in PRTINF(2), resetting it to the header's own record count, and the number of
 * the next page in PRTINF(4). LFMTR chooses a fixed or scientific descriptor from a value's
 * magnitude. PRHEAD writes the solution-status block, starting a new page when too few lines
 * remain. For each node it names, PRHEAD overprints the owning submodel path on a "+" record. The
 * SolutionHeader fixture sets the control constants and keeps only the records PRHEAD adds.
 */
#include "diagnostics/listing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/edit.hpp"
#include "diagnostics/undefined.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/tree_fixture.hpp"

namespace tnet {
namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// MAIN 1-10, A 11-15, A1 16-18 (user numbers 301-303), B 19-20; fluid nodes
// A 21-22, B 23 (user number 451).
void build_model() {
  test::build_tree({
      {"MAIN", 0, 10, 0, {}, 1, 1},
      {"A", 1, 5, 2, {}, 101, 151},
      {"A1", 2, 3, 0, {}, 301, 1},
      {"B", 1, 2, 1, {}, 401, 451},
  });
  // The listing is started after the tree exists, so every test begins with an empty capture and
  // PRTINF counters at their start values.
  test::start_listing();
}

class Listing : public test::RuntimeTest {
 protected:
  Listing() { build_model(); }
};

// Page header

TEST_F(Listing, PageHeaderAtWidth80) {
  // The header prints the stored number 3, then PRTINF(4) advances to 4 for the next page.
  store().PRTINF(4) = 3;
  PRPAGE();
  // A "1" control record opens the page, two header lines follow, then four empty records.
  const std::vector<std::string> expected = {
      "1",
      " KORVEL-VRD Thermal  10.4.3" + blanks(44) + "Page     3",
      " 05 May 2011        10:15:42" + blanks(29) + blanks(17) + "ORBITAL",
      "",
      "",
      "",
      "",
  };
  EXPECT_EQ(listing_.lines(), expected);
  // Header lines are one control column plus the page width of 80.
  EXPECT_EQ(expected[1].size(), 81u);
  EXPECT_EQ(expected[2].size(), 81u);
  // PRTINF(2) is set to the seven header records, not added to the earlier count.
  EXPECT_EQ(store().PRTINF(2), 7);
  EXPECT_EQ(store().PRTINF(4), 4);
}

TEST_F(Listing, PageHeaderWithHeaderTextAtWidth132) {
  cc::WIDTH() = 132;
  cc::HEADER() = "THERMAL BALANCE - HOT CASE";
  store().PRTINF(2) = 41;
  PRPAGE();
  const auto lines = listing_.lines();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[1], " KORVEL-VRD Thermal  10.4.3" + blanks(96) + "Page     1");
  EXPECT_EQ(lines[2].size(), 133u);
  EXPECT_EQ(lines[2].substr(109), blanks(17) + "ORBITAL");
  EXPECT_EQ(lines[3], "");
  // A non-blank HEADER adds its own record, padded to the width, between the empty records, giving
  // nine records in all.
  EXPECT_EQ(lines[4], " " + text::padded("THERMAL BALANCE - HOT CASE", 132));
  for (std::size_t i = 5; i < 9; ++i) EXPECT_EQ(lines[i], "") << i;
  // The count drops from 41 to 9: a new page starts its count over.
  EXPECT_EQ(store().PRTINF(2), 9);
  EXPECT_EQ(store().PRTINF(4), 2);

  // The next page, HEADER blank again: seven records.
  cc::HEADER() = "";
  PRPAGE();
  const auto all = listing_.lines();
  ASSERT_EQ(all.size(), 9u + 7u);
  EXPECT_EQ(all[9], "1");
  EXPECT_EQ(all[10].substr(123), "Page     2");
  // Without HEADER the next page is seven records again and the page number is 2.
  EXPECT_EQ(store().PRTINF(2), 7);
}

TEST_F(Listing, PageWidthOutsideLimitsEndsTheRun) {
  // Widths 79, 133 and 0 lie outside 80 to 132. Each ends the run before any record is written,
  // and the page number stays 1.
  for (int width : {79, 133, 0}) {
    // Each width needs a fresh store and listing, since the previous one ended the run.
    test::reset_all();
    test::start_listing(width);
    SCOPED_TRACE("width " + std::to_string(width));
    test::expect_fatal(PRPAGE);
    EXPECT_EQ(store().PRTINF(4), 1) << width;
  }
  for (const std::string& l : listing_.lines()) EXPECT_NE(l, "1");
  EXPECT_NE(listing_.text().find("Page width outside allowable limits"), std::string::npos);
}

TEST_F(Listing, LineCountAndPageNumberStopAtTheLargestInteger) {
  // Counts saturate: a line added at the largest int leaves PRTINF(2) unchanged rather than
  // wrapping.
  store().PRTINF(2) = 2147483647;
  listing_line(" x");
  EXPECT_EQ(store().PRTINF(2), 2147483647);

  store().PRTINF(4) = 2147483647;
  PRPAGE();
  // 2147483647 does not fit the five-digit page field, so it prints as asterisks, and PRTINF(4)
  // stays put.
  EXPECT_EQ(listing_.lines()[2].substr(71), "Page *****");
  EXPECT_EQ(store().PRTINF(4), 2147483647);
}

// Descriptors

TEST(Lfmtr, ChoosesFixedOrScientificByMagnitude) {
  // Fixed form "Fw.d" is chosen while 10^(s-d-1) <= |x| < 10^(w-d-1), with one power of ten less
  // above for negatives because of the sign; otherwise "1PEw.(s-1)". For example, with w=10, d=2,
  // s=2, 9999999 has 7 integer digits and gets F10. 2, while 1.0e7 needs 8 and gets 1PE10. 1. Zero
  // of either sign is fixed.
  struct Case {
    int w, d, s;
    double x;
    const char* descriptor;
  };
  const Case cases[] = {
      {10, 4, 4, 0.05, "1PE10. 3"},     {10, 4, 4, 0.1, "F10. 4"},       {10, 4, 4, 99999.9, "F10. 4"},
      {10, 4, 4, 100000.0, "1PE10. 3"}, {10, 4, 4, -9999.9, "F10. 4"},   {10, 4, 4, -10000.0, "1PE10. 3"},
      {10, 4, 4, 0.0, "F10. 4"},        {10, 4, 4, -0.0, "F10. 4"},      {10, 2, 2, 0.1, "F10. 2"},
      {10, 2, 2, 0.0999, "1PE10. 1"},   {10, 2, 2, 9999999.0, "F10. 2"}, {10, 2, 2, 1.0e7, "1PE10. 1"},
      {10, 2, 2, -999999.0, "F10. 2"},  {10, 2, 2, -1.0e6, "1PE10. 1"},  {7, 4, 1, 0.0001, "F 7. 4"},
      {7, 4, 1, 0.00009, "1PE 7. 0"},   {7, 4, 1, 99.99, "F 7. 4"},      {7, 4, 1, 100.0, "1PE 7. 0"},
      {7, 4, 1, -9.99, "F 7. 4"},       {7, 4, 1, -10.0, "1PE 7. 0"},
  };
  for (const Case& c : cases) {
    // The descriptor is padded to 14 columns, and widths print in two columns, as in "F 7. 4".
    EXPECT_EQ(LFMTR(c.w, c.d, c.s, c.x).view(), text::padded(c.descriptor, 14))
        << "LFMTR(" << c.w << ", " << c.d << ", " << c.s << ", " << c.x << ")";
  }
  // An undefined value gets fixed form with no decimals.
  EXPECT_EQ(LFMTR(10, 4, 4, undefined_double()).trim(), "F10.0");
  EXPECT_EQ(LFMTR(7, 4, 1, undefined_double()).trim(), "F 7.0");
}

// Solution-status block

class SolutionHeader : public Listing {
 protected:
  SolutionHeader() { set_constants(); }
  static void set_constants() {
    cc::TIMEN() = 1234.5;
    cc::DTIMEU() = 0.5;
    cc::CSGMIN() = 12.25;
    cc::ENBALA() = 0.0125;
    cc::ENBALR() = 0.5;
    cc::DTCOUR() = 2.0;
    cc::RELXMC() = 0.001;
    cc::FCSGMN() = 3.5;
    cc::LOOPCT() = 17;
    cc::FSTEPS() = 4;
    cc::NCSGMN() = 17;  // in A1, user number 302
    cc::FNCSGM() = 23;  // fluid node of B, user number 451
    store().PRTINF(2) = 10;
  }
  // The records that PRHEAD writes.
  std::vector<std::string> block(std::string_view solver, std::string_view module, int width) {
    cc::SOLVER() = solver;
    cc::MODULE() = module;
    cc::WIDTH() = width;
    // Records already on the listing, such as the page header, are cut off so that only PRHEAD's
    // output is compared.
    const std::size_t before = listing_.lines().size();
    PRHEAD();
    auto lines = listing_.lines();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
    return lines;
  }
};

TEST_F(SolutionHeader, PageBreakWithNineLinesLeft) {
  // With ten lines left the four records fit. With nine, PRHEAD opens a new page first, so the
  // count becomes the 7 header records plus 4.
  store().PRTINF(2) = 50;  // 10 left
  const auto same_page = block("", "", 80);
  ASSERT_EQ(same_page.size(), 4u);
  EXPECT_EQ(same_page[0], " ");
  EXPECT_EQ(store().PRTINF(2), 54);

  store().PRTINF(2) = 51;  // 9 left
  const auto lines = block("", "", 80);
  ASSERT_EQ(lines.size(), 7u + 4u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[7], " ");
  EXPECT_EQ(store().PRTINF(2), 7 + 4);
}

// Record layout of each solution kind: the beginning of every record ("" for
// an empty record), the text that shows where the second group went, and
// the lines counted.
TEST_F(SolutionHeader, RecordsOfEachSolutionKind) {
  struct Case {
    const char* solver;
    const char* module;
    int width;
    std::vector<std::string> starts;
    std::string in_first;  // text the first line holds
    int counted;
  };
  // Width decides where a group goes. For example, SSTH fits ENBALA on the first record from width
  // 102, giving a 4-record block; at 101 it moves to a record of its own, giving 5. Every record,
  // including the "+" overprints, is counted.
  const std::vector<Case> cases = {
      {"SSTH", "SOLVFM", 101, {" ", "  TIMEN =", " ENBALA =", "", ""}, "MODULE SOLVFM      LOOPCT =", 5},
      {"SSTH", "SOLVFM", 102, {" ", "  TIMEN =", "", ""}, "      ENBALA =", 4},
      {"SSFL", "SOLVFM", 125, {" ", "  TIMEN =", " ENBALA =", "", ""}, "  LOOPCT =", 5},
      {"SSFL1P", "SOLVFM", 126, {" ", "  TIMEN =", "", ""}, "    DTCOUR = ", 4},
      {"TRFL1P",
       "FLTMTS",
       128,
       {" ", "  TIMEN =", " FSTEPS =", " CSGMIN =", "+", " FCSGMN =", "+", "", ""},
       "  RELXMC =",
       9},
      {"TRFL1P",
       "FLTMTS",
       129,
       {" ", "  TIMEN =", " CSGMIN =", "+", " FCSGMN =", "+", "", ""},
       "      FSTEPS =",
       8},
      {"CYFL1P",
       "FLTNTF",
       108,
       {" ", "  TIMEN =", " DTIMEU =", " CSGMIN =", "+", "", ""},
       "MODULE FLTNTF-CYC  RELXMC =",
       7},
      {"CYFL1P", "FLTNTF", 109, {" ", "  TIMEN =", " CSGMIN =", "+", "", ""}, "      DTIMEU =", 6},
      {"TRFL2P", "FGENFI", 84, {" ", "  TIMEN =", " DTCOUR =", "", "", ""}, "  DTIMEU =", 6},
      {"TRFL2P", "FGENFI", 85, {" ", "  TIMEN =", "", "", ""}, "      DTCOUR =", 5},
      {"TRTH", "SLCRNC", 80, {" ", "  TIMEN =", " CSGMIN =", "+", "", ""}, "MODULE SLCRNC      DTIMEU =", 6},
      {"CYTH", "SLCRNC", 80, {" ", "  TIMEN =", " CSGMIN =", "+", "", ""}, "MODULE SLCRNC-CYC  DTIMEU =", 6},
      {"", "SLCRNC", 80, {" ", "  TIMEN =", "", ""}, "  TIMEN =", 4},
      {"SS", "", 132, {" ", "  TIMEN =", "", ""}, "  TIMEN =", 4},
  };
  for (const Case& c : cases) {
    // Each case rebuilds the tree and constants so that PRTINF(2) starts from 10 and the counted
    // records can be read off directly.
    test::reset_all();
    build_model();
    set_constants();
    SCOPED_TRACE(std::string(c.solver) + " " + c.module + " width " + std::to_string(c.width));
    const auto lines = block(c.solver, c.module, c.width);
    ASSERT_EQ(lines.size(), c.starts.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (c.starts[i].empty())
        EXPECT_EQ(lines[i], "") << "record " << i;
      else
        EXPECT_EQ(lines[i].substr(0, c.starts[i].size()), c.starts[i]) << "record " << i;
    }
    EXPECT_NE(lines[1].find(c.in_first), std::string::npos) << lines[1];
    EXPECT_EQ(store().PRTINF(2), 10 + c.counted);
  }
}

TEST_F(SolutionHeader, CyclicThermalRecordsCharForChar) {
  // For a cyclic solver, "-CYC" is added to the module name.
  const auto lines = block("CYTH", "SLCRNC", 80);
  const std::string node_line = " CSGMIN =   12.2500  AT NODE 302 IN SUB-MODEL  ";
  const std::vector<std::string> expected = {
      " ",
      "  TIMEN =   1234.50      MODULE SLCRNC-CYC  DTIMEU =    0.5000",
      node_line,
      // The path starts right after the node line's text.
      "+" + text::padded(blanks(node_line.size() - 1) + "MAIN:A:A1", 80),
      "",
      "",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(SolutionHeader, SteadyStateWideRecordFillsItsWidth) {
  const auto lines = block("SSTH", "SOLVFM", 102);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(
      lines[1],
      "  TIMEN =   1234.50      MODULE SOLVFM      LOOPCT =    17      ENBALA = 1.250E-02      ENBALR = 0.5000");
  // 103 columns: the control column plus the full width of 102.
  EXPECT_EQ(lines[1].size(), 103u);
}

TEST_F(SolutionHeader, FluidNodeLineAndScientificTime) {
  // A time too large for the fixed field is shown in scientific form.
  cc::TIMEN() = 1.0e7;
  const auto lines = block("TRFL1P", "FLTMTS", 132);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1].substr(0, 19), "  TIMEN =   1.0E+07");
  const std::string fluid_line = " FCSGMN =    3.5000  AT NODE 451 IN SUB-MODEL  ";
  EXPECT_EQ(lines[4], fluid_line);
  EXPECT_EQ(lines[5], "+" + text::padded(blanks(fluid_line.size() - 1) + "MAIN:B", 132));
}

// The path goes after "IN SUB-MODEL  ", at column 44 plus the digits of the
// node's user number.
TEST_F(SolutionHeader, NodeLinesCarryTheOwnersPath) {
  const auto lines = block("TRFL1P", "FLTMTS", 132);
  ASSERT_EQ(lines.size(), 8u);
  const std::string at_302 = "  AT NODE 302 IN SUB-MODEL  ";
  const std::string at_451 = "  AT NODE 451 IN SUB-MODEL  ";
  ASSERT_GE(lines[2].size(), at_302.size());
  EXPECT_EQ(lines[2].substr(lines[2].size() - at_302.size()), at_302);
  // 46 blanks: 43 plus the three digits of user number 302.
  EXPECT_EQ(lines[3], "+" + text::padded(blanks(46) + "MAIN:A:A1", 132));
  ASSERT_GE(lines[4].size(), at_451.size());
  EXPECT_EQ(lines[4].substr(lines[4].size() - at_451.size()), at_451);
  EXPECT_EQ(lines[5], "+" + text::padded(blanks(46) + "MAIN:B", 132));
}

TEST_F(SolutionHeader, UndefinedNodeIsShownAsOneAsterisk) {
  // An undefined node shows as one asterisk, so the path starts after 43 + 1 = 44 blanks.
  cc::NCSGMN() = SKUNDF();
  const auto lines = block("TRTH", "SLCRNC", 80);
  ASSERT_EQ(lines.size(), 6u);
  const std::string at = "  AT NODE * IN SUB-MODEL  ";
  EXPECT_EQ(lines[2].substr(lines[2].size() - at.size()), at);
  EXPECT_EQ(lines[3], "+" + text::padded(blanks(44) + "MAIN:B", 80));  // the last submodel
}

TEST_F(SolutionHeader, PathErrorEndsTheBlockAtOnce) {
  cc::MLEVEL() = 3;                   // no FAILURE box in the way of the count
  // The failed path lookup stops the block right after the node line. Only the blank record, the
  // time line and the node line remain, and the "@" records of the error box are filtered out. The
  // count rises by those three alone.
  store().MDIR(mdir::kLevel, 3) = 3;  // A1's level cannot be walked
  const auto lines = block("TRTH", "SLCRNC", 80);
  std::vector<std::string> own;
  for (const std::string& l : lines)
    if (l.empty() || l[0] != '@') own.push_back(l);
  ASSERT_EQ(own.size(), 3u);
  EXPECT_EQ(own[2].substr(0, 9), " CSGMIN =");
  EXPECT_EQ(store().PRTINF(2), 10 + 3);
}

}  // namespace
}  // namespace tnet
