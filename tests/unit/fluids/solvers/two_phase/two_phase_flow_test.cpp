// The hydraulics of one pass of the two-phase solver: the linearised link
// momentum (checked against Bernoulli, Hagen-Poiseuille and the local-loss
// law at a fixed point, and against the evaporated flow), the momentum-flux
// terms of "Q" and "S" ends, the pressure equation (mass balances that the
// solved pressures and the new flows must satisfy, the mass of a closed
// sub-network, a hydrostatic column) and the mass-flow update with its
// low-flow treatment.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/envelope.hpp"
#include "fluids/solvers/two_phase/two_phase_flow_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "support/fluid_harness.hpp"

namespace tnet {
namespace {

Span1<const double> cv(const std::vector<double>& x) {
  return Span1<const double>(x.data(), static_cast<long long>(x.size()));
}
Span1<double> mv(std::vector<double>& x) { return Span1<double>(x.data(), static_cast<long long>(x.size())); }
Span1<const int> ci(const std::vector<int>& x) {
  return Span1<const int>(x.data(), static_cast<long long>(x.size()));
}

// An envelope layout in which fluid node i is solution index i and each
// sub-network (consecutive nodes, `sizes` of them) is a full block.
struct Layout {
  std::vector<int> order, inverse, icol, firstr, lastc, diag, subend;
  int size = 0;
};

Layout full_blocks(const std::vector<int>& sizes) {
  Layout l;
  int start = 1, pos = 0;
  for (int n : sizes) {
    const int end = start + n - 1;
    for (int r = start; r <= end; ++r) {
      l.order.push_back(r);
      l.inverse.push_back(r);
      l.icol.push_back(start);
      l.firstr.push_back(start);
      l.lastc.push_back(end);
      pos += r - start + 1;
      l.diag.push_back(pos);
      pos += end - r;
    }
    l.subend.push_back(end);
    start = end + 1;
  }
  l.size = pos;
  return l;
}

class TwoPhaseFlowTest : public test::FluidLoopTest {
 protected:
  // Loads m and sets the constants and work vectors of one pass: the node
  // densities from each node's state, every derivative 0, step-start values
  // equal to the current ones, DTIMEU 1, DAMPM 1, MINDP 1E-6, MINFLO 1E-9.
  void load(mdb::Model& m) {
    load_fluid(m);
    ModelStore& s = store();
    nfn = s.FLAGS(flag::kFluidNodes);
    nfc = s.FLAGS(flag::kLinks);
    cc::DTIMEU() = 1.0;
    cc::DAMPM() = 1.0;
    cc::MINDP() = 1.0e-6;
    cc::MINFLO() = 1.0e-9;
    rho.assign(nfn, 0.0);
    for (int i = 1; i <= nfn; ++i) {
      rho[i - 1] = XRHO(s.FPRESS(i), s.FTEMP(i), s.FQUAL(i), FTYPEI(s.FTYPE(i).view()), 0);
      s.FENTH(i) = 1.0e5;
    }
    rho0 = rho;
    drdp.assign(nfn, 0.0);
    drdh.assign(nfn, 0.0);
    volrate.assign(nfn, 0.0);
    p0.assign(nfn, 0.0);
    h0.assign(nfn, 1.0e5);
    for (int i = 1; i <= nfn; ++i) p0[i - 1] = s.FPRESS(i);
    pstar = p0;
    hstar = h0;
    m0.assign(nfc, 0.0);
    for (int k = 1; k <= nfc; ++k) m0[k - 1] = s.FMFLO(k);
    kc.assign(nfc, 0.0);
    ca = cb = cs = kc;
    state.assign(nfc, 7);
  }

  LinkCoefficients coefficients() { return {mv(kc), mv(ca), mv(cb), mv(cs), Span1<int>(state.data(), nfc)}; }

  void momentum(int qswtch) { FCMOMK(qswtch, cv(rho), cv(rho0), cv(m0), cv(volrate), coefficients()); }

  void flows(int qswtch) {
    FMCALC(qswtch, cv(rho), cv(drdp), cv(drdh), cv(p0), cv(h0), cv(pstar), cv(hstar), coefficients());
  }

  // Assembles and solves the pressure system into pstar.
  void pressures(int qswtch, const Layout& l, const std::vector<double>& submas = {}) {
    std::vector<double> a(l.size, 0.0), x(nfn, 0.0);
    FGFIPS(qswtch, static_cast<int>(l.subend.size()), ci(l.subend), cv(submas), ci(l.order), ci(l.inverse),
           ci(l.icol), ci(l.diag), cv(rho), cv(rho0), cv(p0), cv(hstar), cv(drdp), cv(drdh), coefficients(),
           mv(a), mv(x));
    assembled = a;
    rhs = x;
    double dmax = 0.0;
    int node = 0;
    std::array<char, 6> routin{};
    FHSKS1(mv(a), ci(l.diag), ci(l.icol), ci(l.lastc), nfn, ci(l.order), ci(l.firstr), l.size, mv(x),
           mv(pstar), dmax, node, routin);
    ASSERT_EQ(node, 0) << "singular pressure system";
  }

  // The linearised new density of node i at pstar and hstar.
  double new_density(int i) const {
    const ModelStore& s = store();
    return rho[i - 1] + drdp[i - 1] * (pstar[i - 1] - s.FPRESS(i)) +
           drdh[i - 1] * (hstar[i - 1] - s.FENTH(i));
  }

  // The flow of momentum link k that its coefficients give at pstar.
  double link_flow(int k) const {
    const ModelStore& s = store();
    const int a = s.FNPAIR(1, k), b = s.FNPAIR(2, k);
    return cs[k - 1] + ca[k - 1] * new_density(a) + cb[k - 1] * new_density(b) +
           kc[k - 1] * (pstar[a - 1] - pstar[b - 1]);
  }

  // Net inflow of node i through its active links' FMFLO.
  double net_inflow(int i) const {
    const ModelStore& s = store();
    double sum = 0.0;
    for (int k = 1; k <= nfc; ++k) {
      if (s.FLST(k) != 'A') continue;
      if (s.FNPAIR(2, k) == i) sum += s.FMFLO(k);
      if (s.FNPAIR(1, k) == i) sum -= s.FMFLO(k);
    }
    return sum;
  }

  int nfn = 0, nfc = 0;
  std::vector<double> rho, rho0, drdp, drdh, volrate, p0, h0, pstar, hstar, m0, kc, ca, cb, cs;
  std::vector<int> state;
  std::vector<double> assembled, rhs;
};

// Two water nodes joined by one link; node 1 of diameter d1, node 2 of d2.
void two_nodes(mdb::Model& m, double d1, double d2, double flow, double roughness = 0.0) {
  mdb::FluidNode a = test::pipe_node("WATER", 0.0, 20.0, d1, 1.0);
  mdb::FluidNode b = test::pipe_node("WATER", 0.0, 20.0, d2, 1.0);
  a.FF = b.FF = roughness;
  m.main().fnode(1, a);
  m.main().fnode(2, b);
  m.main().link(1, 2, flow).gp = 1.0e-4;
}

// ---- Link momentum -------------------------------------------------------------

// At the pressure difference that physics asks for a steady flow M, the
// linearised link returns M itself: the local loss M^2 / (2 rho GP A^2) of
// the upstream area, Bernoulli's area change, and Hagen-Poiseuille friction
// over the half-lengths of both nodes.
TEST_F(TwoPhaseFlowTest, SteadyFlowIsAFixedPointOfTheLinearisedLink) {
  struct Case {
    const char* name;
    double d1, d2, roughness, flow;
  };
  const Case cases[] = {
      {"equal areas, loss only", 0.02, 0.02, 0.0, 0.05},
      {"area change (Bernoulli)", 0.02, 0.03, 0.0, 0.05},
      {"reverse flow into the smaller pipe", 0.02, 0.03, 0.0, -0.05},
      {"laminar friction", 0.02, 0.02, 1.0e-5, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mdb::Model m("LINK");
    two_nodes(m, c.d1, c.d2, c.flow, c.roughness);
    load(m);
    const ModelStore& s = store();
    const double r = rho[0];
    rho[1] = r;
    const double a1 = s.FLAF(1), a2 = s.FLAF(2), M = c.flow;
    const double aup = M >= 0 ? a1 : a2;
    const double ideal = 0.5 * M * std::fabs(M) / (r * s.FGP(1) * aup * aup) +
                         0.5 * M * M / r * (1 / (a2 * a2) - 1 / (a1 * a1));
    double dp = ideal;
    if (c.roughness > 0.0) {
      // Hagen-Poiseuille over half of each node, at each node's viscosity
      // (taken again once node 1 holds its pressure).
      for (int pass = 0; pass < 2; ++pass) {
        store().FPRESS(1) = dp;
        const int water = FTYPEI("WATER");
        const double mu1 = XVISC(s.FPRESS(1), s.FTEMP(1), 0.0, water, 0);
        const double mu2 = XVISC(s.FPRESS(2), s.FTEMP(2), 0.0, water, 0);
        const double velocity = M / (r * a1);
        ASSERT_LT(r * std::fabs(velocity) * c.d1 / mu1, 2000.0);
        dp = ideal + 32.0 * (mu1 * s.FLEN(1) + mu2 * s.FLEN(2)) / 2.0 * velocity / (c.d1 * c.d1);
      }
    }
    store().FPRESS(1) = dp;
    pstar[0] = dp;
    momentum(1);
    EXPECT_EQ(state[0], 1);
    EXPECT_NEAR(link_flow(1), M, 1e-9 * std::fabs(M));
  }
}

// A link end that draws a phase carries the drawn fluid: its density sets
// the local loss when that end is upstream. Both nodes are two-phase water
// (node density 1.2) with saturated liquid drawn (quality 0).
TEST_F(TwoPhaseFlowTest, DrawingEndSetsTheUpstreamDensity) {
  struct Case {
    const char* name;
    int draw_end;  // end whose CPHSON is 1 (0: none)
    double flow, drawn;
    bool liquid;  // the loss sees the drawn liquid
  };
  const Case cases[] = {
      {"end 1 upstream draws liquid", 1, 0.05, 0.0, true},
      {"end 2 upstream draws liquid", 2, -0.05, 0.0, true},
      {"no drawing", 0, 0.05, 0.0, false},
      {"drawing end not upstream", 1, -0.05, 0.0, false},
      {"drawn quality equals the node's", 1, 0.05, 0.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mdb::Model m("DRAW");
    two_nodes(m, 0.02, 0.02, c.flow);
    load(m);
    ModelStore& s = store();
    const int water = FTYPEI("WATER");
    const double ts = XTEMPS(0.0, water, 0);
    for (int i = 1; i <= 2; ++i) {
      s.FTEMP(i) = ts;
      s.FQUAL(i) = 0.5;
      rho[i - 1] = 1.2;
    }
    if (c.draw_end > 0) s.CPHSON(c.draw_end, 1) = 1;
    s.CMFLX(1) = c.drawn;
    momentum(1);
    const double rho_up = c.liquid ? XRHO(0.0, ts, 0.0, water, 0) : 1.2;
    const double a = s.FLAF(1);
    EXPECT_NEAR(kc[0], 2.0 * rho_up * s.FGP(1) * a * a / 0.05, 1e-12 * kc[0]);
  }
}

TEST_F(TwoPhaseFlowTest, QuasiSteadyCoefficientsHoldNoTermOverTheStep) {
  mdb::Model m("LINK");
  two_nodes(m, 0.02, 0.03, 0.05);
  load(m);
  volrate = {1.0e-6, -2.0e-6};
  m0[0] = 0.04;
  for (const int qswtch : {1, 0}) {
    std::vector<std::vector<double>> seen;
    for (const double dt : {1.0, 1.0e-3}) {
      cc::DTIMEU() = dt;
      momentum(qswtch);
      seen.push_back({kc[0], ca[0], cb[0], cs[0]});
    }
    if (qswtch == 1) {
      EXPECT_EQ(seen[0], seen[1]);
    } else {
      EXPECT_NE(seen[0], seen[1]);
    }
  }
}

TEST_F(TwoPhaseFlowTest, ClosedStillAndInactiveLinks) {
  mdb::Model m("LINKS");
  for (int n = 1; n <= 4; ++n) m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0));
  m.main().link(1, 2, 0.05).gp = 0.0;     // closed: no local-loss conductance
  m.main().link(2, 3, 0.0).gp = 1.0e-4;   // at rest: no pressure imbalance defined
  m.main().link(3, 4, 0.05).gp = 1.0e-4;  // switched off
  load(m);
  store().FLST(3) = 'I';
  kc = ca = cb = cs = {9.0, 9.0, 9.0};
  momentum(0);
  EXPECT_EQ(state[0], 0);
  EXPECT_EQ(state[1], -1);
  EXPECT_EQ(kc[1], 1.0);
  EXPECT_EQ(state[2], 7) << "an inactive link keeps its state";
  for (const int k : {0, 2})
    EXPECT_EQ((std::vector<double>{kc[k], ca[k], cb[k], cs[k]}), std::vector<double>(4, 0.0));

  cc::DAMPM() = 0.5;
  flows(0);
  EXPECT_EQ(store().FMFLO(1), 0.0);
  EXPECT_EQ(store().FMFLO(3), 0.05) << "an inactive link keeps its flow";
  EXPECT_EQ(cc::RELXMC(), 1.0);
  EXPECT_EQ(cc::NRLXMC(), 1);
}

// An evaporative link carries CQEVL / (h_v(p2) - h1); its conductance is the
// slope of that flow with p2.
TEST_F(TwoPhaseFlowTest, EvaporativeLinkCarriesTheEvaporatedFlow) {
  mdb::Model m("EVAP");
  m.main().fnode(1, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0));
  m.main().fnode(2, test::pipe_node("WATER", 0.0, 100.0, 0.02, 1.0));
  m.main().link(1, 2, 0.001).gp = 1.0e-4;
  load(m);
  ModelStore& s = store();
  s.CMTYPE(1) = 2;
  s.FENTH(1) = 4.0e5;
  const int water = FTYPEI("WATER");
  auto evaporated = [&](double q, double p2) {
    return q / (XENTHS(p2, XTEMPS(p2, water, 0), 1.0, water, 0) - 4.0e5);
  };

  s.CQEVL(1) = 0.0;
  momentum(0);
  EXPECT_EQ((std::vector<double>{kc[0], ca[0], cb[0], cs[0]}), std::vector<double>(4, 0.0));
  flows(0);
  EXPECT_EQ(s.FMFLO(1), 0.0);

  s.CQEVL(1) = 5000.0;
  s.FMFLO(1) = 0.001;
  momentum(0);
  const double p2 = s.FPRESS(2), dp = 1.0;
  EXPECT_NEAR(cb[0], evaporated(5000.0, p2), 1e-12);
  // LDHSDP estimates the slope of h_v thermodynamically (Clausius-Clapeyron
  // less Joule-Thomson), close to but not exactly the correlation's.
  EXPECT_NEAR(kc[0], -(evaporated(5000.0, p2 + dp) - evaporated(5000.0, p2 - dp)) / (2 * dp),
              0.1 * std::fabs(kc[0]));
  EXPECT_EQ(ca[0], 0.0);
  EXPECT_DOUBLE_EQ(cs[0] - kc[0] * p2, 0.001) << "the pressure equation starts from the current flow";
  cc::DAMPM() = 0.5;
  flows(0);
  EXPECT_DOUBLE_EQ(s.FMFLO(1), 0.001 + 0.25 * (cb[0] - 0.001));
}

TEST_F(TwoPhaseFlowTest, UnknownLinkKindEndsTheRunInEachPass) {
  mdb::Model m("KIND");
  two_nodes(m, 0.02, 0.02, 0.05);
  load(m);
  store().CMTYPE(1) = 3;
  const Layout l = full_blocks({2});
  struct Case {
    const char* routine;
    std::function<void()> pass;
  };
  const Case cases[] = {
      {"FCMOMK", [&] { momentum(0); }},
      {"FSUMGP", [&] { pressures(0, l); }},
      {"FMCALC", [&] { flows(0); }},
  };
  for (const Case& c : cases) {
    const test::Message msg = fatal_keeping_tops(c.pass);
    EXPECT_EQ(msg.routine, c.routine);
    EXPECT_EQ(msg.number, 1);
    EXPECT_EQ(msg.trimmed(), "Unrecognised mass flow link type@Allowed types: momentum, evaporative.");
    EXPECT_EQ(msg.text.size(), 250u);
  }
}

// ---- Momentum flux at "Q" and "S" ends --------------------------------------------

// Node 2 is the link's upstream end for M >= 0, node 3 for M < 0; node 1
// feeds node 2 through link 1 and node 4 feeds node 3 through link 3. With
// areas and densities 1 each term is the mass-flow sum itself.
TEST_F(TwoPhaseFlowTest, MomentumFluxTermsOfQAndSEnds) {
  struct Case {
    char s2, s3;
    double m;
    double mf1, mf2;
  };
  // Feeding flows 0.3 into node 2 and 0.7 into node 3; FMSOR(2) 0.05 and
  // FMSOR(3) 0.02 enter as inflows, negative sources would not.
  const Case cases[] = {
      {'Q', 'S', 0.4, 0.0, 0.4},          // no upstream flux into an "S" partner
      {'Q', 'Q', 0.4, 0.3 + 0.05, 0.42},  // SGFLIN at end 1; M + source at end 2
      {'Q', 'F', 0.4, 0.3 + 0.05, 0.4},   // the neighbouring link's flow
      {'S', 'Q', 0.4, 0.4, 0.0},          {'F', 'Q', 0.4, 0.4, 0.42},  {'S', 'Q', -0.4, -0.4, 0.0},
      {'Q', 'Q', -0.4, -0.35, 0.02},  // SGFLIN at end 2: no link has node 3 as its end 1
      {'F', 'Q', -0.4, -0.4, 0.7 + 0.02}, {'Q', 'S', -0.4, 0.0, -0.4}, {'Q', 'F', -0.4, -0.35, -0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.s2) + " -> " + c.s3 + " M " + std::to_string(c.m));
    mdb::Model m("QS");
    for (int n = 1; n <= 4; ++n) m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0));
    m.main().link(1, 2, 0.3);
    m.main().link(2, 3, c.m);
    m.main().link(4, 3, 0.7);
    load(m);
    ModelStore& s = store();
    s.FLSTT(2) = c.s2;
    s.FLSTT(3) = c.s3;
    s.FMSOR(2) = 0.05;
    s.FMSOR(3) = 0.02;
    s.FMSOR(1) = s.FMSOR(4) = -5.0;
    double mf1 = 0.0, mf2 = 0.0;
    if (c.m >= 0.0) {
      SMFLX1(s.FCSEQ, s.FCSP, s.FNPAIR, s.FLST, s.FMFLO, s.FMSOR, s.FLSTT, 2, c.m, 2, 3, 1.0, 1.0, 1.0, 1.0,
             mf1, mf2);
    } else {
      SMFLX2(s.FCSEQ, s.FCSP, s.FNPAIR, s.FLST, s.FMFLO, s.FMSOR, s.FLSTT, 2, c.m, 2, 3, 1.0, 1.0, 1.0, 1.0,
             mf1, mf2);
    }
    if (c.s2 == 'Q') {
      EXPECT_DOUBLE_EQ(mf1, c.mf1);
    }
    if (c.s3 == 'Q') {
      EXPECT_DOUBLE_EQ(mf2, c.mf2);
    }
  }
}

// The neighbouring link of an upstream "Q" node: the first other link, the
// next one when the first leads to an "S" node, none when there is no such
// link; it counts only when it feeds the node.
TEST_F(TwoPhaseFlowTest, NeighbouringFlowOfAnUpstreamQNode) {
  struct Case {
    const char* name;
    char s1;          // status of node 1, the far end of the first link
    bool third_link;  // node 4 -> 2 carrying 0.7
    double feed;      // flow of link 1 (1 -> 2)
    double expected;
  };
  const Case cases[] = {
      {"first link feeds", 'F', true, 0.3, 0.3},
      {"first link drains", 'F', true, -0.3, 0.0},
      {"first link from an S node: the next", 'S', true, 0.3, 0.7},
      {"S node and no further link", 'S', false, 0.3, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mdb::Model m("NB");
    for (int n = 1; n <= 4; ++n) m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0));
    m.main().link(1, 2, c.feed);
    m.main().link(2, 3, 0.4);
    if (c.third_link) m.main().link(4, 2, 0.7);
    load(m);
    ModelStore& s = store();
    s.FLSTT(1) = c.s1;
    s.FLSTT(2) = 'Q';
    const int k = link(2, 3);
    double mf1 = 0.0, mf2 = 0.0;
    SMFLX1(s.FCSEQ, s.FCSP, s.FNPAIR, s.FLST, s.FMFLO, s.FMSOR, s.FLSTT, k, 0.4, 2, 3, 1.0, 1.0, 1.0, 1.0,
           mf1, mf2);
    EXPECT_DOUBLE_EQ(mf1, c.expected);
  }

  // A lone link from a "Q" node has no neighbour at all.
  mdb::Model m("LONE");
  two_nodes(m, 0.02, 0.02, 0.4);
  load(m);
  ModelStore& s = store();
  s.FLSTT(1) = 'Q';
  double mf1 = -1.0, mf2 = 0.0;
  SMFLX1(s.FCSEQ, s.FCSP, s.FNPAIR, s.FLST, s.FMFLO, s.FMSOR, s.FLSTT, 1, 0.4, 1, 2, 1.0, 1.0, 1.0, 1.0, mf1,
         mf2);
  EXPECT_EQ(mf1, 0.0);
}

TEST_F(TwoPhaseFlowTest, SgflinSumsActiveAndPLinksByDirection) {
  mdb::Model m("SUM");
  for (int n = 1; n <= 5; ++n) m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0));
  m.main().link(1, 2, 0.3);   // into 2, "A"
  m.main().link(2, 3, 0.4);   // the link asked about
  m.main().link(4, 2, 0.7);   // into 2, "P"
  m.main().link(5, 2, 0.9);   // into 2, inactive
  m.main().link(2, 5, -0.2);  // out of 2 at its end 1
  load(m);
  ModelStore& s = store();
  s.FLST(link(4, 2)) = 'P';
  s.FLST(link(5, 2)) = 'I';
  const int k = link(2, 3);
  double sum = 0.0;
  SGFLIN(s.FCSEQ, s.FCSP, s.FLST, s.FNPAIR, k, s.FMFLO, fluid(2), sum);
  EXPECT_DOUBLE_EQ(sum, 0.3 + 0.7);
  s.FMFLO(k) = -0.4;
  SGFLIN(s.FCSEQ, s.FCSP, s.FLST, s.FNPAIR, k, s.FMFLO, fluid(2), sum);
  EXPECT_DOUBLE_EQ(sum, -(-0.4 - 0.2));
}

// ---- Pressure equation -------------------------------------------------------------

// A "J" node feeding a chain of an "F", an "H" and an "F" node with sources,
// compliance and a prescribed volume change. After the pressure solve and a
// flow update without damping, every free node's mass balance holds with
// the new flows and the linearised new densities:
//   V (rho* - rho0)/dt [not for "H"] + rho V FCMP (p* - p0)/dt + FVDT rho
//     = FMSOR + net inflow.
TEST_F(TwoPhaseFlowTest, SolvedPressuresAndNewFlowsKeepEveryNodesMassBalance) {
  mdb::Model m("CHAIN");
  const char statuses[] = {'J', 'F', 'H', 'F'};
  for (int n = 1; n <= 4; ++n) {
    mdb::FluidNode f = test::pipe_node("WATER", n == 1 ? 2000.0 : 0.0, 20.0, 0.02, 1.0, statuses[n - 1]);
    f.FZ = -0.5 * n;
    f.FF = 1.0e-5;
    m.main().fnode(n, f);
  }
  for (int n = 1; n <= 3; ++n) m.main().link(n, n + 1, 0.02 + 0.01 * n).gp = 1.0e-4;
  load(m);
  ModelStore& s = store();
  cc::GRAVZ() = 9.81;
  cc::DTIMEU() = 0.5;
  s.FMSOR(2) = 0.01;
  s.FMSOR(4) = -0.03;
  s.FCMP(2) = 1.0e-6;
  s.FCMP(3) = 2.0e-6;
  s.FVDT(4) = 1.0e-7;
  drdp = {4.0e-7, 5.0e-7, 6.0e-7, 7.0e-7};
  drdh = {-1.0e-4, -2.0e-4, -3.0e-4, -4.0e-4};
  hstar = {1.0e5, 1.01e5, 0.99e5, 1.02e5};
  rho0[1] += 0.5;
  p0[2] = -300.0;
  momentum(0);
  ASSERT_EQ(state, (std::vector<int>{1, 1, 1}));
  pressures(0, full_blocks({4}));
  EXPECT_EQ(pstar[0], 2000.0) << "a held pressure stays";
  flows(0);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(s.FMFLO(k), link_flow(k), 1e-12);
  const double dt = cc::DTIMEU();
  for (int i = 2; i <= 4; ++i) {
    SCOPED_TRACE(i);
    const double v = s.FVOL(i), r = rho[i - 1];
    const double density = s.FLSTT(i) == 'H' ? 0.0 : v * (new_density(i) - rho0[i - 1]) / dt;
    const double storage = density + r * v * s.FCMP(i) * (pstar[i - 1] - p0[i - 1]) / dt + s.FVDT(i) * r;
    EXPECT_NEAR(storage, s.FMSOR(i) + net_inflow(i), 1e-12);
  }
}

// One node's row by hand: node 2 is fed by a low-flow link from the held
// node 1 and by an evaporative link from node 4, and feeds node 3 through an
// ordinary link and node 5 through an evaporative one; an inactive link from
// node 6 takes no part.
TEST_F(TwoPhaseFlowTest, MassBalanceRowOfOneNode) {
  mdb::Model m("ROW");
  for (int n = 1; n <= 6; ++n)
    m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, n == 1 ? 'J' : 'F'));
  for (const auto& [a, b] : {std::pair{1, 2}, {2, 3}, {4, 2}, {2, 5}, {6, 2}})
    m.main().link(a, b).gp = 1.0e-4;
  load(m);
  ModelStore& s = store();
  const int k1 = link(1, 2), k2 = link(2, 3), k4 = link(4, 2), k5 = link(2, 5), k6 = link(6, 2);
  s.CMTYPE(k4) = s.CMTYPE(k5) = 2;
  s.FLST(k6) = 'I';
  kc[k6 - 1] = ca[k6 - 1] = cb[k6 - 1] = cs[k6 - 1] = 1.0e3;
  // Node 2: rhot = 10 - 0.2 x 4 + 0.01 x (110 - 100) = 9.3.
  s.FVOL(2) = 2.0;
  s.FCMP(2) = 0.01;
  s.FMSOR(2) = 0.5;
  s.FVDT(2) = 0.1;
  s.FPRESS(2) = 4.0;
  rho[1] = 10.0;
  rho0[1] = 9.0;
  p0[1] = 5.0;
  hstar[1] = 1.0e5 + 10.0;
  drdp[1] = 0.2;
  drdh[1] = 0.01;
  // Node 1 (held at 50): rhot = 20 - 0.3 x 50 = 5; node 3: 30 - 0.4 x 10 = 26.
  s.FPRESS(1) = 50.0;
  rho[0] = 20.0;
  drdp[0] = 0.3;
  s.FPRESS(3) = 10.0;
  rho[2] = 30.0;
  drdp[2] = 0.4;
  auto set = [&](int k, double K, double CA, double CB, double CS, int st) {
    kc[k - 1] = K;
    ca[k - 1] = CA;
    cb[k - 1] = CB;
    cs[k - 1] = CS;
    state[k - 1] = st;
  };
  set(k1, 1.0, 2.0, 3.0, 4.0, -1);
  s.FMFLO(k1) = 0.7;
  set(k2, 0.5, 0.25, 0.125, 1.0, 1);
  set(k4, 0.01, 0.0, 0.0, 0.02, 1);
  set(k5, 0.03, 0.0, 0.0, 0.05, 1);

  // Links: k1 adds 0.4 to the diagonal and 10 + 27.9 + 4 + 50 x 1.6 - 0.7
  // to the right-hand side; k2 adds 0.55 and -6.575 and -0.45 at (2, 3);
  // k4 adds 0.01 and 0.02; k5 adds -0.03 at (2, 5) and -0.05.
  struct Case {
    const char* name;
    char status;
    int qswtch;
    double diagonal, rhs;
  };
  const Case cases[] = {
      // Storage 0.6 and 0.5 + (0.5 + 9 - 9.3) x 2 - 1 = -0.1.
      {"ordinary node", 'F', 0, 0.6 + 0.96, -0.1 + 114.595},
      // Compliance only: 0.2 and 0.5 + 5 x 0.2 - 1 = 0.5.
      {"no thermal storage", 'H', 0, 0.2 + 0.96, 0.5 + 114.595},
      {"quasi-steady", 'F', 1, 0.2 + 0.96, 0.5 + 114.595},
  };
  const Layout l = full_blocks({6});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.FLSTT(2) = c.status;
    std::vector<double> a(l.size, 0.0), x(nfn, 0.0);
    FSUMGP(2, c.qswtch, ci(l.inverse), ci(l.diag), cv(rho), cv(rho0), cv(p0), cv(hstar), cv(drdp), cv(drdh),
           coefficients(), mv(a), mv(x));
    auto element = [&](int c_) { return a[l.diag[1] - 2 + c_ - 1]; };
    EXPECT_NEAR(element(2), c.diagonal, 1e-12);
    EXPECT_NEAR(x[1], c.rhs, 1e-12);
    EXPECT_NEAR(element(3), -0.45, 1e-15);
    EXPECT_NEAR(element(5), -0.03, 1e-15);
    for (const int col : {1, 4, 6}) EXPECT_EQ(element(col), 0.0) << col;
  }
}

// Three separate rings under the quasi-steady hydraulics: the last row of
// each ring without a held pressure is its fluid mass, so the solved
// pressures give such a ring the mass it had at the step start, in the
// volume that a compliant node takes at its new pressure; every other row,
// the last one of the ring holding a "J" node included, is a steady
// balance.
TEST_F(TwoPhaseFlowTest, QuasiSteadyRowsKeepEachSubnetworksMass) {
  mdb::Model m("RINGS");
  for (int n = 1; n <= 9; ++n)
    m.main().fnode(n, test::pipe_node("WATER", n == 7 ? 500.0 : 0.0, 20.0, 0.05, 1.0, n == 7 ? 'J' : 'F'));
  for (const int base : {0, 3, 6}) {
    m.main().link(base + 1, base + 2, 0.01).gp = 1.0e-3;
    m.main().link(base + 2, base + 3, 0.01).gp = 1.0e-3;
    m.main().link(base + 3, base + 1, 0.01).gp = 1.0e-3;
  }
  load(m);
  ModelStore& s = store();
  s.FMSOR(1) = 1.0e-4;
  s.FMSOR(5) = -2.0e-4;
  s.FMSOR(9) = 3.0e-4;
  s.FCMP(6) = 1.0e-6;  // its volume follows the pressure: most of ring 2's mass change
  for (int i = 1; i <= 9; ++i) drdp[i - 1] = 1.0e-5 * (1 + 0.1 * i);
  hstar[2] = 1.1e5;
  std::vector<double> submas(3, 0.0);
  for (int i = 1; i <= 9; ++i) submas[(i - 1) / 3] += rho0[i - 1] * s.FVOL(i);
  submas[0] *= 1.001;
  submas[1] *= 0.998;
  submas[2] *= 1.5;  // not reachable: the "J" node sets this ring's pressure
  momentum(1);
  pressures(1, full_blocks({3, 3, 3}), submas);
  EXPECT_EQ(pstar[6], 500.0);
  flows(1);
  for (int sub = 0; sub < 2; ++sub) {
    // V (1 + FCMP (p* - p)) rho*, to first order in the pressure change.
    double mass = 0.0;
    for (int i = 3 * sub + 1; i <= 3 * sub + 3; ++i)
      mass += s.FVOL(i) * (new_density(i) + rho[i - 1] * s.FCMP(i) * (pstar[i - 1] - s.FPRESS(i)));
    EXPECT_NEAR(mass, submas[sub], 1e-12 * submas[sub]) << "ring " << sub + 1;
  }
  EXPECT_LT(pstar[5], -1.0e3) << "the compliant ring gave up its mass by a pressure fall";
  for (const int i : {1, 2, 4, 5, 8, 9}) EXPECT_NEAR(s.FMSOR(i) + net_inflow(i), 0.0, 1e-12) << i;
}

// A still column under a held top pressure: the links carry no flow, so
// they are balanced by their pressure imbalance alone and the solved
// pressures are hydrostatic, each link carrying the weight of its two
// half-nodes at their new (compressed) densities.
TEST_F(TwoPhaseFlowTest, StillColumnIsHydrostatic) {
  mdb::Model m("COLUMN");
  for (int n = 1; n <= 4; ++n) {
    mdb::FluidNode f = test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, n == 1 ? 'J' : 'F');
    f.FZ = 4.0 - n;
    m.main().fnode(n, f);
  }
  for (int n = 1; n <= 3; ++n) m.main().link(n, n + 1).gp = 1.0e-3;
  load(m);
  cc::GRAVZ() = 9.81;
  for (int i = 1; i <= 4; ++i) drdp[i - 1] = 4.5e-7;
  momentum(0);
  EXPECT_EQ(state, (std::vector<int>{-1, -1, -1}));
  pressures(0, full_blocks({4}));
  EXPECT_EQ(pstar[0], 0.0);
  for (int n = 1; n <= 3; ++n) {
    const double weight = 9.81 * 0.5 * (new_density(n) + new_density(n + 1));
    EXPECT_NEAR(pstar[n] - pstar[n - 1], weight, 1e-9 * weight) << n;
    EXPECT_NEAR(pstar[n] - pstar[n - 1], rho[0] * 9.81, 2e-5 * weight) << "nearly incompressible";
  }
}

// ---- Mass-flow update ------------------------------------------------------------

class FmcalcTest : public TwoPhaseFlowTest {
 protected:
  // Nodes 1 .. n of water in a chain of links 1 -> 2 -> ... -> n with the
  // given statuses and flows; every link coefficient 0.
  void chain(const std::string& statuses, const std::vector<double>& flows_) {
    mdb::Model m("CHAIN");
    for (std::size_t n = 1; n <= statuses.size(); ++n)
      m.main().fnode(static_cast<int>(n), test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, statuses[n - 1]));
    for (std::size_t n = 1; n < statuses.size(); ++n)
      m.main().link(static_cast<int>(n), static_cast<int>(n + 1), flows_[n - 1]).gp = 1.0e-4;
    load(m);
    state.assign(nfc, 1);
  }
};

TEST_F(FmcalcTest, OrdinaryFlowMovesByDampmSquared) {
  chain("FF", {0.2});
  cs[0] = 1.0;
  cc::DAMPM() = 0.5;
  flows(0);
  EXPECT_DOUBLE_EQ(store().FMFLO(1), 0.2 + 0.25 * 0.8);
  EXPECT_DOUBLE_EQ(cc::RELXMC(), 4.0);
  EXPECT_EQ(cc::NRLXMC(), 1);
}

TEST_F(FmcalcTest, ClosedLinkEndsAtZero) {
  struct Case {
    double flow, relxmc;
  };
  for (const Case c : {Case{0.2, 1.0}, Case{1.0e-12, 0.0}}) {
    chain("FF", {c.flow});
    state[0] = 0;
    flows(0);
    EXPECT_EQ(store().FMFLO(1), 0.0);
    EXPECT_EQ(cc::RELXMC(), c.relxmc);
    EXPECT_EQ(cc::NRLXMC(), c.relxmc > 0 ? 1 : 0);
  }
}

TEST_F(FmcalcTest, NoActiveLinkLeavesNoChange) {
  chain("FF", {0.2});
  store().FLST(1) = 'I';
  cc::RELXMC() = 5.0;
  cc::NRLXMC() = 3;
  flows(0);
  EXPECT_EQ(cc::RELXMC(), 0.0);
  EXPECT_EQ(cc::NRLXMC(), 0);
  EXPECT_EQ(store().FMFLO(1), 0.2);
}

// A low-flow link takes the flow that continuity at its free ends asks for:
// one held end leaves the other end's balance alone; two free ends give the
// mean; the storage of the transient balance counts unless quasi-steady.
TEST_F(FmcalcTest, LowFlowLinkFollowsContinuity) {
  struct Case {
    const char* name;
    std::string statuses;
    int qswtch;
    double expected;
  };
  const Case cases[] = {
      {"held upstream end, quasi-steady", "JFF", 1, 0.2},
      {"held upstream end, with storage", "JFF", 0, 0.3},
      {"two free ends", "FFF", 1, (0.4 - (-0.2)) / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chain(c.statuses, {0.0, 0.0});
    ModelStore& s = store();
    state[0] = -1;
    kc[0] = 1.0;
    cs[0] = 100.0;  // balances the pressure difference: no imbalance left
    cs[1] = 0.2;    // link 2 takes 0.2 from node 2
    s.FMSOR(1) = 0.4;
    s.FVOL(2) = 1.0;
    drdp[1] = 1.0e-3;
    pstar[1] = p0[1] + 100.0;  // node 2 stores 0.1 kg/s
    flows(c.qswtch);
    EXPECT_DOUBLE_EQ(s.FMFLO(1), c.expected);
    EXPECT_DOUBLE_EQ(s.FMFLO(2), 0.2);
  }
}

// Ten continuity passes in link order, each link using the flows set before
// it in the same pass: the first link halves its distance to the source's
// 0.5 per pass, and the second takes the first's flow of the same pass.
TEST_F(FmcalcTest, ContinuityPassesUseTheFlowsSetEarlierInThePass) {
  chain("FFJ", {0.0, 0.0});
  store().FMSOR(1) = 0.5;
  state = {-1, -1};
  kc = {1.0, 1.0};
  flows(1);
  const double m10 = 0.5 * (1.0 - std::pow(2.0, -10));
  EXPECT_DOUBLE_EQ(store().FMFLO(1), m10);
  EXPECT_DOUBLE_EQ(store().FMFLO(2), m10);
  const double m9 = 0.5 * (1.0 - std::pow(2.0, -9));
  EXPECT_DOUBLE_EQ(cc::RELXMC(), (m10 - m9) / m9) << "measured in the tenth pass only";
  EXPECT_EQ(cc::NRLXMC(), 1);
}

// A low-flow link still out of balance after continuity grows in the
// direction of its flow (or starts at 100 MINFLO), damped once by DAMPM.
TEST_F(FmcalcTest, FinalPassOfAnUnbalancedLowFlowLink) {
  struct Case {
    double source1, source2, imbalance, expected;
  };
  const double minflo = 1.0e-9, mindp = 1.0e-6;
  const Case cases[] = {
      {0.2, -0.2, 1000.0 + mindp + 1.0, 0.2 + 0.5 * (0.2 * 2.001 - 0.2)},
      {-0.2, 0.2, 1000.0 + mindp + 1.0, -0.2 + 0.5 * (-0.2 * 2.001 + 0.2)},
      {0.0, 0.0, 5.0, 0.5 * 100.0 * minflo},
      {-1.0e-12, 1.0e-12, 5.0, -1.0e-12 + 0.5 * (-100.0 * minflo + 1.0e-12)},
      {0.2, -0.2, 0.5 * mindp, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.imbalance);
    chain("FF", {0.0});
    store().FMSOR(1) = c.source1;
    store().FMSOR(2) = c.source2;
    state[0] = -1;
    kc[0] = 1.0;
    cs[0] = c.imbalance;
    cc::DAMPM() = 0.5;
    flows(1);
    EXPECT_NEAR(store().FMFLO(1), c.expected, 1e-15);
  }
}

// Between two held pressures continuity says nothing: the imbalance sets a
// flow of 1E10 in its direction, which the convergence test sees.
TEST_F(FmcalcTest, LowFlowLinkBetweenHeldPressures) {
  struct Case {
    double imbalance, expected;
  };
  const double grown = 1.0e10 * ((50.0 - 1.0e-6) / 1000.0 + 1.0);
  for (const Case c : {Case{50.0, grown}, Case{-50.0, -grown}, Case{1.0e-7, 0.01}}) {
    chain("JJ", {0.01});
    state[0] = -1;
    kc[0] = 1.0;
    cs[0] = c.imbalance;
    flows(0);
    EXPECT_DOUBLE_EQ(store().FMFLO(1), c.expected);
  }
}

TEST_F(FmcalcTest, MfcontSubtractsTheNodesStorageRate) {
  chain("FFF", {0.3, 0.1});
  ModelStore& s = store();
  s.FMSOR(2) = 0.05;
  drdp[1] = 2.0e-3;
  drdh[1] = -1.0e-4;
  pstar[1] = p0[1] + 10.0;
  hstar[1] = h0[1] - 200.0;
  const double storage = s.FVOL(2) * (2.0e-3 * 10.0 + 1.0e-4 * 200.0) / 0.5;
  const double v = MFCONT(s.FCSEQ, s.FCSP, s.FNPAIR, s.FLST, s.FMFLO, s.FMSOR, 1, 2, cv(drdp), cv(drdh), 0.5,
                          cv(h0), cv(hstar), cv(p0), cv(pstar), s.FVOL);
  EXPECT_DOUBLE_EQ(v, 0.05 - 0.1 - storage);
}

}  // namespace
}  // namespace tnet
