// The property wrappers: the two-phase means and their call order, the
// fixed air values, the numeric derivatives with their steps and call
// orders, and the unit conversions through the absolute scales.
#include "fluids/properties/wrappers.hpp"

#include <string>
#include <vector>

#include "fixture.hpp"
#include "fluids/properties/correlations.hpp"
#include "fluids/properties/properties.hpp"
#include "store/control_constants.hpp"
#include "wrapper_log.hpp"

namespace tnet {
namespace {

using Names = std::vector<std::string>;

class Wrappers : public test::FluidTest {
 protected:
  Wrappers() {
    cc::TABS() = 273.15;
    cc::PABS() = 101325;
  }
  // A saturated state of the fluid at the user temperature t.
  static double saturation_pressure(int fluid, double t) { return XPRESS(t, fluid, 0); }
};

TEST_F(Wrappers, TwoPhaseMeansCallTheSaturatedWrappersInOrder) {
  struct Case {
    PropertyWrapper mean, liquid, vapour;
    Names names;
  };
  const std::vector<Case> cases = {
      {QP0113, QP0112, QP0114, {"QP0113", "QP0112", "QP0114"}},
      {QP0108, QP0107, QP0109, {"QP0108", "QP0107", "QP0109"}},
      {QP0118, QP0117, QP0119, {"QP0118", "QP0117", "QP0119"}},
      {QP0128, QP0127, QP0129, {"QP0128", "QP0127", "QP0129"}},
      {QP0213, QP0212, QP0214, {"QP0213", "QP0212", "QP0214"}},
  };
  const double t = 6.85;
  const double p = saturation_pressure(1, t);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names[0]);
    const double a = c.liquid(p, t, 0, 0.25, 1, 0);
    const double b = c.vapour(p, t, 0, 0.25, 1, 0);
    test::WrapperLog log;
    EXPECT_EQ(c.mean(p, t, 0, 0.25, 1, 0), a + 0.25 * (b - a));
    EXPECT_EQ(log.names(), c.names);
    EXPECT_NE(a, b);
  }
  // The two-phase density is the mean of the specific volumes.
  const double rho_l = QP0102(p, t, 0, 0, 1, 0);
  const double rho_v = QP0104(p, t, 0, 0, 1, 0);
  test::WrapperLog log;
  EXPECT_EQ(QP0103(p, t, 0, 0.0, 1, 0), 1 / (1 / rho_l));
  EXPECT_DOUBLE_EQ(QP0103(p, t, 0, 0.5, 1, 0), 1 / (0.5 / rho_l + 0.5 / rho_v));
  EXPECT_DOUBLE_EQ(QP0103(p, t, 0, 1.0, 1, 0), rho_v);
  EXPECT_EQ(log.names(), (Names{"QP0103", "QP0102", "QP0104", "QP0103", "QP0102", "QP0104", "QP0103",
                                "QP0102", "QP0104"}));
  expect_none();
}

TEST_F(Wrappers, SaturatedAndSinglePhaseShareTheirCorrelation) {
  EXPECT_EQ(QP0111(0, 0, 0, 0, 1, 0), QP0112(0, 0, 0, 0, 1, 0));
  EXPECT_EQ(QP0109(0, 20, 0, 1, 1, 0), QP0110(0, 20, 0, 1, 1, 0));
  EXPECT_EQ(QP0909(0, 30, 0, 1, 9, 0), QP0910(0, 30, 0, 1, 9, 0));  // Martin-Hou, P and T
  EXPECT_EQ(QP0309(0, 20, 0, 1, 3, 0), 1111.5554);
  EXPECT_EQ(QP0310(0, 20, 0, 1, 3, 0), PCP00(20, 273.15));
  EXPECT_NE(QP0309(0, 20, 0, 1, 3, 0), QP0310(0, 20, 0, 1, 3, 0));
  expect_none();
}

TEST_F(Wrappers, FixedAirValues) {
  EXPECT_EQ(QP0332(5, 7, 0, 0, 3, 0), -272.15);
  EXPECT_EQ(QP0432(5, 7, 0, 0, 4, 0), 0.010000000000047748);
  EXPECT_EQ(QP0327(5, 7, 0, 0, 3, 0), 0.0);
  EXPECT_EQ(QP0427(5, 7, 0, 0.3, 4, 0), 0.0);
  EXPECT_EQ(QP0329(5, 7, 0, 1, 3, 0), 1111.5554);
  EXPECT_EQ(QP0409(0, 0, 0, 0.0, 4, 0), 1011.57);
  EXPECT_DOUBLE_EQ(QP0409(0, 0, 0, 1.0, 4, 0), 1439.82);
  EXPECT_NEAR(QP0429(0, 0, 0, 0.0, 4, 0), 276320.4612, 1e-8);
  EXPECT_NEAR(QP0429(0, 0, 0, 1.0, 4, 0), 393301.2312, 1e-8);
  // Ideal gases: no Joule-Thomson effect, compressibility 1 / absolute P.
  const double p = 100000 - 101325;
  EXPECT_EQ(QP0350(p, 20, 0, 1, 3, 0), 1.0e-5);
  EXPECT_EQ(QP0450(p, 20, 0, 0.01, 4, 0), 1.0e-5);
  for (double x : {-3.0, 0.0, 0.4, 7.0}) {
    EXPECT_EQ(QP0345(x * 1e5, x * 100, x, x, 3, 0), 0.0);
    EXPECT_EQ(QP0445(x * 1e5, x * 100, x, x, 4, 0), 0.0);
  }
  expect_none();
}

TEST_F(Wrappers, MoistAir) {
  const double p = 0, t = 26.85;  // 101325 Pa, 300 K
  // No water: dry air at the whole pressure, the steam correlation at 0 Pa.
  EXPECT_EQ(QP0405(p, t, 0, 0.0, 4, 0), PRHO00(p, 101325, t, 273.15));
  // W = 0.01: the partial pressures split 0.6221 : 0.01; both gases nearly
  // ideal at 300 K and 1 atm.
  const double pv = 101325 * 0.01 / 0.6321;
  const double ideal = (101325 - pv) / (287.04 * 300) + pv / (461.5 * 300);
  EXPECT_TRUE(test::near_rel(QP0405(p, t, 0, 0.01, 4, 0), ideal, 2e-4));
  // The means weight the air and steam correlations.
  const double w = 0.02;
  EXPECT_DOUBLE_EQ(QP0410(p, t, 0, w, 4, 0), (PCP00(t, 273.15) + w * PCP02(0, t, 273.15)) / (1 + w));
  EXPECT_DOUBLE_EQ(QP0415(p, t, 0, w, 4, 0),
                   (0.6221 * PCND00(t, 273.15) + w * PCND02(0, t, 273.15)) / (0.6221 + w));
  EXPECT_DOUBLE_EQ(QP0420(p, t, 0, w, 4, 0),
                   (0.6221 * PVSC00(t, 273.15) + w * PVSC02(0, t, 273.15)) / (0.6221 + w));
  clear_messages();  // the steam tables may warn below their range
}

// The derivatives shift the absolute temperature or pressure, away from the
// saturation line, and ask for the unshifted density first and the
// specific heat last.
TEST_F(Wrappers, NumericDerivativesTheirStepsAndCallOrders) {
  const double t = 0.1;  // user scale: (0.1 + 273.15) - 273.15 is not 0.1
  const double tp = (t + 273.15) - 273.15;
  ASSERT_NE(tp, t);
  const double p = 2e5;
  const double pp = (p + 101325) - 101325;
  {
    test::WrapperLog log;
    const double mu = QP0141(p, t, 0, 0, 1, 0);
    ASSERT_EQ(log.names(), (Names{"QP0141", "QP0101", "QP0101", "QP0106"}));
    const auto& c = log.calls();
    EXPECT_EQ(c[1].T, tp);
    EXPECT_EQ(c[1].P, pp);
    EXPECT_EQ(c[2].T, (t + 273.15 - 0.001) - 273.15);
    EXPECT_EQ(c[3].T, tp);
    const double rho1 = QP0101(p, tp, 0, 0, 1, 0), rho2 = QP0101(p, c[2].T, 0, 0, 1, 0);
    const double cp = QP0106(p, tp, 0, 0, 1, 0);
    EXPECT_DOUBLE_EQ(mu, -((rho2 - rho1) * (t + 273.15) / (rho1 * -0.001) + 1) / (rho1 * cp));
  }
  {
    // R22 vapour: the specific heat asks the density once more (CPMAHO).
    test::WrapperLog log;
    QP0945(p, 60, 0, 1, 9, 0);
    ASSERT_EQ(log.names(), (Names{"QP0945", "QP0905", "QP0905", "QP0910", "QP0905"}));
    EXPECT_EQ(log.calls()[2].T, (60 + 273.15 + 0.001) - 273.15);
  }
  {
    test::WrapperLog log;
    QP0145(p, 60, 0, 1, 1, 0);  // ammonia vapour far from saturation: PROS16 asks XTEMPS
    EXPECT_EQ(log.names(), (Names{"QP0145", "QP0105", "QP0132", "QP0105", "QP0132", "QP0110"}));
    EXPECT_EQ(log.calls()[3].T, (60 + 273.15 + 0.001) - 273.15);
  }
  {
    test::WrapperLog log;
    const double kappa = QP0546(p, 20, 0, 0, 5, 0);
    ASSERT_EQ(log.names(), (Names{"QP0546", "QP0501", "QP0501"}));
    const double pa = p + 101325, dp = 0.001 * pa;
    EXPECT_EQ(log.calls()[2].P, (pa + dp) - 101325);
    const double rho1 = QP0501(pp, 20, 0, 0, 5, 0), rho2 = QP0501(log.calls()[2].P, 20, 0, 0, 5, 0);
    EXPECT_DOUBLE_EQ(kappa, (rho2 - rho1) / (rho1 * dp));
    EXPECT_GT(kappa, 0);
  }
  {
    test::WrapperLog log;
    EXPECT_GT(QP0550(p, 60, 0, 1, 5, 0), 0);
    ASSERT_EQ(log.names(), (Names{"QP0550", "QP0505", "QP0505"}));
    EXPECT_EQ(log.calls()[2].P, (p + 101325 - 0.001 * (p + 101325)) - 101325);
  }
  {
    // Liquid ammonia: its own table, no density.
    test::WrapperLog log;
    EXPECT_EQ(QP0146(p, t, 0, 0, 1, 0), PKT15(0, tp, 273.15));
    EXPECT_EQ(log.names(), Names{"QP0146"});
  }
  {
    // Liquid water: 1.01 / (c^2 rho), the speed of sound first.
    test::WrapperLog log;
    const double kappa = QP0246(p, 20, 0, 0, 2, 0);
    EXPECT_EQ(log.names(), (Names{"QP0246", "QP0201"}));
    const double c = PSND01(pp, 20);
    EXPECT_DOUBLE_EQ(kappa, 1.01 / (c * c * QP0201(pp, 20, 0, 0, 2, 0)));
    EXPECT_TRUE(test::near_rel(kappa, 4.59e-10, 0.02));  // water at 20 C
  }
  expect_none();
}

TEST_F(Wrappers, SaturatedVapourJouleThomsonIsTheVapourValue) {
  const double p = 5e5, t = 60;
  const double vapour = QP0145(p, t, 0, 1.0, 1, 0);
  for (double x : {-1.0, 0.0, 0.3, 1.0, 4.0}) {
    test::WrapperLog log;
    EXPECT_EQ(QP0144(p, t, 0, x, 1, 0), vapour);
    ASSERT_GE(log.calls().size(), 2u);
    EXPECT_EQ(log.calls()[1].name, "QP0145");
    EXPECT_EQ(log.calls()[1].X, 1.0);
  }
  expect_none();
}

TEST_F(Wrappers, TemperatureAndPressureResultsInTheUserScales) {
  const double p = 2e5;
  const double pp = (p + 101325) - 101325;
  EXPECT_EQ(QP0232(p, 0, 0, 0, 2, 0), (PTS02(0, 101325, pp, 273.15) + 273.15) - 273.15);
  EXPECT_EQ(QP0237(0, 99.9, 0, 0, 2, 0), (PSAT02(101325, 273.15, 99.9) + 101325) - 101325);
  // The same state in kelvins and pascals.
  const double celsius = QP0232(p, 0, 0, 0, 2, 0);
  cc::TABS() = 0;
  cc::PABS() = 0;
  EXPECT_NEAR(QP0232(301325, 0, 0, 0, 2, 0), celsius + 273.15, 1e-9);
  EXPECT_NEAR(QP0232(101325, 0, 0, 0, 2, 0), 373.12, 0.05);
  EXPECT_NEAR(QP0237(0, 373.15, 0, 0, 2, 0), 101418, 150);
  expect_none();
}

}  // namespace
}  // namespace tnet
