// Node conductance and energy sums against sums written out by hand for a
// small loaded model, and the advective conductance of the links.
#include "fluids/solvers/common/sums.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "fluids/properties/properties.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/fluid_harness.hpp"

namespace tnet {
namespace {

constexpr double kTabs = 273.15, kStefan = 5.67e-8;

// Thermal nodes 1 (30 C), 2 (50 C), 3 (80 C); water nodes 101 (10 C),
// 102 (20 C), 103 (60 C), 104 (70 C).
//   links: 101->102 flow 0.5 (into 102, FGM 10), 103->102 flow -0.2 (out of
//          102, FGM 20), 104->102 flow 0.3 switched off (FGM 40)
//   fluid 102: GL 5 to thermal 1, GL 7 to thermal 3, GL 11 to thermal 2
//          off, GR 1e-3 to thermal 2, GF 3 from thermal 1 (acts on 102),
//          GF 13 from 102 (acts on thermal 2), mass source 0.1 kg/s at 40 C
//   thermal 1: GL 2 and GR 2e-3 to thermal 2, GL 4 to thermal 3, GF 6 from
//          thermal 2 (acts on 1), GF 8 from 1 (acts on 3)
class Sums : public test::FluidLoopTest {
 protected:
  Sums() {
    mdb::Model m("SUMS");
    mdb::Submodel& top = m.main();
    top.node(1, {.T = 30.0});
    top.node(2, {.T = 50.0});
    top.node(3, {.T = 80.0});
    mdb::FluidNode f2 = test::fluid_node("WATER", 0.0, 20.0);
    f2.FM = 0.1;
    f2.FR = 40.0;
    top.fnode(101, test::fluid_node("WATER", 0.0, 10.0));
    top.fnode(102, f2);
    top.fnode(103, test::fluid_node("WATER", 0.0, 60.0));
    top.fnode(104, test::fluid_node("WATER", 0.0, 70.0));
    top.link(101, 102, 0.5);
    top.link(103, 102, -0.2);
    top.link(104, 102, 0.3).status = 'I';
    top.gl(1, 102, 5.0);
    top.gl(3, 102, 7.0);
    top.gl(2, 102, 11.0).status = 'I';
    top.gr(2, 102, 1e-3);
    top.gf(1, 102, 3.0);
    top.gf(102, 2, 13.0);
    top.gl(1, 2, 2.0);
    top.gl(1, 3, 4.0);
    top.gr(1, 2, 2e-3);
    top.gf(2, 1, 6.0);
    top.gf(1, 3, 8.0);
    m.cc("TABS", kTabs);
    m.cc("STEFAN", kStefan);
    load_fluid(m);
    ModelStore& s = store();
    s.FGM(link(101, 102)) = 10.0;
    s.FGM(link(103, 102)) = 20.0;
    s.FGM(link(104, 102)) = 40.0;
  }
  static double lin(double g, double a, double b) {
    a += kTabs;
    b += kTabs;
    return kStefan * g * (a * a + b * b) * (a + b);
  }
  static double p4(double t) { return std::pow(t + kTabs, 4); }
  std::span<const double> T() { return store().TEMP.all(); }
  std::span<const double> TF() { return store().FTEMP.all(); }
  // cp x mass source of fluid 102, cp at the mean of 40 and 20 C.
  double source() { return 0.1 * XCP(0.0, 30.0, 0.0, 2, 0); }
};

TEST_F(Sums, FluidNode) {
  const int f = fluid(102);
  double g = 0, gt = 0, gr = 0, grt4 = 0;
  SFGSUM(1, f, T(), TF(), kStefan, kTabs, g, gt, gr, grt4);
  EXPECT_NEAR(source(), 0.1 * 4180.0, 0.1 * 20.0);  // water's cp near 30 C
  const double want_g = source() + 10.0 + 5.0 + 7.0 + 3.0;
  const double want_gt = source() * (40.0 + kTabs) + 10.0 * (10.0 + kTabs) + 5.0 * (30.0 + kTabs) +
                         7.0 * (80.0 + kTabs) + 3.0 * (30.0 + kTabs);
  EXPECT_NEAR(g, want_g, 1e-12 * want_g);
  EXPECT_NEAR(gt, want_gt, 1e-12 * want_gt);
  EXPECT_NEAR(gr, kStefan * 1e-3, 1e-25);
  EXPECT_NEAR(grt4, kStefan * 1e-3 * p4(50.0), 1e-12 * grt4);

  double g2 = 0, gt2 = 0;
  FSFGSM(f, T(), TF(), kStefan, kTabs, g2, gt2);
  const double r = lin(1e-3, 20.0, 50.0);
  EXPECT_NEAR(g2, want_g + r, 1e-12 * g2);
  EXPECT_NEAR(gt2, want_gt + r * (50.0 + kTabs), 1e-12 * gt2);
}

TEST_F(Sums, LinkFlowAndLetterDecideTheFluidTerms) {
  ModelStore& s = store();
  const int f103 = fluid(103), f101 = fluid(101);
  double g = 0, gt = 0, gr = 0, grt4 = 0;
  // Link 103->102 runs backwards, into 103.
  SFGSUM(1, f103, T(), TF(), kStefan, kTabs, g, gt, gr, grt4);
  EXPECT_EQ(g, 20.0);
  EXPECT_EQ(gt, 20.0 * (20.0 + kTabs));
  // Nothing enters 101: no term at all; no source either.
  SFGSUM(1, f101, T(), TF(), kStefan, kTabs, g, gt, gr, grt4);
  EXPECT_EQ(g, 0.0);
  EXPECT_EQ(gt, 0.0);
  // Switched on, link 104->102 adds its FGM; a negative source adds nothing.
  s.FLST(link(104, 102)) = 'A';
  s.FMSOR(fluid(102)) = -0.1;
  SFGSUM(1, fluid(102), T(), TF(), kStefan, kTabs, g, gt, gr, grt4);
  EXPECT_NEAR(g, 10.0 + 40.0 + 5.0 + 7.0 + 3.0, 1e-12);
}

TEST_F(Sums, ThermalNode) {
  const int n = thermal(1);
  const double r = lin(2e-3, 30.0, 50.0);
  double g = 0, gt = 0;
  FSTGSM(n, T(), TF(), kStefan, kTabs, g, gt);
  // GL 5 to fluid 102, GL 2, GR, GF 6 from 2, GL 4 to 3; not GF 3 (acts on
  // 102) nor GF 8 (acts on 3).
  EXPECT_NEAR(g, 5.0 + 2.0 + 4.0 + 6.0 + r, 1e-12);
  EXPECT_NEAR(gt, 5.0 * 20.0 + 2.0 * 50.0 + 4.0 * 80.0 + 6.0 * 50.0 + r * 50.0, 1e-10);
  double sumg = 0;
  SRGSUM(n, kStefan, kTabs, sumg);
  EXPECT_NEAR(sumg, g, 1e-12);

  double g4 = 0, gt4 = 0, gr = 0, grt4 = 0;
  SFGSUM(0, n, T(), TF(), kStefan, kTabs, g4, gt4, gr, grt4);
  EXPECT_NEAR(g4, 5.0 + 2.0 + 4.0 + 6.0, 1e-12);
  EXPECT_NEAR(gt4, 5.0 * (20.0 + kTabs) + 2.0 * (50.0 + kTabs) + 4.0 * (80.0 + kTabs) + 6.0 * (50.0 + kTabs),
              1e-9);
  EXPECT_NEAR(gr, kStefan * 2e-3, 1e-25);
  EXPECT_NEAR(grt4, kStefan * 2e-3 * p4(50.0), 1e-12 * grt4);
}

// The sums over the caller's temperature vectors, not the store's.
TEST_F(Sums, TemperaturesComeFromTheVectorsGiven) {
  std::vector<double> t(store().TEMP.all().begin(), store().TEMP.all().end());
  std::vector<double> tf(store().FTEMP.all().begin(), store().FTEMP.all().end());
  tf[static_cast<std::size_t>(fluid(102) - 1)] = 25.0;
  double g = 0, gt = 0;
  FSTGSM(thermal(1), t, tf, kStefan, kTabs, g, gt);
  double g0 = 0, gt0 = 0;
  FSTGSM(thermal(1), T(), TF(), kStefan, kTabs, g0, gt0);
  EXPECT_EQ(g, g0);
  EXPECT_NEAR(gt - gt0, 5.0 * 5.0, 1e-9);
}

// A thermal neighbour "X" (and for thermal nodes "C") adds nothing.
TEST_F(Sums, SwitchedOffNeighboursAddNothing) {
  ModelStore& s = store();
  for (const char letter : {'X', 'C'}) {
    SCOPED_TRACE(letter);
    s.STATUS(thermal(3)) = letter;
    double g = 0, gt = 0, gr = 0, grt4 = 0, sumg = 0;
    FSTGSM(thermal(1), T(), TF(), kStefan, kTabs, g, gt);
    EXPECT_NEAR(g, 5.0 + 2.0 + 6.0 + lin(2e-3, 30.0, 50.0), 1e-12);
    SRGSUM(thermal(1), kStefan, kTabs, sumg);
    EXPECT_NEAR(sumg, g, 1e-12);
    SFGSUM(0, thermal(1), T(), TF(), kStefan, kTabs, g, gt, gr, grt4);
    EXPECT_NEAR(g, 5.0 + 2.0 + 6.0, 1e-12);
  }
  s.STATUS(thermal(3)) = 'X';
  double g = 0, gt = 0, gr = 0, grt4 = 0;
  SFGSUM(1, fluid(102), T(), TF(), kStefan, kTabs, g, gt, gr, grt4);
  EXPECT_NEAR(g, source() + 10.0 + 5.0 + 3.0, 1e-9);
}

TEST_F(Sums, NodeWithEveryCouplingOffSumsToZero) {
  ModelStore& s = store();
  s.GLST.fill('I');
  s.GRST.fill('I');
  s.GFST.fill('I');
  s.FLST.fill('I');
  s.FMSOR(fluid(102)) = 0.0;
  double g = 1, gt = 1, gr = 1, grt4 = 1;
  SFGSUM(1, fluid(102), T(), TF(), kStefan, kTabs, g, gt, gr, grt4);
  EXPECT_EQ(g, 0.0);
  EXPECT_EQ(gt, 0.0);
  EXPECT_EQ(gr, 0.0);
  EXPECT_EQ(grt4, 0.0);
  SFGSUM(0, thermal(1), T(), TF(), kStefan, kTabs, g, gt, gr, grt4);
  EXPECT_EQ(g + gt + gr + grt4, 0.0);
  FSTGSM(thermal(1), T(), TF(), kStefan, kTabs, g, gt);
  EXPECT_EQ(g + gt, 0.0);
  FSFGSM(fluid(102), T(), TF(), kStefan, kTabs, g, gt);
  EXPECT_EQ(g + gt, 0.0);
  SRGSUM(thermal(1), kStefan, kTabs, g);
  EXPECT_EQ(g, 0.0);
}

// FGM = |flow| x the mean of the two ends' specific heats, for every link
// whatever its letter: water near 4180 J/(kg K), moist air near 1006.
TEST_F(Sums, SgmcalGivesEveryLinkItsAdvectiveConductance) {
  ModelStore& s = store();
  s.FTYPE(fluid(104)) = "AIRW";
  s.FQUAL(fluid(104)) = 0.005;
  const int nfc = s.FLAGS(flag::kLinks), nfn = s.FLAGS(flag::kFluidNodes), nnd = s.FLAGS(flag::kThermalNodes);
  SGMCAL(s.FNPAIR, s.FPRESS, s.FTYPE, nfc, s.FMFLO, nfn, nnd, s.FQUAL, s.FTEMP, s.FGM);
  auto cp = [&](int j) {
    return XCP(s.FPRESS(j), s.FTEMP(j), s.FQUAL(j), FTYPEI(s.FTYPE(j).view()), nnd + j);
  };
  const int off = link(104, 102);
  EXPECT_EQ(s.FLST(off), 'I');
  for (int k = 1; k <= nfc; ++k) {
    const int a = s.FNPAIR(1, k), b = s.FNPAIR(2, k);
    EXPECT_DOUBLE_EQ(s.FGM(k), std::abs(s.FMFLO(k)) * 0.5 * (cp(a) + cp(b))) << k;
  }
  // Backward flow 0.2 between two water nodes: 0.2 x about 4180.
  EXPECT_NEAR(s.FGM(link(103, 102)), 0.2 * 4180.0, 0.2 * 20.0);
  // Water to moist air, the link switched off: 0.3 x (4180 + 1006) / 2.
  EXPECT_NEAR(s.FGM(off), 0.3 * (4180.0 + 1006.0) / 2.0, 0.3 * 25.0);
  // No links: nothing is computed or written.
  test::PropertyCalls calls;
  s.FGM(1) = -1.0;
  SGMCAL(s.FNPAIR, s.FPRESS, s.FTYPE, 0, s.FMFLO, nfn, nnd, s.FQUAL, s.FTEMP, s.FGM);
  EXPECT_EQ(calls.count(), 0);
  EXPECT_EQ(s.FGM(1), -1.0);
}

}  // namespace
}  // namespace tnet
