// Values worked out from the correlations' own formulas and constants.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "fluids/properties/correlations.hpp"
#include "store/control_constants.hpp"

namespace tnet {
namespace {

class TierA : public test::FluidTest {};

// The call is held as a std::function, so no correlation runs until the loop below, after the
// control constants are set.
struct Case {
  std::string what;
  std::function<double()> f;
  double want;
};

TEST_F(TierA, ClosedFormValues) {
  // Both control constants are zeroed before any case is evaluated. Every case also passes 0 for
  // its own offset arguments.
  cc::PABS() = 0;
  cc::TABS() = 0;
  // In the PSND01 psi cases, 14.7 / 0.000145 converts 14.7 psi to about 101379.3 Pa.
  const std::vector<Case> cases = {
      {"PSAT02 373.15", [] { return PSAT02(0, 0, 373.15); }, 101324.95},
      {"PSAT16 239.82", [] { return PSAT16(0, 0, 239.82); }, 101335.3},
      {"PSAT04 298.15", [] { return PSAT04(0, 0, 298.15); }, 105663},
      {"PSAT12 298.15", [] { return PSAT12(0, 0, 298.15); }, 213449},
      {"PSAT06 298.15", [] { return PSAT06(0, 0, 298.15); }, 651503},
      {"PSAT08 298.15", [] { return PSAT08(0, 0, 298.15); }, 182414},
      {"PSAT10 298.15", [] { return PSAT10(0, 0, 298.15); }, 1043843},
      {"PSAT14 298.15", [] { return PSAT14(0, 0, 298.15); }, 1162627},
      {"PSAT10 380", [] { return PSAT10(0, 0, 380); }, 4978483},
      {"PCND00 300", [] { return PCND00(300, 0); }, 0.0266573},
      {"PCP00 300", [] { return PCP00(300, 0); }, 1010.75},
      {"PVSC00 300", [] { return PVSC00(300, 0); }, 1.85120e-5},
      {"PCND00 600", [] { return PCND00(600, 0); }, 0.0465902},
      {"PCP00 600", [] { return PCP00(600, 0); }, 1052.16},
      {"PVSC00 600", [] { return PVSC00(600, 0); }, 3.00012e-5},
      {"PSIG01 273.15", [] { return PSIG01(273.15, 0); }, 0.0756509},
      {"PSIG09 298.15", [] { return PSIG09(298.15, 0); }, 0.0121457},
      {"PSIG15 298.15", [] { return PSIG15(298.15, 0); }, 0.0204496},
      {"PSND01 298.15 101325", [] { return PSND01(101325, 298.15); }, 1497.25},
      {"PSND01 298.15 1e7", [] { return PSND01(1e7, 298.15); }, 1513.88},
      {"PSND01 0 C 14.7 psi", [] { return PSND01(14.7 / 0.000145, 273.15); }, 1403.0},
      {"PSND01 20 C 14.7 psi", [] { return PSND01(14.7 / 0.000145, 293.15); }, 1482.9},
      {"PRHO00 101325 288.15", [] { return PRHO00(101325, 0, 288.15, 0); }, 1.225055},
      {"PROS02 3169.9 298.15", [] { return PROS02(0, 3169.9, 0, 298.15); }, 0.023072},
      {"PROS02 101418 373.15", [] { return PROS02(0, 101418, 0, 373.15); }, 0.598256},
      {"PROS02 1e6 473.15", [] { return PROS02(0, 1e6, 0, 473.15); }, 4.8591},
      {"PROS02 1e7 673.15", [] { return PROS02(0, 1e7, 0, 673.15); }, 37.8381},
      {"PROS04", [] { return PROS04(0, 1e5, 0, 300); }, 5.71651},
      {"PROS06", [] { return PROS06(0, 1e5, 0, 300); }, 4.94362},
      {"PROS08", [] { return PROS08(0, 1e5, 0, 300); }, 4.21999},
      {"PROS10", [] { return PROS10(0, 1e5, 0, 300); }, 3.51612},
      {"PROS12", [] { return PROS12(0, 1e5, 0, 300); }, 7.06794},
      {"PROS14", [] { return PROS14(0, 1e5, 0, 300); }, 4.54288},
      {"PRHOL", [] { return PRHOL(0.2215, 5e6, 4.98e6, 1.0438e6, 298.15, 369.3, 1.0 / 1191); }, 1212.449},
  };
  // Each result must match within a relative 2e-5. For the first case, 101324.95 Pa, that allows
  // about 2.03 Pa.
  for (const Case& c : cases) {
    EXPECT_TRUE(test::near_rel(c.f(), c.want, 2e-5)) << c.what;
  }
  // Only PSAT10 above its critical temperature reported.
  expect_one(
      "Temperature greater than critical temperature@Temperature too high for calculation of saturation pressure of R22. Temperature =     380.00; critical pressure assumed.",
      1, 2, "PSAT10");
}

}  // namespace
}  // namespace tnet
