/*
 * Checks that ERRNEW writes one framed box to the listing for each call. Each "@"-separated field
 * of the text goes on a labelled line. The class, passed by reference, chooses the label word and
 * is corrected in the caller's variable. The routine and its number appear on a reference line.
 * ERRNEW numbers its boxes apart from SETERX.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/messages.hpp"
#include "io/units.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

using Lines = std::vector<std::string>;

// Twenty-seven columns, the width of "@     Problem............: ". Blank box records equal it,
// and continuation lines of a long field start with it, so their text lines up under the field
// text.
const std::string B = "@" + std::string(26, ' ');

class Errnew : public test::RuntimeTest {};

TEST_F(Errnew, FullBoxIsWiderAndCarriesTheClassWord) {
  int cls = 1;
  // Four fields fill the four labelled lines in order, and "DBQRII" and 3 come back as "(DBQRII,
  // 3)".
  ERRNEW("Record too short@Reading the node list@Check the model data file@List 12", cls, 3, "DBQRII");
  const Lines expected = {
      B,
      "@------------------------------------------------------------ | MESSAGE    1 |-",
      B,
      "@@@@  SYSTEM ERROR         ",
      B,
      "@     Problem............: Record too short",
      "@     Current action.....: Reading the node list",
      "@     Comment............: Check the model data file",
      "@     Additional info....: List 12",
      B,
      "@     Reference..........: (DBQRII,   3)",
      B,
      "@------------------------------------------------------------------------------",
      B,
  };
  const Lines got = listing_.lines();
  EXPECT_EQ(got, expected);
  ASSERT_EQ(got.size(), expected.size());
  // Both rule lines are 79 columns: the number marker of 18 characters starts at column 61.
  EXPECT_EQ(got[1].size(), 79u);
  EXPECT_EQ(got[12].size(), 79u);
  EXPECT_EQ(cls, 1);
}

// Classes 1 to 4 keep their value; 7 and -1 fall outside and are rewritten to 1.
TEST_F(Errnew, ClassOutsideTheTableBecomesSystemErrorInTheCallersVariable) {
  const struct {
    int in, out;
    const char* label;
  } cases[] = {{7, 1, "@@@@  SYSTEM ERROR         "},
               {-1, 1, "@@@@  SYSTEM ERROR         "},
               {2, 2, "@@@@  SYNTAX ERROR         "},
               {3, 3, "@@@@  SEMANTIC ERROR       "},
               {4, 4, "@@@@  WARNING              "}};
  for (const auto& c : cases) {
    // A fresh capture per case, so the count of 11 and index 3 refer to this case's box alone.
    test::ListingCapture listing;
    int cls = c.in;
    ERRNEW("Text", cls, 1, "R");
    EXPECT_EQ(cls, c.out) << c.in;
    ASSERT_EQ(listing.lines().size(), 11u);
    EXPECT_EQ(listing.lines()[3], c.label) << c.in;
  }
  // Class 0 is accepted and left as it is, with a label of its own.
  test::ListingCapture listing;
  int cls = 0;
  ERRNEW("Text", cls, 1, "R");
  EXPECT_EQ(cls, 0);
  EXPECT_EQ(listing.lines()[3].substr(0, 6), "@@@@  ");
}

// Eleven records, the 14 of a full box less the three absent field lines; the blank record follows
// the problem line directly.
TEST_F(Errnew, WarningWithOneFieldShowsOneProblemLine) {
  int cls = 4;
  ERRNEW("Only a problem", cls, 1, "MAINA");
  const Lines got = listing_.lines();
  ASSERT_EQ(got.size(), 11u);
  EXPECT_EQ(got[3], "@@@@  WARNING              ");
  EXPECT_EQ(got[5], "@     Problem............: Only a problem");
  EXPECT_EQ(got[6], B);
}

// The field wraps at 52 columns. The second text, a48 + " bbbb", is 53 columns, so it breaks after
// the blank, which stays at the line's end. That gives 11 + 2 = 13 records.
TEST_F(Errnew, WidthIsFiftyTwo) {
  const std::string a52(52, 'a'), a48(48, 'a');
  int cls = 1;
  ERRNEW(a52 + "@" + a48 + " bbbb", cls, 1, "R");  // one "@": the remark under the blank label
  const Lines got = listing_.lines();
  ASSERT_EQ(got.size(), 13u);
  EXPECT_EQ(got[5], "@     Problem............: " + a52);
  EXPECT_EQ(got[6], B + a48 + " ");
  EXPECT_EQ(got[7], B + "bbbb");
}

// Both SETERX and ERRNEW show "MESSAGE    1", so each keeps its own count. The SETERX marker
// starts at column 53 rather than 61, which makes that box eight columns narrower.
TEST_F(Errnew, NumbersAreItsOwnApartFromSeterx) {
  int cls = 1;
  ERRNEW("First", cls, 1, "R");
  SETERX("Between", 1, 1, "R");
  ERRNEW("Second", cls, 1, "R");
  const Lines got = listing_.lines();
  ASSERT_EQ(got.size(), 33u);
  EXPECT_EQ(got[1].substr(61), " | MESSAGE    1 |-");
  EXPECT_EQ(got[12].substr(53), " | MESSAGE    1 |-");
  EXPECT_EQ(got[23].substr(61), " | MESSAGE    2 |-");
}

// None of the trace unit, TRACE, MLEVEL or MSHORT shortens the box or copies it elsewhere, and the
// line count in PRTINF(2) is left at 4.
TEST_F(Errnew, AlwaysTheWholeBoxOnTheListingAndNothingCounted) {
  // Unit 13 is opened on E.TRA so that a trace copy, if any were written, would land in a file the
  // test can read after closing.
  ASSERT_EQ(io::open(13, "E.TRA", io::Form::Formatted, "UNKNOWN"), 0);
  cc::TRACE() = 1;
  cc::MLEVEL() = 3;
  cc::MSHORT() = 1;
  store().PRTINF(2) = 4;
  int cls = 1;
  ERRNEW("P@A@C@I", cls, 1, "R");
  EXPECT_EQ(listing_.lines().size(), 14u);
  EXPECT_EQ(store().PRTINF(2), 4);
  ASSERT_EQ(io::close(13, true), 0);
  EXPECT_TRUE(test::read_file("E.TRA").empty());
}

TEST_F(Errnew, TextOfAMillionCharactersEndsTheRunInSlnlen) {
  int cls = 1;
  expect_error([&] { ERRNEW(std::string(1'000'000, 'A'), cls, 1, "R"); }, "SLNLEN");
}

}  // namespace
}  // namespace tnet
