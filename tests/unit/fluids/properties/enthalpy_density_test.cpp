// Saturated enthalpies, saturated densities and liquid densities: stated
// values, junctions, last-interval windows, ends and the order of messages.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "fluids/properties/correlations.hpp"
#include "fluids/properties/data/tables.hpp"
#include "fluids/properties/properties.hpp"
#include "store/control_constants.hpp"

namespace tnet {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const std::string kEnthalpy = "Pressure out of range for vapour enthalpy function@";
const std::string kLiquid = "Temperature out of range for liquid density function@";
const std::string kVapour = "Pressure out of range for saturated vapour density function@";

// Value i of segment k (1-based) of a table.
template <class Table>
double at(const Table& t, int k, int i) {
  return t.segments[static_cast<std::size_t>(k - 1)].values[static_cast<std::size_t>(i)];
}

class Enthalpy : public test::FluidTest {};

TEST_F(Enthalpy, WaterEndsJunctionsAndLastInterval) {
  EXPECT_NEAR(PETH01(0, 0, 610), 746.8, 1e-4);
  EXPECT_NEAR(PETH01(0, 10, 800), 16478.5, 1e-3);  // 810 Pa with the offset
  EXPECT_NEAR(PETH01(0, 0, 20810), 255029.4, 1e-2);
  expect_none();
  EXPECT_NEAR(PETH01(0, 0, 609), 746.8, 1e-4);
  expect_one(kEnthalpy, 2, 1, "PETH01");
  EXPECT_NEAR(PETH01(0, 0, 20090810), 1833800.4, 0.1);
  expect_one(kEnthalpy, 2, 1, "PETH01");
  // The last three points of the fourth table: 19690810, 19890810, 20090810.
  const auto& t = fluid_data::PETH01;
  EXPECT_NEAR(PETH01(0, 0, 20000000),
              test::lagrange3(19690810, 200000, at(t, 4, 88), at(t, 4, 89), at(t, 4, 90), 2e7), 1e-6 * 2e6);
  // Between 20610 and 20810 the first table's 20410, 20610, 20810; from
  // 20810 the second table's 20810, 21710, 22610.
  const auto& v = fluid_data::PETH02;
  EXPECT_NEAR(PETH02(0, 0, 20700),
              test::lagrange3(20410, 200, at(v, 1, 99), at(v, 1, 100), at(v, 1, 101), 20700), 1e-3);
  EXPECT_NEAR(PETH02(0, 0, 21000), test::lagrange3(20810, 900, at(v, 2, 0), at(v, 2, 1), at(v, 2, 2), 21000),
              1e-3);
  EXPECT_NEAR(PETH02(0, 0, 20810), 2609773, 0.5);
  expect_none();
}

TEST_F(Enthalpy, AmmoniaEndsAndTheMovedThirdTable) {
  EXPECT_NEAR(PETH15(0, 0, 9000), -435268.9, 0.1);
  expect_one(kEnthalpy, 2, 1, "PETH15");  // a liquid member: the same text
  EXPECT_NEAR(PETH15(0, 0, 15000), -410657.1, 0.1);
  EXPECT_NEAR(PETH16(0, 0, 10000), 1036835.5, 0.1);
  expect_none();
  EXPECT_NEAR(PETH16(0, 0, 11000000), 655644.7, 0.1);
  expect_one(kEnthalpy, 2, 1, "PETH16");
  EXPECT_NEAR(PETH16(0, 0, 2e7), 655644.7, 0.1);
  expect_one(kEnthalpy, 2, 1, "PETH16");
  EXPECT_NEAR(PETH16(0, 0, kNaN), 655644.7, 0.1);
  expect_one(kEnthalpy, 2, 1, "PETH16");

  const auto& t = fluid_data::PETH16;
  // Up to 3328000 Pa the second table's last three points (3268000,
  // 3298000, 3328000 Pa), from 3298000 Pa on and just below it alike.
  for (double p : {3297000.0, 3298000.0, 3310000.0, 3327999.0}) {
    EXPECT_NEAR(PETH16(0, 0, p), test::lagrange3(3268000, 30000, at(t, 2, 89), at(t, 2, 90), at(t, 2, 91), p),
                1e-3)
        << p;
  }
  EXPECT_NEAR(PETH16(0, 0, 3328000 - 1e-6), 1166813.2, 0.1);
  // From 3328000 Pa the third table from its origin 3300000 Pa.
  EXPECT_NEAR(PETH16(0, 0, 3328000),
              test::lagrange3(3300000, 50000, 1167081.2, 1166599.2, 1166101.6, 3328000), 0.1);
  EXPECT_NEAR(PETH16(0, 0, 3350000), 1166599.2, 0.1);
  expect_none();
}

class Density : public test::FluidTest {};

TEST_F(Density, LiquidAndVapourEnds) {
  EXPECT_NEAR(PRHO15(0, 195.45, 0), 732.71, 1e-4);
  EXPECT_NEAR(PRHO15(0, 278.105, 0), 632.35, 1e-4);
  expect_none();
  EXPECT_NEAR(PRHO15(0, 190, 0), 732.71, 1e-4);
  expect_one(kLiquid, 2, 1, "PRHO15");
  EXPECT_NEAR(PRHO15(0, 362.905, 0), 482.83, 1e-4);
  expect_one(kLiquid, 2, 1, "PRHO15");
  EXPECT_NEAR(PRHO02(0, 0, 600), 0.0048, 1e-9);
  expect_one(kVapour, 2, 1, "PRHO02");
  EXPECT_NEAR(PRHO02(0, 0, 10999616), 63.4171, 1e-5);
  expect_one(kVapour, 2, 1, "PRHO02");
  EXPECT_NEAR(PRHO02(0, 0, kNaN), 63.4171, 1e-5);
  expect_one(kVapour, 2, 1, "PRHO02");
}

TEST_F(Density, WaterVapourLastInterval) {
  const auto& t = fluid_data::PRHO02;
  for (double p : {39222.0, 39400.0, 39615.0}) {
    EXPECT_NEAR(PRHO02(0, 0, p), test::lagrange3(38828, 394, at(t, 1, 97), at(t, 1, 98), at(t, 1, 99), p),
                1e-9)
        << p;
  }
  EXPECT_NEAR(PRHO02(0, 0, 39616), 0.2482, 1e-7);
  EXPECT_NEAR(PRHO02(0, 0, 40000), test::lagrange3(39616, 9600, at(t, 2, 0), at(t, 2, 1), at(t, 2, 2), 40000),
              1e-9);
  expect_none();
}

TEST_F(Density, AmmoniaVapourMessagesNameTheTemperature) {
  EXPECT_NEAR(PRHO16(0, -100, 273.15), 0.063, 1e-8);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text.size(), 500u);
  EXPECT_EQ(messages()[0].trimmed().size(), 84u);
  expect_one("Temperature too low for saturated vapour density of ammonia@Temperature =    -100.00", 2, 1,
             "PRHO16");
  EXPECT_NEAR(PRHO16(0, 150, 273.15), 197.996, 1e-4);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].trimmed().size(), 85u);
  expect_one("Temperature too high for saturated vapour density of ammonia@Temperature =     150.00", 2, 2,
             "PRHO16");
  PRHO16(0, kNaN, 273.15);
  expect_one("Temperature too high for saturated vapour density of ammonia@Temperature =        NaN", 2, 2,
             "PRHO16");
  PRHO16(0, -1e9, 0);
  expect_one("Temperature too low for saturated vapour density of ammonia@Temperature = **********", 2, 1,
             "PRHO16");
}

TEST_F(Density, R114LiquidIsLinear) {
  EXPECT_NEAR(PRHO11(0, 373.65, 0), 1273.81, 1e-4);
  EXPECT_NEAR(PRHO11(0, 200.95, 0), (1771.35f + at(fluid_data::PRHO11, 1, 1)) / 2, 1e-9);
  expect_none();
}

class LiquidDensity : public test::FluidTest {};

TEST_F(LiquidDensity, AtTheSaturationPressureTheSaturatedDensity) {
  const double ps = PSAT02(0, 0, 350);
  EXPECT_EQ(PROL01(ps, 0, 350, 0), PRHO01(0, 350, 0));
  const double pa = PSAT16(0, 0, 250);
  EXPECT_EQ(PROL15(0, 0, pa, 0, 250), PRHO15(0, 250, 0));
  EXPECT_DOUBLE_EQ(PRHOL(0.2, 2e6, 4e6, 2e6, 300, 400, 1e-3), 1000.0);
  // R502 ignores the pressure.
  EXPECT_EQ(PROL13(0, 0, 1e5, 0, 250), PROL13(0, 0, 3e6, 0, 250));
  EXPECT_EQ(PROL13(0, 0, 1e5, 0, 250), PRHO13(0, 250, 0));
  // Compressed liquid is denser, below saturation lighter.
  EXPECT_GT(PROL09(0, 0, 5e6, 0, 298.15), PRHO09(0, 298.15, 0));
  EXPECT_LT(PROL09(0, 0, 5e5, 0, 298.15), PRHO09(0, 298.15, 0));
  EXPECT_GT(PROL01(1e7, 0, 300, 0), PRHO01(0, 300, 0));
  expect_none();
}

// Liquid water from the triple point to the critical point of the saturation
// line, at pressures from saturation up to 20 MPa: density and
// compressibility finite and positive, the density between the saturated one
// and 5 % above it. The speed of sound of the pressure correction is held at
// its 475 K value above 475 K; below, the values are pinned as they were.
TEST_F(LiquidDensity, WaterFiniteAndPositiveUpToTheCriticalPoint) {
  constexpr int water = 2;
  struct Pinned {
    double t, p, rho, kappa;
  };
  const Pinned pinned[] = {
      {273.16, 1e5, 1000.1110005436765, 5.1300272418409968e-10},
      {293.15, 101325, 998.4704631610565, 4.5999381032306515e-10},
      {373.15, 5e6, 960.60503760254198, 4.3593104101641735e-10},
      {450, 2e7, 901.72717632538001, 6.2719859075892517e-10},
      {474.99, 1e7, 869.45171204681549, 9.5305684352205254e-10},
      {475, 3e6, 863.62454462871096, 9.628224975654577e-10},
  };
  for (const Pinned& c : pinned) {
    EXPECT_EQ(XRHO(c.p, c.t, 0, water, 0), c.rho) << c.t << " K " << c.p << " Pa";
    EXPECT_EQ(XKT(c.p, c.t, 0, water, 0), c.kappa) << c.t << " K " << c.p << " Pa";
  }
  // Continuous where the speed of sound is held.
  EXPECT_TRUE(test::near_rel(XKT(1e7, 475.001, 0, water, 0), XKT(1e7, 475, 0, water, 0), 1e-4));

  for (double t = 273.16; t <= 647.25; t += 0.5) {
    const double ps = PSAT02(0, 0, t);
    const double rho_s = PRHO01(0, t, 0);
    for (double p : {ps, ps + 1e5, 1e7, 2e7}) {
      if (p < ps) continue;
      const double rho = XRHO(p, t, 0, water, 0);
      const double kappa = XKT(p, t, 0, water, 0);
      ASSERT_TRUE(std::isfinite(rho) && std::isfinite(kappa)) << t << " K " << p << " Pa";
      EXPECT_GE(rho, rho_s) << t << " K " << p << " Pa";
      EXPECT_LE(rho, 1.05 * rho_s) << t << " K " << p << " Pa";
      EXPECT_GT(kappa, 0) << t << " K " << p << " Pa";
      EXPECT_LT(kappa, 1e-8) << t << " K " << p << " Pa";
      double drdh = kNaN, drdp = kNaN, rho_node = kNaN;
      XDRHO(0, water, 0, 0, p, 0, 0, t, drdh, drdp, rho_node);
      EXPECT_EQ(rho_node, rho);
      EXPECT_TRUE(std::isfinite(drdh) && std::isfinite(drdp)) << t << " K " << p << " Pa";
    }
  }
  clear_messages();  // the saturated density's range ends at 623.45 K

  // A reference equation of state gives 774.6 kg/m3 and about 1.76e-9 1/Pa.
  EXPECT_TRUE(test::near_rel(XRHO(9.781e6, 542.5, 0, water, 0), 774.6, 0.01));
  const double kappa = XKT(9.781e6, 542.5, 0, water, 0);
  EXPECT_GT(kappa, 0.5 * 1.76e-9);
  EXPECT_LT(kappa, 2 * 1.76e-9);
  expect_none();
}

// The five refrigerants of the compressed-liquid equation, with its
// constants (acentric factor, critical pressure and temperature).
struct Refrigerant {
  const char* name;
  int fluid;
  double omega, pc, tc;
};
constexpr Refrigerant kR11{"R11", 5, 0.1871, 4415000, 471.19};
constexpr Refrigerant kR114{"R114", 6, 0.2582, 3257000, 418.9};
constexpr Refrigerant kR12{"R12", 7, 0.1699, 4125000, 384.95};
constexpr Refrigerant kR21{"R21", 8, 0.2102, 5178000, 451.55};
constexpr Refrigerant kR22{"R22", 9, 0.2215, 4980000, 369.3};

// The Tait compressed-liquid density written out from its published form:
// rho_s / (1 - g ln((beta + p) / (beta + ps))), NaN where the logarithm
// has no real value.
double tait(const Refrigerant& f, double p, double ps, double tk, double rho_s) {
  const double s = std::cbrt(1 - tk / f.tc);
  const double e = std::exp(4.79594 + 0.250047 * f.omega + 1.14188 * f.omega * f.omega);
  const double beta =
      f.pc * (-1 - 9.070217 * s + 62.45326 * s * s - 135.1102 * s * s * s + e * s * s * s * s);
  const double g = 0.0861488 + 0.0344483 * f.omega;
  const double ratio = (beta + p) / (beta + ps);
  if (!(beta + p > 0 && beta + ps > 0)) return kNaN;
  return rho_s / (1 - g * std::log(ratio));
}

// Whether that density is a physical compressed or expanded liquid: within
// [rho_s, 1.2 rho_s] above the saturation pressure, [0.8 rho_s, rho_s] below.
bool physical(double rho, double rho_s, double p, double ps) {
  if (!(std::isfinite(rho) && rho > 0)) return false;
  return p > ps ? rho >= rho_s && rho <= 1.2 * rho_s : rho >= 0.8 * rho_s && rho <= rho_s;
}

class Refrigerants : public test::FluidTest {
 protected:
  Refrigerants() {
    cc::TABS() = 273.15;
    cc::PABS() = 0;
  }
  // The messages of PRHOL number 2 since the last clear; the others (the
  // saturation line near its critical point) are dropped.
  int fallback_warnings() {
    int n = 0;
    for (const test::Message& m : messages()) {
      if (m.routine != "PRHOL " || m.number != 2) continue;
      ++n;
      EXPECT_EQ(m.severity, 2);
      EXPECT_EQ(
          m.trimmed().rfind(
              "Liquid density correction not valid near the critical temperature@Saturated-liquid density used",
              0),
          0u)
          << m.trimmed();
    }
    clear_messages();
    return n;
  }
};

// Near the critical temperature the correction's logarithm turns negative
// and has a pole; there the liquid takes its saturated density with a
// WARNING, and its compressibility stays finite and not negative. Where the
// correction is physical it is used as it stands.
TEST_F(Refrigerants, LiquidDensityNearTheCriticalPoint) {
  struct Case {
    Refrigerant f;
    double t, p;   // degrees C, Pa (NaN for the saturation pressure + 0.5 MPa)
    int fallback;  // 1 the fallback must act, 0 it must not, -1 as the reference says
  };
  std::vector<Case> cases;
  for (const Refrigerant& f : {kR11, kR12, kR21, kR22, kR114})
    for (double below : {1.0, 3.0, 6.0}) cases.push_back({f, f.tc - 273.15 - below, kNaN, -1});
  // The pole: 1254.1, 58 % above the saturated liquid, and 1573.9.
  cases.push_back({kR22, 89.5, 5e6, 1});
  cases.push_back({kR22, 90.0, 5e6, 1});  // a negative ratio: NaN
  cases.push_back({kR22, 92.0, 5e6, 1});  // below the saturated liquid
  cases.push_back({kR12, 104.0, 5e6, -1});
  cases.push_back({kR21, 170.0, 6e6, 1});
  // R12 liquid at 100 C below its saturation pressure (about 3.3 MPa),
  // down to an absolute pressure of 0.
  for (double p : {0.0, 1e3, 1e5, 5e5, 1e6, 2e6, 3e6}) cases.push_back({kR12, 100.0, p, -1});

  int fallbacks = 0;
  for (const Case& c : cases) {
    const double tk = c.t + 273.15;
    const double ps = XPRESS(c.t, c.f.fluid, 0);
    const double p = std::isnan(c.p) ? ps + 5e5 : c.p;
    SCOPED_TRACE(std::string(c.f.name) + " " + std::to_string(c.t) + " C " + std::to_string(p) + " Pa");
    const double rho_s = XRHOS(p, c.t, 0.0, c.f.fluid, 0);
    const double rho_v = XRHOS(ps, c.t, 1.0, c.f.fluid, 0);
    clear_messages();

    const double rho = XRHO(p, c.t, 0.0, c.f.fluid, 0);
    const int warned = fallback_warnings();
    const double reference = tait(c.f, p, ps, tk, rho_s);
    const bool falls_back = !physical(reference, rho_s, p, ps);
    if (c.fallback >= 0) {
      EXPECT_EQ(falls_back, c.fallback == 1) << "reference " << reference;
    }
    ASSERT_TRUE(std::isfinite(rho)) << rho;
    EXPECT_GT(rho, rho_v);
    EXPECT_LE(rho, 1.2 * rho_s);
    if (falls_back) {
      ++fallbacks;
      EXPECT_EQ(warned, 1);
      EXPECT_TRUE(test::near_rel(rho, rho_s, 1e-15));
    } else {
      EXPECT_EQ(warned, 0);
      EXPECT_TRUE(test::near_rel(rho, reference, 1e-12));
    }

    const double kappa = XKT(p, c.t, 0.0, c.f.fluid, 0);
    EXPECT_TRUE(std::isfinite(kappa) && kappa >= 0) << kappa;
    if (falls_back) {
      EXPECT_EQ(kappa, 0.0);
    }
    clear_messages();
  }
  EXPECT_GE(fallbacks, 8);
}

// Where the density correction is dropped the density is not continuous:
// a compressibility step across that edge would make the liquid expand
// under pressure; it is 0 there, as on the dropped side. The edge below the saturation pressure of R12 at 100
// C, found by bisection on the reference, and a step from just below it.
TEST_F(Refrigerants, CompressibilityAcrossTheEdgeOfTheCorrection) {
  const double t = 100.0, tk = 373.15;
  const double ps = XPRESS(t, kR12.fluid, 0);
  const double rho_s = XRHOS(ps, t, 0.0, kR12.fluid, 0);
  double lo = 1e3, hi = ps;  // dropped at lo, used at hi
  ASSERT_FALSE(physical(tait(kR12, lo, ps, tk, rho_s), rho_s, lo, ps));
  ASSERT_TRUE(physical(tait(kR12, 0.999 * ps, ps, tk, rho_s), rho_s, 0.999 * ps, ps));
  for (int k = 0; k < 60; ++k) {
    const double mid = 0.5 * (lo + hi);
    (physical(tait(kR12, mid, ps, tk, rho_s), rho_s, mid, ps) ? hi : lo) = mid;
  }
  const double p = lo * (1 - 2e-4);  // its step of 0.1 % passes the edge
  ASSERT_TRUE(physical(tait(kR12, 1.001 * p, ps, tk, rho_s), rho_s, 1.001 * p, ps));
  EXPECT_EQ(XKT(p, t, 0.0, kR12.fluid, 0), 0.0);
  EXPECT_EQ(fallback_warnings(), 1);
}

// Away from the critical point the densities and compressibilities are
// those the correction always gave.
TEST_F(Refrigerants, UnchangedAwayFromTheCriticalPoint) {
  struct Pinned {
    Refrigerant f;
    double t, p, rho, kappa;
  };
  const Pinned pinned[] = {
      {kR11, 50.0, 1e6, 1419.8024386710422, 2.741976553102229e-09},
      {kR12, 100.0, 4e6, 1078.9429622397311, 6.5698310082978865e-08},
      {kR21, 20.0, 1e5, 1372.5158626513546, 1.9024897465641267e-09},
      {kR22, 20.0, 2e6, 1214.4255825725527, 4.2410744466367303e-09},
      {kR114, 0.0, 5e5, 1610.7637892719044, 2.7179750263166166e-09},
  };
  for (const Pinned& c : pinned) {
    SCOPED_TRACE(c.f.name);
    EXPECT_EQ(XRHO(c.p, c.t, 0.0, c.f.fluid, 0), c.rho);
    EXPECT_EQ(XKT(c.p, c.t, 0.0, c.f.fluid, 0), c.kappa);
  }
  EXPECT_EQ(fallback_warnings(), 0);
}

// R502 has no compressed-liquid equation: its liquid density is the
// saturated-liquid density at the temperature, at every pressure. So its
// liquid compressibility, a difference of that density over pressure, is 0
// everywhere, and PRHOL, never called, has no correction to drop near the
// critical temperature (355.31 K on its saturation line). The one message
// there is the liquid density table's own range end at 355.064 K.
TEST_F(Refrigerants, R502LiquidIsItsSaturatedLiquidAtEveryPressure) {
  constexpr int kR502 = 10;
  constexpr double kTc = 355.31 - 273.15;
  struct Point {
    double t, p;  // degrees C, Pa (NaN for the saturation pressure + 0.5 MPa)
  };
  const Point points[] = {{kTc - 1, kNaN}, {kTc - 3, kNaN}, {kTc - 6, kNaN}, {kTc - 1, 5e6},
                          {kTc - 6, 1e6},  {20.0, 2e6},     {-40.0, 1e5},    {-40.0, 0.0}};
  for (const Point& c : points) {
    const double ps = XPRESS(c.t, kR502, 0);
    const double p = std::isnan(c.p) ? ps + 5e5 : c.p;
    SCOPED_TRACE(std::to_string(c.t) + " C " + std::to_string(p) + " Pa");
    clear_messages();
    const double rho = XRHO(p, c.t, 0.0, kR502, 0);
    EXPECT_EQ(rho, PRHO13(0, c.t, 273.15));
    EXPECT_EQ(rho, XRHOS(ps, c.t, 0.0, kR502, 0));
    EXPECT_EQ(XKT(p, c.t, 0.0, kR502, 0), 0.0);
    expect_none();
  }
  const double t = 355.2 - 273.15;
  EXPECT_EQ(XRHO(5e6, t, 0.0, kR502, 0), 643.82f);
  expect_one("Temperature out of range for liquid density function@", 2, 1, "PRHO13");
}

TEST_F(LiquidDensity, MessagesInTheOrderOfTheCalls) {
  EXPECT_NEAR(PROL03(0, 0, 1e6, 0, 480), 690.39, 1e-4);
  ASSERT_EQ(messages().size(), 3u);
  EXPECT_EQ(messages()[0].routine, "PSAT04");
  EXPECT_EQ(messages()[0].number, 2);
  EXPECT_EQ(messages()[0].severity, 1);
  EXPECT_EQ(messages()[1].routine, "PRHO03");
  const test::Message prhol = messages()[2];
  EXPECT_EQ(prhol.text.size(), 255u);
  EXPECT_EQ(prhol.trimmed().size(), 157u);
  clear_messages();
  ASSERT_EQ(
      prhol.trimmed(),
      "Temperature greater than critical temperature@Temperature too high for calculation of liquid density. Temperature =    480.00 . Critical temperature assumed.");
  EXPECT_EQ(prhol.severity, 2);
  EXPECT_EQ(prhol.number, 1);
  EXPECT_EQ(prhol.routine, "PRHOL ");

  // Between Tc of the equation and the end of the table: the saturated
  // density with the equation's WARNING only.
  EXPECT_EQ(PROL05(0, 0, 1e6, 0, 384.96), PRHO05(0, 384.96, 0));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].routine, "PRHOL ");
  clear_messages();

  // Ammonia: PSAT16, PRHO15, PKT15.
  PROL15(0, 0, 1e6, 0, 420);
  ASSERT_EQ(messages().size(), 3u);
  EXPECT_EQ(messages()[0].routine, "PSAT16");
  EXPECT_EQ(messages()[1].routine, "PRHO15");
  EXPECT_EQ(messages()[2].routine, "PKT15 ");
}

}  // namespace
}  // namespace tnet
