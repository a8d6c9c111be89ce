// SOLCYC's fluid path: the rate of a fluid node (LFDTTM) against its heat
// flows written out by hand, the link conductances SOLCYC computes, the
// fluid nodes in the cycle measures, and no property call at all for a
// model without fluid nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cyclic/cyclic.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/fluid_harness.hpp"

namespace tnet {
namespace {

constexpr double kTabs = 273.15, kStefan = 5.67e-8, kVol = 1.0e-3, kPeriod = 100.0;

// What the Crank-Nicolson solver reads, for periods of 100 s in steps of 10.
void transient_controls() {
  cc::TIMEO() = 0.0;
  SETUND(cc::TIMEND());
  cc::OUTINT() = kPeriod;
  cc::DTIMEI() = 10.0;
  cc::NLOOP() = 100;
  cc::RELXCA() = 1.0e-10;
  cc::DAMPT() = 1.0;
  cc::ARITH() = 0.0;
  cc::METHOD() = 0;
  cc::TRACE() = 0;
  cc::MLEVEL() = 0;
  cc::PRGFBK() = 0;
}

// Boundary thermal node 1 at 50 C; water node 101 at 20 C (volume 1 l,
// source 0.01 kg/s at 40 C, FQSOR 5 W) fed by link 102->101 (0.2 kg/s) from
// water node 102 at 30 C (status "K"); node 101 has GL 2, GR 1e-3 and GF 3
// (acting on it) to thermal node 1.
class SolcycFluid : public test::FluidLoopTest {
 protected:
  SolcycFluid() {
    mdb::Model m("CYCLE");
    mdb::Submodel& top = m.main();
    top.node(1, {.T = 50.0, .type = 'B'});
    mdb::FluidNode a = test::fluid_node("WATER", 0.0, 20.0);
    a.VOL = kVol;
    a.FM = 0.01;
    a.FR = 40.0;
    a.FQ = 5.0;
    mdb::FluidNode b = test::fluid_node("WATER", 0.0, 30.0, 0.0, 'K');
    b.VOL = kVol;
    top.fnode(101, a);
    top.fnode(102, b);
    top.link(102, 101, 0.2);
    top.gl(1, 101, 2.0);
    top.gr(1, 101, 1e-3);
    top.gf(1, 101, 3.0);
    m.cc("TABS", kTabs);
    m.cc("STEFAN", kStefan);
    load_fluid(m);
    transient_controls();
  }

  // rho cp V of fluid node j and cp at (P, T) of water.
  static double cp(double t) { return XCP(0.0, t, 0.0, 2, 0); }
  static double capacity(double t) { return XRHO(0.0, t, 0.0, 2, 0) * cp(t) * kVol; }

  // The heat flows into node 101 by hand, with GL g.
  static double expected_rate(double gl) {
    const double ta = 20.0 + kTabs, tb = 50.0 + kTabs;
    const double source = 0.01 * cp(30.0) * (40.0 - 20.0);
    const double fgm = 0.2 * 0.5 * (cp(20.0) + cp(30.0));
    const double flows = source + fgm * (30.0 - 20.0) + gl * (50.0 - 20.0) +
                         1e-3 * kStefan * (std::pow(tb, 4) - std::pow(ta, 4)) + 3.0 * (50.0 - 20.0) + 5.0;
    return flows / capacity(20.0);
  }

  double rate(int j) {
    ModelStore& s = store();
    double r = -1.0;
    LFDTTM(s.FLST, s.FLAGS(flag::kFcseqLength), s.FMSOR, s.FNPAIR, s.FLSTT, s.FPRESS, s.FCSEQ, s.FCSP,
           s.FQSOR, s.FRSOR, FTYPEI(s.FTYPE(j).view()), s.GFLO, s.GFST, s.GLIN, s.FGM, s.GLST, s.GRAD, s.GRST,
           s.FLAGS(flag::kGF), s.FLAGS(flag::kGL), s.FLAGS(flag::kGR), s.FLAGS(flag::kFluidNodes),
           s.FLAGS(flag::kLinks), s.FLAGS(flag::kThermalNodes), s.FMFLO, s.FLAGS(flag::kThermalNodes), j,
           s.STATUS, s.FQUAL, cc::STEFAN(), s.TEMP, cc::TABS(), s.FTEMP, s.FVOL, r);
    return r;
  }

  // The value after "Max delta dT/dt = " in the n-th cycle report (1-based).
  double rate_change_in_report(int n) {
    int seen = 0;
    for (const std::string& l : listing_.lines()) {
      if (l.rfind("   Max delta dT/dt = ", 0) != 0) continue;
      if (++seen == n) return std::strtod(l.c_str() + 21, nullptr);
    }
    ADD_FAILURE() << "no report " << n << " in\n" << listing_.text();
    return 0.0;
  }
};

TEST_F(SolcycFluid, RateOfAFluidNodeFromItsHeatFlows) {
  ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  SGMCAL(s.FNPAIR, s.FPRESS, s.FTYPE, 1, s.FMFLO, 2, nnd, s.FQUAL, s.FTEMP, s.FGM);
  const int j = fluid(101);
  EXPECT_NEAR(rate(j), expected_rate(2.0), 1e-9 * std::abs(expected_rate(2.0)));
  // Some 9.35 kW (mostly the link: 0.2 kg/s x 4.18 kJ/(kg K) x 10 K) into a
  // litre of water (4.18 kJ/K): about 2.24 K/s.
  EXPECT_NEAR(rate(j), 2.24, 0.03);
  // Held or storage-free nodes have no rate; no capacity gives 1.0E20.
  for (const char status : {'H', 'K', 'R'}) {
    s.FLSTT(j) = status;
    EXPECT_EQ(rate(j), 0.0) << status;
  }
  s.FLSTT(j) = 'F';
  s.FVOL(j) = 0.0;
  EXPECT_EQ(rate(j), 1.0e20);
}

// The starting rates are taken before the first cycle with the loads of
// the start time; VARIABLES1 doubles GL within the cycle, so cycle 1 reports
// the change of node 101's rate; cycle 2 sees none and converges.
TEST_F(SolcycFluid, FluidNodesEnterTheCycleMeasures) {
  ModelStore& s = store();
  blocks_.on_variables1 = [] {
    if (cc::TIMEM() > 0.0) store().GLIN(1) = 4.0;
  };
  SOLCYC("SLCRNC", 1.0e-6, 1.0e-9, kPeriod, 5, " ", "NONE");
  // FGM set by SOLCYC: 0.2 x the mean cp of the two ends.
  EXPECT_NEAR(s.FGM(1), 0.2 * 0.5 * (cp(20.0) + cp(30.0)), 1e-9);
  const double change = rate_change_in_report(1);
  const double want = expected_rate(4.0) - expected_rate(2.0);
  EXPECT_NEAR(change, want, 1e-4 * want);
  int at_fluid = 0;
  for (const std::string& l : listing_.lines()) at_fluid += l == "     at node 101";
  EXPECT_GE(at_fluid, 1) << listing_.text();
  EXPECT_EQ(rate_change_in_report(2), 0.0);
  int reports = 0;
  for (const std::string& l : listing_.lines()) reports += l.rfind(" SOLCYC cycle number: ", 0) == 0;
  EXPECT_EQ(reports, 2);
}

TEST_F(SolcycFluid, WithoutLinksNoLinkConductances) {
  ModelStore& s = store();
  s.FLAGS(flag::kLinks) = 0;
  s.FGM(1) = -7.0;
  SOLCYC("SLCRNC", 1.0e-6, 1.0e10, kPeriod, 1, " ", "NONE");
  EXPECT_EQ(s.FGM(1), -7.0);
}

// A label that selects a fluid node alone selects a node: the cycles run
// and measure it.
TEST_F(SolcycFluid, LabelOfAFluidNodeSelectsIt) {
  SOLCYC("SLCRNC", 1.0e3, 1.0e10, kPeriod, 1, "#101", "NONE");
  int reports = 0, at_fluid = 0;
  for (const std::string& l : listing_.lines()) {
    reports += l.rfind(" SOLCYC cycle number: ", 0) == 0;
    at_fluid += l == "     at node 101";
  }
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(at_fluid, 1) << listing_.text();
  EXPECT_EQ(listing_.text().find("ZLABEL selects no node"), std::string::npos);
}

// A model without fluid nodes, as the deliverables: no property function is
// called, whatever the rate test.
class SolcycDry : public test::FluidLoopTest {};

TEST_F(SolcycDry, ThermalModelCallsNoPropertyFunction) {
  mdb::Model m("DRY");
  m.main().node(1, {.T = 50.0, .type = 'B'});
  m.main().node(2, {.T = 0.0, .C = 100.0});
  m.main().gl(1, 2, 1.0);
  load_fluid(m);
  transient_controls();
  test::PropertyCalls calls;
  expect_tops_kept([] { SOLCYC("SLCRNC", 1.0e-6, 1.0e-6, kPeriod, 3, " ", "NONE"); });
  EXPECT_EQ(calls.count(), 0);
}

}  // namespace
}  // namespace tnet
