// Conductivities, specific heats, viscosities and the ammonia
// compressibility: stated values, ends with their WARNINGs, message texts.
#include <cmath>
#include <limits>
#include <string>

#include "fixture.hpp"
#include "fluids/properties/correlations.hpp"
#include "support/tree_fixture.hpp"

namespace tnet {
namespace {

// A NaN temperature drives the out-of-range path. The routines below return the upper-end value
// for it, with a WARNING.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// This text prefix is shared by every conductivity routine; the '@' separates it from the context
// that follows.
const std::string kConductivity = "Temperature out of range for conductivity function@";

class Transport : public test::FluidTest {};

TEST_F(Transport, AmmoniaLiquidConductivity) {
  EXPECT_DOUBLE_EQ(PCND15(0, 195.45, 0), 0.6312f);
  // 196.85 K is the next table point. 196.15 K lies midway, so its value, 0.63035, is the mean of
  // 0.6312 and 0.6295; lookups interpolate linearly.
  EXPECT_NEAR(PCND15(0, 196.85, 0), 0.6295, 1e-7);
  EXPECT_NEAR(PCND15(0, 196.15, 0), 0.63035, 1e-7);
  EXPECT_DOUBLE_EQ(PCND15(0, 278.05, 0), 0.5097f);  // the junction, from the second table
  // 5.0 plus an offset of 273.05 reaches the same 278.05 K junction, so the second and third
  // arguments are summed.
  EXPECT_DOUBLE_EQ(PCND15(0, 5.0, 273.05), 0.5097f);
  // All of the calls above lie in range and report nothing.
  expect_none();
  // The upper end, 363.45 K, returns the last value but still reports WARNING 2, unlike the lower
  // end 195.45 K.
  EXPECT_DOUBLE_EQ(PCND15(0, 363.45, 0), 0.3292f);
  expect_one(kConductivity, 2, 1, "PCND15");
  EXPECT_DOUBLE_EQ(PCND15(0, 400, 0), 0.3292f);
  expect_one(kConductivity, 2, 1, "PCND15");
  // Below the range, the first value is returned.
  EXPECT_DOUBLE_EQ(PCND15(0, 150, 0), 0.6312f);
  expect_one(kConductivity, 2, 1, "PCND15");
  EXPECT_DOUBLE_EQ(PCND15(0, kNaN, 0), 0.3292f);
  expect_one(kConductivity, 2, 1, "PCND15");
}

// 190 K lies below each routine's range. Each call must return that table's first entry and report
// under a routine name padded to six characters.
TEST_F(Transport, TextsAndRoutineNamesByFamily) {
  struct Case {
    double (*f)(int, double, double);
    double below;
    std::string text, routine;
  };
  const Case cases[] = {
      {PCP15, 4841.28, "Temperature out of range for specific heat function@", "PCP15 "},
      {PCP16, 1986.81, "Temperature out of range for specific heat function@", "PCP16 "},
      {PVSC15, 6.899e-4, "Temperature out of range for liquid viscosity function@", "PVSC15"},
      {PVSC16, 6.573e-6, "Temperature out of range for vapour viscosity function@", "PVSC16"},
      {PCND16, 0.01526, kConductivity, "PCND16"},
  };
  for (const Case& c : cases) {
    // The expected value is cast to float because the tables hold single-precision values.
    EXPECT_DOUBLE_EQ(c.f(0, 190, 0), static_cast<float>(c.below)) << c.routine;
    expect_one(c.text, 2, 1, c.routine);
  }
}

TEST_F(Transport, WaterJustBelowItsLowerBound) {
  // 0.01 + 273.15 is a double just below 273.16.
  ASSERT_LT(0.01 + 273.15, 273.16);
  // Because the sum falls just below 273.16, each water routine returns its lower-end value with a
  // WARNING.
  EXPECT_DOUBLE_EQ(PCND01(0, 0.01, 273.15), 0.5683f);
  expect_one(kConductivity, 2, 1, "PCND01");
  EXPECT_DOUBLE_EQ(PCP01(0, 0.01, 273.15), 4198.12f);
  expect_one("Temperature out of range for specific heat function@", 2, 1, "PCP01 ");
  EXPECT_DOUBLE_EQ(PVSC01(0, 0.01, 273.15), 1.793e-3f);
  expect_one("Temperature out of range for liquid viscosity function@", 2, 1, "PVSC01");
}

// The node argument is reported as the node number and model path of the tree built here. The
// message text is padded to a 500-character buffer.
TEST_F(Transport, NodeContextInA500CharacterBuffer) {
  test::build_tree({{"MAIN", 0, 10, 0, {}, 101, 1}, {"A", 1, 5, 2, {}, 1, 151}});
  PCND02(17, 1000, 0);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text.size(), 500u);
  expect_one(kConductivity + " Node 152 in model A (MAIN:A)", 2, 1, "PCND02");
  PCND02(3, 1000, 0);
  expect_one(kConductivity + " Node 103 in main model", 2, 1, "PCND02");
}

TEST_F(Transport, AmmoniaCompressibility) {
  const std::string text = "Temperature out of range for compressibility function@";
  // The Celsius offset is the single-precision 273.15, so theta is exactly
  // 91 here.
  const double offset = static_cast<double>(273.15f);
  // At exactly the upper bound the call is in range and reports nothing.
  EXPECT_NEAR(PKT15(0, 91 + offset, 0), 7.67e-9, 1e-15);  // upper bound in range
  EXPECT_NEAR(PKT15(0, 20, 273.15), 1.55e-9, 1e-15);
  EXPECT_NEAR(PKT15(0, -77, 273.15), 4.5e-10, 1e-16);
  EXPECT_NEAR(PKT15(0, 31, 273.15), 1.83e-9, 1e-15);
  expect_none();
  // With the double offset 273.15, 91.5 lies above the range, and the upper-end value is returned
  // with a WARNING.
  EXPECT_NEAR(PKT15(0, 91.5, 273.15), 7.67e-9, 1e-15);
  expect_one(text, 2, 1, "PKT15 ");
  EXPECT_NEAR(PKT15(0, -80, 273.15), 4.5e-10, 1e-16);
  expect_one(text, 2, 1, "PKT15 ");
  EXPECT_NEAR(PKT15(0, kNaN, 273.15), 7.67e-9, 1e-15);
  expect_one(text, 2, 1, "PKT15 ");
}

}  // namespace
}  // namespace tnet
