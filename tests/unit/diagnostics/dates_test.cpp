/*
 * These tests check the date and time texts from FORTIM, ZDAYTM and ZDAYDT against a clock that
 * each test pins through set_clock. The fixture swaps the clock for one that returns a fixed
 * LocalTime, and its destructor resets the clock, so no pinned time outlives its test. Fixed-width
 * and caller-sized outputs, every month name and the two-digit year are covered. The last test
 * checks only the shape of the texts from the unpinned clock.
 */
#include "diagnostics/dates.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace tnet {
namespace {

class Dates : public ::testing::Test {
 protected:
  // Resetting in the destructor runs even when an assertion ends the test early.
  ~Dates() override { set_clock({}); }
  // The lambda captures t by value, so every clock read inside the test returns the same instant.
  static void fix(LocalTime t) {
    set_clock([t] { return t; });
  }
};

TEST_F(Dates, FifthOfMay2011) {
  fix({2011, 5, 5, 9, 3, 7});
  FStr<9> date;
  FStr<8> time;
  FORTIM(date.span(), time.span());
  EXPECT_EQ(date.view(), "05-MAY-11");
  EXPECT_EQ(time.view(), "09:03:07");
  EXPECT_EQ(ZDAYTM().view(), "09:03:07");
  // The text is padded to 17 columns: "05 May 2011" is 11 characters, followed by 6 blanks.
  EXPECT_EQ(ZDAYDT().view(), "05 May 2011      ");
}

TEST_F(Dates, LongestMonthNameFillsAllSeventeen) {
  fix({2011, 9, 30, 23, 59, 59});
  EXPECT_EQ(ZDAYDT().view(), "30 September 2011");
  EXPECT_EQ(ZDAYTM().view(), "23:59:59");
}

TEST_F(Dates, EveryMonthAndTheCenturyIsAlwaysTwenty) {
  const char* upper[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
  for (int m = 1; m <= 12; ++m) {
    fix({1999, m, 1, 0, 0, 0});
    FStr<9> date;
    FStr<8> time;
    FORTIM(date.span(), time.span());
    EXPECT_EQ(date.view(), std::string("01-") + upper[m - 1] + "-99");
    EXPECT_EQ(time.view(), "00:00:00");
    // FORTIM writes the year as 99, while ZDAYDT puts "20" before the two digits, so 1999 reads as
    // 2099.
    EXPECT_EQ(ZDAYDT().trim(), std::string("01 ") + names[m - 1] + " 2099");
  }
}

// A 12-column date gets three trailing blanks, and a 5-column time keeps only "09:03".
TEST_F(Dates, OutputsOfOtherLengthsArePaddedOrCut) {
  fix({2011, 5, 5, 9, 3, 7});
  std::string date(12, '?'), time(5, '?');
  FORTIM(date, time);
  EXPECT_EQ(date, "05-MAY-11   ");
  EXPECT_EQ(time, "09:03");
}

// This test reads the real clock, so it checks only the colon positions, the digits and the " 20"
// before the year.
TEST_F(Dates, SystemClockGivesWellFormedTexts) {
  const std::string t(ZDAYTM().view());
  ASSERT_EQ(t.size(), 8u);
  for (int i : {0, 1, 3, 4, 6, 7}) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(t[i]))) << t;
  EXPECT_EQ(t[2], ':');
  EXPECT_EQ(t[5], ':');
  const std::string d(ZDAYDT().trim());
  ASSERT_GE(d.size(), 11u);
  EXPECT_EQ(d.substr(d.size() - 5, 3), " 20");
}

}  // namespace
}  // namespace tnet
