/*
 * Checks the undefined-value markers and numeric limits: SETUND writes a marker into both 32-bit
 * words of a double, which SLUNDF and SDUNDF recognise by the first word in memory alone, while
 * zeros, large values, infinity and library NaNs stay defined. The integer marker and the zero and
 * infinity limits are checked beside them. words_of and from_words split and join a double through
 * byte copies, so each test sees the words in memory order without reading one type through
 * another.
 */
#include "diagnostics/undefined.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tnet {
namespace {

// The two 32-bit words of a double as they lie in memory.
struct Words {
  std::uint32_t first, second;
};
// Bytes 0 to 3 become first and bytes 4 to 7 second, so on a little-endian machine first holds the
// low half of the bits.
Words words_of(double x) {
  Words w{};
  unsigned char b[8];
  std::memcpy(b, &x, 8);
  std::memcpy(&w.first, b, 4);
  std::memcpy(&w.second, b + 4, 4);
  return w;
}
double from_words(std::uint32_t first, std::uint32_t second) {
  unsigned char b[8];
  std::memcpy(b, &first, 4);
  std::memcpy(b + 4, &second, 4);
  double x;
  std::memcpy(&x, b, 8);
  return x;
}

TEST(UndefinedValue, SetundStoresTheMarkerInBothWordsAndGivesAQuietNaN) {
  double x = 3.5;
  SETUND(x);
  EXPECT_EQ(words_of(x).first, 0x7FFFFFFFu);
  EXPECT_EQ(words_of(x).second, 0x7FFFFFFFu);
  EXPECT_TRUE(SLUNDF(x));
  EXPECT_TRUE(SDUNDF(x));
  EXPECT_TRUE(std::isnan(x));
  EXPECT_TRUE(std::isnan(x + 1.0));
  // No comparison with it is true, so it is never "zero" nor a limit.
  EXPECT_FALSE(SMINRL(x));
  EXPECT_FALSE(SMINDL(x));
  EXPECT_FALSE(x < 1.0);
  EXPECT_FALSE(x > 1.0);
  EXPECT_FALSE(x == x);
  EXPECT_TRUE(SLUNDF(undefined_double()));
}

TEST(UndefinedValue, OnlyTheFirstWordIsLookedAt) {
  EXPECT_TRUE(SLUNDF(from_words(0x7FFFFFFFu, 0u)));
  EXPECT_TRUE(SDUNDF(from_words(0x7FFFFFFFu, 0x3FF00000u)));
  EXPECT_FALSE(SLUNDF(from_words(0u, 0x7FFFFFFFu)));
  EXPECT_FALSE(SLUNDF(from_words(0x7FFFFFFEu, 0x7FFFFFFFu)));
}

TEST(UndefinedValue, OrdinaryValuesAndOtherNaNsAreDefined) {
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           1.0e38,
                           -1.0e38,
                           std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()};
  for (double v : values) {
    EXPECT_FALSE(SLUNDF(v)) << v;
    EXPECT_FALSE(SDUNDF(v)) << v;
  }
}

TEST(UndefinedValue, IntegerMarker) {
  EXPECT_EQ(SKUNDF(), 2147483647);
  EXPECT_TRUE(SUNDCK(2147483647));
  EXPECT_FALSE(SUNDCK(2147483646));
  // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
  EXPECT_FALSE(SUNDCK(-2147483647 - 1));
  EXPECT_FALSE(SUNDCK(0));
}

// SMINRL counts magnitudes below 1e-37 as zero, while SMINDL counts only those below about
// 9.99999991097579e-38, so values between the two split them; NaN is zero for neither.
TEST(NumericLimits, ZeroThresholdsAreStrict) {
  struct Case {
    double x;
    bool minrl, mindl;
  };
  const Case cases[] = {
      {0.0, true, true},
      {-0.0, true, true},
      {9.9e-38, true, true},
      {1.0e-37, false, false},
      {-1.0e-37, false, false},
      // Between the single-precision threshold 9.99999991097579e-38 and 1e-37.
      {9.999999995e-38, true, false},
      {-9.999999995e-38, true, false},
      {9.9999999109757e-38, true, true},
      {9.9999999109758e-38, true, false},
      {1.0, false, false},
      {std::numeric_limits<double>::quiet_NaN(), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SMINRL(c.x), c.minrl) << c.x;
    EXPECT_EQ(SMINDL(c.x), c.mindl) << c.x;
  }
}

TEST(NumericLimits, Infinity) { EXPECT_EQ(SRLMAX(), 1.0e38); }

}  // namespace
}  // namespace tnet
