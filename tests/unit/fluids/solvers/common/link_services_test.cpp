// The shared link services: the Fanning factor at the regime boundaries,
// the relative flow change, a node's mass balance without one link, and the
// volume changes of the fluid nodes.
#include "fluids/solvers/common/link_services.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/fluid_harness.hpp"

namespace tnet {
namespace {

// The rough-wall turbulent factor written out from its formula.
double turbulent_at(double re, double eps, double d) {
  const double t = std::log10(re / 5.02) + eps * re / (d * 18.57);
  const double u = t <= 2.0 ? 0.057 : t <= 10.0 ? 0.044 : t <= 20.0 ? 0.029 : 0.018;
  const double g = std::log10(re / (5.02 * t)) + u;
  return 1.0 / (16.0 * g * g);
}

// With A = D = viscosity = 1 the Reynolds number is |M|.
double factor_at(double re, double eps = 1.0e-5) {
  double f = -1.0;
  FLFRLS(1.0, 1.0, re, eps, 1.0, f);
  return f;
}

TEST(Flfrls, RegimeBoundaries) {
  const double f4000 = turbulent_at(4000.0, 1.0e-5, 1.0);
  EXPECT_DOUBLE_EQ(factor_at(1999.0), 16.0 / 1999.0);
  EXPECT_DOUBLE_EQ(factor_at(2000.0), 0.008);
  EXPECT_DOUBLE_EQ(factor_at(3000.0), 0.5 * (0.008 + f4000));
  EXPECT_DOUBLE_EQ(factor_at(4000.0), f4000);
  EXPECT_DOUBLE_EQ(factor_at(-4000.0), f4000);  // the flow's direction does not count
  EXPECT_DOUBLE_EQ(factor_at(25000.0), turbulent_at(25000.0, 1.0e-5, 1.0));
  EXPECT_GT(f4000, 0.008);
}

TEST(Flfrls, SmoothWallAndNoFlow) {
  EXPECT_EQ(factor_at(500.0, 0.0), 0.0);
  EXPECT_EQ(factor_at(50000.0, 0.0), 0.0);
  double f = 0.123;
  FLFRLS(1.0, 1.0, 0.0, 1.0e-5, 1.0, f);
  EXPECT_EQ(f, 0.123);  // no flow leaves the factor as it was
  FLFRLS(1.0, 1.0, 1.0e-38, 1.0e-5, 1.0, f);
  EXPECT_EQ(f, 0.123);
}

TEST(Flfrls, RoughnessParameterAtTwoTakesTheFirstBand) {
  // t = log10(Re / 5.02) + eps Re / (18.57 D) is above 2.9 at Re 4000 for a
  // real roughness, so t = 2 needs a negative one: find the eps that gives
  // exactly 2, and the next one up.
  const double re = 4000.0;
  auto t_of = [&](double eps) { return std::log10(re / 5.02) + eps * re / (1.0 * 18.57); };
  double eps = (2.0 - std::log10(re / 5.02)) * 18.57 / re;
  for (int i = 0; i < 64 && t_of(eps) != 2.0; ++i) eps = std::nextafter(eps, t_of(eps) < 2.0 ? 1.0 : -1.0);
  ASSERT_EQ(t_of(eps), 2.0);
  const double at_two = 1.0 / (16.0 * std::pow(std::log10(re / (5.02 * 2.0)) + 0.057, 2));
  EXPECT_DOUBLE_EQ(factor_at(re, eps), at_two);
  double above = eps;
  while (t_of(above) <= 2.0) above = std::nextafter(above, 1.0);
  const double next_band = 1.0 / (16.0 * std::pow(std::log10(re / (5.02 * t_of(above))) + 0.044, 2));
  EXPECT_DOUBLE_EQ(factor_at(re, above), next_band);
}

TEST(Mfchk, RelativeChangeAndItsLink) {
  struct Case {
    double mnew, m, relxmc_in;
    double relxmc;
    int nrlxmc;
  };
  const double minflo = 1.0e-3;
  const std::vector<Case> cases = {
      {1.5, 1.0, 0.0, 0.5, 7},         // relative to the old flow
      {2.0, 1.0e-4, 0.0, 0.99995, 7},  // old flow at most MINFLO: relative to the new
      {1.0e-4, 1.0e-3, 0.0, 0.0, 0},   // both at most MINFLO: no change counted
      {0.0, 2.0, 0.0, 1.0, 7},         // a closed link
      {1.1, 1.0, 0.5, 0.5, 3},         // not the largest: nothing recorded
      {0.5, 1.0, 0.5, 0.5, 3},         // equal: the earlier link stays
  };
  for (const Case& c : cases) {
    double relxmc = c.relxmc_in;
    int nrlxmc = c.relxmc_in > 0.0 ? 3 : 0;
    MFCHK(7, minflo, c.mnew, c.m, nrlxmc, relxmc);
    EXPECT_NEAR(relxmc, c.relxmc, 1e-12) << c.mnew << " from " << c.m;
    EXPECT_EQ(nrlxmc, c.nrlxmc) << c.mnew << " from " << c.m;
  }
}

class NodeBalance : public test::FluidLoopTest {};

TEST_F(NodeBalance, MfconsCountsTheOtherActiveLinksAndTheSource) {
  mdb::Model m("BAL");
  for (int n = 1; n <= 4; ++n) m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0));
  m.main().link(1, 2, 0.3);                // into 2
  m.main().link(2, 3, 0.1);                // out of 2
  m.main().link(4, 2, 0.05).status = 'I';  // inactive: not counted
  m.main().link(2, 4, -0.02);              // out of 2 with a negative flow: an inflow
  load_fluid(m);
  ModelStore& s = store();
  const int n2 = fluid(2);
  s.FMSOR(n2) = 0.004;
  auto mfcons = [&](int k) { return MFCONS(s.FCSEQ, s.FCSP, s.FNPAIR, s.FLST, s.FMFLO, s.FMSOR, k, n2); };
  EXPECT_NEAR(mfcons(link(1, 2)), 0.004 - 0.1 + 0.02, 1e-15);
  EXPECT_NEAR(mfcons(link(2, 3)), 0.004 + 0.3 + 0.02, 1e-15);
  EXPECT_NEAR(mfcons(link(4, 2)), 0.004 + 0.3 - 0.1 + 0.02, 1e-15);
  // At an end node: its only other link.
  EXPECT_NEAR(MFCONS(s.FCSEQ, s.FCSP, s.FNPAIR, s.FLST, s.FMFLO, s.FMSOR, 0, fluid(3)), 0.1, 1e-15);
}

// Five nodes with length 2, area 0.5, diameter 0.8, volume 1 and a
// pressure of 100; each case changes one thing.
class Volumes : public test::FluidLoopTest {
 protected:
  void SetUp() override {
    mdb::Model m("VOL");
    for (int n = 1; n <= 5; ++n) {
      mdb::FluidNode f = test::fluid_node("WATER", 100.0, 20.0);
      f.FL = 2.0;
      f.FLA = 0.5;
      f.FD = 0.8;
      f.VOL = 1.0;
      m.main().fnode(n, f);
    }
    load_fluid(m);
    ModelStore& s = store();
    for (int i = 1; i <= 5; ++i) s.FVCF(i) = 'A';
    s.FVCF(3) = 'L';
    s.FVCF(4) = 'N';
    s.FLEN(5) = 0.0;
  }
};

TEST_F(Volumes, CvolspFollowsTheCompliance) {
  ModelStore& s = store();
  for (int i = 1; i <= 5; ++i) s.FCMP(i) = 1.0e-4;
  s.FCMP(2) = 0.0;
  std::vector<double> pnew(5, 200.0), volrat(5, 0.25);
  CVOLSP(s.FCMP, 5, Span1<const double>(pnew.data(), 5), s.FPRESS, 1, 0.5, s.FVCF,
         Span1<double>(volrat.data(), 5), s.FDIA, s.FLEN, s.FLAF, s.FVOL);
  // "A": volume +1 %, area +1 %, diameter x sqrt(1.01).
  EXPECT_DOUBLE_EQ(s.FVOL(1), 1.01);
  EXPECT_DOUBLE_EQ(s.FLAF(1), 0.505);
  EXPECT_DOUBLE_EQ(s.FDIA(1), 0.8 * std::sqrt(1.01));
  EXPECT_DOUBLE_EQ(s.FLEN(1), 2.0);
  EXPECT_DOUBLE_EQ(volrat[0], 0.25 + 0.01 / 0.5);
  // No compliance: nothing changes but the area, which is volume / length.
  EXPECT_EQ(s.FVOL(2), 1.0);
  EXPECT_EQ(s.FLAF(2), 0.5);
  EXPECT_EQ(s.FDIA(2), 0.8);
  EXPECT_EQ(volrat[1], 0.25);
  // "L": the length follows, the area stays.
  EXPECT_DOUBLE_EQ(s.FLEN(3), 1.01 / 0.5);
  EXPECT_EQ(s.FLAF(3), 0.5);
  EXPECT_EQ(s.FDIA(3), 0.8);
  // Any other flag, or "A" at zero length: the volume alone.
  for (int i : {4, 5}) {
    EXPECT_DOUBLE_EQ(s.FVOL(i), 1.01);
    EXPECT_EQ(s.FLAF(i), 0.5);
    EXPECT_EQ(s.FDIA(i), 0.8);
  }

  // Switch 0 (start-up solution): no volume rate.
  CVOLSP(s.FCMP, 5, Span1<const double>(pnew.data(), 5), s.FPRESS, 0, 0.5, s.FVCF,
         Span1<double>(volrat.data(), 5), s.FDIA, s.FLEN, s.FLAF, s.FVOL);
  EXPECT_DOUBLE_EQ(volrat[0], 0.25 + 0.01 / 0.5);
}

TEST_F(Volumes, CvolstAppliesThePrescribedRate) {
  ModelStore& s = store();
  for (int i = 1; i <= 5; ++i) s.FVDT(i) = 0.02;
  std::vector<double> volrat(5, 9.0);
  CVOLST(5, 5, 0.5, s.FVDT, s.FVCF, s.FDIA, s.FLEN, s.FLAF, s.FVOL, Span1<double>(volrat.data(), 5));
  EXPECT_DOUBLE_EQ(s.FVOL(1), 1.01);
  EXPECT_DOUBLE_EQ(s.FLAF(1), 0.505);
  EXPECT_DOUBLE_EQ(s.FDIA(1), 0.8 * std::sqrt(1.01));
  EXPECT_DOUBLE_EQ(s.FLEN(3), 1.01 / 0.5);
  EXPECT_EQ(s.FDIA(5), 0.8);
  for (double v : volrat) EXPECT_EQ(v, 0.02);
}

}  // namespace
}  // namespace tnet
