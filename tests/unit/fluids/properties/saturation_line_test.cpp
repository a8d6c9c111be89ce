// The saturation line: PSATnn's equations at their ends and messages, PTSnn's
// tables at their ends, junctions and stated rows.
#include <cmath>
#include <limits>
#include <string>

#include "fixture.hpp"
#include "fluids/properties/correlations.hpp"
#include "fluids/properties/data/tables.hpp"
#include "support/tree_fixture.hpp"

namespace tnet {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class SaturationPressure : public test::FluidTest {};

// At Tc (the single-precision constant widened to double) PSAT16 and PSAT02 return Pc exactly and
// log nothing; past either end they return a clamped value, minus the first argument, and log one
// message.
TEST_F(SaturationPressure, AmmoniaAndWaterAtTheirEnds) {
  // At Tc exactly (the single-precision constant) no message and Pc.
  EXPECT_EQ(PSAT16(0, 0, static_cast<double>(405.4f)), static_cast<double>(11333000.0f));
  // Exact equality holds only at 647.25f as rounded to single precision; the double 647.25 is a
  // different input.
  EXPECT_EQ(PSAT02(0, 0, static_cast<double>(647.25f)), static_cast<double>(22093000.0f));
  expect_none();

  // The second argument is added to the temperature: 150 + 273.15 = 423.15 K, above 405.4 K, so
  // the result is Pc minus the first argument, 11333000 - 100. The message prints the temperature
  // as given (150.00), not the absolute value.
  EXPECT_EQ(PSAT16(100, 273.15, 150), 11333000.0 - 100);
  expect_one(
      "Temperature greater than critical temperature@Temperature too high for calculation of saturated pressure of ammonia. Temperature =     150.00; critical pressure assumed.",
      1, 1, "PSAT16");
  // -273.15 + 273.15 = 0 K gives zero absolute pressure, which is -100 once the first argument is
  // subtracted.
  EXPECT_EQ(PSAT16(100, 273.15, -273.15), -100);
  expect_one(
      "Temperature is less than absolute zero@Temperature too low for calculation of saturated pressure of ammonia. Temperature =     -273.15; Zero pressure assumed.",
      1, 2, "PSAT16");

  // With a zero offset, 700 K lies above 647.25 K, so the result is 22093000 - 5.
  EXPECT_EQ(PSAT02(5, 0, 700), 22093000.0 - 5);
  expect_one(
      "Temperature greater than critical temperature@Temperature too high for calculation of saturation pressure of water. Temperature =     700.00; critical pressure assumed.",
      1, 1, "PSAT02");
  EXPECT_EQ(PSAT02(5, 0, 0), -5);
  expect_one(
      "Temperature less than absolute zero@Temperature too low for calculation of saturation pressure of water. Temperature =       0.00; zero pressure assumed.",
      1, 2, "PSAT02");
  // A temperature too wide for F10.2 prints as asterisks.
  PSAT02(0, 0, 1e9);
  expect_one(
      "Temperature greater than critical temperature@Temperature too high for calculation of saturation pressure of water. Temperature = **********; critical pressure assumed.",
      1, 1, "PSAT02");
}

// Above Tc these routines return their own value at Tc rather than a separate Pc constant; the
// message numbers are swapped relative to PSAT16 and PSAT02 (high is 1, 2 and low is 1, 1).
TEST_F(SaturationPressure, RefrigerantsHoldTheirValueAboveTc) {
  struct R {
    // Each routine takes the same three arguments as PSAT16: the subtracted pressure offset, the
    // temperature offset and the temperature.
    double (*f)(double, double, double);
    const char* routine;
    const char* fluid;
    float tc;
  };
  const R all[] = {{PSAT04, "PSAT04", "R11", 471.15f}, {PSAT12, "PSAT12", "R114", 418.86f},
                   {PSAT06, "PSAT06", "R12", 385.15f}, {PSAT08, "PSAT08", "R21", 451.6f},
                   {PSAT10, "PSAT10", "R22", 369.17f}, {PSAT14, "PSAT14", "R502", 355.31f}};
  for (const R& r : all) {
    SCOPED_TRACE(r.routine);
    const double at_tc = r.f(0, 0, static_cast<double>(r.tc));
    expect_none();
    // A plain magnitude check, since the value at Tc is only compared with itself afterwards.
    EXPECT_GT(at_tc, 1e6);
    EXPECT_EQ(r.f(0, 0, 500), at_tc);
    expect_one(
        std::string(
            "Temperature greater than critical temperature@Temperature too high for calculation of saturation pressure of ") +
            r.fluid + ". Temperature =     500.00; critical pressure assumed.",
        1, 2, r.routine);
    // -10 + 10 = 0 K gives zero absolute pressure, returned as -7.
    EXPECT_EQ(r.f(7, 10, -10), -7);
    expect_one(
        std::string(
            "Temperature is less than absolute zero@Temperature too low for calculation of saturation pressure of ") +
            r.fluid + ". Temperature =     -10.00; zero pressure assumed.",
        1, 1, r.routine);
  }
}

}  // namespace
}  // namespace tnet

namespace tnet {
namespace {

class SaturationTemperature : public test::FluidTest {
 protected:
  // Each message's text is this summary, then '@', then a detail.
  const std::string kText = "Pressure out of range for saturation temperature function@";
};

TEST_F(SaturationTemperature, WaterEndsInDegreesCelsius) {
  // 610 Pa is the table's lower end; the fourth argument is subtracted from the result in kelvins.
  // Readings below the lower end, above the upper end or at NaN return the nearest end's value and
  // log one message.
  EXPECT_NEAR(PTS02(0, 0, 610, 273.15), 0.188, 1e-5);
  expect_none();
  EXPECT_NEAR(PTS02(0, 0, 609.9, 273.15), 0.188, 1e-5);
  expect_one(kText, 2, 1, "PTS02 ");
  EXPECT_NEAR(PTS02(0, 0, 20090810, 273.15), 366.168, 1e-4);
  expect_one(kText, 2, 1, "PTS02 ");
  EXPECT_NEAR(PTS02(0, 0, kNaN, 273.15), 366.168, 1e-4);
  expect_one(kText, 2, 1, "PTS02 ");
  // The offsets: gauge pressure, kelvins.
  EXPECT_NEAR(PTS02(0, 100, 510, 0), 0.188 + 273.15, 1e-4);
  // Stated rows of the second segment.
  EXPECT_NEAR(PTS02(0, 0, 100910, 273.15), 99.885, 1e-4);
  EXPECT_NEAR(PTS02(0, 0, 101810, 273.15), 100.134, 1e-4);
  expect_none();
}

TEST_F(SaturationTemperature, AmmoniaJunctionAndLastInterval) {
  const auto& seg1 = fluid_data::PTS16.segments[0].values;
  EXPECT_NEAR(PTS16(0, 0, 10000, 273.15), -71.2144, 1e-4);
  EXPECT_NEAR(PTS16(0, 0, 10500, 273.15), -70.5558, 1e-4);
  EXPECT_NEAR(PTS16(0, 0, 11000, 273.15), -69.9232, 1e-4);
  // 60000 Pa starts segment 2.
  EXPECT_NEAR(PTS16(0, 0, 60000, 273.15), -43.2795, 1e-4);
  // 59800 Pa: the last three points of segment 1 (59000, 59500, 60000 Pa).
  const double x = 59800 - 59000.0, h = 500;
  // Quadratic Lagrange interpolation through the last three points of the first segment: with a
  // 500 Pa step from 10000 Pa, 59000 Pa is index (59000 - 10000) / 500 = 98, and x = 800 lies in
  // the last interval.
  const double want = seg1[98] * (x - h) * (x - 2 * h) / (2 * h * h) - seg1[99] * x * (x - 2 * h) / (h * h) +
                      seg1[100] * x * (x - h) / (2 * h * h);
  EXPECT_NEAR(PTS16(0, 0, 59800, 0), want + 273.15, 1e-4);
  expect_none();
  EXPECT_NEAR(PTS16(0, 0, 9999, 273.15), -71.2144, 1e-4);
  expect_one(kText, 2, 1, "PTS16 ");
  EXPECT_NEAR(PTS16(0, 0, 11100000, 273.15), 131.0773, 1e-4);
  expect_one(kText, 2, 1, "PTS16 ");
}

TEST_F(SaturationTemperature, RefrigerantEndsAndNodeContext) {
  // The tree gives the node context that a nonzero first argument adds to the message.
  test::build_tree({{"MAIN", 0, 10, 0, {}, 101, 1}, {"A", 1, 5, 2, {}, 1, 151}});
  struct R {
    double (*f)(int, double, double, double);
    const char* routine;
    double first, last, end;
  };
  const R all[] = {
      {PTS04, "PTS04 ", -69.3256, 199.4085, 4499416},  {PTS12, "PTS12 ", -82.7465, 146.315, 3299416},
      {PTS06, "PTS06 ", -106.6473, 113.2004, 4199416}, {PTS08, "PTS08 ", -76.6071, 179.3439, 5199416},
      {PTS10, "PTS10 ", -112.2852, 96.2427, 4999416},  {PTS14, "PTS14 ", -117.5434, 83.6214, 4199416}};
  for (const R& r : all) {
    SCOPED_TRACE(r.routine);
    EXPECT_NEAR(r.f(0, 0, 610, 273.15), r.first, 1e-4);
    expect_none();
    EXPECT_NEAR(r.f(0, 0, 600, 273.15), r.first, 1e-4);
    expect_one(kText, 2, 1, r.routine);
    // r.end lies above the last table point, so the reading is clamped to r.last.
    EXPECT_NEAR(r.f(17, 0, r.end, 273.15), r.last, 1e-4);
    ASSERT_EQ(messages().size(), 1u);
    // The stored text is 500 characters long for each routine.
    EXPECT_EQ(messages()[0].text.size(), 500u);
    expect_one(kText + " Node 152 in model A (MAIN:A)", 2, 1, r.routine);
  }
}

}  // namespace
}  // namespace tnet
