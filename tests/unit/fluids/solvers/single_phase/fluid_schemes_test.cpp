// The fluid-node temperature schemes against steps worked out by hand from
// the conductances: backward Euler predictor and Crank-Nicolson balance of a
// pipe node, the steady state of a heated flow, the heat balance of a node
// without storage, the forward-difference step, and the pass and settling
// rules of the iterations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "scheme_fixture.hpp"

namespace tnet {
namespace {

using test::SchemeTest;

class FluidSchemes : public SchemeTest {
 protected:
  // Conductance sum and absolute weighted sum of pipe node 11: the inflow
  // from 10 (FGM) and the GL of 5 W/K to the boundary.
  double g11() { return fgm(10, 11) + 5.0; }
  double gt11() { return fgm(10, 11) * (60.0 + kTabs) + 5.0 * (kTb + kTabs); }
  // Heat capacity of node 11 over the step.
  double c11() { return mass_of(rho(11)) * cp(11); }
};

TEST_F(FluidSchemes, NodePropertiesAndAdvectiveConductance) {
  // Liquid water at 20 C and 40 C: quality 0, enthalpies cp x 20 K apart.
  store().FTEMP(fluid(14)) = 40.0;
  SNFE(span(x_));
  EXPECT_EQ(x_[fluid(11) - 1], 0.0);
  EXPECT_EQ(x_[fluid(14) - 1], 0.0);
  EXPECT_NEAR(store().FENTH(fluid(14)) - store().FENTH(fluid(11)), 4180.0 * 20.0, 0.01 * 4180.0 * 20.0);
  // Steam at 200 C and atmospheric pressure is vapour.
  store().FTEMP(fluid(14)) = 200.0;
  SNFE(span(x_));
  EXPECT_EQ(x_[fluid(14) - 1], 1.0);

  EXPECT_NEAR(rho(11), 998.2, 0.5);
  EXPECT_NEAR(cp(11), 4182.0, 0.01 * 4182.0);

  // FGM = |flow| x the mean of the ends' specific heats, whatever the sign
  // of the flow and the link's letter.
  const int k = link(11, 12);
  store().FMFLO(k) = -0.5;
  store().FLST(k) = 'I';
  std::vector<double> cpf(cpf_.size(), 0.0);
  cpf[fluid(11) - 1] = 1000.0;
  cpf[fluid(12) - 1] = 2000.0;
  SGMCIM(span(cpf), store().FLAGS(flag::kLinks));
  EXPECT_EQ(store().FGM(k), 750.0);
}

TEST_F(FluidSchemes, PredictorIsBackwardEulerAndPassesReachCrankNicolson) {
  const double dt = cc::DTIMEU(), t0a = 20.0 + kTabs;
  int niter = 0;
  fluid::TimeLag lag;
  SFSTAB(vectors(), lag, niter, cc::FCSGMN(), cc::FNCSGM(), fluid::ShortResidence::crank_nicolson);
  EXPECT_EQ(niter, 1);
  const double euler = (gt11() + c11() / dt * t0a) / (c11() / dt + g11()) - kTabs;
  EXPECT_NEAR(fn(11), euler, 1e-9);
  EXPECT_NEAR(n0(11), gt11() - g11() * t0a, 1e-9 * gt11());
  // The node without storage is balanced on the predicted pipe temperature.
  const double g12 = fgm(11, 12) + 2.0;
  EXPECT_NEAR(fn(12), (fgm(11, 12) * (fn(11) + kTabs) + 2.0 * (kTb + kTabs)) / g12 - kTabs, 1e-9);
  // Capacity-ratio minimum: the pipe node alone (12 has no storage, 10 and
  // 13 are held, 14 has no coupling).
  EXPECT_NEAR(cc::FCSGMN(), c11() / g11(), 1e-9 * cc::FCSGMN());
  EXPECT_EQ(cc::FNCSGM(), store().FLAGS(flag::kThermalNodes) + fluid(11));
  // The uncoupled node keeps its temperature; its start-of-step net flow
  // has no coupling term.
  EXPECT_EQ(n0(14), 0.0);
  EXPECT_EQ(fn(14), 25.0);

  SFWBKF(vectors(), niter);
  const double cn = ((c11() / dt - g11() / 2.0) * t0a + gt11()) / (c11() / dt + g11() / 2.0) - kTabs;
  EXPECT_NEAR(fn(11), cn, 1e-9);
  EXPECT_NEAR(fn(12), (fgm(11, 12) * (cn + kTabs) + 2.0 * (kTb + kTabs)) / g12 - kTabs, 1e-9);
  EXPECT_LE(cc::FRLXCC(), cc::FRLXCA());
  EXPECT_EQ(niter, 3);  // one pass that moves, one that finds nothing left
  EXPECT_EQ(fn(10), 60.0);
  EXPECT_EQ(fn(13), 40.0);
  EXPECT_EQ(fn(14), 25.0);
  EXPECT_EQ(blocks_.soltyps(), (std::vector<std::string>{"THERMAL", "THERMAL"}));
  EXPECT_EQ(cc::SOLTYP().trim(), "");
}

// The pipe node's residence time m / W (about 39 s) against the step: the
// common step's passes (SFSTAB and SFBKFS) reach the backward-Euler balance
// once the step is longer than the residence time, Crank-Nicolson up to it;
// the split step's (SNEWTF) stay Crank-Nicolson. With the lag as without;
// a node swept out within the step starts from the backward-Euler
// predictor, not from the lagged one.
TEST_F(FluidSchemes, ShortResidenceTakesBackwardEulerInTheCommonStepOnly) {
  const ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  std::vector<int> order(nfn);
  for (int q = 0; q < nfn; ++q) order[q] = q + 1;
  const int p = fluid(11);
  const double residence = rho(11) * s.FLAF(p) * s.FLEN(p) / fluid::node_throughput(p);
  ASSERT_NEAR(residence, 39.2, 0.1);
  struct Case {
    double dt;
    bool common, euler;
  };
  const Case cases[] = {
      {2.0, true, false},  {residence, true, false}, {std::nextafter(residence, 1e9), true, true},
      {100.0, true, true}, {100.0, false, false},
  };
  for (const char* lagged : {"NO", "YES"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(lagged) + " dt " + std::to_string(c.dt) + (c.common ? " common" : " split"));
      cc::TIMELA() = lagged;
      cc::DTIMEU() = c.dt;
      start_step();
      std::vector<double> history(static_cast<std::size_t>(nfn + 1) * fluid::kLagSlots);
      fluid::TimeLag lag{.nhist = fluid::kLagSlots, .history = span(history), .source_start = {}};
      const double a = c11() / c.dt, t0a = 20.0 + kTabs;
      const double euler = (gt11() + a * t0a) / (a + g11()) - kTabs;
      const double cn = ((a - g11() / 2.0) * t0a + gt11()) / (a + g11() / 2.0) - kTabs;
      int niter = 0;
      if (c.common) {
        SFSTAB(vectors(), lag, niter, cc::CSGMIN(), cc::NCSGMN(), fluid::ShortResidence::backward_euler);
        if (c.euler) {
          EXPECT_NEAR(fn(11), euler, 1e-8) << "predictor";
        }
        for (int pass = 0; pass < 20; ++pass) {
          std::vector<int> settled(nfn, 0);
          int pass_ok = 1, all_ok = 1;
          SFBKFS(vectors(), Span1<const int>(order.data(), nfn), Span1<int>(settled.data(), nfn), pass_ok,
                 all_ok);
          if (pass_ok == 1) break;
        }
      } else {
        SNEWTF(vectors(), lag, niter);
      }
      EXPECT_NEAR(fn(11), c.euler ? euler : cn, 1e-8);
    }
  }
}

TEST_F(FluidSchemes, RepeatedStepsReachTheSteadyHeatBalance) {
  // At steady state the heat brought by the flow and by the GL balance:
  // W cp (T - Tin) = G (Tb - T) with the link's mean cp.
  for (int step = 0; step < 400; ++step) {
    int niter = 0;
    fluid::TimeLag lag;
    SNEWTF(vectors(), lag, niter);
    accept_step();
    start_step();
  }
  const double a = fgm(10, 11);
  EXPECT_NEAR(fn(11), (a * 60.0 + 5.0 * kTb) / (a + 5.0), 1e-6);
}

TEST_F(FluidSchemes, GrowingPipeAtTheBoundaryTemperatureStaysThere) {
  // With no inflow and only the GL to a boundary at the pipe's own
  // temperature, the volume-change terms of the predictor and of the
  // balance cancel.
  store().FLST(link(10, 11)) = 'I';
  store().FTEMP(fluid(11)) = kTb;
  start_step();
  volc_[fluid(11) - 1] = 1e-4;
  int niter = 0;
  fluid::TimeLag lag;
  SNEWTF(vectors(), lag, niter);
  EXPECT_NEAR(fn(11), kTb, 1e-9);
}

TEST_F(FluidSchemes, CouplingSwitchedOnDuringThePasses) {
  // The pipe has nothing coming in at the step start; VARIABLES1 switches
  // its GL on: the passes solve the balance with no start-of-step flow.
  ModelStore& s = store();
  s.FLST(link(10, 11)) = 'I';
  s.GLST(1) = 'I';
  blocks_.on_variables1 = [] { store().GLST(1) = 'A'; };
  int niter = 0;
  fluid::TimeLag lag;
  SNEWTF(vectors(), lag, niter);
  const double a = c11() / cc::DTIMEU(), t0a = 20.0 + kTabs;
  EXPECT_NEAR(fn(11), (a * t0a + 0.5 * 5.0 * (kTb + kTabs)) / (a + 0.5 * 5.0) - kTabs, 1e-9);
}

TEST_F(FluidSchemes, PassLimit) {
  // A criterion no change can meet: the passes stop at NLOOPT - 1, at least
  // one.
  cc::FRLXCA() = -1.0;
  for (const auto& [nloopt, passes] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 2}, std::pair{5, 4}}) {
    blocks_.clear();
    cc::NLOOPT() = nloopt;
    int niter = 0;
    fluid::TimeLag lag;
    SNEWTF(vectors(), lag, niter);
    EXPECT_EQ(static_cast<int>(blocks_.soltyps().size()), passes) << "NLOOPT " << nloopt;
    EXPECT_EQ(niter, passes + 1) << "NLOOPT " << nloopt;
  }
}

TEST_F(FluidSchemes, HeldNodesOnly) {
  for (int number : {11, 12, 14}) store().FLSTT(fluid(number)) = number == 12 ? 'R' : 'K';
  start_step();
  const std::vector<double> before = fn_;
  int niter = 0;
  fluid::TimeLag lag;
  SNEWTF(vectors(), lag, niter);
  EXPECT_EQ(fn_, before);
  EXPECT_EQ(cc::FRLXCC(), 0.0);
  EXPECT_EQ(cc::FCSGMN(), 1e38);
}

TEST_F(FluidSchemes, NodeWithoutStorage) {
  // Radiation alone: Newton steps reach the boundary's temperature; nothing
  // at all: the node keeps its temperature and reports no change.
  const int gr = 1;
  ModelStore& s = store();
  s.GRST(gr) = 'A';
  s.GLST(2) = 'I';
  s.FLST(link(11, 12)) = 'I';
  ASSERT_EQ(s.GLIN(2), 2.0);
  for (int pass = 0; pass < 30; ++pass) FSTARF(vectors());
  EXPECT_NEAR(fn(12), kTb, 1e-9);
  EXPECT_LT(cc::FRLXCC(), 1e-9);

  s.GRST(gr) = 'I';
  fn(12) = 30.0;
  FSTARF(vectors());
  EXPECT_EQ(fn(12), 30.0);
  EXPECT_EQ(cc::FRLXCC(), 0.0);
  EXPECT_EQ(cc::NFRLXC(), 0);
}

TEST_F(FluidSchemes, BalancePassOverNodesWithoutStorage) {
  FSTARF(vectors());
  const double g12 = fgm(11, 12) + 2.0;
  const double want = (fgm(11, 12) * (20.0 + kTabs) + 2.0 * (kTb + kTabs)) / g12 - kTabs;
  EXPECT_NEAR(fn(12), want, 1e-9);
  EXPECT_NEAR(cc::FRLXCC(), std::abs(want - 30.0), 1e-9);
  EXPECT_EQ(cc::NFRLXC(), fluid(12));
  // Only the node without storage moves.
  EXPECT_EQ(fn(11), 20.0);
  EXPECT_EQ(fn(14), 25.0);
}

TEST_F(FluidSchemes, ForwardDifferenceStep) {
  const double dt = 0.5;
  fluid::TimeLag lag;
  FSFDIF(vectors(), dt, lag);
  const double t0a = 20.0 + kTabs;
  const double want = t0a + dt / c11() * (gt11() - g11() * t0a) - kTabs;
  EXPECT_NEAR(fn(11), want, 1e-9);
  // Held nodes, the node without storage and the uncoupled node stay.
  EXPECT_EQ(fn(10), 60.0);
  EXPECT_EQ(fn(12), 30.0);
  EXPECT_EQ(fn(13), 40.0);
  EXPECT_EQ(fn(14), 25.0);
  // The capacity ratio at the new temperature lowers CSGMIN.
  const double c_new = mass_of(XRHO(0.0, want, 0.0, 2, 0)) * XCP(0.0, want, 0.0, 2, 0);
  EXPECT_NEAR(cc::CSGMIN(), c_new / g11(), 1e-9 * cc::CSGMIN());
  EXPECT_EQ(cc::NCSGMN(), store().FLAGS(flag::kThermalNodes) + fluid(11));
  // A smaller minimum already there stays.
  cc::CSGMIN() = 1.0;
  cc::NCSGMN() = 77;
  FSFDIF(vectors(), dt, lag);
  EXPECT_EQ(cc::CSGMIN(), 1.0);
  EXPECT_EQ(cc::NCSGMN(), 77);
}

// FLTNTS's fluid pass: a node whose change is below FRLXCA is flagged
// settled only with METHOD 1, and is then skipped; held nodes are flagged;
// a node with no sum is left unsettled.
TEST_F(FluidSchemes, SettlingInTheForwardBackwardPass) {
  const int nfn = store().FLAGS(flag::kFluidNodes);
  std::vector<int> order(nfn);
  for (int q = 0; q < nfn; ++q) order[q] = q + 1;
  const Span1<const int> ord(order.data(), nfn);
  for (const auto& [method, settles] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 0}}) {
    cc::METHOD() = method;
    start_step();
    std::vector<int> settled(nfn, 0);
    const Span1<int> flags(settled.data(), nfn);
    int niter = 0, pass_ok = 1, all_ok = 1;
    fluid::TimeLag lag;
    SFSTAB(vectors(), lag, niter, cc::CSGMIN(), cc::NCSGMN(), fluid::ShortResidence::backward_euler);
    SFBKFS(vectors(), ord, flags, pass_ok, all_ok);
    EXPECT_EQ(pass_ok, 0);
    EXPECT_EQ(all_ok, 0);
    EXPECT_EQ(settled[fluid(10) - 1], 1);
    EXPECT_EQ(settled[fluid(13) - 1], 1);
    EXPECT_EQ(settled[fluid(11) - 1], 0);
    pass_ok = 1;
    all_ok = 1;
    SFBKFS(vectors(), ord, flags, pass_ok, all_ok);
    EXPECT_EQ(pass_ok, 1) << "METHOD " << method;
    EXPECT_EQ(all_ok, 1) << "METHOD " << method;
    EXPECT_EQ(settled[fluid(11) - 1], settles) << "METHOD " << method;
    EXPECT_EQ(settled[fluid(14) - 1], 0) << "METHOD " << method;
    // A settled node is skipped: a disturbance stays.
    fn(11) += 1.0;
    const double moved = fn(11);
    SFBKFS(vectors(), ord, flags, pass_ok, all_ok);
    EXPECT_EQ(fn(11) == moved, settles == 1) << "METHOD " << method;
  }
}

}  // namespace
}  // namespace tnet
