// Gas and vapour densities: air, water vapour with its range WARNINGs, the
// ammonia virial coefficient, the Martin-Hou equation and its secant
// solution, and the runs that end through ERROR.
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "diagnostics/messages.hpp"
#include "fixture.hpp"
#include "fluids/properties/correlations.hpp"
#include "io/units.hpp"

namespace tnet {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using Set = std::array<double, 4>;

class Vapour : public test::FluidTest {
 protected:
  // f must end the run through ERROR naming `routine`, in a child process
  // that exits for real.
  template <class F>
  void expect_error_exit(F f, const std::string& routine) {
    GTEST_FLAG_SET(death_test_style, "fast");
    io::flush_all();
    EXPECT_EXIT(
        {
          set_exit_hook({});
          f();
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_NE(listing_.text().find("Unrecoverable error condition in module " + routine + " @@@@"),
              std::string::npos)
        << listing_.text();
  }
};

TEST_F(Vapour, AirBelowOneKelvin) {
  EXPECT_DOUBLE_EQ(PRHO00(1000, 0, 0.5, 0), 1000 / static_cast<double>(287.04f));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text.size(), 255u);
  EXPECT_EQ(messages()[0].trimmed().size(), 97u);
  expect_one(
      "Temperature less than minimum temperature@ Temperature =       0.50: Minimum temperature assumed.", 2,
      1, "PRHO00");
  EXPECT_LT(PRHO00(-2e5, 101325, 20, 273.15), 0);  // negative pressure: no message
  expect_none();
}

TEST_F(Vapour, WaterVapourRangeWarnings) {
  const std::string p_text =
      "Pressure out of range for fluid property function@Superheated water density: pressure = ";
  const std::string t_text =
      "Temperature out of range for fluid property function@Superheated water density: temperature = ";
  const double at_bound = PROS02(0, 1e7, 0, 700);
  EXPECT_GT(PROS02(0, 1e5, 0, 273.15), 0);
  EXPECT_GT(PROS02(0, 100, 0, 1073.15), 0);
  expect_none();
  EXPECT_EQ(PROS02(0, 2e7, 0, 700), at_bound);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text.size(), 255u);
  expect_one(p_text + "0.200000E+08", 2, 1, "PROS02");
  EXPECT_NEAR(PROS02(0, 500, 0, 250), PROS02(0, 500, 0, 273.15), 1e-6 * PROS02(0, 500, 0, 273.15));
  clear_messages();
  PROS02(0, 500, 0, 250);
  expect_one(t_text + "      250.00", 2, 2, "PROS02");
  EXPECT_NEAR(PROS02(0, 500, 0, 1200), PROS02(0, 500, 0, 1073.15), 1e-6 * PROS02(0, 500, 0, 1073.15));
  clear_messages();
  PROS02(0, 500, 0, 1200);
  expect_one(t_text + "     1200.00", 2, 3, "PROS02");
  // Both out of range: two WARNINGs, the pressure first; user-scale values.
  PROS02(101325, 2e7, 273.15, -50);
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[0].trimmed(), p_text + "0.200000E+08");
  EXPECT_EQ(messages()[1].trimmed(), t_text + "      -50.00");
  EXPECT_EQ(messages()[1].trimmed().size(), 106u);  // of a 114-character field text
}

TEST_F(Vapour, AmmoniaVirialCoefficient) {
  EXPECT_NEAR(PB16(0, 195, 0), -1.020038, 1e-7);
  EXPECT_NEAR(PB16(0, 197.5, 0), -0.982761, 1e-7);
  EXPECT_NEAR(PB16(0, 26.85, 273.15), -0.249264, 1e-7);
  expect_none();
  EXPECT_NEAR(PB16(0, 700, 0), -0.0334, 1e-8);
  expect_one("Temperature too high for 2nd Virial Coefficient of ammonia@Temperature =     700.00", 2, 2,
             "PB16  ");
  EXPECT_NEAR(PB16(0, -83.15, 273.15), -1.020038, 1e-7);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text.size(), 255u);
  EXPECT_EQ(messages()[0].trimmed().size(), 82u);
  expect_one("Temperature too low for 2nd Virial Coefficient of ammonia@Temperature =     -83.15", 2, 1,
             "PB16  ");
  // Not a number: never an index; the last value with WARNING 2.
  EXPECT_NEAR(PB16(0, kNaN, 0), -0.0334, 1e-8);
  expect_one("Temperature too high for 2nd Virial Coefficient of ammonia@Temperature =        NaN", 2, 2,
             "PB16  ");
}

TEST_F(Vapour, MartinHouEquation) {
  // R21: no co-volume, no exponential terms, nothing beyond the cube.
  const Set a{-7.316, -0.20382376, 0, 0}, b{0.0046421, 0.0003593, 0, 0}, c{0, 0, 0, 0};
  const double r = 0.10427, tr = 540, v = 3.5;
  EXPECT_DOUBLE_EQ(PEOS(a, b, c, 0, r, tr, 812.9, v, 0),
                   r * tr / v + (a[0] + b[0] * tr) / (v * v) + (a[1] + b[1] * tr) / (v * v * v));
  // The density of PROS08 meets the equation at its pressure.
  const double rho = PROS08(0, 1e5, 0, 300);
  const double p = PEOS(a, b, c, 0, r, 300 * 1.8, 812.9, 1 / (rho * 0.06243), 0);
  EXPECT_NEAR(p / (1e5 * 0.000145), 1, 2e-5);
}

TEST_F(Vapour, LowPressureIsNearlyIdeal) {
  // PA / (R' TK) with R' the gas constant in SI units.
  struct Case {
    double (*f)(double, double, double, double);
    double r;
  };
  const Case cases[] = {{PROS04, 0.078117}, {PROS06, 0.088734},    {PROS08, 0.10427},
                        {PROS10, 0.124098}, {PROS12, 0.062780805}, {PROS14, 0.096125}};
  for (const Case& c : cases) {
    const double ideal = (100 * 0.000145) / (c.r * 300 * 1.8) / 0.06243;
    EXPECT_NEAR(c.f(0, 100, 0, 300), ideal, 1e-3 * ideal);
  }
  expect_none();
}

TEST_F(Vapour, SecantWithEqualPressuresKeepsAConvergedIterate) {
  // An ideal gas: the first two volumes give the same pressure, which is the
  // one asked for; the secant would divide zero by zero.
  const Set zero{0, 0, 0, 0};
  const double rho = PFRHOV(zero, zero, zero, 0, 1e5, 0.1, 300, 700, 0);
  EXPECT_TRUE(std::isfinite(rho));
  EXPECT_NEAR(rho, (1e5 * 0.000145) / (0.1 * 300 * 1.8) / 0.06243, 1e-6 * rho);
}

TEST_F(Vapour, SecantThatLeavesTheNumbersEndsTheRun) {
  // No gas constant: the first volume is the co-volume and the pressure
  // there is not a number.
  const Set zero{0, 0, 0, 0};
  expect_error_exit([&] { PFRHOV(zero, zero, zero, 0, 1e5, 0, 300, 700, 0.01); }, "PFRHOV");
}

TEST_F(Vapour, NewtonStepThatIsNotANumberEndsTheRun) {
  expect_error_exit([] { PROS02(0, 1e5, 0, kNaN); }, "PROS02");
}

}  // namespace
}  // namespace tnet
