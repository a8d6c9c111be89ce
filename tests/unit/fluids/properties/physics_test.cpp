// The property functions against independent physics (tier B) and against
// their own consistency (tier C), through the routing in the user's scales
// (degrees Celsius, gauge pressure).
//
// Tier B: water, ammonia and air against python3-iapws (the reference file
// written by tools/fluidgen), the refrigerants against published values.
// For the closed forms (saturation pressures, air, water vapour, liquid
// water's compressibility, surface tensions) this is independent physics;
// water's and ammonia's tables were built from the same python3-iapws, so
// there it checks the routing, the interpolation and the pinning of the
// tables to their stated values. Enthalpies are compared as latent heats,
// as reference states differ; no state lies within 15 K of a critical
// point.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "fluids/properties/properties.hpp"
#include "store/control_constants.hpp"

namespace tnet {
namespace {

constexpr int kAmmonia = 1, kWater = 2, kAir = 3, kR11 = 5, kR114 = 6, kR12 = 7, kR21 = 8, kR22 = 9,
              kR502 = 10;

// Tolerances of tier B.
constexpr double kPressure = 0.01, kDensity = 0.02, kLatent = 0.02, kSpecificHeat = 0.03, kTransport = 0.06;

std::map<std::string, double> read_reference() {
  std::ifstream in(std::string(TNET_FIXTURES_DIR) + "/fluids/iapws_reference.txt");
  std::map<std::string, double> values;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    double value;
    if (fields >> name >> value) values[name] = value;
  }
  return values;
}

class Physics : public test::FluidTest {
 protected:
  Physics() {
    cc::TABS() = 273.15;
    cc::PABS() = 101325;
  }
  // The saturated state at tk kelvins: the user-scale temperature and the
  // saturation pressure (user scale) that the routing gives for it.
  struct Saturated {
    double t, p;
  };
  static Saturated saturated(int fluid, double tk) {
    const double t = tk - 273.15;
    return {t, XPRESS(t, fluid, 0)};
  }
  static double absolute_pressure(double p) { return p + 101325; }
  static double latent_heat(int fluid, const Saturated& s) {
    return XENTHS(s.p, s.t, 1, fluid, 0) - XENTHS(s.p, s.t, 0, fluid, 0);
  }
};

using TierB = Physics;

TEST_F(TierB, WaterAndAmmoniaAgainstTheReference) {
  const std::map<std::string, double> ref = read_reference();
  ASSERT_FALSE(ref.empty());
  auto want = [&](const std::string& name) {
    const auto it = ref.find(name);
    EXPECT_NE(it, ref.end()) << name;
    return it == ref.end() ? 0.0 : it->second;
  };
  struct State {
    std::string prefix;
    int fluid;
    double tk;
    double cp_tolerance;
  };
  // Ammonia's liquid specific heat table is pinned to a stated 4841.28
  // J/(kg K) at its triple point, about 15 % above the equation of state;
  // the correction still lifts it 4.4 % at 239.82 K.
  for (const State& s : std::vector<State>{{"water.sat.298.15.", kWater, 298.15, kSpecificHeat},
                                           {"water.sat.373.15.", kWater, 373.15, kSpecificHeat},
                                           {"ammonia.sat.239.82.", kAmmonia, 239.82, 0.05},
                                           {"ammonia.sat.298.15.", kAmmonia, 298.15, kSpecificHeat}}) {
    SCOPED_TRACE(s.prefix);
    const Saturated st = saturated(s.fluid, s.tk);
    EXPECT_TRUE(test::near_rel(absolute_pressure(st.p), want(s.prefix + "psat"), kPressure));
    EXPECT_TRUE(test::near_rel(XRHOS(st.p, st.t, 0, s.fluid, 0), want(s.prefix + "rho_liquid"), kDensity));
    EXPECT_TRUE(test::near_rel(XRHOS(st.p, st.t, 1, s.fluid, 0), want(s.prefix + "rho_vapour"), kDensity));
    EXPECT_TRUE(test::near_rel(latent_heat(s.fluid, st), want(s.prefix + "latent_heat"), kLatent));
    EXPECT_TRUE(
        test::near_rel(XCPS(st.p, st.t, 0, s.fluid, 0), want(s.prefix + "cp_liquid"), s.cp_tolerance));
    EXPECT_TRUE(test::near_rel(XSIGS(st.p, st.t, s.fluid, 0), want(s.prefix + "sigma"), kSpecificHeat));
    if (s.fluid == kWater) {
      EXPECT_TRUE(test::near_rel(XCONDS(st.p, st.t, 0, s.fluid, 0), want(s.prefix + "k_liquid"), kTransport));
      EXPECT_TRUE(
          test::near_rel(XVISCS(st.p, st.t, 0, s.fluid, 0), want(s.prefix + "mu_liquid"), kTransport));
    }
  }
  const Saturated boiling = saturated(kWater, 373.15);
  EXPECT_TRUE(test::near_rel(XCONDS(boiling.p, boiling.t, 1, kWater, 0), want("water.sat.373.15.k_vapour"),
                             kTransport));
  EXPECT_TRUE(test::near_rel(XVISCS(boiling.p, boiling.t, 1, kWater, 0), want("water.sat.373.15.mu_vapour"),
                             kTransport));
  EXPECT_TRUE(test::near_rel(XRHO(1e6 - 101325, 200, 1, kWater, 0), want("water.vapour.1e6Pa.473.15K.rho"),
                             kDensity));
  EXPECT_TRUE(
      test::near_rel(XRHO(1e7 - 101325, 25, 0, kWater, 0), want("water.liquid.1e7Pa.298.15K.rho"), kDensity));
  expect_none();
}

TEST_F(TierB, AirAgainstTheReference) {
  const std::map<std::string, double> ref = read_reference();
  for (double tk : {300.0, 400.0}) {
    const std::string prefix = "air.101325Pa." + std::to_string(static_cast<int>(tk)) + "K.";
    SCOPED_TRACE(prefix);
    const double t = tk - 273.15;
    EXPECT_TRUE(test::near_rel(XRHO(0, t, 1, kAir, 0), ref.at(prefix + "rho"), kDensity));
    EXPECT_TRUE(test::near_rel(XCP(0, t, 1, kAir, 0), ref.at(prefix + "cp"), kSpecificHeat));
    EXPECT_TRUE(test::near_rel(XCOND(0, t, 1, kAir, 0), ref.at(prefix + "k"), kTransport));
    EXPECT_TRUE(test::near_rel(XVISC(0, t, 1, kAir, 0), ref.at(prefix + "mu"), kTransport));
  }
  expect_none();
}

TEST_F(TierB, R22AgainstPublishedValues) {
  struct Row {
    double tk, psat, rho_l, rho_v, latent;  // kPa, kg/m3, kJ/kg (0: not checked)
  };
  for (const Row& r : std::vector<Row>{{233.15, 105.2, 1407, 4.87, 233.3},
                                       {273.15, 498.1, 1282, 21.3, 204.8},
                                       {298.15, 1044, 1191, 44.2, 0}}) {
    SCOPED_TRACE(r.tk);
    const Saturated s = saturated(kR22, r.tk);
    EXPECT_TRUE(test::near_rel(absolute_pressure(s.p), r.psat * 1e3, kPressure));
    EXPECT_TRUE(test::near_rel(XRHOS(s.p, s.t, 0, kR22, 0), r.rho_l, kDensity));
    EXPECT_TRUE(test::near_rel(XRHOS(s.p, s.t, 1, kR22, 0), r.rho_v, kDensity));
    if (r.latent > 0) {
      EXPECT_TRUE(test::near_rel(latent_heat(kR22, s), r.latent * 1e3, kLatent));
    }
  }
  expect_none();
}

TEST_F(TierB, RefrigerantsBoilAtOneAtmosphere) {
  for (const auto& [fluid, tk] : std::vector<std::pair<int, double>>{
           {kR12, 243.4}, {kR11, 296.9}, {kR114, 276.7}, {kR21, 282.0}, {kR502, 227.8}}) {
    EXPECT_TRUE(test::near_rel(absolute_pressure(saturated(fluid, tk).p), 101325, kPressure)) << fluid;
    // And the saturation temperature of one atmosphere.
    EXPECT_NEAR(XTEMPS(0, fluid, 0) + 273.15, tk, 0.5) << fluid;
  }
  expect_none();
}

TEST_F(TierB, RefrigerantLiquidDensities) {
  // Compressed a little above saturation at 298.15 K.
  auto liquid = [](int fluid) {
    const double t = 25;
    return XRHO(XPRESS(t, fluid, 0) + 1e5, t, 0, fluid, 0);
  };
  EXPECT_TRUE(test::near_rel(liquid(kR11), 1476, 0.03));
  // The saturated-liquid tables of R12 and R114 are fits through their
  // stated values, which give 1408 and 1543 kg/m3 at 298.15 K, 7.4 % and
  // 6.0 % above the published 1311 and 1456: checked within 8 % here until
  // those tables change.
  EXPECT_TRUE(test::near_rel(liquid(kR12), 1311, 0.08));
  EXPECT_TRUE(test::near_rel(liquid(kR114), 1456, 0.08));
  expect_none();
}

// Tier C: the latent heat against the Clapeyron value T (1/rho_v -
// 1/rho_l) dPsat/dT, with dPsat/dT a central difference of XPRESS, within
// 1 % for the refrigerants (whose liquid enthalpies the generator built
// from that very latent heat: this checks the tables) and 2 % for water and
// ammonia. Temperatures inside every table's range and 30 K or more below
// the critical point.
using TierC = Physics;

TEST_F(TierC, LatentHeatsMeetClapeyron) {
  struct Range {
    int fluid;
    double first, last, tolerance;
  };
  for (const Range& r : std::vector<Range>{{kAmmonia, 210, 330, 0.02},
                                           {kWater, 280, 580, 0.02},
                                           {kR11, 240, 440, 0.01},
                                           {kR114, 240, 380, 0.01},
                                           {kR12, 210, 350, 0.01},
                                           {kR21, 230, 420, 0.01},
                                           {kR22, 220, 330, 0.01},
                                           {kR502, 210, 320, 0.01}}) {
    for (double tk = r.first; tk <= r.last; tk += 20) {
      SCOPED_TRACE(std::to_string(r.fluid) + " at " + std::to_string(tk));
      const Saturated s = saturated(r.fluid, tk);
      const double rho_l = XRHOS(s.p, s.t, 0, r.fluid, 0), rho_v = XRHOS(s.p, s.t, 1, r.fluid, 0);
      const double slope = (XPRESS(s.t + 0.05, r.fluid, 0) - XPRESS(s.t - 0.05, r.fluid, 0)) / 0.1;
      EXPECT_TRUE(test::near_rel(latent_heat(r.fluid, s), tk * (1 / rho_v - 1 / rho_l) * slope, r.tolerance));
    }
  }
  expect_none();
}

TEST_F(TierC, AmmoniaVapourDensityMeetsTheSaturatedDensity) {
  for (double tk : {220.0, 260.0, 300.0, 330.0}) {
    const Saturated s = saturated(kAmmonia, tk);
    const double ts = XTEMPS(s.p, kAmmonia, 0);
    EXPECT_TRUE(test::near_rel(XRHO(s.p, ts, 1, kAmmonia, 0), XRHOS(s.p, ts, 1, kAmmonia, 0), 1e-12)) << tk;
  }
  expect_none();
}

}  // namespace
}  // namespace tnet
