// Sorting of integer records by absolute value, word by word.
#include "startup/sequences/ssmsrt.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "support/harness.hpp"

namespace tnet {
namespace {

class SsmsrtTest : public test::RuntimeTest {};

// Splits T into its consecutive W-word records, e.g. {3,1,2,9} with W 2 gives {3,1} and {2,9}; T's
// size is taken to be a multiple of W.
std::vector<std::vector<int>> records(const std::vector<int>& t, int w) {
  std::vector<std::vector<int>> r;
  for (std::size_t i = 0; i < t.size(); i += static_cast<std::size_t>(w))
    r.emplace_back(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(i) + w);
  return r;
}

// Magnitudes are widened to long long so that |INT_MIN| is 2147483648. Vectors compare
// lexicographically, which gives the word-by-word order the sort must keep.
std::vector<long long> magnitudes(const std::vector<int>& r) {
  std::vector<long long> m;
  for (int v : r) m.push_back(std::llabs(v));
  return m;
}

TEST_F(SsmsrtTest, ScompxComparesMagnitudes) {
  struct Case {
    std::vector<int> a, b;
    int icmp;
  };
  // The first unequal magnitude decides the result: {1,-2} against {1,3} ties on 1, then 2 < 3
  // gives -1.
  const Case cases[] = {
      {{0, 5, -3}, {0, 5, 3}, 0},
      {{1, -2}, {1, 3}, -1},
      {{-4, 0}, {3, 9}, 1},
      {{-2147483647 - 1, 0}, {2147483647, 0}, 1},  // |INT_MIN| is the largest magnitude
  };
  for (const Case& c : cases) {
    // Both outputs start at 9, so each expectation shows that SCOMPX wrote the value.
    int icmp = 9, ierr = 9;
    SCOMPX(c.a, c.b, static_cast<int>(c.a.size()), icmp, ierr);
    EXPECT_EQ(icmp, c.icmp);
    EXPECT_EQ(ierr, 0);
  }
  int icmp = 9, ierr = 9;
  // A word count of 0 is refused with status -1 and ICMP left at 0.
  SCOMPX(cases[1].a, cases[1].b, 0, icmp, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(icmp, 0);
}

TEST_F(SsmsrtTest, SmallTablesAndTheDuplicateCheck) {
  // N = 0 or 1: nothing is done, DUP unchanged.
  std::vector<int> one = {5, -1};
  int ierr = 9, dup = 7;
  SSMSRT(2, 1, one, ierr, dup);
  EXPECT_EQ(one, (std::vector<int>{5, -1}));
  EXPECT_EQ(dup, 7);
  SSMSRT(2, 0, one, ierr, dup);
  EXPECT_EQ(dup, 7);

  // Two records in descending order are exchanged; no duplicates.
  std::vector<int> two = {3, 1, 2, 9};
  dup = 1;
  SSMSRT(2, 2, two, ierr, dup);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(two, (std::vector<int>{2, 9, 3, 1}));
  EXPECT_EQ(dup, 0);

  // Records equal in magnitude count as duplicates, whatever their signs.
  std::vector<int> signs = {0, 5, -3, 7, 9, 1, 1, 1, 1, 1, 0, 5, 3, 7, -9};
  dup = 1;
  SSMSRT(5, 3, signs, ierr, dup);
  EXPECT_EQ(dup, 1);
  // DUP 0 on entry: no check.
  dup = 0;
  SSMSRT(5, 3, signs, ierr, dup);
  EXPECT_EQ(dup, 0);

  // W < 1: status -1, nothing sorted.
  std::vector<int> t = {3, 2, 1};
  dup = 1;
  SSMSRT(0, 3, t, ierr, dup);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(t, (std::vector<int>{3, 2, 1}));
}

TEST_F(SsmsrtTest, ThousandDescendingRecordsComeOutAscending) {
  std::vector<int> t;
  // Each record is {i % 7, -i, i}. The smallest magnitude has first word 0 and the smallest such
  // i, 7, so the front record is {0, -7, 7}. The second words are all distinct, so DUP ends at 0.
  for (int i = 1000; i >= 1; --i) t.insert(t.end(), {i % 7, -i, i});
  int ierr = 0, dup = 1;
  SSMSRT(3, 1000, t, ierr, dup);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(dup, 0);
  const auto r = records(t, 3);
  for (std::size_t i = 1; i < r.size(); ++i) EXPECT_LE(magnitudes(r[i - 1]), magnitudes(r[i])) << i;
  EXPECT_EQ(r.front(), (std::vector<int>{0, -7, 7}));
}

TEST_F(SsmsrtTest, RandomTablesKeepTheirRecordsInMagnitudeOrder) {
  std::mt19937 gen(12345);
  std::uniform_int_distribution<int> word(-4, 4);
  for (int trial = 0; trial < 50; ++trial) {
    // Record width cycles from 1 to 5, while the count grows 2, 5, 8 and so on. Words lie in
    // -4..4, so equal magnitudes are common.
    const int w = 1 + trial % 5, n = 2 + trial * 3;
    std::vector<int> t(static_cast<std::size_t>(w * n));
    for (int& v : t) v = word(gen);
    auto expect = records(t, w);
    // Sorting both sides by signed value checks that SSMSRT only reorders whole records and never
    // changes a word.
    std::sort(expect.begin(), expect.end());  // the same records, compared below as multisets
    int ierr = 0, dup = 1;
    SSMSRT(w, n, t, ierr, dup);
    auto got = records(t, w);
    bool any_dup = false;
    for (std::size_t i = 1; i < got.size(); ++i) {
      ASSERT_LE(magnitudes(got[i - 1]), magnitudes(got[i]));
      // After sorting, any duplicate magnitudes sit next to each other, so this adjacent check
      // finds every duplicate that DUP must report.
      any_dup = any_dup || magnitudes(got[i - 1]) == magnitudes(got[i]);
    }
    EXPECT_EQ(dup, any_dup ? 1 : 0);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expect);
  }
}

}  // namespace
}  // namespace tnet
