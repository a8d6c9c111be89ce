// Humid air: the conversions against the definition of the humidity ratio
// and steam-table values, condensation on cold walls, the vapour balance of
// one sweep worked out by hand, and the humidity iteration's passes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fluids/properties/properties.hpp"
#include "fluids/solvers/single_phase/humid_air_impl.hpp"
#include "mdbwriter/model.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/fluid_harness.hpp"

namespace tnet {
namespace {

constexpr double kPabs = 101325.0;
constexpr int kWater = 2;

Span1<double> view(std::vector<double>& v) {
  return Span1<double>(v.data(), static_cast<long long>(v.size()));
}

class HumidAir : public test::FluidLoopTest {
 protected:
  int nfn() const { return store().FLAGS(flag::kFluidNodes); }
  int nnd() const { return store().FLAGS(flag::kThermalNodes); }
  void humrsp(int mode) {
    ModelStore& s = store();
    HUMRSP(s.FPRESS, s.FTYPE, nfn(), nnd(), kPabs, mode, s.FTEMP, s.FPHI, s.FSPHUM);
  }
  // Absolute saturation pressure of water at t.
  double psat(double t) { return XPRESS(t, kWater, 0) + kPabs; }
};

// Air at 20 C in node 101 and water in node 102.
class Conversions : public HumidAir {
 protected:
  void SetUp() override {
    mdb::Model m("CONV");
    m.main().fnode(101, test::fluid_node("AIRW", 0.0, 20.0));
    m.main().fnode(102, test::fluid_node("WATER", 0.0, 20.0));
    load_fluid(m);
  }
};

TEST_F(Conversions, RelativeHumidityRoundTrip) {
  ModelStore& s = store();
  EXPECT_TRUE(FTAIRW(s.FTYPE, nfn()));
  EXPECT_FALSE(FTAIRW(s.FTYPE, 0));
  struct Case {
    double phi, want_w;  // humidity ratio at 20 C and 1 atm from the definition
  };
  // psat(20 C) = 2339 Pa (steam tables): w = 0.6221 pv / (P - pv).
  for (const Case c : {Case{0.0, 0.0}, Case{0.5, 0.6221 * 1169.5 / (kPabs - 1169.5)}, Case{1.0, 0.01473}}) {
    SCOPED_TRACE(c.phi);
    s.FPHI(1) = c.phi;
    s.FPHI(2) = 0.7;
    s.FSPHUM(2) = -1.0;
    humrsp(1);
    const double pv = c.phi * psat(20.0);
    EXPECT_NEAR(s.FSPHUM(1), 0.6221 * pv / (kPabs - pv), 1e-15);
    EXPECT_NEAR(s.FSPHUM(1), c.want_w, 0.01 * c.want_w);
    EXPECT_EQ(s.FSPHUM(2), -1.0) << "only AIRW nodes";
    s.FPHI(1) = -5.0;
    humrsp(0);
    EXPECT_NEAR(s.FPHI(1), c.phi, 1e-13);
    EXPECT_EQ(s.FPHI(2), 0.7);
  }
}

TEST(HumidityConversions, VapourFractionsAndRatios) {
  struct Case {
    double x, w;
  };
  // x -> w, including the limits: nothing or less gives 0, all vapour or
  // more gives 1.0E15.
  for (const Case c : {Case{0.0, 0.0}, Case{-0.1, 0.0}, Case{0.5, 1.0}, Case{0.2, 0.25}, Case{1.0, 1.0e15},
                       Case{1.5, 1.0e15}}) {
    std::vector<double> x{c.x}, w{-7.0};
    HUMFSP(1, 1, view(x), view(w));
    EXPECT_DOUBLE_EQ(w[0], c.w) << c.x;
  }
  std::vector<double> x(2), w{0.25, 0.01};
  HUMFSP(2, 0, view(x), view(w));
  EXPECT_DOUBLE_EQ(x[0], 0.2);
  EXPECT_DOUBLE_EQ(x[1], 0.01 / 1.01);
}

TEST_F(Conversions, CondensationAndSinksLeaveTheMassSourcesWhileTheHydraulicsRun) {
  ModelStore& s = store();
  s.FSPHUM(1) = 0.008;
  s.FSPHUM(2) = 0.003;
  s.FQUAL(1) = s.FQUAL(2) = 0.0;
  s.FWVSNK(1) = 1.0e-5;
  s.FWVSNK(2) = 3.0e-5;
  std::vector<double> wfn{2.0e-4, 5.0e-4};
  const std::vector<double> sources{0.1, 0.1 / 3.0, -0.7, 1.0e-9, 12.5};
  for (const double fmsor : sources) {
    SCOPED_TRACE(fmsor);
    s.FMSOR(1) = s.FMSOR(2) = fmsor;
    SFMCON(s.FTYPE, view(wfn), 2, 2, s.FSPHUM, s.FWVSNK, s.FMSOR, s.FQUAL);
    EXPECT_DOUBLE_EQ(s.FMSOR(1), fmsor - 2.0e-4 - 1.0e-5);
    EXPECT_EQ(s.FQUAL(1), 0.008);
    EXPECT_EQ(s.FMSOR(2), fmsor) << "a WATER node is left alone";
    EXPECT_EQ(s.FQUAL(2), 0.0);
    SFMCON(s.FTYPE, view(wfn), 2, 3, s.FSPHUM, s.FWVSNK, s.FMSOR, s.FQUAL);
    EXPECT_EQ(s.FMSOR(1), fmsor) << "modes 2 and 3 pair exactly";
  }
  // A step after step: no drift.
  s.FMSOR(1) = 1.0e-9;
  for (int step = 0; step < 1000; ++step) {
    SFMCON(s.FTYPE, view(wfn), 2, 2, s.FSPHUM, s.FWVSNK, s.FMSOR, s.FQUAL);
    SFMCON(s.FTYPE, view(wfn), 2, 3, s.FSPHUM, s.FWVSNK, s.FMSOR, s.FQUAL);
  }
  EXPECT_EQ(s.FMSOR(1), 1.0e-9);
  // A source the model sets while the hydraulics run gets back what mode 2
  // took.
  SFMCON(s.FTYPE, view(wfn), 2, 2, s.FSPHUM, s.FWVSNK, s.FMSOR, s.FQUAL);
  s.FMSOR(1) = 0.5;
  SFMCON(s.FTYPE, view(wfn), 2, 3, s.FSPHUM, s.FWVSNK, s.FMSOR, s.FQUAL);
  EXPECT_DOUBLE_EQ(s.FMSOR(1), 0.5 + 2.0e-4 + 1.0e-5);
  s.FQUAL(1) = 0.0;
  SFMCON(s.FTYPE, view(wfn), 2, 1, s.FSPHUM, s.FWVSNK, s.FMSOR, s.FQUAL);
  EXPECT_EQ(s.FQUAL(1), 0.008);
}

// Humid air at 20 C, relative humidity 0.8 (dew point near 16.4 C), joined by
// GL 2 to a wall at 5 C (node 1), GL 3 to a wall at 18 C (node 2) and GL 4
// to a second wall at 5 C (node 3).
class Condensation : public HumidAir {
 protected:
  void SetUp() override {
    mdb::Model m("WALLS");
    m.main().node(1, {.T = 5.0, .type = 'B'});
    m.main().node(2, {.T = 18.0, .type = 'B'});
    m.main().node(3, {.T = 5.0, .type = 'B'});
    m.main().fnode(101, test::fluid_node("AIRW", 0.0, 20.0));
    m.main().gl(1, 101, 2.0);
    m.main().gl(2, 101, 3.0);
    m.main().gl(3, 101, 4.0);
    load_fluid(m);
    store().FPHI(1) = 0.8;
    humrsp(1);
  }
  void cndnse(double r) {
    ModelStore& s = store();
    CNDNSE(r, s.FTYPE, s.GLIN, s.FLAGS(flag::kGL), nfn(), nnd(), kPabs, s.FSPHUM, s.TEMP, view(wfn_),
           view(wnd_), s.FLAGS(flag::kFcseqLength), s.FPRESS, s.FCSEQ, s.FCSP, s.STATUS, s.FTEMP);
  }
  std::vector<double> wfn_{0.0}, wnd_{-1.0, -1.0, -1.0};
};

TEST_F(Condensation, BelowTheDewPointOnlyAndInProportionToTheConductance) {
  const ModelStore& s = store();
  cndnse(1.0);
  // Rate on the GL 2 wall: GL / (cp P) (pv - psat(5 C)).
  const double p = kPabs, pv = 0.8 * psat(20.0);
  EXPECT_NEAR(XPRESS(5.0, kWater, 0) + kPabs, 872.0, 10.0);  // steam tables
  const double cp = XCP(0.0, 20.0, s.FSPHUM(1), FTYPEI("AIRW"), 0);
  const double rate = 2.0 / (cp * p) * (pv - psat(5.0));
  EXPECT_GT(rate, 0.0);
  EXPECT_NEAR(wfn_[0], rate * 3.0, 1e-12 * rate);  // GL 2 and GL 4 walls
  const double latent = wnd_[0] / rate;
  EXPECT_NEAR(latent, 2.46e6, 0.03e6);  // latent heat of water near 16 C
  EXPECT_EQ(wnd_[1], 0.0) << "a wall above the dew point gets neither mass nor heat";
  EXPECT_NEAR(wnd_[2], 2.0 * wnd_[0], 1e-9 * wnd_[0]);
}

TEST_F(Condensation, RelaxedByTheSquareOfTheFactor) {
  cndnse(1.0);
  const double full = wfn_[0];
  for (const double r : {1.0, 0.5}) {
    wfn_[0] = 1.0e-3;
    cndnse(r);
    EXPECT_NEAR(wfn_[0], r * r * full + (1.0 - r * r) * 1.0e-3, 1e-15) << r;
  }
}

// A line of AIRW nodes 1 ("R", inlet, x 0.02) -> 2 ("F", x 0.01) -> 3 ("J",
// outlet, x 0.005) carrying 0.1 kg/s, and node 4 ("F", x 0.01) with no flow;
// density 1.2, volume 0.5.
class VapourBalance : public HumidAir {
 protected:
  void SetUp() override {
    mdb::Model m("LINE");
    const char status[] = {'R', 'F', 'J', 'F'};
    for (int i = 1; i <= 4; ++i) {
      mdb::FluidNode n = test::fluid_node("AIRW", 0.0, 20.0, 0.0, status[i - 1]);
      n.VOL = 0.5;
      m.main().fnode(i, n);
    }
    m.main().link(1, 2, 0.1);
    m.main().link(2, 3, 0.1);
    load_fluid(m);
    for (int i = 1; i <= 4; ++i) store().FVOL(i) = 0.5;
  }
  void sweep(int impl) {
    ModelStore& s = store();
    WVMCON(1.0, view(volc_), s.FLST, s.FLAGS(flag::kFcseqLength), s.FMSOR, s.FNPAIR, s.FLSTT, s.FCSEQ, s.FCSP,
           s.FWSOR, impl, s.FMFLO, view(wfn_), view(x0_), s.FLAGS(flag::kLinks), nfn(), nnd(), s.STATUS,
           view(rhof_), s.FVOL, s.FWVSNK, view(xn_));
  }
  std::vector<double> volc_{0.0, 0.0, 0.0, 1.0e-3}, wfn_{0.0, 0.0, 0.0, 0.0}, rhof_{1.2, 1.2, 1.2, 1.2};
  std::vector<double> x0_{0.02, 0.01, 0.005, 0.01}, xn_ = x0_;
};

TEST_F(VapourBalance, ExplicitSweep) {
  sweep(0);
  const double c = 0.6, c4 = 0.6, c40 = 0.6 - 1.2 * 1.0e-3;
  EXPECT_EQ(xn_[0], 0.02) << "an R node keeps its fraction";
  EXPECT_NEAR(xn_[1], (0.01 * c + (0.1 * 0.02 - 0.01 * 0.1)) / c, 1e-15);
  // The J node: what flows in is taken to leave again.
  EXPECT_NEAR(xn_[2], (0.005 * c + (0.1 * 0.01 - 0.005 * 0.1)) / c, 1e-15);
  // No flow: the vapour mass stays, the volume grows.
  EXPECT_NEAR(xn_[3], 0.01 * c40 / c4, 1e-15);
}

TEST_F(VapourBalance, HalfImplicitSweepReadsTheNodesAlreadySwept) {
  xn_[0] = 0.03;  // an R node keeps the mean of its two values
  sweep(1);
  EXPECT_NEAR(xn_[0], 0.025, 1e-15);
  const double c = 0.6, w = 0.1;
  const double x2 = (0.01 * c + (0.1 * (0.02 + 0.025) / 2.0 - 0.5 * 0.01 * w)) / (c + 0.5 * w);
  EXPECT_NEAR(xn_[1], x2, 1e-15);
  EXPECT_NEAR(xn_[2], (0.005 * c + (0.1 * (0.01 + x2) / 2.0 - 0.5 * 0.005 * w)) / (c + 0.5 * w), 1e-15);
  EXPECT_NEAR(xn_[3], 0.01 * (0.6 - 1.2e-3) / 0.6, 1e-15);
}

TEST_F(VapourBalance, SourcesCondensationAndSinks) {
  ModelStore& s = store();
  s.FMSOR(2) = 0.02;  // humidity ratio 0.25: vapour fraction 0.2
  s.FWSOR(2) = 0.25;
  s.FMSOR(4) = -0.05;  // leaves
  wfn_[1] = 1.0e-4;
  s.FWVSNK(1) = 5.0e-5;
  s.FWVSNK(2) = 2.0e-5;
  s.FMSOR(3) = 0.03;  // a J node: the source's air leaves again
  s.FWSOR(3) = 0.25;
  sweep(0);
  const double c = 0.6;
  EXPECT_NEAR(xn_[1], (0.01 * c + (0.1 * 0.02 + 0.02 * 0.2 - 1.0e-4 - 2.0e-5 - 0.01 * 0.1)) / c, 1e-15);
  EXPECT_NEAR(xn_[2], (0.005 * c + (0.1 * 0.01 + 0.03 * 0.2 - 0.005 * (0.1 - 0.03))) / c, 1e-15);
  EXPECT_NEAR(xn_[3], (0.01 * (c - 1.2e-3) - 0.01 * 0.05) / c, 1e-15);
}

TEST_F(VapourBalance, HumidityIterationSettlesOrStopsAtNloopWithOneWarningPerRun) {
  ModelStore& s = store();
  for (int i = 1; i <= 4; ++i)
    s.FSPHUM(i) = x0_[static_cast<std::size_t>(i - 1)] / (1.0 - x0_[static_cast<std::size_t>(i - 1)]);
  std::vector<double> vapf0(4), vapfn(4), wnd;
  auto hmdipt = [&] {
    HMDIPT(1.0, 1.0, view(volc_), s.FLST, s.FLAGS(flag::kFcseqLength), s.FMSOR, s.FNPAIR, s.FLSTT, s.FPRESS,
           s.FCSEQ, s.FCSP, s.FTYPE, s.FWSOR, s.GLIN, s.FMFLO, s.FLAGS(flag::kLinks), s.FLAGS(flag::kGL),
           nfn(), nnd(), s.STATUS, kPabs, view(rhof_), s.TEMP, s.FTEMP, s.FVOL, s.FWVSNK, s.FSPHUM,
           view(wfn_), s.FPHI, view(wnd), view(vapfn), view(vapf0));
  };
  cc::NLOOP() = 50;
  test::MessageRecorder rec;
  hmdipt();
  const std::size_t passes = blocks_.soltyps().size();
  EXPECT_GE(passes, 2u);
  EXPECT_EQ(blocks_.soltyps(), std::vector<std::string>(passes, "HUMID"));
  EXPECT_EQ(cc::SOLTYP().trim(), "HUMID");
  EXPECT_TRUE(rec.messages().empty());
  // The state after the round trips: w from the fractions, and w = 0.6221
  // pv / (P - pv) with pv = FPHI psat.
  for (int i = 1; i <= 4; ++i) {
    const double x = vapfn[static_cast<std::size_t>(i - 1)];
    EXPECT_DOUBLE_EQ(s.FSPHUM(i), x / (1.0 - x));
    const double pv = s.FPHI(i) * psat(20.0);
    EXPECT_NEAR(s.FSPHUM(i), 0.6221 * pv / (kPabs - pv), 1e-15);
  }
  EXPECT_EQ(vapf0[1], 0.01 / 0.99 / (0.01 / 0.99 + 1.0));

  // NLOOP 1: the first pass never settles (no earlier sum to compare with).
  cc::NLOOP() = 1;
  blocks_.clear();
  hmdipt();
  hmdipt();
  EXPECT_EQ(blocks_.soltyps().size(), 2u);
  ASSERT_EQ(rec.messages().size(), 1u);
  EXPECT_EQ(rec.messages()[0].trimmed(),
            "Humidity iteration not converged within NLOOP passes@The step goes on with the last iterate");
  EXPECT_EQ(rec.messages()[0].severity, 2);
  EXPECT_EQ(rec.messages()[0].number, 1);
  EXPECT_EQ(rec.messages()[0].routine, "HMDIPT");
  std::vector<double> wfn(4, 0.0);
  fluid::start_humid_air(view(wfn), view(wnd));  // a new run
  hmdipt();
  EXPECT_EQ(rec.messages().size(), 2u);
}

TEST_F(VapourBalance, ExplicitHumiditySolutionMakesOnePass) {
  ModelStore& s = store();
  for (int i = 1; i <= 4; ++i) s.FSPHUM(i) = 0.01;
  std::vector<double> vapf0(4), vapfn(4), wnd;
  HMDNTF(1.0, view(volc_), s.FLST, s.FLAGS(flag::kFcseqLength), s.FMSOR, s.FNPAIR, s.FLSTT, s.FPRESS, s.FCSEQ,
         s.FCSP, s.FTYPE, s.FWSOR, s.GLIN, s.FMFLO, s.FLAGS(flag::kLinks), s.FLAGS(flag::kGL), nfn(), nnd(),
         s.STATUS, kPabs, view(rhof_), s.TEMP, s.FTEMP, s.FVOL, s.FWVSNK, s.FSPHUM, view(wfn_), s.FPHI,
         view(wnd), view(vapfn), view(vapf0));
  EXPECT_EQ(blocks_.soltyps(), std::vector<std::string>{"HUMID"});
  const double x = 0.01 / 1.01;
  EXPECT_DOUBLE_EQ(vapfn[3], x * (0.6 - 1.2e-3) / 0.6);
  EXPECT_DOUBLE_EQ(s.FSPHUM(4), vapfn[3] / (1.0 - vapfn[3]));
  s.FQUAL(4) = 0.0;
  fluid::humidity_to_quality();
  EXPECT_EQ(s.FQUAL(4), s.FSPHUM(4));
}

}  // namespace
}  // namespace tnet
