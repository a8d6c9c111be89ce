/*
 * Tests the search, compare, fill and copy routines. The binary searches SOFNDI, SOFNDZ and SOFNDM
 * report an error flag, a found flag and the one-based position of the first entry not below the
 * key, walking back over equal entries. The linear searches SRFNDI and SRFNDZ report the first
 * equal entry, or position 0 when there is none. SQNDEX finds a sub-text outside quoted parts, and
 * SBQNDX outside quoted and bracketed parts; SZERO*, SICOPY, SCOPYD and SMOVVA fill, copy and
 * pack. A count of zero or below gives error 1, and the guard tests show loops that end the run
 * near a million steps.
 */
#include "diagnostics/search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "store/text.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

struct Result {
  // The -9 starting values show up any output that a routine leaves unset.
  int error = -9, found = -9, position = -9;
  bool operator==(const Result&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Result& r) {
  return os << "{error " << r.error << ", found " << r.found << ", position " << r.position << "}";
}

// The whole list unless a count is given.
Result sofndi(const std::vector<int>& list, int key, int n = INT_MIN) {
  Result r;
  // INT_MIN stands for no count given, so the list's size is passed instead.
  SOFNDI(list, n == INT_MIN ? static_cast<int>(list.size()) : n, key, r.error, r.found, r.position);
  return r;
}

template <std::size_t L>
std::vector<FStr<L>> names(std::initializer_list<const char*> s) {
  return std::vector<FStr<L>>(s.begin(), s.end());
}

// ------------------------------------------------------------ binary searches

TEST(Sofndi, WorkedExamples) {
  const std::vector<int> list = {2, 4, 4, 4, 9};
  struct Case {
    int key;
    Result r;
  };
  // With {2,4,4,4,9}, key 4 is found at 2, the first of its run, not at 3 or 4. Key 5 is not
  // found, and its position 5 is where it would go, the place of entry 9. Key 10 gives 6, one past
  // the end.
  const Case cases[] = {
      {4, {0, 1, 2}},   // first of the run of equal entries
      {5, {0, 0, 5}},   // insertion position
      {1, {0, 0, 1}},   // below the first entry
      {10, {0, 0, 6}},  // above the last
      {9, {0, 1, 5}},  {2, {0, 1, 1}}, {3, {0, 0, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(sofndi(list, c.key), c.r) << "key " << c.key;

  EXPECT_EQ(sofndi({1, 9, 9, 9}, 9), (Result{0, 1, 2}));  // equal to entry N, walked back
  EXPECT_EQ(sofndi({4, 4, 4}, 4), (Result{0, 1, 1}));
  EXPECT_EQ(sofndi({7}, 7), (Result{0, 1, 1}));
  EXPECT_EQ(sofndi({7}, 8), (Result{0, 0, 2}));
  EXPECT_EQ(sofndi({7}, 6), (Result{0, 0, 1}));
  // INT_MIN and INT_MAX compare without overflow, and INT_MAX is found at 3.
  EXPECT_EQ(sofndi({INT_MIN, 0, INT_MAX}, INT_MAX), (Result{0, 1, 3}));
}

TEST(Sofndi, CountZeroOrNegativeSearchesNothing) {
  EXPECT_EQ(sofndi({1, 2}, 1, 0), (Result{1, 0, 0}));
  EXPECT_EQ(sofndi({1, 2}, 1, -3), (Result{1, 0, 0}));
}

// Only {1,3,5} is searched, so 7 is not found and would go at 4.
TEST(Sofndi, CountLimitsTheListSearched) { EXPECT_EQ(sofndi({1, 3, 5, 7}, 7, 3), (Result{0, 0, 4})); }

// Against the standard lower bound: the first entry not below the key.
TEST(Sofndi, AgreesWithLowerBoundOnRandomSortedLists) {
  // A fixed seed makes each run see the same 400 lists.
  std::mt19937 gen(12345);
  for (int trial = 0; trial < 400; ++trial) {
    std::uniform_int_distribution<int> size(1, 40), value(-20, 20);
    std::vector<int> list(static_cast<std::size_t>(size(gen)));
    for (int& v : list) v = value(gen);
    std::sort(list.begin(), list.end());
    for (int key = -22; key <= 22; ++key) {
      const auto lb = std::lower_bound(list.begin(), list.end(), key);
      // lower_bound's zero-based offset plus one gives the position that SOFNDI reports.
      const int pos = static_cast<int>(lb - list.begin()) + 1;
      const int found = lb != list.end() && *lb == key ? 1 : 0;
      ASSERT_EQ(sofndi(list, key), (Result{0, found, pos})) << "trial " << trial << " key " << key;
    }
  }
}

TEST(Sofndz, PaddedComparisonOfNames) {
  auto list = names<4>({"AB", "AB", "CD"});
  struct Case {
    const char* key;
    Result r;
  };
  // Names compare as if padded with blanks to one length, so trailing blanks are ignored, while an
  // X after blanks sorts above CD.
  const Case cases[] = {
      {"AB      ", {0, 1, 1}}, {"AB", {0, 1, 1}}, {"AA", {0, 0, 1}},     {"BB", {0, 0, 3}},
      {"CD", {0, 1, 3}},       {"ZZ", {0, 0, 4}}, {"CD   X", {0, 0, 4}},  // longer key, above
      {"AB\x01", {0, 0, 1}},  // a character below the pad blank sorts first
  };
  for (const Case& c : cases) {
    Result r;
    SOFNDZ(list, 3, c.key, r.error, r.found, r.position);
    EXPECT_EQ(r, c.r) << '"' << c.key << '"';
  }
  Result r;
  SOFNDZ(list, 0, "AB", r.error, r.found, r.position);
  EXPECT_EQ(r, (Result{1, 0, 0}));
}

// The walk back over equal entries looks at each entry's first 255
// characters only.
TEST(Sofndz, WalkBackComparesTheFirst255Characters) {
  const std::string stem(255, 'N');
  std::vector<FStr<260>> list = {FStr<260>("A"), FStr<260>(stem + "\x01"), FStr<260>(stem)};
  Result r;
  // The key equals entry 3, but entry 2 differs from it only after position 255, so the walk back
  // stops at 2.
  SOFNDZ(list, 3, stem, r.error, r.found, r.position);
  EXPECT_EQ(r, (Result{0, 1, 2}));
}

TEST(Sofndm, RecordsInWordOrder) {
  // The table holds three records of two words: (1,5), (1,7) and (2,0). The second argument is the
  // number of words per record and the third is the record count. Key {1,6} falls between records
  // 1 and 2, so it is not found and its position is 2.
  const std::vector<int> table = {1, 5, 1, 7, 2, 0};
  struct Case {
    std::vector<int> key;
    Result r;
  };
  const Case cases[] = {
      {{1, 6}, {0, 0, 2}}, {{1, 7}, {0, 1, 2}}, {{2, 0}, {0, 1, 3}},
      {{0, 9}, {0, 0, 1}}, {{3, 0}, {0, 0, 4}}, {{1, 5}, {0, 1, 1}},
  };
  for (const Case& c : cases) {
    Result r;
    SOFNDM(table, 2, 3, c.key, r.error, r.found, r.position);
    EXPECT_EQ(r, c.r) << c.key[0] << "," << c.key[1];
  }
}

TEST(Sofndm, RunsOfEqualRecordsSignedWordsAndBadCounts) {
  // Five records are compared as signed words: (-1,5) sorts first, and the key (0,0) matches
  // records 2 to 4, reported at 2.
  const std::vector<int> table = {-1, 5, 0, 0, 0, 0, 0, 0, 4, -2};
  const std::vector<int> zero = {0, 0};
  Result r;
  SOFNDM(table, 2, 5, zero, r.error, r.found, r.position);
  EXPECT_EQ(r, (Result{0, 1, 2}));
  SOFNDM(table, 0, 5, zero, r.error, r.found, r.position);
  EXPECT_EQ(r, (Result{1, 0, 0}));
  SOFNDM(table, 2, 0, zero, r.error, r.found, r.position);
  EXPECT_EQ(r, (Result{1, 0, 0}));
}

TEST(Scompi, FirstDifferingWordDecides) {
  struct Case {
    std::vector<int> a, b;
    int result;
  };
  // The result is -1, 0 or 1, decided by the first differing word, compared as a signed int.
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 4}, -1}, {{1, 3}, {1, 2}, 1},        {{1, 3}, {1, 3}, 0},
      {{-1, 9}, {1, 0}, -1},      {{INT_MIN}, {INT_MAX}, -1}, {{5, INT_MIN}, {5, -1}, -1},
  };
  for (const Case& c : cases) {
    int result = -9, error = -9;
    SCOMPI(c.a, c.b, static_cast<int>(c.a.size()), result, error);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(error, 0);
  }
  int result = -9, error = -9;
  // A count of 0 gives error 1 and result 0.
  SCOMPI(std::vector<int>{1}, std::vector<int>{2}, 0, result, error);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(error, 1);
}

// ------------------------------------------------------------ linear searches

TEST(LinearSearch, FirstEqualEntry) {
  auto list = names<6>({"X", "Y", "Y"});
  Result r;
  SRFNDZ(list, 3, "Y", r.error, r.found, r.position);
  EXPECT_EQ(r, (Result{0, 1, 2}));
  SRFNDZ(list, 3, "Y         ", r.error, r.found, r.position);
  EXPECT_EQ(r, (Result{0, 1, 2}));
  // Not found gives position 0, with no insertion point as the binary searches give.
  SRFNDZ(list, 3, "Z", r.error, r.found, r.position);
  EXPECT_EQ(r, (Result{0, 0, 0}));
  SRFNDZ(list, 1, "Y", r.error, r.found, r.position);  // only the first entry
  EXPECT_EQ(r, (Result{0, 0, 0}));
  SRFNDZ(list, 0, "X", r.error, r.found, r.position);
  EXPECT_EQ(r, (Result{1, 0, 0}));

  const std::vector<int> ints = {8, 3, 3, 1};
  SRFNDI(ints, 4, 3, r.error, r.found, r.position);
  EXPECT_EQ(r, (Result{0, 1, 2}));
  SRFNDI(ints, 4, 2, r.error, r.found, r.position);
  EXPECT_EQ(r, (Result{0, 0, 0}));
  SRFNDI(ints, -1, 8, r.error, r.found, r.position);
  EXPECT_EQ(r, (Result{1, 0, 0}));
}

TEST(LinearSearch, TextListWindowsAndBlocks) {
  // Block entries are numbered from 1, and each holds 18 characters.
  Block<FStr<18>> block;
  block.allocate(5);
  block(1) = "NODES";
  block(2) = "NODESM";
  block(3) = "LOOPCT";
  block(4) = "MODEL";
  Result r;
  SRFNDZ(block, 5, "MODEL", r.error, r.found, r.position);
  EXPECT_EQ(r, (Result{0, 1, 4}));
  // window(3,2) covers entries 3 and 4, so MODEL is at 2 within it.
  SRFNDZ(block.window(3, 2), 2, "MODEL", r.error, r.found, r.position);
  EXPECT_EQ(r, (Result{0, 1, 2}));
  SRFNDZ(block(2), 1, "NODESM", r.error, r.found, r.position);  // a window of one
  EXPECT_EQ(r, (Result{0, 1, 1}));
  // A TextList view keeps the block's entry length and entry count.
  const TextList all = block;
  EXPECT_EQ(all.length(), 18u);
  EXPECT_EQ(all.size(), 5);
  EXPECT_EQ(all(3).trim(), "LOOPCT");
  EXPECT_EQ(all.window(2, 3)(1).trim(), "NODESM");
}

#if TNET_CHECK_BOUNDS
// A window of a text list past its end stops the run in checked builds, a
// window whose end is past every long long included.
TEST(LinearSearchDeathTest, TextListWindowsPastTheEndStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr long long kMax = std::numeric_limits<long long>::max();
  Block<FStr<8>> block;
  block.allocate(5);
  const TextList all = block;
  // A window may start one past the end when it is empty, or cover the whole block.
  EXPECT_EQ(all.window(6, 0).size(), 0);
  EXPECT_EQ(all.window(1, 5).size(), 5);
  struct Case {
    long long first, n;
  };
  // Each case ends past entry 5, starts after 6 or before 1, or has a negative count.
  const Case cases[] = {{2, 5}, {7, 0}, {0, 1}, {1, -1}, {2, kMax}, {kMax, kMax}, {kMax, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first " << c.first << ", n " << c.n);
    EXPECT_DEATH((void)all.window(c.first, c.n), "bounds check failed");
  }
}
#endif

// ------------------------------------------------- texts outside quotes etc.

TEST(Sqndex, OutsideQuotedParts) {
  struct Case {
    const char* text;
    const char* sub;
    int position;
  };
  // Positions are one-based, and 0 when the sub-text is absent or quoted. In 'A'B'C'D= the quotes
  // pair off, leaving = at 9.
  const Case cases[] = {
      {"A='B=E'=D", "=", 2}, {"'A=B'X=Y", "=", 7}, {"'A=B'", "=", 0},  {"AB=C", "=", 3}, {"ABC", "=", 0},
      {"'A'B'C'D=", "=", 9}, {"X Y", " ", 2},      {"AB  ", "B  ", 2},  // the sub-text with its blanks
      {"'A=", "=", 0},  // no closing quote: the rest is quoted
  };
  for (const Case& c : cases) {
    int pos = -9;
    SQNDEX(c.text, c.sub, pos);
    EXPECT_EQ(pos, c.position) << c.text << " / " << c.sub;
  }
}

TEST(Sbqndx, OutsideQuotedAndBracketedParts) {
  struct Case {
    const char* text;
    const char* sub;
    int position;
  };
  // Brackets nest, so in F(A,(B,C)),D only the comma at 11 is outside. An unclosed bracket hides
  // the rest of the text, and an opening bracket is itself found, at 2 in F(A).
  const Case cases[] = {
      {"F(A,B),E", ",", 7},      {"(A,B)", ",", 0},         {"(A)B", "B", 4},  {"'A'B", "B", 4},
      {"'AB", "B", 0},           {"F(A,(B,C)),D", ",", 11}, {"F(A,B", ",", 0}, {"A,B      ", ",", 2},
      {"G(1)+'X,Y',Z", ",", 11}, {"F(A)", "(", 2},          {"", "A", 0},
  };
  for (const Case& c : cases) {
    int pos = -9;
    SBQNDX(c.text, c.sub, pos);
    EXPECT_EQ(pos, c.position) << c.text << " / " << c.sub;
  }
}

// --------------------------------------------------------- fills and copies

TEST(FillAndCopy, FillsTouchOnlyTheFirstN) {
  std::vector<double> d = {1, 2, 3};
  std::vector<int> i = {1, 2, 3};
  auto z = names<3>({"AB", "CD", "EF"});
  int error = -9;
  // SZEROD and SZEROI set the first n entries to zero and SZEROZ sets them to blanks; the entries
  // after n stay.
  SZEROD(2, d, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(d, (std::vector<double>{0, 0, 3}));
  SZEROI(2, i, error);
  EXPECT_EQ(i, (std::vector<int>{0, 0, 3}));
  SZEROZ(2, z, error);
  EXPECT_EQ(z[0].view(), "   ");
  EXPECT_EQ(z[1].view(), "   ");
  EXPECT_EQ(z[2].view(), "EF ");

  d = {1, 2};
  // A count of 0 or below gives error 1 and leaves the data untouched.
  SZEROD(0, d, error);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(d[0], 1.0);
  SZEROI(-1, i, error);
  EXPECT_EQ(error, 1);
  SZEROZ(0, z, error);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(z[2].view(), "EF ");
}

TEST(FillAndCopy, CopiesKeepEveryBit) {
  const std::vector<int> a = {4, -5, 6};
  std::vector<int> b = {0, 0, 0};
  int error = -9;
  // The arguments run source, count, error, destination.
  SICOPY(a, 2, error, b);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(b, (std::vector<int>{4, -5, 0}));
  SICOPY(a, 0, error, b);
  EXPECT_EQ(error, 1);

  // An undefined value, a NaN with a payload and a negative zero.
  std::uint64_t payload = 0x7FF4000000000123u;
  double odd_nan;
  std::memcpy(&odd_nan, &payload, 8);
  const std::vector<double> x = {undefined_double(), odd_nan, -0.0, 1.5};
  std::vector<double> y(4, 7.0);
  SCOPYD(x, 4, error, y);
  EXPECT_EQ(error, 0);
  // Bytewise equality shows that the undefined value, the NaN payload and the zero's sign all
  // survive the copy.
  EXPECT_EQ(std::memcmp(x.data(), y.data(), 4 * sizeof(double)), 0);
  EXPECT_TRUE(SLUNDF(y[0]));
  SCOPYD(x, -2, error, y);
  EXPECT_EQ(error, 1);
}

TEST(Smovva, PacksIntoFixedLengthRecords) {
  std::vector<FStr<4>> store(3);
  int p = 3, r = 1;
  // p is the one-based position in record r. AB fills positions 3-4 of record 1 and CDE positions
  // 1-3 of record 2, leaving p at 4.
  SMOVVA("ABCDE", 5, p, r, store, 3);
  EXPECT_EQ(store[0].view(), "  AB");
  EXPECT_EQ(store[1].view(), "CDE ");
  EXPECT_EQ(p, 4);
  EXPECT_EQ(r, 2);

  // A full record moves to the next one first; blanks once past the text.
  store[1] = "WXYZ";
  p = 4;
  // Q goes to position 4, and p then points past the record's four characters.
  SMOVVA("Q", 1, p, r, store, 3);
  EXPECT_EQ(store[1].view(), "WXYQ");
  EXPECT_EQ(p, 5);
  EXPECT_EQ(r, 2);
  store[2] = "abcd";
  // With p at 5, record 3 is started: RS goes at positions 1-2, and the record's other characters
  // are kept.
  SMOVVA("RS", 2, p, r, store, 3);
  EXPECT_EQ(store[2].view(), "RScd");
  EXPECT_EQ(p, 3);
  EXPECT_EQ(r, 3);
  // A count of 2 with a one-character text adds T and a blank.
  SMOVVA("T", 2, p, r, store, 3);
  EXPECT_EQ(store[2].view(), "RST ");
  EXPECT_EQ(p, 5);
  EXPECT_EQ(r, 3);
}

// ----------------------------------------------------------------- guards

class SearchGuards : public test::RuntimeTest {};

TEST_F(SearchGuards, ScopydCopies999998AndEndsTheRunFrom999999) {
  std::vector<double> a(1'000'000);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<double>(i + 1);
  std::vector<double> b(1'000'000, 0.0);
  int error = -9;
  // 999,998 values copy in full, so index 999,997 holds the last value.
  SCOPYD(a, 999'998, error, b);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(b[999'997], 999'998.0);
  EXPECT_EQ(b[999'998], 0.0);

  // From 999,999 the run ends with SCOPYD's error after 999,999 values are copied; the millionth
  // value is never copied.
  expect_error([&] { SCOPYD(a, 999'999, error, b); }, "SCOPYD");
  EXPECT_EQ(b[999'998], 999'999.0);  // copied before the run ended
  b.assign(b.size(), 0.0);
  expect_error([&] { SCOPYD(a, 1'000'000, error, b); }, "SCOPYD");
  EXPECT_EQ(b[999'998], 999'999.0);
  EXPECT_EQ(b[999'999], 0.0);
}

TEST_F(SearchGuards, LinearSearchesWithoutAMatchAmongTheFirst999999) {
  std::vector<int> ints(1'000'000, 0);
  Result r;
  SRFNDI(ints, 999'998, 1, r.error, r.found, r.position);
  EXPECT_EQ(r, (Result{0, 0, 0}));
  ints[999'998] = 1;
  // A match at position 999,999 is still found.
  SRFNDI(ints, 999'999, 1, r.error, r.found, r.position);
  EXPECT_EQ(r, (Result{0, 1, 999'999}));
  ints[999'998] = 0;
  // No match among the first 999,999 entries ends the run, for integers and texts alike.
  expect_error([&] { SRFNDI(ints, 999'999, 1, r.error, r.found, r.position); }, "SRFNDI");

  std::vector<FStr<2>> texts(999'999, FStr<2>("A"));
  expect_error([&] { SRFNDZ(texts, 999'999, "B", r.error, r.found, r.position); }, "SRFNDZ");
}

TEST_F(SearchGuards, WalkBackOverARunOfAMillionEqualEntries) {
  std::vector<int> list(1'000'001, 5);
  list[0] = 0;
  Result r;
  SOFNDI(list, 1'000'000, 5, r.error, r.found, r.position);  // 999,998 steps back
  EXPECT_EQ(r, (Result{0, 1, 2}));
  // With one more equal entry, the walk back passes the limit and the run ends.
  expect_error([&] { SOFNDI(list, 1'000'001, 5, r.error, r.found, r.position); }, "SOFNDI");
}

TEST_F(SearchGuards, SmovvaAndSqndex) {
  std::vector<FStr<1000>> store(1000);
  int p = 1, r = 1;
  // 999,998 characters fill 999 records of 1000 and 998 characters of record 1000, leaving p at
  // 999.
  SMOVVA("X", 999'998, p, r, store, 1000);
  EXPECT_EQ(r, 1000);
  EXPECT_EQ(p, 999);
  p = 1;
  r = 1;
  expect_error([&] { SMOVVA("X", 999'999, p, r, store, 1000); }, "SMOVVA");

  // One pass per quoted part.
  std::string quotes;
  for (int i = 0; i < 999'999; ++i) quotes += "''";
  int pos = -9;
  SQNDEX(quotes, "X", pos);
  EXPECT_EQ(pos, 0);
  quotes += "''";
  // One more quoted pair, the millionth, ends the run.
  expect_error([&] { SQNDEX(quotes, "X", pos); }, "SQNDEX");
}

}  // namespace
}  // namespace tnet
