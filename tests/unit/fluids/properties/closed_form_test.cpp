// Closed-form correlations: the polynomial, air at any temperature, the
// surface tensions at and above their critical temperatures, the speed of
// sound, and the polynomial's guard.
#include <array>
#include <cmath>

#include "diagnostics/messages.hpp"
#include "fixture.hpp"
#include "fluids/properties/correlations.hpp"
#include "io/units.hpp"
#include "store/control_constants.hpp"

namespace tnet {
namespace {

class ClosedForm : public test::FluidTest {};

TEST_F(ClosedForm, Polynomial) {
  const std::array<double, 4> c{2.5, -1, 3, 0.5};
  EXPECT_EQ(PPOLY(7.0, c, 1), 2.5);
  EXPECT_EQ(PPOLY(0.0, c, 4), 2.5);
  EXPECT_EQ(PPOLY(2.0, c, 4), 2.5 - 2 + 12 + 4);
  EXPECT_EQ(PPOLY(-1.0, c, 3), 2.5 + 1 + 3);
}

TEST_F(ClosedForm, AirAnswersEverywhereWithoutMessages) {
  for (double tk : {50.0, 300.0, 2000.0}) {
    EXPECT_TRUE(std::isfinite(PCND00(tk, 0)));
    EXPECT_TRUE(std::isfinite(PCP00(tk, 0)));
    EXPECT_TRUE(std::isfinite(PVSC00(tk, 0)));
  }
  EXPECT_EQ(PCP00(26.85, 273.15), PCP00(300, 0));
  expect_none();
}

TEST_F(ClosedForm, SurfaceTensionEnds) {
  EXPECT_NEAR(PSIG01(0, 273.15), 0.2358 * std::pow(0.57792, 1.256) * (1 - 0.625 * 0.57792), 2e-5 * 0.0757);
  EXPECT_EQ(PSIG03(471.15, 0), 0.0);
  // At and above the critical temperature: zero, never a number from a
  // negative base.
  for (auto f : {PSIG01, PSIG03, PSIG05, PSIG07, PSIG09, PSIG11, PSIG13, PSIG15}) {
    EXPECT_EQ(f(700, 0), 0.0);
    EXPECT_GT(f(200, 0), 0.0);
  }
  expect_none();
}

TEST_F(ClosedForm, SpeedOfSoundReadsTheOffsets) {
  cc::PABS() = 101325;
  cc::TABS() = 273.15;
  EXPECT_NEAR(PSND01(0, 25), 1497.25, 2e-5 * 1497.25);
}

TEST_F(ClosedForm, PolynomialCountOutsideItsRangeEndsTheRun) {
  GTEST_FLAG_SET(death_test_style, "fast");
  io::flush_all();
  const std::array<double, 1> c{1};
  EXPECT_EXIT(
      {
        set_exit_hook({});
        PPOLY(1.0, c, 0);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_NE(listing_.text().find("Unrecoverable error condition in module PPOLY  @@@@"), std::string::npos)
      << listing_.text();
}

}  // namespace
}  // namespace tnet
