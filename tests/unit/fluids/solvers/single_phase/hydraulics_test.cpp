// The single-phase hydraulic solution: the ordering tables, the assembly of
// the link equations, the flow update and the iteration, and the solution
// against physics (laminar and turbulent pipe flow, a hydrostatic column, a
// pumped ring) with water properties read only as inputs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/link_services.hpp"
#include "fluids/solvers/single_phase/hydraulics_impl.hpp"
#include "hydraulic_fixture.hpp"

namespace tnet {
namespace {

using test::HydraulicTest;

std::vector<int> values(Span1<const int> s) { return {s.data(), s.data() + s.size()}; }

double rho_of(int i) {
  const ModelStore& s = store();
  return XRHO(s.FPRESS(i), s.FTEMP(i), s.FQUAL(i), FTYPEI(s.FTYPE(i).view()), 0);
}
double mu_of(int i) {
  const ModelStore& s = store();
  return XVISC(s.FPRESS(i), s.FTEMP(i), s.FQUAL(i), FTYPEI(s.FTYPE(i).view()), 0);
}

// ---- Ordering ----------------------------------------------------------------

TEST_F(HydraulicTest, OrderingOfAChain) {
  mdb::Model m("CHAIN");
  for (int n = 1; n <= 3; ++n) m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0));
  m.main().link(1, 2);
  m.main().link(2, 3);
  load_hydraulic(m);
  const HydraulicWork& w = work();
  EXPECT_EQ(values(w.order()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(values(w.inverse()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(values(w.first()), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(values(w.last()), (std::vector<int>{2, 3, 3}));
  EXPECT_EQ(values(w.diag()), (std::vector<int>{1, 4, 7}));
  EXPECT_EQ(w.size, 7);
}

TEST_F(HydraulicTest, OrderingOfTwoUnconnectedLoops) {
  // Loop 1-3-5 and loop 2-4-6, links given alternately.
  mdb::Model m("LOOPS");
  for (int n = 1; n <= 6; ++n) m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0));
  m.main().link(1, 3);
  m.main().link(2, 4);
  m.main().link(3, 5);
  m.main().link(4, 6);
  m.main().link(5, 1);
  m.main().link(6, 2);
  load_hydraulic(m);
  const HydraulicWork& w = work();
  const std::vector<int> order = values(w.order());
  std::vector<int> users;
  for (int f : order) users.push_back(store().FNUMB(f));
  // Loop by loop; the second starts at the lowest node the first missed.
  EXPECT_EQ(users[0], 1);
  EXPECT_EQ(users[3], 2);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(store().FNUMB(order[k]) % 2, 1);
  for (int k = 3; k < 6; ++k) EXPECT_EQ(store().FNUMB(order[k]) % 2, 0);
  EXPECT_EQ(values(w.first()), (std::vector<int>{1, 1, 1, 4, 4, 4}));
  EXPECT_EQ(values(w.last()), (std::vector<int>{3, 3, 3, 6, 6, 6}));
  EXPECT_EQ(values(w.diag()), (std::vector<int>{1, 5, 9, 10, 14, 18}));  // two full 3 x 3 blocks
  EXPECT_EQ(w.size, 18);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(w.inverse()(w.order()(k)), k);
}

TEST(Fpntrs, NoFluidNodeWritesNothing) {
  std::vector<int> sentinel(5, -7);
  Span1<int> none(sentinel.data(), 0);
  int size = -1;
  Block<int> fcseq, fcsp;
  fcseq.allocate(1);
  fcsp.allocate(1);
  FPNTRS(0, none, none, none, none, none, size, fcseq, fcsp);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(sentinel, std::vector<int>(5, -7));
}

TEST(Fhdyar, LayoutFromTheTop) {
  int top = 101, imat = 0, ipres = 0, iscon = 0, imat2 = 0, ikcon = 0, irhs = 0;
  FHDYAR(4, 3, 7, top, imat, ipres, iscon, imat2, ikcon, irhs);
  EXPECT_EQ(imat, 101);
  EXPECT_EQ(imat2, 101);
  EXPECT_EQ(ipres, 108);
  EXPECT_EQ(iscon, 111);
  EXPECT_EQ(ikcon, 115);
  EXPECT_EQ(irhs, 119);
  EXPECT_EQ(top, 101 + 7 + 2 * 3 + 2 * 4);
}

// ---- Assembly ------------------------------------------------------------------

// Element (r, c) of the assembled matrix by solution index.
double element(const HydraulicWork& w, int r, int c) { return w.matrix(w.diag()(r) - r + c); }

TEST_F(HydraulicTest, AssemblyOfHeldEndsParallelLinksAndClosedLinks) {
  // 1 (J) - 2 - 3 (J), with 2 and 3 also joined by a second link, 3 and 4 by
  // a closed one; 5 (J) - 6 (J) alone.
  mdb::Model m("ASM");
  m.main().fnode(1, test::pipe_node("WATER", 500.0, 20.0, 0.01, 1.0, 'J'));
  m.main().fnode(2, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0));
  m.main().fnode(3, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0));
  m.main().fnode(4, test::pipe_node("WATER", 70.0, 20.0, 0.01, 1.0));
  m.main().fnode(5, test::pipe_node("WATER", 300.0, 20.0, 0.01, 1.0, 'J'));
  m.main().fnode(6, test::pipe_node("WATER", 100.0, 20.0, 0.01, 1.0, 'R'));
  m.main().link(1, 2, 0.01).gp = 1.0e-4;
  m.main().link(2, 3, 0.004).gp = 1.0e-4;
  m.main().link(2, 3, 0.006).gp = 2.0e-4;
  m.main().link(3, 4, 0.01).gp = 0.0;
  m.main().link(5, 6, 0.01).gp = 1.0e-4;
  load_hydraulic(m);
  HydraulicWork& w = work();
  ModelStore& s = store();
  for (int i = 1; i <= 6; ++i) {
    w.rhof(i) = rho_of(i);
    w.visf(i) = mu_of(i);
  }
  s.FMSOR(fluid(2)) = 0.002;
  FLHYCF(w, 0);
  auto row = [&](int n) { return w.inverse()(fluid(n)); };
  const int k12 = 1, k23a = 2, k23b = 3, k34 = 4;
  for (int k : {k12, k23a, k23b}) {
    EXPECT_EQ(w.link_state(k), 1);
    EXPECT_GT(w.kcon(k), 0.0);
  }
  EXPECT_EQ(w.link_state(k34), 0);
  EXPECT_EQ(w.kcon(k34), 0.0);
  EXPECT_EQ(w.scon(k34), 0.0);
  // Held nodes: identity rows with their pressures.
  for (int n : {1, 5, 6}) {
    EXPECT_EQ(element(w, row(n), row(n)), 1.0) << n;
    EXPECT_EQ(w.rhs(row(n)), s.FPRESS(fluid(n))) << n;
  }
  // Node 2: both parallel conductances off the diagonal; the held neighbour
  // on the right-hand side; the source subtracted.
  const double ksum = w.kcon(k23a) + w.kcon(k23b);
  EXPECT_DOUBLE_EQ(element(w, row(2), row(3)), ksum);
  EXPECT_DOUBLE_EQ(element(w, row(3), row(2)), ksum);
  EXPECT_DOUBLE_EQ(element(w, row(2), row(2)), -(w.kcon(k12) + ksum));
  EXPECT_NEAR(w.rhs(row(2)), -w.scon(k12) - 500.0 * w.kcon(k12) + w.scon(k23a) + w.scon(k23b) - 0.002, 1e-12);
  // Node 4's only link is closed: an identity row keeps its pressure.
  EXPECT_EQ(element(w, row(4), row(4)), 1.0);
  EXPECT_EQ(w.rhs(row(4)), 70.0);
}

TEST_F(HydraulicTest, LinkSourcesFromGravityAndTheTransientVolumeRate) {
  // 1 above 2 (z 3 and 1), 2 beside 3 (same height), with flow.
  mdb::Model m("GRAV");
  for (int n = 1; n <= 3; ++n) {
    mdb::FluidNode f = test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0);
    f.FZ = n == 1 ? 3.0 : 1.0;
    f.FX = n == 3 ? 1.0 : 0.0;
    m.main().fnode(n, f);
  }
  m.main().link(1, 2, 0.01).gp = 1.0e-4;
  m.main().link(2, 3, 0.01).gp = 1.0e-4;
  load_hydraulic(m);
  cc::GRAVZ() = 9.81;
  HydraulicWork& w = work();
  const double rho = rho_of(1);
  for (int i = 1; i <= 3; ++i) {
    w.rhof(i) = rho;
    w.visf(i) = mu_of(i);
    w.volc(i) = 1.0e-5 * i;
  }
  FLHYCF(w, 0);
  EXPECT_NEAR(w.scon(1) / w.kcon(1), rho * 9.81 * (3.0 - 1.0), 1e-9);
  EXPECT_EQ(w.scon(2), 0.0);
  std::vector<double> steady(3);
  for (int r = 1; r <= 3; ++r) steady[r - 1] = w.rhs(r);
  for (int i = 1; i <= 3; ++i) w.matrix(w.diag()(i)) = 0.0;
  for (int i = 1; i <= w.size; ++i) w.matrix(i) = 0.0;
  FLHYCF(w, 1);
  for (int r = 1; r <= 3; ++r) {
    const int n = w.order()(r);
    EXPECT_NEAR(w.rhs(r) - steady[r - 1], w.volc(n) * rho, 1e-15) << n;
  }
}

TEST_F(HydraulicTest, MomentumFluxTermsAtQAndSEnds) {
  // Q node 10 with links from 11, to S node 12 (listed before the link to
  // 13), to 13; 12 - Q node 14; Q node 15 whose only link comes from 13;
  // Q node 16 whose other link leads to the S node 12.
  mdb::Model m("QS");
  const std::pair<int, char> nodes[] = {{10, 'Q'}, {11, 'F'}, {12, 'S'}, {13, 'F'},
                                        {14, 'Q'}, {15, 'Q'}, {16, 'Q'}};
  for (auto [n, st] : nodes) m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0, st));
  m.main().link(11, 10);
  m.main().link(10, 12);
  m.main().link(10, 13);
  m.main().link(12, 14);
  m.main().link(13, 15);
  m.main().link(16, 12);
  m.main().link(13, 16);
  load_hydraulic(m);
  ModelStore& s = store();
  const int l11_10 = link(11, 10), l10_12 = link(10, 12), l10_13 = link(10, 13), l12_14 = link(12, 14),
            l13_15 = link(13, 15), l16_12 = link(16, 12), l13_16 = link(13, 16);
  // Flows of the neighbouring links that the "Q" rule reads.
  s.FMFLO(l11_10) = 0.3;   // feeds 10
  s.FMFLO(l10_12) = -0.5;  // would feed 10, but leads to the S node
  s.FMFLO(l10_13) = -0.2;  // feeds 10
  s.FMFLO(l16_12) = -0.7;  // would feed 16, but leads to the S node
  const double a1 = 2.0, a2 = 4.0, r1 = 1000.0, r2 = 500.0;
  const double q1 = 1.0 / (r1 * a1 * a1), q2 = 1.0 / (r2 * a2 * a2);
  struct Case {
    int link;
    double m;
    std::array<double, 4> o;
  };
  const Case cases[] = {
      {l10_13, 0.1, {0.0, 0.3 * 0.3 * q1, q2, 0.0}},   // Q upstream, fed by 11 -> 10
      {l10_13, 0.0, {q1, 0.0, q2, 0.0}},               // no flow: 13 is upstream
      {l10_12, 0.1, {0.0, 0.0, q2, 0.0}},              // Q to S
      {l10_12, -0.1, {0.0, 0.0, q2, 0.0}},             // S upstream of Q
      {l12_14, 0.1, {q1, 0.0, 0.0, 0.0}},              // S to Q
      {l12_14, -0.1, {q1, 0.0, 0.0, 0.0}},             // Q upstream of S
      {l11_10, -0.1, {q1, 0.0, 0.0, 0.2 * 0.2 * q2}},  // the S link passed over
      {l13_15, -0.1, {q1, 0.0, 0.0, 0.0}},             // no second link
      {l13_16, -0.1, {q1, 0.0, 0.0, 0.0}},             // only an S link besides
      {l11_10, 0.1, {q1, 0.0, q2, 0.0}},               // ordinary ends
  };
  for (const Case& c : cases) {
    std::array<double, 4> o{};
    SFMOFL(s.FCSEQ, s.FCSP, s.FNPAIR, s.FLSTT, c.link, c.m, s.FNPAIR(1, c.link), s.FNPAIR(2, c.link), a1, a2,
           r1, r2, o[0], o[1], o[2], o[3]);
    for (int i = 0; i < 4; ++i)
      EXPECT_DOUBLE_EQ(o[i], c.o[i]) << "link " << c.link << " M " << c.m << " O" << i + 1;
  }
  // A feeding link that runs the other way brings nothing.
  s.FMFLO(l11_10) = -0.3;
  std::array<double, 4> o{};
  SFMOFL(s.FCSEQ, s.FCSP, s.FNPAIR, s.FLSTT, l10_13, 0.1, fluid(10), fluid(13), a1, a2, r1, r2, o[0], o[1],
         o[2], o[3]);
  EXPECT_EQ(o, (std::array<double, 4>{0.0, 0.0, q2, 0.0}));
}

TEST_F(HydraulicTest, AtRestEveryOpenLinkIsALowFlowLink) {
  mdb::Model m("REST");
  m.main().fnode(1, test::pipe_node("WATER", 10.0, 20.0, 0.01, 1.0, 'J'));
  m.main().fnode(2, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0));
  m.main().link(1, 2).gp = 1.0e-4;
  load_hydraulic(m);
  HydraulicWork& w = work();
  for (int i = 1; i <= 2; ++i) {
    w.rhof(i) = rho_of(i);
    w.visf(i) = mu_of(i);
  }
  FLHYCF(w, 0);
  EXPECT_EQ(w.link_state(1), -1);
  EXPECT_EQ(w.kcon(1), -1.0);
}

// ---- Flow update ---------------------------------------------------------------

TEST_F(HydraulicTest, OrdinaryFlowsAreDampedOnceAndInactiveLinksKeepTheirs) {
  mdb::Model m("DAMP");
  m.main().fnode(1, test::pipe_node("WATER", 200.0, 20.0, 0.01, 1.0, 'J'));
  m.main().fnode(2, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0, 'J'));
  m.main().link(1, 2, 0.01).gp = 1.0e-4;
  m.main().link(1, 2, 0.5).status = 'I';
  load_hydraulic(m);
  cc::DAMPM() = 0.5;
  HydraulicWork& w = work();
  ModelStore& s = store();
  for (int i = 1; i <= 2; ++i) {
    w.rhof(i) = rho_of(i);
    w.visf(i) = mu_of(i);
  }
  FLHYCF(w, 0);
  ASSERT_EQ(w.link_state(1), 1);
  const double target = w.scon(1) + w.kcon(1) * 200.0;
  FLMSFL(s.FMFLO, w.scon, s.FLST, s.FCSEQ, s.FCSP, s.FMSOR, s.FNPAIR, s.FLSTT, w.link_state, cc::MINDP(),
         cc::MINFLO(), 2, 2, s.FPRESS, w.kcon, cc::DAMPM(), cc::NRLXMC(), cc::RELXMC());
  EXPECT_DOUBLE_EQ(s.FMFLO(1), 0.01 + 0.5 * (target - 0.01));
  EXPECT_EQ(s.FMFLO(2), 0.5);
  EXPECT_DOUBLE_EQ(cc::RELXMC(), std::fabs((target - 0.01) / 0.01));
  EXPECT_EQ(cc::NRLXMC(), 1);
}

// ---- The iteration -------------------------------------------------------------

// A vertical column: a "J" node on top (z = 3) and three "F" nodes below.
void column(mdb::Model& m) {
  for (int n = 1; n <= 4; ++n) {
    mdb::FluidNode f = test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, n == 1 ? 'J' : 'F');
    f.FZ = 4.0 - n;
    f.FF = 1.0e-5;
    m.main().fnode(n, f);
  }
  for (int n = 1; n <= 3; ++n) m.main().link(n, n + 1).gp = 1.0e-3;
}

TEST_F(HydraulicTest, HydrostaticColumnAtRest) {
  mdb::Model m("COLUMN");
  column(m);
  load_hydraulic(m);
  cc::GRAVZ() = 9.81;
  int iconv = 0, npass = 0;
  solve(0, iconv, npass);
  EXPECT_EQ(iconv, 1);
  EXPECT_EQ(npass, 1);
  const ModelStore& s = store();
  for (int n = 1; n <= 3; ++n) {
    const int a = fluid(n), b = fluid(n + 1);
    EXPECT_EQ(s.FMFLO(link(n, n + 1)), 0.0);
    const double rho = 0.5 * (rho_of(a) + rho_of(b));
    EXPECT_NEAR(s.FPRESS(b) - s.FPRESS(a), rho * 9.81 * (s.FZN(a) - s.FZN(b)), 1e-4 * rho * 9.81) << n;
  }
  EXPECT_EQ(s.FPRESS(fluid(1)), 0.0);
}

TEST_F(HydraulicTest, TransientSolutionMakesASecondPassAndNloophBoundsIt) {
  mdb::Model m("COLUMN");
  column(m);
  load_hydraulic(m);
  int iconv = 0, npass = 0;
  solve(1, iconv, npass);
  EXPECT_EQ(npass, 2);
  EXPECT_EQ(iconv, 1);
  EXPECT_EQ(blocks_.soltyps(), (std::vector<std::string>{"FLUID", "FLUID"}));
  EXPECT_TRUE(cc::SOLTYP().blank());

  blocks_.clear();
  cc::NLOOPH() = 1;
  solve(1, iconv, npass);
  EXPECT_EQ(npass, 1);
}

TEST_F(HydraulicTest, ReachingNloophIsSilentAndReportsNoConvergence) {
  mdb::Model m("SLOW");
  m.main().fnode(1, test::pipe_node("WATER", 100.0, 20.0, 0.01, 1.0, 'J'));
  m.main().fnode(2, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0));
  m.main().fnode(3, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0, 'J'));
  m.main().link(1, 2).gp = 1.0e-6;
  m.main().link(2, 3).gp = 1.0e-6;
  load_hydraulic(m);
  cc::NLOOPH() = 2;
  test::MessageRecorder rec;
  int iconv = 1, npass = 0;
  solve(0, iconv, npass);
  EXPECT_EQ(npass, 2);
  EXPECT_EQ(iconv, 0);
  EXPECT_TRUE(rec.messages().empty());
}

TEST_F(HydraulicTest, ZeroPivotEndsTheRunNamingTheNode) {
  // Two free nodes and one link at rest: U(2, 2) = 1 - 1 = 0.
  mdb::Model m("SING");
  m.main().fnode(7, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0));
  m.main().fnode(9, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0));
  m.main().link(7, 9).gp = 1.0e-4;
  load_hydraulic(m);
  HydraulicWork& w = work();
  int iconv = 0, npass = 0;
  const test::Message msg = fatal_keeping_tops([&] { FLHYSL(w, 0, iconv, npass); });
  char number[16];
  std::snprintf(number, sizeof number, "%9d", 9);
  const std::string expected =
      "FLTNTS: Zero divide in matrix solution for pressure@Error ocurred in routine FHSFCT : Check boundary node definitions : Model=" +
      store().NAMM(1).str() + ",Node=" + number;
  EXPECT_EQ(msg.text, expected + std::string(170 - expected.size(), ' '));
  EXPECT_EQ(msg.routine, "FLHYAS");
  EXPECT_EQ(msg.number, 1);
}

// ---- Against physics -----------------------------------------------------------

// An open pipe: "J" nodes at both ends holding the pressures, n - 2 "F"
// nodes between, all of diameter D and length L, a negligible local loss.
void open_pipe(mdb::Model& m, int n, double p_in, double d, double l, double roughness) {
  for (int i = 1; i <= n; ++i) {
    const bool end = i == 1 || i == n;
    mdb::FluidNode f = test::pipe_node("WATER", i == 1 ? p_in : 0.0, 20.0, d, l, end ? 'J' : 'F');
    f.FF = roughness;
    m.main().fnode(i, f);
  }
  for (int i = 1; i < n; ++i) m.main().link(i, i + 1).gp = 1.0e12;
}

// Net inflow of every "F" node (fluid indices 2 .. n - 1 of the pipe),
// relative to the flow m.
void expect_balanced(int n, double m) {
  const ModelStore& s = store();
  for (int f = 2; f < n; ++f) {
    ASSERT_EQ(s.FNUMB(f), f);
    const double net = MFCONS(s.FCSEQ, s.FCSP, s.FNPAIR, s.FLST, s.FMFLO, s.FMSOR, 0, f);
    EXPECT_LT(std::fabs(net), cc::RELXMA() * std::fabs(m)) << "node " << f;
  }
}

class LaminarPipe : public HydraulicTest, public ::testing::WithParamInterface<int> {};

TEST_P(LaminarPipe, ReachesHagenPoiseuille) {
  const int n = GetParam();
  const double d = 0.01, l = 1.0, dp = 40.0;
  mdb::Model m("PIPE");
  open_pipe(m, n, dp, d, l, 1.0e-6);
  load_hydraulic(m);
  int iconv = 0, npass = 0;
  solve(0, iconv, npass);
  EXPECT_EQ(iconv, 1);
  const ModelStore& s = store();
  // Each link spans half of each end node: dp = sum over the half-nodes of
  // 32 mu (L/2) U / D^2 with U = M / (rho A).
  double resistance = 0.0;
  for (int f = 1; f <= n; ++f) {
    const int halves = (f == 1 || f == n) ? 1 : 2;
    resistance += halves * 32.0 * mu_of(f) * (l / 2.0) / (d * d * rho_of(f) * s.FLAF(f));
  }
  const double expected = dp / resistance;
  ASSERT_LT(d * expected / (s.FLAF(1) * mu_of(1)), 2000.0) << "laminar";
  for (int k = 1; k < n; ++k) EXPECT_NEAR(s.FMFLO(k), expected, 1e-4 * expected) << "link " << k;
  expect_balanced(n, expected);
}

INSTANTIATE_TEST_SUITE_P(Nodes, LaminarPipe, ::testing::Values(5, 6, 7));

// Colebrook's law for the Darcy factor, iterated; a quarter of it is the
// Fanning factor.
double colebrook_fanning(double re, double roughness, double d) {
  double x = 8.0;  // 1 / sqrt(Darcy factor)
  for (int i = 0; i < 50; ++i) x = -2.0 * std::log10(roughness / (3.7 * d) + 2.51 * x / re);
  return 0.25 / (x * x);
}

TEST_F(HydraulicTest, TurbulentPipeAgreesWithColebrook) {
  const int n = 5;
  const double d = 0.01, l = 1.0, dp = 2.0e4, eps = 1.0e-6;
  mdb::Model m("PIPE");
  open_pipe(m, n, dp, d, l, eps);
  load_hydraulic(m);
  int iconv = 0, npass = 0;
  solve(0, iconv, npass);
  EXPECT_EQ(iconv, 1);
  const ModelStore& s = store();
  const double area = s.FLAF(1), rho = rho_of(fluid(3)), mu = mu_of(fluid(3));
  const double length = (n - 1) * l;  // half of each end node, all of the others
  // dp = 4 f (length / D) rho U^2 / 2, solved for the flow by fixed point.
  double flow = 0.1;
  for (int i = 0; i < 100; ++i) {
    const double f = colebrook_fanning(d * flow / (area * mu), eps, d);
    flow = area * std::sqrt(dp * d * rho / (2.0 * f * length));
  }
  ASSERT_GT(d * flow / (area * mu), 4000.0);
  for (int k = 1; k < n; ++k) EXPECT_NEAR(s.FMFLO(k), flow, 0.03 * flow) << k;
  expect_balanced(n, flow);
}

TEST_F(HydraulicTest, PumpedRingStartsFromContinuityAndEndsWithOneFlow) {
  // Five nodes in a ring, node 1 holding the pressure; a pump on link 1.
  mdb::Model m("RING");
  for (int n = 1; n <= 5; ++n) {
    // Smooth walls: the local losses alone take the pump's head.
    m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0, n == 1 ? 'J' : 'F'));
  }
  for (int n = 1; n <= 5; ++n) m.main().link(n, n % 5 + 1).gp = 1.0e-4;
  load_hydraulic(m);
  ModelStore& s = store();
  s.FPSRC(link(1, 2)) = 500.0;
  // The link equations are Picard steps, M* = dp / (G |M|); undamped they
  // swing between two values on a quadratic loss, damped by one half they
  // are Newton steps.
  cc::DAMPM() = 0.5;

  // One pass from rest: every link low-flow; the flows come from the
  // continuity passes and their final growth step.
  cc::NLOOPH() = 1;
  int iconv = 0, npass = 0;
  solve(0, iconv, npass);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(w_.link_state(k), -1) << k;
    EXPECT_GT(s.FMFLO(k), 0.0) << k;
    EXPECT_DOUBLE_EQ(s.FMFLO(k), s.FMFLO(1)) << k;
  }

  cc::NLOOPH() = 200;
  solve(0, iconv, npass);
  EXPECT_EQ(iconv, 1);
  const double flow = s.FMFLO(1);
  EXPECT_GT(flow, 0.0);
  for (int k = 2; k <= 5; ++k) EXPECT_NEAR(s.FMFLO(k), flow, 1e-6 * flow) << k;
  // The pump's head is spent in the five local losses M^2 / (2 GP rho A^2).
  double per_flow_squared = 0.0;
  for (int k = 1; k <= 5; ++k) {
    const int up = s.FNPAIR(1, k);
    per_flow_squared += 1.0 / (2.0 * s.FGP(k) * rho_of(up) * s.FLAF(up) * s.FLAF(up));
  }
  EXPECT_NEAR(flow, std::sqrt(500.0 / per_flow_squared), 1e-5 * flow);
}

// ---- Courant limits ------------------------------------------------------------

TEST_F(HydraulicTest, CourantLimits) {
  mdb::Model m("COUR");
  m.main().fnode(1, test::pipe_node("WATER", 0.0, 20.0, 0.02, 2.0));
  m.main().fnode(2, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0));
  m.main().fnode(3, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0));
  m.main().link(1, 2, 0.02);
  m.main().link(2, 3, 0.0);
  load_hydraulic(m);
  ModelStore& s = store();
  const double rho = rho_of(1);
  const double a_small = s.FLAF(2);

  double dt = 1.0e38;
  SGCOUR(s.FLEN, s.FLAF, s.FNPAIR, s.FPRESS, s.FTYPE, s.FMFLO, 2, s.FLAGS(flag::kThermalNodes), s.FTEMP, dt,
         s.FQUAL);
  EXPECT_NEAR(dt, 1.5 * rho * a_small / 0.02, 1e-9 * dt);
  s.FMFLO(1) = 0.0;
  dt = 1.0e38;
  SGCOUR(s.FLEN, s.FLAF, s.FNPAIR, s.FPRESS, s.FTYPE, s.FMFLO, 2, s.FLAGS(flag::kThermalNodes), s.FTEMP, dt,
         s.FQUAL);
  EXPECT_EQ(dt, 1.0e38);

  std::vector<double> rhof(3, 1000.0);
  dt = 1.0e38;
  SGCOIM(Span1<const double>(rhof.data(), 3), s.FLEN, s.FLAF, s.FNPAIR, s.FMFLO, 1.0e-3, 2, dt);
  EXPECT_NEAR(dt, 1.0 * 1000.0 * a_small / 1.0e-3, 1e-9 * dt);
}

}  // namespace
}  // namespace tnet
