#include "diagnostics/strings.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/harness.hpp"

namespace tnet {
namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// ---------------------------------------------------------------- lengths

TEST(Slnlen, WorkedExamples) {
  struct Case {
    std::string text;
    int length;
  };
  const Case cases[] = {
      {"AB" + blanks(130), 2},      {"AB\t", 3},  // a tab is not a blank
      {blanks(10) + "\t", 11},      {"", 0},     {blanks(256), 0}, {"X", 1}, {" X" + blanks(7), 2},
      {std::string(132, 'Q'), 132},
  };
  for (const Case& c : cases) {
    int n = -1;
    SLNLEN(c.text, n);
    EXPECT_EQ(n, c.length) << '"' << c.text << '"';
    EXPECT_EQ(STRLNA(c.text), c.length);
  }
}

// The halving search narrows the range in steps; every place of the last
// non-blank in texts of every length up to 70 must come out, also with other
// characters and blanks before it.
TEST(Slnlen, HalvingFindsTheLastNonBlankWhereverItIs) {
  for (std::size_t len = 1; len <= 70; ++len) {
    for (std::size_t last = 0; last <= len; ++last) {
      std::string t = blanks(len);
      if (last > 0) t[last - 1] = last % 2 == 0 ? 'Z' : '\t';  // a tab is not a blank
      if (last > 3) t[0] = 'A';
      if (last > 10) t[last / 2] = 'M';
      int n = -1;
      SLNLEN(t, n);
      ASSERT_EQ(n, static_cast<int>(last)) << "length " << len;
      ASSERT_EQ(static_cast<std::size_t>(n), text::rtrim(t).size());
    }
  }
}

TEST(Lendgt, DigitsOfTheMagnitude) {
  const std::pair<int, int> cases[] = {
      {0, 1},    {9, 1},         {-9, 1},          {10, 2},          {-99, 2},
      {-100, 3}, {999999999, 9}, {1000000000, 10}, {2147483647, 10}, {INT_MIN, 10},
  };
  for (auto [n, d] : cases) EXPECT_EQ(LENDGT(n), d) << n;
}

// ---------------------------------------------------------- integers to text

TEST(IntegerText, ItocIlcharSchnumWorkedExamples) {
  EXPECT_EQ(ITOC(INT_MIN), "-2147483648");
  EXPECT_EQ(ITOC(INT_MAX), "2147483647");
  EXPECT_EQ(ITOC(-45), "-45");
  EXPECT_EQ(ITOC(0), "0");

  int len = 0;
  EXPECT_EQ(ILCHAR(-45, len).view(), "-45        ");
  EXPECT_EQ(len, 3);
  EXPECT_EQ(ILCHAR(INT_MIN, len).view(), "-2147483648");
  EXPECT_EQ(len, 11);
  EXPECT_EQ(ILCHAR(7, len).view(), "7          ");
  EXPECT_EQ(len, 1);

  struct Case {
    int n;
    const char* text;
    int count, error;
  };
  const Case cases[] = {
      {-3, "0", 1, 1},      {0, "0", 1, 0}, {120, "120", 3, 0}, {INT_MAX, "2147483647", 10, 0},
      {INT_MIN, "0", 1, 1},
  };
  for (const Case& c : cases) {
    int count = -1, error = -1;
    EXPECT_EQ(SCHNUM(c.n, count, error), c.text) << c.n;
    EXPECT_EQ(count, c.count) << c.n;
    EXPECT_EQ(error, c.error) << c.n;
  }
}

// ---------------------------------------------------------- text to integers

TEST(TextIntegers, IintchAndIintc2) {
  struct Case {
    const char* text;
    int n;
    int ok;
  };
  const Case cases[] = {
      {"12A4", 4, 0}, {"0042", 4, 1}, {"12A4", 2, 1},
      {" 1", 2, 0},   {"12", 3, 0},  // past the end of the text: no digit
      {"9-", 1, 1},
  };
  for (const Case& c : cases) {
    int ok = -1, value = -1;
    IINTCH(c.text, c.n, ok);
    EXPECT_EQ(ok, c.ok) << c.text << " n=" << c.n;
    IINTC2(c.text, c.n, ok, value);
    EXPECT_EQ(ok, c.ok) << c.text << " n=" << c.n;
  }
  int ok = 0, value = 0;
  IINTC2("0042", 4, ok, value);
  EXPECT_EQ(value, 42);
  IINTC2("2147483647", 10, ok, value);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(value, INT_MAX);
}

// Digits whose value does not fit the integer range are no number; leading
// zeros do not count against the range.
TEST(TextIntegers, Iintc2RefusesValuesBeyondTheIntegerRange) {
  struct Case {
    std::string text;
    int ok, value;
  };
  const Case cases[] = {
      {"2147483647", 1, INT_MAX}, {"2147483648", 0, 0},
      {"4294967296", 0, 0},  // would wrap to 0
      {"4294967297", 0, 0},  // would wrap to 1
      {"99999999999", 0, 0},      {std::string(40, '0') + "2147483647", 1, INT_MAX},
      {"99999999999X", 0, 0},  // a non-digit after the overflow: still no number
  };
  for (const Case& c : cases) {
    int ok = -1, value = -1;
    IINTC2(c.text, static_cast<int>(c.text.size()), ok, value);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (c.ok == 1) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(TextIntegers, LsrdinWorkedExamples) {
  struct Case {
    const char* text;
    int last, p;
    int value, p_after, error;
  };
  const Case cases[] = {
      {"AB123CD", 7, 3, 123, 6, 0}, {"AB123CD", 4, 3, 12, 5, 0},
      {"AB123CD", 1, 3, 1, 4, 0},   // the digit at p is taken beyond the last position
      {"AB123", 40, 3, 123, 6, 0},  // digits up to the end of the text
      {"AB123CD", 7, 2, 0, 2, 1},   // not a digit at p: p unchanged
      {"AB123CD", 7, 8, 0, 8, 1},   // past the end of the text
      {"AB123CD", 7, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    int p = c.p, value = -1, error = -1;
    LSRDIN(c.text, c.last, p, value, error);
    EXPECT_EQ(value, c.value) << c.text << " p=" << c.p << " last=" << c.last;
    EXPECT_EQ(p, c.p_after) << c.text << " p=" << c.p << " last=" << c.last;
    EXPECT_EQ(error, c.error) << c.text << " p=" << c.p << " last=" << c.last;
  }
}

// ------------------------------------------------------------ blank removal

TEST(BlankRemoval, SdblkxWorkedExamplesCarryTheQuoteOverLines) {
  FStr<20> out;
  int flag = 0, count = -1;
  SDBLKX("A 'B E' D", flag, out.ref(), count);
  EXPECT_EQ(out.trim(), "A'B E'D");
  EXPECT_EQ(count, 7);
  EXPECT_EQ(flag, 0);

  const std::string open = "X 'Y" + blanks(8);  // a line of 12 characters
  out = "junk";
  SDBLKX(open, flag, out.ref(), count);
  EXPECT_EQ(out.trim(), "X'Y");
  EXPECT_EQ(count, 12);  // the input's full length while the quote is open
  EXPECT_EQ(flag, 1);

  SDBLKX("Z' W", flag, out.ref(), count);
  EXPECT_EQ(out.trim(), "Z'W");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(flag, 0);
}

TEST(BlankRemoval, SdblkhStopsAtHashOutsideQuotes) {
  FStr<20> out;
  int flag = 0, count = -1;
  SDBLKH("A B # E", flag, out.ref(), count);
  EXPECT_EQ(out.view(), "AB" + blanks(18));
  EXPECT_EQ(count, 2);
  SDBLKH("'A#B' #E", flag, out.ref(), count);
  EXPECT_EQ(out.trim(), "'A#B'");
  EXPECT_EQ(count, 5);
  EXPECT_EQ(flag, 0);
}

TEST(BlankRemoval, SdblnkTabsQuotesAndNoStopAtHash) {
  FStr<20> out = "previous text";
  int flag = 0;
  SDBLNK("A\t# B 'C\tD' E  ", flag, out.ref());
  EXPECT_EQ(out.trim(), "A#B'C\tD'E");
  EXPECT_EQ(flag, 0);
  SDBLNK(" 'P Q", flag, out.ref());
  EXPECT_EQ(out.trim(), "'P Q");
  EXPECT_EQ(flag, 1);
}

TEST(BlankRemoval, CharactersBeyondTheOutputAreNotStored) {
  FStr<3> out;
  int flag = 0, count = -1;
  SDBLKX("A B C D E", flag, out.ref(), count);
  EXPECT_EQ(out.view(), "ABC");
  EXPECT_EQ(count, 3);
}

// SDBLKX scans only up to the halving search's end: across texts of many
// lengths and contents it must store what a scan of the whole input stores.
TEST(BlankRemoval, SdblkxAgreesWithAWholeScanForEveryEnd) {
  for (std::size_t len = 1; len <= 60; ++len) {
    for (std::size_t last = 1; last <= len; ++last) {
      std::string t = blanks(len);
      t[last - 1] = 'E';
      if (last > 4) t[1] = '\'';  // a quote that stays open
      if (last > 8) t[last / 2] = '\'';
      int f1 = 0, f2 = 0, count = 0;
      FStr<64> whole, upto_end;
      SDBLNK(t, f1, whole.ref());
      SDBLKX(t, f2, upto_end.ref(), count);
      ASSERT_EQ(upto_end.view(), whole.view()) << '"' << t << '"';
      ASSERT_EQ(f2, f1);
      const int stored = static_cast<int>(whole.trim().size());
      ASSERT_EQ(count, f1 == 1 ? static_cast<int>(len) : stored) << '"' << t << '"';
    }
  }
}

// ------------------------------------------------------- other text routines

TEST(Cchar, WorkedExamples) {
  struct Case {
    const char* text;
    int n, length;
    std::string result;
  };
  const Case cases[] = {
      {" A B#E", 4, 8, "AB      "},  // blanked from the "#"
      {"#1, 2", 4, 8, "#1,2    "},   // a "#" at position 1 stays
      {"#1#2", 4, 4, "#1#2"},        // only the first "#" counts
      {"  \t Q R", 1, 1, "Q"},       // the first non-blank character
      {"ABCDEF", 9, 4, "ABCD"},      // n taken up to the result's length
      {"A\tB C", 2, 3, "AB "},      {"   ", 2, 2, "  "},
  };
  for (const Case& c : cases) EXPECT_EQ(CCHAR(c.text, c.n, c.length), c.result) << c.text;
}

TEST(Ltrim, FromTheFirstNonBlankNonTab) {
  EXPECT_EQ(LTRIM(" \t AB C  "), "AB C  ");
  EXPECT_EQ(LTRIM("AB"), "AB");
  EXPECT_EQ(LTRIM(" \t  "), "");
  EXPECT_EQ(LTRIM(""), "");
}

TEST(Sltou, FirstThirtyInUpperCase) {
  const std::string forty = "abcdefghijklmnopqrstuvwxyz0{}_ABCDEFGHIJ";
  ASSERT_EQ(forty.size(), 40u);
  const std::string r = SLTOU(forty);
  EXPECT_EQ(r, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0{}_");
  const FStr<40> assigned(r);
  EXPECT_EQ(assigned.view(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0{}_" + blanks(10));
  EXPECT_EQ(SLTOU("solcyc"), "SOLCYC" + blanks(24));
  EXPECT_EQ(SLTOU("`a@z{"), "`A@Z{" + blanks(25));
}

TEST(GetTokenWalk, WorkedExampleAndEnds) {
  const std::string text = "A,B;E";
  FStr<4> token;
  int p = 0, len = -9;
  GetToken(text, ",;", p, token.ref(), len);
  EXPECT_EQ(token.view(), "A   ");
  EXPECT_EQ(len, 1);
  EXPECT_EQ(p, 2);
  GetToken(text, ",;", p, token.ref(), len);
  EXPECT_EQ(token.view(), "B   ");
  EXPECT_EQ(len, 1);
  EXPECT_EQ(p, 4);
  GetToken(text, ",;", p, token.ref(), len);
  EXPECT_EQ(token.view(), "E   ");
  EXPECT_EQ(len, 1);
  EXPECT_EQ(p, 6);
  GetToken(text, ",;", p, token.ref(), len);  // already past the end
  EXPECT_TRUE(token.blank());
  EXPECT_EQ(len, -1);
  EXPECT_EQ(p, 6);
}

TEST(GetTokenWalk, EmptyTokensLongTokensAndBlankDelimiters) {
  FStr<3> token = "old";
  int p = 0, len = -9;
  GetToken(",,X", ",", p, token.ref(), len);
  EXPECT_TRUE(token.blank());
  EXPECT_EQ(len, 0);
  EXPECT_EQ(p, 1);
  GetToken(",,X", ",", p, token.ref(), len);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(p, 2);

  p = 0;
  GetToken("LONGTOKEN;B", ";", p, token.ref(), len);
  EXPECT_EQ(token.view(), "LON");
  EXPECT_EQ(len, 9);  // not cut to the token's length
  EXPECT_EQ(p, 10);

  p = 0;
  GetToken("AB CD", ", ", p, token.ref(), len);  // the trailing blank is a delimiter
  EXPECT_EQ(token.view(), "AB ");
  EXPECT_EQ(p, 3);
}

// ----------------------------------------------------------------- guards

class StringGuards : public test::RuntimeTest {};

TEST_F(StringGuards, TextsOfAMillionCharactersEndTheRun) {
  const std::string below(999'999, 'A');
  const std::string million(1'000'000, 'A');
  int n = 0, flag = 0, count = 0;
  SLNLEN(below, n);
  EXPECT_EQ(n, 999'999);
  EXPECT_EQ(CCHAR(below, 2, 2), "AA");
  EXPECT_EQ(SLTOU(below).substr(0, 2), "AA");
  FStr<8> out;
  SDBLNK(below, flag, out.ref());
  SDBLKX(below, flag, out.ref(), count);
  EXPECT_EQ(count, 8);

  expect_error([&] { SLNLEN(million, n); }, "SLNLEN");
  expect_error([&] { (void)STRLNA(million); }, "SLNLEN");
  expect_error([&] { SDBLNK(million, flag, out.ref()); }, "SDBLNK");
  expect_error([&] { SDBLKX(million, flag, out.ref(), count); }, "SDBLKX");
  expect_error([&] { (void)CCHAR(million, 1, 1); }, "CCHAR");
  expect_error([&] { (void)SLTOU(million); }, "SLTOU ");
}

TEST_F(StringGuards, SdblkhHasNoGuard) {
  const std::string million = std::string(999'999, ' ') + "X";
  FStr<4> out;
  int flag = 0, count = 0;
  SDBLKH(million, flag, out.ref(), count);
  EXPECT_EQ(out.view(), "X   ");
  EXPECT_EQ(count, 1);
}

TEST_F(StringGuards, DigitReadersLookingAtAMillionCharactersEndTheRun) {
  // Zeros before the last digit keep the value in the integer range.
  const std::string below = std::string(999'998, '0') + "7";
  const std::string million(1'000'000, '7');
  int ok = 0, value = 0, p = 1, error = 0;
  IINTCH(below, 999'999, ok);
  EXPECT_EQ(ok, 1);
  IINTC2(below, 999'999, ok, value);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(value, 7);
  LSRDIN(below, 999'999, p, value, error);
  EXPECT_EQ(p, 1'000'000);

  expect_error([&] { IINTCH(million, 1'000'000, ok); }, "IINTCH");
  expect_error([&] { IINTC2(million, 1'000'000, ok, value); }, "IINTC2");
  p = 1;
  expect_error([&] { LSRDIN(million, 1'000'000, p, value, error); }, "LSRDIN");
}

}  // namespace
}  // namespace tnet
