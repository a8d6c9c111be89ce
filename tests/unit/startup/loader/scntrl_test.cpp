// The program check and the letter arrays set around loading.
#include "startup/loader/scntrl.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "store/store.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

// Adds no setup of its own; the guard test reads listing_ from RuntimeTest.
class ScntrlTest : public test::RuntimeTest {};

TEST_F(ScntrlTest, MatchingCountsWriteTheNinetyTwoNames) {
  std::vector<Name18> names(92);
  int ierr = 0;
  // The six counts must equal 16, 25, 49, 0, 2, 0 for the 92 names to be written.
  SCNTRL(16, 25, 49, 0, 2, 0, std::span<Name18>(names), ierr);
  EXPECT_EQ(ierr, 0);
  const std::pair<int, const char*> expect[] = {{1, "NODES"},   {2, "NODESM"},  {3, "LOOPCT"},
                                                {27, "STEPCT"}, {28, "CSGMIN"}, {76, "INBNDM"},
                                                {77, "OPBLOK"}, {92, "QTRSOL"}};
  for (const auto& [p, name] : expect) EXPECT_EQ(names[p - 1].view(), text::padded(name, 18)) << p;

  // A status set before the call is left as it was; names are cut or padded
  // to the caller's element length.
  std::vector<FStr<4>> short_names(92);
  // A successful call does not reset ierr, so the 7 survives.
  ierr = 7;
  SCNTRL(16, 25, 49, 0, 2, 0, std::span<FStr<4>>(short_names), ierr);
  EXPECT_EQ(ierr, 7);
  // Names longer than the element are cut to its 4 characters, so NODES and NODESM both read NODE.
  EXPECT_EQ(short_names[1].view(), "NODE");
  EXPECT_EQ(short_names[0].view(), "NODE");
  EXPECT_EQ(short_names[91].view(), "QTRS");
}

TEST_F(ScntrlTest, AnyCountOffByOneFailsWithoutNames) {
  const int good[6] = {16, 25, 49, 0, 2, 0};
  for (int k = 0; k < 6; ++k) {
    for (int delta : {-1, 1}) {
      int c[6];
      std::copy(good, good + 6, c);
      c[k] += delta;
      // 93 elements, all checked blank, show that a refused call writes none of them.
      std::vector<Name18> names(93);
      int ierr = 0;
      SCNTRL(c[0], c[1], c[2], c[3], c[4], c[5], std::span<Name18>(names), ierr);
      EXPECT_EQ(ierr, 1) << k << " " << delta;
      for (const Name18& n : names) EXPECT_TRUE(n.blank());
    }
  }
}

TEST_F(ScntrlTest, SetzzzFillsAndRefusesEmptyCounts) {
  std::vector<char> statm(4, 'x');
  int ierr = 5;
  // Writes the letter into the first count elements only. A count of 0 or below gives ierr 1 and
  // writes nothing.
  SETZZZ("A", 3, statm, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(std::string(statm.begin(), statm.end()), "AAAx");
  for (int count : {0, -2}) {
    std::vector<char> v(2, 'x');
    SETZZZ("A", count, v, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(std::string(v.begin(), v.end()), "xx");
  }
}

TEST_F(ScntrlTest, SzcopyCopiesTheLetters) {
  const std::vector<char> status = {'D', 'C', 'B', 'X'};
  std::vector<char> stat2(4, ' ');
  int ierr = 5;
  // Copies only the first 3 letters, so the fourth element of stat2 stays blank. A count of 0
  // gives ierr 1.
  SZCOPY(status, 3, ierr, stat2);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(std::string(stat2.begin(), stat2.end()), "DCB ");
  SZCOPY(status, 0, ierr, stat2);
  EXPECT_EQ(ierr, 1);
}

TEST_F(ScntrlTest, SzcopyPassGuardEndsTheRunFrom999999) {
  std::vector<char> a(999'999, 'D'), b(999'999, ' ');
  int ierr = 0;
  // 999,998 letters copy through. At 999,999 the copy reaches the last element, then the guard
  // ends the run and names SZCOPY in the listing.
  SZCOPY(a, 999'998, ierr, b);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(b[999'997], 'D');
  b.assign(b.size(), ' ');
  EXPECT_THROW(SZCOPY(a, 999'999, ierr, b), test::RunEnded);
  EXPECT_EQ(b[999'998], 'D');  // copied before the guard's pass that finds the end
  EXPECT_NE(listing_.text().find("SZCOPY"), std::string::npos);
}

}  // namespace
}  // namespace tnet
