// The Martin-Hou vapour specific heat: its steps after the density, its
// value through PCP10, the agreement of its SI coefficient sets with the
// engineering-unit sets of the vapour density, and its FATAL message; the
// ammonia vapour density and its calls.
#include "fluids/properties/martin_hou_cp.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "diagnostics/messages.hpp"
#include "fixture.hpp"
#include "fluids/properties/correlations.hpp"
#include "fluids/properties/properties.hpp"
#include "store/control_constants.hpp"
#include "wrapper_log.hpp"

namespace tnet {
namespace {

class MartinHou : public test::FluidTest {
 protected:
  MartinHou() {
    cc::TABS() = 0;
    cc::PABS() = 0;
  }
};

TEST_F(MartinHou, StepsAfterTheDensity) {
  // R11 at 300 K, where the vapour density is 5.797 kg/m3.
  const martin_hou::Heats h = martin_hou::heats(martin_hou::kR11, 1 / 5.797, 300);
  EXPECT_NEAR(h.cv0, 512.756, 5e-4);
  EXPECT_NEAR(h.cv, 521.394, 5e-4);
  EXPECT_NEAR(h.cp, 594.377, 5e-4);
}

TEST_F(MartinHou, R22ThroughItsRoutine) {
  EXPECT_NEAR(PCP10(100000, 298.15, 0), 654.8, 0.05);
  // At low pressure cp - cv tends to the gas constant.
  const martin_hou::Heats h = martin_hou::heats(martin_hou::kR22, 1e3, 298.15);
  EXPECT_NEAR(h.cp - h.cv, martin_hou::kR22.R, 0.01);
  expect_none();
}

TEST_F(MartinHou, RoutinesPassTheirFluidAndNode) {
  struct Case {
    double (*f)(double, double, int);
    std::string wrapper;
  };
  for (const Case& c : std::vector<Case>{
           {PCP04, "QP0505"}, {PCP06, "QP0705"}, {PCP10, "QP0905"}, {PCP12, "QP0605"}, {PCP14, "QP1005"}}) {
    test::WrapperLog log;
    EXPECT_GT(c.f(1e5, 330, 17), 0);
    ASSERT_EQ(log.calls().size(), 1u);
    EXPECT_EQ(log.calls()[0].name, c.wrapper);
    EXPECT_EQ(log.calls()[0].X, 1.0);
    EXPECT_EQ(log.calls()[0].NODE, 17);
  }
  expect_none();
}

// The SI sets against the engineering-unit sets (psia, ft3/lb, R),
// converted exactly here: both equations give the same pressure on the
// vapour branch of every isotherm.
struct English {
  std::array<double, 4> a, b, c;
  double k, r, tc, bv;
};

// The sets of the vapour density, as written.
const English kEnglishR11{{-3.126759, -0.025341, 0.001687277, -2.35893e-05},
                          {0.001318523, 4.875121e-05, -1.805062e-06, 2.448303e-08},
                          {-35.76999, 1.220367, 0, -0.0001478379},
                          4.5,
                          0.078117,
                          848.07,
                          0.0019};
const English kEnglishR12{{-3.409727, 0.060239445, -0.000548737, 0},
                          {0.0015943485, -1.8796185e-05, 0, 3.468834e-09},
                          {-56.762768, 1.3113991, 0, -2.5439067e-05},
                          5.475,
                          0.088734,
                          693.3,
                          0.006509389};
const English kEnglishR22{{-4.353547, -0.017464, 0.002310142, -3.724044e-05},
                          {0.002407252, 7.62789e-05, -3.605723e-06, 5.355465e-08},
                          {-44.066868, 1.483763, 0, -0.0001845051},
                          4.2,
                          0.124098,
                          664.5,
                          0.002};
const English kEnglishR114{{-2.3856704, 0.034055687, -0.0003857481, 1.6017659e-06},
                           {0.0010801207, -5.3336494e-06, 0, 6.263241e-10},
                           {-6.564365, 0.16366057, 0, -1.0165314e-05},
                           3,
                           0.062780805,
                           753.95,
                           0.005914907};
const English kEnglishR502{{-3.2613344, 0.034866747, -0.00085765676, 8.836897e-06},
                           {0.0020576287, -8.6791315e-06, 7.024055e-07, -7.916809e-09},
                           {-24.24879, 0.3327478, 0.022412367, -0.0003716723},
                           4.2,
                           0.096125,
                           639.56,
                           0.00167};

constexpr double kPsi = 6894.757293168;                             // Pa
constexpr double kCubicFootPerPound = 0.028316846592 / 0.45359237;  // m3/kg

double english_pressure(const English& s, double v, double tk) {
  const double tr = tk * 1.8, vf = v / kCubicFootPerPound;
  const double d = vf - s.bv, e = std::exp(-s.k * tr / s.tc);
  double p = s.r * tr / d, dn = d;
  for (std::size_t n = 0; n < 4; ++n) {
    dn *= d;
    p += (s.a[n] + s.b[n] * tr + s.c[n] * e) / dn;
  }
  return p * kPsi;
}

double si_pressure(const MartinHouCp& s, double v, double tk) {
  const double y = 1 / (v - s.b), e = std::exp(-s.k * tk / s.Tc);
  return s.R * tk * y + (s.A2 + s.B2 * tk + s.C2 * e) * std::pow(y, 2) +
         (s.A3 + s.B3 * tk + s.C3 * e) * std::pow(y, 3) + (s.A4 + s.B4 * tk + s.C4 * e) * std::pow(y, 4) +
         (s.A5 + s.B5 * tk + s.C5 * e) * std::pow(y, 5);
}

// The largest relative difference over isotherms from 220 to 490 K, from
// 0.5 kg/m3 up to 200 kg/m3 or the top of the vapour branch (where the
// pressure stops rising with density).
double worst_difference(const MartinHouCp& si, const English& en) {
  double worst = 0;
  for (double tk = 220; tk <= 490; tk += 10) {
    double last = 0;
    for (double rho = 0.5; rho <= 200; rho += 0.5) {
      const double p = english_pressure(en, 1 / rho, tk);
      if (p <= last) break;
      last = p;
      worst = std::max(worst, std::abs(si_pressure(si, 1 / rho, tk) / p - 1));
    }
  }
  return worst;
}

TEST_F(MartinHou, SiSetsAgreeWithTheEngineeringSets) {
  const std::vector<std::pair<const MartinHouCp&, const English&>> sets = {{martin_hou::kR11, kEnglishR11},
                                                                           {martin_hou::kR12, kEnglishR12},
                                                                           {martin_hou::kR22, kEnglishR22},
                                                                           {martin_hou::kR114, kEnglishR114},
                                                                           {martin_hou::kR502, kEnglishR502}};
  for (const auto& [si, en] : sets) EXPECT_LT(worst_difference(si, en), 5e-5) << si.Tc;
  // The printed R502 B5 (positive) and R114 Tc (418.68111) fail the check.
  MartinHouCp r502 = martin_hou::kR502;
  r502.B5 = 9.31606e-11;
  EXPECT_GT(worst_difference(r502, kEnglishR502), 5e-3);
  MartinHouCp r114 = martin_hou::kR114;
  r114.Tc = 418.68111;
  EXPECT_GT(worst_difference(r114, kEnglishR114), 1e-4);
}

TEST_F(MartinHou, VolumeAtTheCoVolumeEndsTheRun) {
  const double v = 1 / XRHO(1e5, 298.15, 1.0, 9, 0);
  MartinHouCp set = martin_hou::kR22;
  set.b = v;
  EXPECT_THROW(CPMAHO(1e5, 298.15, 9, 0, set), test::RunEnded);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text.size(), 500u);
  expect_one(
      "Problem in Cp calculation@Pressure( =   1.0000E+05) and/or temperature( =   2.9815E+02) out of range in Cp calculation for R22",
      4, 1, "PCP04 ");
}

class AmmoniaVapour : public MartinHou {};

TEST_F(AmmoniaVapour, VirialAloneAwayFromSaturation) {
  const double p = 2e5, t = 300;  // saturated at about 254 K
  test::WrapperLog log;
  const double rho = PROS16(0, 0, p, 0, t);
  EXPECT_EQ(log.names(), std::vector<std::string>{"QP0132"});
  EXPECT_DOUBLE_EQ(rho, 17.03f / (PB16(0, t, 0) + 8314.4f * t / p));
  expect_none();
}

TEST_F(AmmoniaVapour, MeetsTheSaturatedDensityAtSaturation) {
  for (double p : {5e4, 2e5, 1e6, 4e6}) {
    const double ts = XTEMPS(p, 1, 0);
    const double saturated = XRHOS(p, ts, 1.0, 1, 0);
    test::WrapperLog log;
    EXPECT_TRUE(test::near_rel(PROS16(0, 0, p, 0, ts), saturated, 1e-12)) << p;
    EXPECT_EQ(log.names(), (std::vector<std::string>{"QP0132", "QP0104"}));
    // Continuous across the edge of the band, where the weight is 0.
    const double band = p * 0.6f / 100000 + 5;
    EXPECT_TRUE(
        test::near_rel(PROS16(0, 0, p, 0, ts + band * (1 - 1e-9)), PROS16(0, 0, p, 0, ts + band), 1e-7));
  }
  expect_none();
}

TEST_F(AmmoniaVapour, CallOrder) {
  // Below the range of the saturation temperature table (10 kPa) XTEMPS
  // warns and gives 201.94 K; the virial table reads from 195 K.
  std::vector<std::string> events;
  set_wrapper_observer([&](int f, int c, double, double, double, double, int, int) {
    events.push_back("QP" + std::to_string(f * 100 + c));
  });
  set_message_observer([&](std::string_view, int, int number, std::string_view routine) {
    events.push_back(std::string(routine) + std::to_string(number));
  });
  PROS16(0, 0, 8000, 0, 198);  // near the saturation line
  EXPECT_EQ(events, (std::vector<std::string>{"QP132", "PTS16 1", "QP104"}));
  events.clear();
  PROS16(0, 0, 8000, 0, 190);  // away from it, below the virial table
  EXPECT_EQ(events, (std::vector<std::string>{"QP132", "PTS16 1", "PB16  1"}));
  set_wrapper_observer({});
}

}  // namespace
}  // namespace tnet
