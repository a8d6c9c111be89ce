// The state functions on the property functions: the specific-heat
// integral, the enthalpy of a single-phase state and its inverse, the
// qualities, the density derivatives of a fluid node and the slope of the
// saturated enthalpy.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "fluids/properties/data/tables.hpp"
#include "fluids/properties/properties.hpp"
#include "store/control_constants.hpp"
#include "wrapper_log.hpp"

namespace tnet {
namespace {

constexpr int kAmmonia = 1, kWater = 2, kAir = 3, kR21 = 8, kR22 = 9;

class StateFunctions : public test::FluidTest {
 protected:
  StateFunctions() {
    cc::TABS() = 0;
    cc::PABS() = 0;
  }
};

TEST_F(StateFunctions, IntegralOfTheSpecificHeat) {
  {
    test::WrapperLog log;
    EXPECT_EQ(INTCP(1e5, 300, 300, 1, kR22, 0), 0.0);
    EXPECT_TRUE(log.calls().empty());
  }
  // Liquid water below its table: a constant specific heat, one WARNING per
  // call; exact after two levels, that is five calls.
  {
    test::WrapperLog log;
    const double c = fluid_data::PCP01.first.front();
    EXPECT_DOUBLE_EQ(INTCP(1e5, 200, 250, 0, kWater, 0), c * 50);
    EXPECT_EQ(log.count("QP0206"), 5);
    EXPECT_EQ(messages().size(), 5u);
    clear_messages();
  }
  // A smooth specific heat against a fine Simpson sum; reversed limits give
  // the negative integral.
  {
    test::WrapperLog log;
    const double p = 3e5;
    const double integral = INTCP(p, 300, 400, 1, kR22, 0);
    const int calls = log.count("QP0910");
    EXPECT_GE(calls, 5);
    EXPECT_LE(calls, 1025);
    double simpson = 0;
    const int n = 400;
    for (int i = 0; i <= n; ++i) {
      const double w = i == 0 || i == n ? 1 : i % 2 == 1 ? 4 : 2;
      simpson += w * XCP(p, 300 + 100.0 * i / n, 1, kR22, 0);
    }
    simpson *= 100.0 / n / 3;
    EXPECT_TRUE(test::near_rel(integral, simpson, 1e-5));
    EXPECT_TRUE(test::near_rel(INTCP(p, 400, 300, 1, kR22, 0), -integral, 1e-12));
  }
  expect_none();
}

TEST_F(StateFunctions, EnthalpyAtTheSaturationTemperatureIsTheSaturatedValue) {
  for (int fluid : {kAmmonia, kWater, kR22}) {
    const double p = 2e5, ts = XTEMPS(p, fluid, 0);
    for (double x : {0.0, 1.0}) {
      EXPECT_EQ(XGHPT1(p, ts, x, fluid, 0), XENTHS(p, ts, x, fluid, 0));
      // And back: the first step is below 0.001 K.
      const double hs = XENTHS(p, ts, x, fluid, 0);
      test::WrapperLog log;
      EXPECT_EQ(XGTPH1(p, hs, x, fluid, 0), ts);
      char ff[3];
      std::snprintf(ff, sizeof ff, "%02d", fluid);
      const std::string f = std::string("QP") + ff;
      std::vector<std::string> names = log.names();
      names.resize(3);  // R22's vapour specific heat then asks its density
      EXPECT_EQ(names,
                (std::vector<std::string>{f + "32", f + (x == 0 ? "27" : "29"), f + (x == 0 ? "07" : "09")}));
      EXPECT_EQ(log.count(f + "10") + log.count(f + "06"), 0);  // no specific heat along the isobar
    }
  }
  expect_none();
}

TEST_F(StateFunctions, TemperatureWithAConstantSpecificHeat) {
  // R21 vapour below 288.15 K reads the end of its table: one step and one
  // test step.
  const double p = XPRESS(280, kR21, 0);
  const double ts = XTEMPS(p, kR21, 0);
  const double hs = XENTHS(p, ts, 1, kR21, 0);
  const double c = fluid_data::PCP08.first.front();
  test::WrapperLog log;
  EXPECT_NEAR(XGTPH1(p, hs + 5 * c, 1, kR21, 0), ts + 5, 1e-9);
  EXPECT_EQ(log.names(), (std::vector<std::string>{"QP0832", "QP0829", "QP0809", "QP0810", "QP0810", "QP0810",
                                                   "QP0810", "QP0810", "QP0810"}));
  clear_messages();  // out of the table's range
}

TEST_F(StateFunctions, TemperatureFromEnthalpyInvertsEnthalpy) {
  for (int fluid : {1, 2, 5, 6, 7, 8, 9, 10}) {
    const double p = XPRESS(fluid == kWater ? 373.15 : 280, fluid, 0);
    const double ts = XTEMPS(p, fluid, 0);
    for (double t : {ts - 20, ts + 20}) {
      const double x = t < ts ? 0.0 : 1.0;
      EXPECT_NEAR(XTEMP(p, XENTH(p, t, x, fluid, 0), x, fluid, 0), t, 0.002) << fluid << " " << t;
    }
  }
  EXPECT_NEAR(XTEMP(1e5, XENTH(1e5, 300, 1, kAir, 0), 1, kAir, 0), 300, 0.002);
  clear_messages();  // R21's vapour specific heat below its table
}

TEST_F(StateFunctions, TemperatureSearchEndsTheRunInsteadOfHanging) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  for (double h : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
    test::WrapperLog log;
    expect_error([&] { XGTPH1(1e5, h, 1, kR22, 0); }, "XGTPH1");
    EXPECT_TRUE(log.calls().empty());
  }
  test::WrapperLog log;
  expect_error([&] { XGTPH1(inf, 1e5, 1, kR22, 0); }, "XGTPH1");
  EXPECT_TRUE(log.calls().empty());
}

TEST_F(StateFunctions, TemperatureStepsThatNeverEndEndTheRun) {
  // Dry air at an enthalpy of 1e35 J/kg: the steps shrink below the
  // spacing of the doubles near 5e30 K and the temperature stops moving.
  test::WrapperLog log;
  expect_error([&] { XGTPH1(1e5, 1e35, 1, kAir, 0); }, "XGTPH1");
  EXPECT_LT(log.calls().size(), 2000u);
}

TEST_F(StateFunctions, Qualities) {
  const double p = 2e5, ts = XTEMPS(p, kR22, 0);
  EXPECT_EQ(XGXPT(p, ts, kR22, 0), 0.0);
  EXPECT_EQ(XGXPT(p, ts - 1, kR22, 0), 0.0);
  EXPECT_EQ(XGXPT(p, ts + 1e-9, kR22, 0), 1.0);
  const double hl = XENTHS(p, ts, 0, kR22, 0), hv = XENTHS(p, ts, 1, kR22, 0);
  {
    test::WrapperLog log;
    EXPECT_EQ(XGXPH(p, hl, kR22, 0), 0.0);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"QP0932", "QP0927"}));  // no vapour enthalpy
  }
  EXPECT_EQ(XGXPH(p, hl - 1e3, kR22, 0), 0.0);
  EXPECT_EQ(XGXPH(p, hv, kR22, 0), 1.0);
  EXPECT_EQ(XGXPH(p, hv + 1e3, kR22, 0), 1.0);
  EXPECT_DOUBLE_EQ(XGXPH(p, (hl + hv) / 2, kR22, 0), 0.5);
  expect_none();
}

// Central differences of the density: at constant pressure over the
// enthalpy, at constant enthalpy over the pressure.
TEST_F(StateFunctions, DensityDerivativesAgreeWithCentralDifferences) {
  for (int fluid : {2, 5, 6, 7, 9, 10}) {
    SCOPED_TRACE(fluid);
    const double p = XPRESS(fluid == kWater ? 373.15 : 280, fluid, 0);
    const double ts = XTEMPS(p, fluid, 0);
    const double dp = 0.01 * p;
    for (double x : {0.0, 1.0}) {
      const double t = x == 0 ? ts - 10 : ts + 30;
      const double h = XENTH(p, t, x, fluid, 0);
      double drdh = 0, drdp = 0, rho = 0;
      XDRHO(h, fluid, 0, 0, p, x, 0, t, drdh, drdp, rho);
      EXPECT_EQ(rho, XRHO(p, t, x, fluid, 0));
      const double dt = 0.5;
      const double drdt = (XRHO(p, t + dt, x, fluid, 0) - XRHO(p, t - dt, x, fluid, 0)) / (2 * dt);
      const double dhdt = (XENTH(p, t + dt, x, fluid, 0) - XENTH(p, t - dt, x, fluid, 0)) / (2 * dt);
      EXPECT_TRUE(test::near_rel(drdh, drdt / dhdt, 0.02)) << x;
      if (x == 1.0) {
        const double t_up = XTEMP(p + dp, h, x, fluid, 0), t_down = XTEMP(p - dp, h, x, fluid, 0);
        const double central =
            (XRHO(p + dp, t_up, x, fluid, 0) - XRHO(p - dp, t_down, x, fluid, 0)) / (2 * dp);
        EXPECT_TRUE(test::near_rel(drdp, central, 0.02)) << x;
      } else {
        // The liquid's enthalpy is the saturated value plus the integral of
        // cp along the isobar: it has no (dh/dP) at constant T of its own,
        // which the Joule-Thomson form of the derivative assumes. Checked
        // against that form: (drho/dP)_T + (drho/dT)_P (dT/dP)_h.
        const double drdp_t = (XRHO(p + dp, t, x, fluid, 0) - XRHO(p - dp, t, x, fluid, 0)) / (2 * dp);
        EXPECT_TRUE(test::near_rel(drdp, drdp_t + drdt * XJT(p, t, x, fluid, 0), 0.02)) << x;
      }
    }
    // Two-phase at the saturation temperature, the density through the
    // quality the enthalpy gives.
    auto rho_ph = [&](double pp, double hh) {
      const double tt = XTEMPS(pp, fluid, 0);
      const double a = XENTHS(pp, tt, 0, fluid, 0), b = XENTHS(pp, tt, 1, fluid, 0);
      return XRHO(pp, tt, (hh - a) / (b - a), fluid, 0);
    };
    const double hl = XENTHS(p, ts, 0, fluid, 0), hv = XENTHS(p, ts, 1, fluid, 0);
    for (double x : {0.3, 0.6}) {
      const double h = hl + x * (hv - hl);
      double drdh = 0, drdp = 0, rho = 0;
      XDRHO(h, fluid, 0, 0, p, x, 0, ts, drdh, drdp, rho);
      const double dh = 0.01 * (hv - hl);
      EXPECT_TRUE(test::near_rel(drdh, (rho_ph(p, h + dh) - rho_ph(p, h - dh)) / (2 * dh), 0.02)) << x;
      EXPECT_TRUE(test::near_rel(drdp, (rho_ph(p + dp, h) - rho_ph(p - dp, h)) / (2 * dp), 0.02)) << x;
    }
  }
  clear_messages();
}

TEST_F(StateFunctions, DensityDerivativeBranches) {
  cc::PABS() = 101325;
  const double p = 1e5, pa = p + 101325;
  const double ts = XTEMPS(p, kR22, 0);
  const double h = XENTHS(p, ts, 0, kR22, 0);
  double drdh, drdp, rho;
  // Only a quality of exactly 0 or 1 is single-phase.
  for (double x : {0.0, 1.0}) {
    test::WrapperLog log;
    XDRHO(h, kR22, 0, 101325, p, x, 0, ts, drdh, drdp, rho);
    EXPECT_EQ(log.count(x == 0 ? "QP0941" : "QP0945"), 1);
    EXPECT_EQ(log.count("QP0932"), 0);
  }
  // Two-phase: the pressure step is -0.1 % of the absolute pressure below a
  // quality of 0.5, +0.1 % from 0.5 on.
  for (double x : {1e-3, 0.3, 0.5, 0.9}) {
    test::WrapperLog log;
    XDRHO(h, kR22, 0, 101325, p, x, 0, ts, drdh, drdp, rho);
    ASSERT_EQ(log.count("QP0932"), 1) << x;
    for (const test::WrapperCall& c : log.calls()) {
      if (c.name == "QP0932") {
        EXPECT_EQ(c.P, p + (x < 0.5 ? -0.001 * pa : 0.001 * pa)) << x;
      }
    }
  }
  expect_none();
}

TEST_F(StateFunctions, SlopeOfTheSaturatedEnthalpy) {
  // cps (dTs/dP - mu): the Clausius-Clapeyron slope against the saturation
  // temperatures' own slope.
  for (int fluid : {kWater, kR22}) {
    const double p = fluid == kWater ? 101325 : 5e5;
    const double ts = XTEMPS(p, fluid, 0), dp = 1e-3 * p;
    const double slope = (XTEMPS(p + dp, fluid, 0) - XTEMPS(p - dp, fluid, 0)) / (2 * dp);
    const double want = XCPS(p, ts, 1, fluid, 0) * (slope - XJTS(p, ts, 1, fluid, 0));
    EXPECT_TRUE(test::near_rel(LDHSDP(fluid, 0, p, 1.0), want, 0.01)) << fluid;
  }
  expect_none();
  // On the liquid side the saturated Joule-Thomson coefficient is undefined.
  EXPECT_THROW(LDHSDP(kR22, 0, 5e5, 0.0), test::RunEnded);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages().back().number, 12);
  EXPECT_EQ(messages().back().routine, "XJTS  ");
}

}  // namespace
}  // namespace tnet
