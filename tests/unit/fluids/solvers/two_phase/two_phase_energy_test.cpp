// The two-phase energy equation (FCNGTK with PHSCHT and MHXSET) against
// rows written out by hand and against the energy balance of a solved loop,
// and the fluid state update FGUPDT.
//
// The enthalpy system is laid out here as a full matrix (every row stored
// from column 1 to the last, solution order = fluid-node order), so element
// (r, c) sits at (r - 1) n + c and the test reads and solves it as a plain
// dense matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fluids/properties/properties.hpp"
#include "fluids/solvers/two_phase/two_phase_energy_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "support/fluid_harness.hpp"

namespace tnet {
namespace {

constexpr int kWater = 2;

// Saturated enthalpies of water at gauge pressure p (Pa).
double sat_liquid(double p) { return XENTHS(p, XTEMPS(p, kWater, 0), 0.0, kWater, 0); }
double sat_vapour(double p) { return XENTHS(p, XTEMPS(p, kWater, 0), 1.0, kWater, 0); }

// Every fluid node of the loaded model gets volume 1E-3 m3, flow area
// 1E-3 m2, length 1 m and density 1000 kg/m3, and DTIMEU is 1 s, so that
// the storage coefficient c rho is 1 kg/s and a flow of m kg/s moves at
// m m/s. The step-start vectors are the current state.
class EnergyRows : public test::FluidLoopTest {
 protected:
  void load(mdb::Model& m) {
    load_fluid(m);
    ModelStore& s = store();
    n_ = s.FLAGS(flag::kFluidNodes);
    const int nfc = std::max(1, s.FLAGS(flag::kLinks));
    cc::DTIMEU() = 1.0;
    for (int i = 1; i <= n_; ++i) {
      s.FVOL(i) = 1.0e-3;
      s.FLAF(i) = 1.0e-3;
      s.FLEN(i) = 1.0;
    }
    inv_.resize(n_);
    diag_.resize(n_);
    for (int r = 1; r <= n_; ++r) {
      inv_[r - 1] = r;
      diag_[r - 1] = (r - 1) * n_ + r;
    }
    matrix_.assign(static_cast<std::size_t>(n_) * n_, 0.0);
    rhs_.assign(n_, 0.0);
    rho_.assign(n_, 1000.0);
    volrat_.assign(n_, 0.0);
    mflo0_.assign(nfc, 0.0);
  }

  // The step-start vectors := the current state (density: rho_).
  void start_step() {
    const ModelStore& s = store();
    rho0_ = rho_;
    h0_.resize(n_);
    p0_.resize(n_);
    area0_.resize(n_);
    msor0_.resize(n_);
    for (int i = 1; i <= n_; ++i) {
      h0_[i - 1] = s.FENTH(i);
      p0_[i - 1] = s.FPRESS(i);
      area0_[i - 1] = s.FLAF(i);
      msor0_[i - 1] = s.FMSOR(i);
    }
    for (int k = 1; k <= s.FLAGS(flag::kLinks); ++k) mflo0_[k - 1] = s.FMFLO(k);
  }

  void assemble() {
    std::fill(matrix_.begin(), matrix_.end(), 0.0);
    std::fill(rhs_.begin(), rhs_.end(), 0.0);
    FCNGTK(view(inv_), view(diag_), Span1<double>(matrix_), Span1<double>(rhs_), view(rho_), view(rho0_),
           view(h0_), view(p0_), view(area0_), view(msor0_), view(mflo0_), view(volrat_));
  }

  double a(int r, int c) const { return matrix_[static_cast<std::size_t>(r - 1) * n_ + (c - 1)]; }
  double b(int r) const { return rhs_[r - 1]; }

  // The solution of the assembled system (Gauss elimination with partial
  // pivoting on copies), by fluid node.
  std::vector<double> solve() const {
    std::vector<double> m = matrix_, x = rhs_;
    const int n = n_;
    auto el = [&](int r, int c) -> double& { return m[static_cast<std::size_t>(r) * n + c]; };
    for (int col = 0; col < n; ++col) {
      int piv = col;
      for (int r = col + 1; r < n; ++r)
        if (std::abs(el(r, col)) > std::abs(el(piv, col))) piv = r;
      for (int c = 0; c < n; ++c) std::swap(el(col, c), el(piv, c));
      std::swap(x[col], x[piv]);
      for (int r = col + 1; r < n; ++r) {
        const double f = el(r, col) / el(col, col);
        for (int c = col; c < n; ++c) el(r, c) -= f * el(col, c);
        x[r] -= f * x[col];
      }
    }
    for (int r = n - 1; r >= 0; --r) {
      for (int c = r + 1; c < n; ++c) x[r] -= el(r, c) * x[c];
      x[r] /= el(r, r);
    }
    return x;
  }

  template <class T>
  static Span1<const T> view(const std::vector<T>& v) {
    return Span1<const T>(v.data(), static_cast<long long>(v.size()));
  }

  int n_ = 0;
  std::vector<int> inv_, diag_;
  std::vector<double> matrix_, rhs_, rho_, rho0_, h0_, p0_, area0_, msor0_, mflo0_, volrat_;
};

// Chain 1 -> 2 -> 3 carrying 1 kg/s (1 m/s, so each link carries 0.5 W of
// kinetic energy), with a 500 W source in the "H" node 2.
TEST_F(EnergyRows, HNodeTakesTheUpstreamEnthalpyPlusItsSource) {
  mdb::Model m("CHAIN");
  m.main().fnode(1, test::fluid_node("WATER", 0.0, 20.0));
  m.main().fnode(2, test::fluid_node("WATER", 0.0, 20.0, 0.0, 'H'));
  m.main().fnode(3, test::fluid_node("WATER", 0.0, 20.0));
  m.main().link(1, 2, 1.0);
  m.main().link(2, 3, 1.0);
  load(m);
  ModelStore& s = store();
  s.FENTH(1) = 100.0e3;
  s.FENTH(2) = 150.0e3;
  s.FENTH(3) = 120.0e3;
  s.FQUAL(1) = 0.0;
  s.FQSOR(2) = 500.0;
  start_step();
  assemble();

  // Node 1 (only an outflow): c rho h = c rho h0 - the kinetic energy it
  // gives the link.
  EXPECT_DOUBLE_EQ(a(1, 1), 1.0);
  EXPECT_EQ(a(1, 2), 0.0);
  EXPECT_NEAR(b(1), 100.0e3 - 0.5, 1e-9);
  // Node 2: no storage; h2 - h1 = Q, the kinetic terms in and out cancel.
  EXPECT_DOUBLE_EQ(a(2, 2), 1.0);
  EXPECT_DOUBLE_EQ(a(2, 1), -1.0);
  EXPECT_EQ(a(2, 3), 0.0);
  EXPECT_NEAR(b(2), 500.0, 1e-9);
  // Node 3: storage plus the inflow on the diagonal.
  EXPECT_DOUBLE_EQ(a(3, 3), 2.0);
  EXPECT_DOUBLE_EQ(a(3, 2), -1.0);
  EXPECT_NEAR(b(3), 120.0e3 + 0.5, 1e-9);

  const std::vector<double> h = solve();
  EXPECT_NEAR(h[1] - h[0], 500.0, 1e-9);
  EXPECT_NEAR(h[2], (120.0e3 + 0.5 + h[1]) / 2.0, 1e-9);
  // The links leaving each node carry that node's current enthalpy.
  EXPECT_EQ(s.CMFLH(link(1, 2)), 100.0e3);
  EXPECT_EQ(s.CMFLH(link(2, 3)), 150.0e3);
  EXPECT_EQ(s.CMFLX(link(1, 2)), 0.0);
}

// Loop 1 (R) -> 2 -> 3 (K) -> 1 at 1 kg/s: the held nodes are identities,
// and an inflow from a held node goes to the right-hand side.
TEST_F(EnergyRows, HeldNodesAreIdentitiesAndFeedTheRightHandSide) {
  mdb::Model m("HELD");
  m.main().fnode(1, test::fluid_node("WATER", 0.0, 20.0, 0.0, 'R'));
  m.main().fnode(2, test::fluid_node("WATER", 0.0, 20.0));
  m.main().fnode(3, test::fluid_node("WATER", 0.0, 20.0, 0.0, 'K'));
  m.main().link(1, 2, 1.0);
  m.main().link(2, 3, 1.0);
  m.main().link(3, 1, 1.0);
  load(m);
  ModelStore& s = store();
  s.FENTH(1) = 200.0e3;
  s.FENTH(2) = 150.0e3;
  s.FENTH(3) = 120.0e3;
  s.FQUAL(3) = 0.0;
  start_step();
  s.FPRESS(2) += 1000.0;  // c (p - p0) = 1 W
  s.CMFLH(link(3, 1)) = -1.0;
  s.CMFLX(link(3, 1)) = 0.7;
  assemble();

  for (int r : {1, 3}) {
    EXPECT_EQ(a(r, r), 1.0) << r;
    for (int c = 1; c <= 3; ++c)
      if (c != r) {
        EXPECT_EQ(a(r, c), 0.0) << r << "," << c;
      }
    EXPECT_EQ(b(r), s.FENTH(r)) << r;
  }
  EXPECT_EQ(a(2, 1), 0.0);
  EXPECT_DOUBLE_EQ(a(2, 2), 2.0);
  EXPECT_NEAR(b(2), 150.0e3 + 200.0e3 + 1.0, 1e-9);
  // The held node 3 sets what its outflow carries.
  EXPECT_EQ(s.CMFLH(link(3, 1)), 120.0e3);
  EXPECT_EQ(s.CMFLX(link(3, 1)), 0.0);
}

// A node without links: its mass source (1 m/s per kg/s) mixes in its
// enthalpy, a sink leaves the enthalpy alone but for the kinetic term, an
// "H" node without flows keeps its enthalpy, and "J", "Q" and "S" nodes
// have the rows of "F" nodes. FENTH 100 kJ/kg, step-start
// enthalpy 90 kJ/kg.
TEST_F(EnergyRows, MassSourceRows) {
  struct Case {
    char status;
    double ms, hsor;
    double a, b;
  };
  const Case cases[] = {
      {'F', 0.0, 0.0, 1.0, 90.0e3},
      {'F', 0.1, 300.0e3, 1.1, 90.0e3 + 30.0e3 + 0.5 * 0.1 * 0.01},
      {'F', -0.1, 300.0e3, 1.0, 90.0e3 - 0.5 * 0.1 * 0.01},
      {'H', 0.0, 0.0, 1.0, 100.0e3},                                 // vanishing diagonal: identity
      {'J', 0.1, 300.0e3, 1.1, 90.0e3 + 30.0e3 + 0.5 * 0.1 * 0.01},  // ordinary energy rows
      {'Q', -0.1, 300.0e3, 1.0, 90.0e3 - 0.5 * 0.1 * 0.01},
      {'S', 0.0, 0.0, 1.0, 90.0e3},
  };
  for (const Case& c : cases) {
    mdb::Model m("SOURCE");
    m.main().fnode(1, test::fluid_node("WATER", 0.0, 20.0, 0.0, c.status));
    load(m);
    ModelStore& s = store();
    s.FENTH(1) = 90.0e3;
    s.FMSOR(1) = c.ms;
    s.FHSOR(1) = c.hsor;
    start_step();
    s.FENTH(1) = 100.0e3;
    assemble();
    EXPECT_NEAR(a(1, 1), c.a, 1e-12) << c.status << " " << c.ms;
    EXPECT_NEAR(b(1), c.b, 1e-9) << c.status << " " << c.ms;
  }
}

// Node 1 holds 4 kg of water (volume 4E-3 m3) at quality xm and feeds
// node 2 at 2 kg/s (2 m/s) through a link that draws quality xd at node 1:
// a demand of 2 kg in the step of 1 s.
TEST_F(EnergyRows, PhaseDrawing) {
  struct Case {
    char status;
    double xm, xd;
    bool draws;
    double carried;  // CMFLX
  };
  const Case cases[] = {
      {'F', 0.75, 0.0, true, 0.5},   // 1 kg of liquid for 2 asked: half vapour
      {'F', 0.25, 1.0, true, 0.5},   // 1 kg of vapour for 2 asked
      {'F', 0.5, 0.2, true, 0.2},    // enough of both
      {'F', 0.75, 0.5, true, 0.5},   // liquid available equals demand: enough
      {'F', -1.0, 0.0, false, 0.0},  // subcooled: nothing to draw from
      {'K', 0.25, 1.0, true, 1.0},   // a held node has all it needs
      {'K', -1.0, 1.0, false, 0.0},
  };
  for (const Case& c : cases) {
    mdb::Model m("DRAW");
    m.main().fnode(1, test::fluid_node("WATER", 0.0, 100.0, 0.0, c.status));
    m.main().fnode(2, test::fluid_node("WATER", 0.0, 100.0));
    m.main().link(1, 2, 2.0);
    load(m);
    ModelStore& s = store();
    const int k = link(1, 2);
    const double hl = sat_liquid(0.0), hv = sat_vapour(0.0);
    s.FVOL(1) = 4.0e-3;
    s.FENTH(1) = c.xm < 0.0 ? hl - 10.0e3 : hl + c.xm * (hv - hl);
    s.FQUAL(1) = std::max(c.xm, 0.0);
    s.FENTH(2) = hl;
    s.CPHSON(1, k) = 1;
    s.CPHSX(1, k) = c.xd;
    start_step();
    assemble();
    const std::string what =
        std::string(1, c.status) + " xm " + std::to_string(c.xm) + " xd " + std::to_string(c.xd);

    const double h1 = s.FENTH(1);
    EXPECT_NEAR(s.CMFLX(k), c.draws ? c.carried : s.FQUAL(1), 1e-12) << what;
    const double carried_h = c.draws ? hl + (hv - hl) * s.CMFLX(k) : h1;
    EXPECT_NEAR(s.CMFLH(k), carried_h, 1e-6) << what;
    if (c.status == 'F') {
      // A drawing outflow leaves the diagonal (storage 4 less the 2 kg/s)
      // and takes its own enthalpy from the right-hand side.
      EXPECT_DOUBLE_EQ(a(1, 1), c.draws ? 2.0 : 4.0) << what;
      const double kinetic = 2.0 * 0.5 * 2.0 * 2.0;
      EXPECT_NEAR(b(1), 4.0 * h1 - (c.draws ? 2.0 * carried_h : 0.0) - kinetic, 1e-6) << what;
    }
    // Downstream: drawn fluid of another quality enters the right-hand
    // side; the node's own state (or a drawn quality equal to it) stays
    // implicit, unless the node is held.
    const bool implicit = c.status == 'F' && (!c.draws || s.CMFLX(k) == s.FQUAL(1));
    EXPECT_EQ(a(2, 1), implicit ? -2.0 : 0.0) << what;
    const double inflow_h = implicit ? 0.0 : (c.draws && s.CMFLX(k) != s.FQUAL(1) ? carried_h : h1);
    EXPECT_NEAR(b(2), hl + 2.0 * inflow_h + 2.0 * 0.5 * 2.0 * 2.0, 1e-6)
        << what;  // kinetic energy brought in
  }
}

// Node 2 draws liquid into node 1, which comes first in the order: node 1
// takes the carried enthalpy of the previous pass; node 2 then sets it anew.
TEST_F(EnergyRows, InflowFromALaterNodeUsesThePreviousPass) {
  mdb::Model m("ORDER");
  m.main().fnode(1, test::fluid_node("WATER", 0.0, 100.0));
  m.main().fnode(2, test::fluid_node("WATER", 0.0, 100.0));
  m.main().link(2, 1, 1.0);
  load(m);
  ModelStore& s = store();
  const int k = link(2, 1);
  const double hl = sat_liquid(0.0), hv = sat_vapour(0.0);
  s.FENTH(1) = hl;
  s.FENTH(2) = 0.5 * (hl + hv);
  s.FQUAL(2) = 0.5;
  s.FVOL(2) = 4.0e-3;  // 2 kg of liquid, 1 kg drawn in the step
  s.CPHSON(1, k) = 1;
  s.CPHSX(1, k) = 0.0;
  s.CMFLH(k) = 500.0e3;
  s.CMFLX(k) = 0.9;
  start_step();
  assemble();
  const double first = b(1);
  EXPECT_EQ(a(1, 2), 0.0);
  EXPECT_EQ(s.CMFLX(k), 0.0);
  EXPECT_NEAR(s.CMFLH(k), hl, 1e-9);
  assemble();
  EXPECT_NEAR(b(1) - first, (hl - 500.0e3) * 1.0, 1e-6);
}

// Heat from thermal nodes at the fluid node's FTEMP, not at its enthalpy:
// GL 2 to node 1 (100 C), GR 1E-3 to node 2 (200 C), GF 3 from node 3
// (50 C) acting on the fluid node; not counted: a GF from the fluid node to
// node 4, a GL to node 5 of status "X" and a GL to node 6 switched off.
TEST_F(EnergyRows, HeatFromThermalNodesAtTheFluidTemperature) {
  mdb::Model m("HEAT");
  mdb::Submodel& top = m.main();
  top.node(1, {.T = 100.0});
  top.node(2, {.T = 200.0});
  top.node(3, {.T = 50.0});
  top.node(4, {.T = 500.0});
  top.node(5, {.T = 500.0});
  top.node(6, {.T = 500.0});
  top.fnode(101, test::fluid_node("WATER", 0.0, 20.0));
  top.gl(1, 101, 2.0);
  top.gr(2, 101, 1.0e-3);
  top.gf(3, 101, 3.0);
  top.gf(101, 4, 7.0);
  top.gl(5, 101, 11.0);
  top.gl(6, 101, 13.0).status = 'I';
  load(m);
  ModelStore& s = store();
  s.STATUS(thermal(5)) = 'X';
  const int f = fluid(101);
  s.FENTH(f) = 300.0e3;  // far from the 20 C of FTEMP
  start_step();
  assemble();
  const double tabs = cc::TABS(), ti = s.FTEMP(f);
  const double q = 2.0 * (100.0 - ti) +
                   cc::STEFAN() * 1.0e-3 * (std::pow(200.0 + tabs, 4) - std::pow(ti + tabs, 4)) +
                   3.0 * (50.0 - ti);
  EXPECT_DOUBLE_EQ(a(1, 1), 1.0);
  EXPECT_NEAR(b(1), 300.0e3 + q, 1e-9);
}

// Link 1 -> 2 at 1 kg/s, node 1 at height 0 and 1 m long, node 2 at 1 m and
// 3 m long: the joint is at 0.25 m. With node 2's length following its
// volume, the volume rate 1E-3 m3/s takes w = 0.5 x 1E-3 x 1000 kg/s off
// the inflow.
TEST_F(EnergyRows, GravityHeadAtTheJointAndVolumeShare) {
  mdb::Model m("LIFT");
  m.main().fnode(1, test::fluid_node("WATER", 0.0, 20.0));
  m.main().fnode(2, test::fluid_node("WATER", 0.0, 20.0));
  m.main().link(1, 2, 1.0);
  load(m);
  ModelStore& s = store();
  s.FZN(2) = 1.0;
  s.FLEN(2) = 3.0;
  s.FENTH(1) = s.FENTH(2) = 100.0e3;
  start_step();
  assemble();
  const double b1 = b(1), b2 = b(2);
  cc::GRAVZ() = -9.81;
  assemble();
  EXPECT_NEAR(b(1) - b1, -1.0 * -9.81 * 0.25, 1e-9);
  EXPECT_NEAR(b(2) - b2, 1.0 * -9.81 * (0.25 - 1.0), 1e-9);

  s.FVCF(2) = 'L';
  volrat_[1] = 1.0e-3;
  assemble();
  const double w = 0.5 * 1.0e-3 * 1000.0;
  EXPECT_DOUBLE_EQ(a(2, 1), -(1.0 - w));
  EXPECT_DOUBLE_EQ(a(2, 2), 1.0 + (1.0 - w));
}

TEST_F(EnergyRows, EvaporativeInflowBringsSaturatedVapourAndOtherKindsEndTheRun) {
  mdb::Model m("EVAP");
  m.main().fnode(1, test::fluid_node("WATER", 0.0, 20.0));
  m.main().fnode(2, test::fluid_node("WATER", 0.0, 20.0));
  m.main().link(1, 2, 0.01);
  load(m);
  ModelStore& s = store();
  const int k = link(1, 2);
  s.CMTYPE(k) = 2;
  s.FENTH(1) = s.FENTH(2) = 100.0e3;
  start_step();
  assemble();
  EXPECT_EQ(a(2, 1), 0.0);
  EXPECT_DOUBLE_EQ(a(2, 2), 1.01);
  EXPECT_NEAR(b(2), 100.0e3 + sat_vapour(0.0) * 0.01, 1e-6);  // no kinetic terms on this link

  s.CMTYPE(k) = 3;
  const test::Message msg = fatal_keeping_tops([&] { assemble(); });
  EXPECT_EQ(msg.trimmed(), "Unrecognised mass flow link type@Allowed types: momentum, evaporative.");
  EXPECT_EQ(msg.number, 1);
  EXPECT_EQ(msg.routine, "FCNGTK");
}

// A heated closed loop of three nodes of different volumes: one implicit
// step stores exactly the heat put in (the enthalpy carried round the loop
// cancels, and with equal density and area so do the kinetic terms).
TEST_F(EnergyRows, SolvedLoopStoresTheHeatPutIn) {
  mdb::Model m("LOOP");
  mdb::Submodel& top = m.main();
  top.node(1, {.T = 90.0, .type = 'B'});
  for (int n = 101; n <= 103; ++n) top.fnode(n, test::fluid_node("WATER", 0.0, 20.0));
  top.link(101, 102, 0.5);
  top.link(102, 103, 0.5);
  top.link(103, 101, 0.5);
  top.gl(1, 102, 4.0);
  load(m);
  ModelStore& s = store();
  const double vols[] = {1.0e-3, 3.0e-3, 2.0e-3}, hs[] = {80.0e3, 90.0e3, 85.0e3};
  for (int i = 1; i <= 3; ++i) {
    s.FVOL(i) = vols[i - 1];
    s.FENTH(i) = hs[i - 1];
  }
  s.FQSOR(fluid(103)) = 250.0;
  cc::DTIMEU() = 7.0;
  start_step();
  assemble();
  const std::vector<double> h = solve();
  double stored = 0.0;
  for (int i = 1; i <= 3; ++i) stored += 1000.0 * s.FVOL(i) * (h[i - 1] - h0_[i - 1]) / 7.0;
  const double heat = 250.0 + 4.0 * (90.0 - s.FTEMP(fluid(102)));
  EXPECT_NEAR(stored, heat, 1e-9 * heat);
}

// ---- FGUPDT ------------------------------------------------------------------

class StateUpdate : public test::FluidLoopTest {
 protected:
  void SetUp() override {
    mdb::Model m("STATE");
    for (int n = 1; n <= 3; ++n) m.main().fnode(n, test::fluid_node("WATER", 0.0, 20.0));
    load_fluid(m);
    hnew_.assign(3, 0.0);
    pnew_.assign(3, 0.0);
    drdh_.assign(3, 0.0);
    drdp_.assign(3, 0.0);
    rho_.assign(3, 0.0);
  }

  int update(double dampm, double frlxca, double relxma, double relxmc) {
    ModelStore& s = store();
    int iconv = -1;
    FGUPDT(dampm, s.FENTH, Span1<const double>(hnew_.data(), 3), Span1<const double>(pnew_.data(), 3), frlxca,
           s.FTYPE, 3, s.FLAGS(flag::kThermalNodes), cc::PABS(), relxma, relxmc, cc::TABS(), iconv,
           Span1<double>(drdh_), Span1<double>(drdp_), s.FLRG, frlxcc_, nfrlxc_, s.FQUAL, Span1<double>(rho_),
           s.FTEMP);
    return iconv;
  }

  std::vector<double> hnew_, pnew_, drdh_, drdp_, rho_;
  double frlxcc_ = -1.0;
  int nfrlxc_ = -1;
};

// Water at 1 atm: liquid at about 20 C, on the saturated liquid line, in
// the two-phase region and superheated.
TEST_F(StateUpdate, RegimeQualityAndTemperature) {
  const double hl = sat_liquid(0.0), hv = sat_vapour(0.0), ts = XTEMPS(0.0, kWater, 0);
  ASSERT_NEAR(ts, 100.0, 0.5);
  struct Case {
    double h;
    const char* regime;
    double quality, temperature, tolerance;
  };
  const Case cases[] = {
      {84.0e3, "LIQ ", 0.0, 20.0, 0.5},
      {hl, "LIQ ", 0.0, ts, 0.1},
      {0.5 * (hl + hv), "HEM ", 0.5, ts, 0.0},
      {hv + 40.0e3, "VAP ", 1.0, ts + 20.0, 2.0},  // cp of steam about 2 kJ/(kg K)
  };
  for (const Case& c : cases) {
    hnew_.assign(3, c.h);
    update(1.0, 1.0, 1.0, 0.0);
    const ModelStore& s = store();
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(s.FLRG(i).view(), c.regime) << c.h;
      EXPECT_NEAR(s.FQUAL(i), c.quality, 1e-9) << c.h;
      EXPECT_NEAR(s.FTEMP(i), c.temperature, c.tolerance) << c.h;
    }
    if (c.regime == std::string("HEM ")) {
      EXPECT_EQ(s.FTEMP(1), ts);
      EXPECT_LT(rho_[0], 2.0);  // half the mass as steam: about 1.2 kg/m3
      EXPECT_GT(rho_[0], 0.5);
    }
    if (c.h == 84.0e3) {
      EXPECT_NEAR(rho_[0], 998.0, 2.0);
    }
  }
}

// The change measure is the undamped enthalpy change in kelvins: half of
// cp x 1 K at DAMPM 0.5 measures 1 K. Convergence needs both measures
// strictly below their criteria.
TEST_F(StateUpdate, ChangeMeasureAndConvergence) {
  ModelStore& s = store();
  for (int i = 1; i <= 3; ++i) s.FENTH(i) = 84.0e3;
  hnew_.assign(3, 84.0e3);
  update(1.0, 1.0, 1.0, 0.0);  // the states at 84 kJ/kg
  const double cp = XCP(0.0, s.FTEMP(2), 0.0, kWater, 0);
  hnew_[1] = 84.0e3 + 0.5 * cp * 1.0;
  hnew_[2] = 84.0e3 - 0.25 * cp * 1.0;
  EXPECT_EQ(update(0.5, 2.0, 1.0, 0.0), 1);
  EXPECT_NEAR(frlxcc_, 1.0, 1e-3);  // cp at the new state differs slightly
  EXPECT_EQ(nfrlxc_, 2);
  const double measured = frlxcc_;

  struct Case {
    double frlxca, relxma, relxmc;
    int converged;
  };
  const Case cases[] = {
      {measured, 1.0, 0.0, 0},  // equal to the criterion
      {std::nextafter(measured, 2.0), 1.0, 0.0, 1},
      {2.0, 1.0e-3, 1.0e-3, 0},  // flow change equal to its criterion
      {2.0, 1.0e-3, 0.5e-3, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(update(0.5, c.frlxca, c.relxma, c.relxmc), c.converged) << c.frlxca << " " << c.relxmc;

  // No change at all converges with any positive criteria.
  hnew_.assign(3, 84.0e3);
  EXPECT_EQ(update(0.5, 1.0e-12, 1.0e-12, 0.0), 1);
  EXPECT_EQ(frlxcc_, 0.0);
  EXPECT_EQ(nfrlxc_, 0);
}

}  // namespace
}  // namespace tnet
