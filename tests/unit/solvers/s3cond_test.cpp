// The assembly of the linearised network, its factorisation and the energy
// balance, on small loaded models.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solvers/solvers.hpp"
#include "support/boxes.hpp"
#include "unit/solvers/steady_fixture.hpp"

namespace tnet {
namespace {

constexpr double kStefan = 5.670374419e-8;
constexpr double kTabs = 273.15;

// The arrays of one assembly, laid out in vectors.
struct Assembly {
  test::Ordering o;
  std::vector<int> lgf, lgl, lgr, lnode;
  std::vector<double> a, b;
  // Element (p, q) of the store, q <= p; 0 outside the row's profile.
  double at(int p, int q) const {
    const int diag = o.idiag[static_cast<std::size_t>(p - 1)];
    const int first = p == 1 ? 1 : p - (diag - o.idiag[static_cast<std::size_t>(p - 2)]) + 1;
    if (q < first) return 0.0;
    return a[static_cast<std::size_t>(diag - p + q - 1)];
  }
  int pos(int node) const { return o.ipos[static_cast<std::size_t>(node - 1)]; }
};

class S3condTest : public test::SteadyTest {
 protected:
  void SetUp() override {
    m_ = std::make_unique<mdb::Model>("ASSEMBLY");
    m_->cc("STEFAN", kStefan);
    m_->cc("TABS", kTabs);
    m_->cc("MLEVEL", 0);
  }
  mdb::Submodel& top() { return m_->main(); }

  Assembly assemble() {
    load_model(*m_);
    ModelStore& s = store();
    Assembly x;
    x.o = order();
    const int n = s.FLAGS(flag::kThermalNodes);
    x.lgf.assign(static_cast<std::size_t>(std::max(s.FLAGS(flag::kGF), 1)), 0);
    x.lgl.assign(static_cast<std::size_t>(std::max(s.FLAGS(flag::kGL), 1)), 0);
    x.lgr.assign(static_cast<std::size_t>(std::max(s.FLAGS(flag::kGR), 1)), 0);
    x.lnode.assign(static_cast<std::size_t>(n), 0);
    SLOGST(s.GFST.all(), s.GLST.all(), s.GRST.all(), 1, 1, 1, s.FLAGS(flag::kGF), s.FLAGS(flag::kGL),
           s.FLAGS(flag::kGR), n, s.STATUS.all(), x.lgf, x.lgl, x.lgr, x.lnode);
    x.a.assign(static_cast<std::size_t>(x.o.p), -99.0);
    x.b.assign(static_cast<std::size_t>(n), -99.0);
    auto v = [](std::vector<int>& a) { return Span1<int>(a); };
    SteadyIntArrays w{v(x.o.idiag), v(x.o.icol), v(x.o.ipos), v(x.o.inode),
                      v(x.lgf),     v(x.lgl),    v(x.lgr),    v(x.lnode)};
    S3COND(n, x.o.p, w, Span1<double>(x.a), Span1<double>(x.b));
    return x;
  }

  std::unique_ptr<mdb::Model> m_;
};

// A GL between two diffusion nodes adds to both diagonals and enters the
// store once, in the row of the later position; a GL to a boundary node adds
// G to the diagonal and G times the boundary's absolute temperature to the
// right-hand side; the boundary row is an identity row; the first columns
// are tightened to the couplings that are active.
TEST_F(S3condTest, LinearConductorsAndIdentityRows) {
  top().node(1, {.T = 10.0, .QI = 4.0});
  top().node(2, {.T = 30.0, .QA = 0.5, .QS = 1.0});
  top().node(3, {.T = 50.0, .type = 'B'});
  top().gl(1, 2, 2.0);
  top().gl(2, 3, 3.0);
  const Assembly x = assemble();
  ASSERT_EQ(x.o.inode, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(x.o.p, 5);
  EXPECT_EQ(x.a, (std::vector<double>{2.0, -2.0, 5.0, 0.0, 1.0}));
  EXPECT_EQ(x.b, (std::vector<double>{4.0, 1.5 + 3.0 * (50.0 + kTabs), 50.0 + kTabs}));
  // Row 3 was laid out from column 2 (its GL neighbour), but only its
  // diagonal is in use.
  EXPECT_EQ(x.o.icol, (std::vector<int>{1, 1, 3}));
}

// A GR between two diffusion nodes adds no off-diagonal element: each node
// sees the other's fourth power on its right-hand side. The switched-off GL
// between them keeps its place in the profile, unused.
TEST_F(S3condTest, RadiationEntersTheDiagonalAndTheRightHandSideOnly) {
  top().node(1, {.T = 20.0});
  top().node(2, {.T = 80.0});
  top().node(3, {.T = 0.0, .type = 'B'});
  top().gl(1, 2, 1.0).status = 'I';
  top().gl(1, 3, 1.0);
  top().gl(2, 3, 1.0);
  top().gr(1, 2, 0.5);
  const Assembly x = assemble();
  const int p1 = x.pos(1), p2 = x.pos(2);
  ASSERT_EQ(p1, 1);
  ASSERT_EQ(p2, 2);
  EXPECT_EQ(x.at(2, 1), 0.0);
  EXPECT_EQ(x.o.icol[1], 2);
  const double g = 0.5 * kStefan, t1 = 20.0 + kTabs, t2 = 80.0 + kTabs, tb = kTabs;
  EXPECT_NEAR(x.at(1, 1), 1.0 + 4 * g * t1 * t1 * t1, 1e-12);
  EXPECT_NEAR(x.at(2, 2), 1.0 + 4 * g * t2 * t2 * t2, 1e-12);
  EXPECT_NEAR(x.b[0], tb + g * (std::pow(t2, 4) + 3 * std::pow(t1, 4)), 1e-9);
  EXPECT_NEAR(x.b[1], tb + g * (std::pow(t1, 4) + 3 * std::pow(t2, 4)), 1e-9);
}

// A one-way GF acts on its second node only (the first node's entry carries
// the negated number); switched-off conductors and neighbours taken out of
// the network ("X") add nothing.
TEST_F(S3condTest, OneWaySwitchedOffAndRemovedNeighboursAddNothing) {
  top().node(1, {.T = 10.0});
  top().node(2, {.T = 20.0});
  top().node(3, {.T = 40.0, .type = 'B'});
  top().node(4, {.T = 70.0, .type = 'X'});
  top().gl(1, 3, 1.0);
  top().gl(2, 3, 1.0);
  top().gf(1, 2, 5.0);
  top().gl(1, 4, 7.0);
  top().gr(2, 4, 7.0);
  top().gf(4, 2, 7.0);
  top().gf(3, 1, 9.0).status = 'I';
  top().gr(1, 3, 2.0).status = 'I';
  const Assembly x = assemble();
  const int p1 = x.pos(1), p2 = x.pos(2);
  EXPECT_EQ(x.at(p1, p1), 1.0);
  EXPECT_EQ(x.b[static_cast<std::size_t>(p1 - 1)], 40.0 + kTabs);
  EXPECT_EQ(x.at(p2, p2), 1.0 + 5.0);
  EXPECT_EQ(x.b[static_cast<std::size_t>(p2 - 1)], (40.0 + kTabs) + 5.0 * (10.0 + kTabs));
  // The X node's row is an identity row too.
  const int p4 = x.pos(4);
  EXPECT_EQ(x.at(p4, p4), 1.0);
  EXPECT_EQ(x.b[static_cast<std::size_t>(p4 - 1)], 70.0 + kTabs);
}

// A diffusion node without an active conductor: a WARNING naming it, and an
// identity row that keeps its temperature.
TEST_F(S3condTest, UnconnectedNodeWarnsAndKeepsItsTemperature) {
  mdb::Submodel& panel = top().add_submodel("PANEL");
  top().node(1, {.T = 0.0, .type = 'B'});
  panel.node(5, {.T = 12.5, .QI = 3.0});
  panel.node(6, {.T = 0.0});
  panel.gl(5, 6, 1.0).status = 'I';
  panel.gl({panel, 6}, {top(), 1}, 1.0);
  const Assembly x = assemble();
  const int p = x.pos(2);
  EXPECT_EQ(x.at(p, p), 1.0);
  EXPECT_EQ(x.b[static_cast<std::size_t>(p - 1)], 12.5 + kTabs);
  const auto boxes = test::boxes_in(listing_.lines());
  ASSERT_EQ(boxes.size(), 1u) << listing_.text();
  EXPECT_EQ(boxes[0].severity, "WARNING");
  EXPECT_EQ(
      test::flat(boxes[0].text),
      test::flat(
          "SOLVFM: Zero diagonal element in temperature matrix@Check for unconnected node, Node=        5 Model=ASSEMBLY:PANEL"));
  EXPECT_EQ(boxes[0].routine, "S3COND");
  EXPECT_EQ(boxes[0].number, 1);
}

// Two diffusion nodes joined only to each other: the pivot of the second
// fails; a row that fails does not stop the factorisation.
TEST_F(S3condTest, IsolatedGroupFailsThePivotOfItsLastRow) {
  top().node(1, {.T = 0.0});
  top().node(2, {.T = 0.0});
  top().node(3, {.T = 0.0});
  top().node(4, {.T = 0.0, .type = 'B'});
  top().gl(1, 2, 1.0);
  top().gl(3, 4, 1.0);
  Assembly x = assemble();
  ASSERT_EQ(x.o.inode, (std::vector<int>{1, 2, 3, 4}));
  int ierr = -1;
  S3SFCT(Span1<const int>(x.o.idiag.data(), 4), Span1<const int>(x.o.icol.data(), 4), 4, x.o.p,
         Span1<double>(x.a), ierr);
  EXPECT_EQ(ierr, 2);
  EXPECT_EQ(x.at(2, 2), 1.0);  // the assembled value stays
  EXPECT_EQ(x.at(3, 3), 1.0);  // later rows are still factorised (sqrt 1)
}

// The factor and the substitutions solve a profile system with gaps: the
// residual of A x = b is at rounding level.
TEST_F(S3condTest, FactorAndSubstitutionsSolveTheAssembledSystem) {
  // A ring of six diffusion nodes with two boundary nodes, numbered so that
  // the profile has rows of different widths.
  for (int k = 1; k <= 6; ++k) top().node(k, {.T = 10.0 * k, .QI = 1.0 * k});
  top().node(7, {.T = 100.0, .type = 'B'});
  top().node(8, {.T = -50.0, .type = 'B'});
  const std::vector<std::pair<int, int>> ring{{1, 4}, {4, 2}, {2, 6}, {6, 3}, {3, 5}, {5, 1}};
  for (auto [a, b] : ring) top().gl(a, b, 1.0 + a + b);
  top().gl(1, 7, 2.0);
  top().gl(3, 8, 4.0);
  Assembly x = assemble();
  const std::vector<double> a0 = x.a, b0 = x.b;
  const int n = 8;
  int ierr = -1;
  Span1<const int> idiag(x.o.idiag.data(), n), icol(x.o.icol.data(), n);
  S3SFCT(idiag, icol, n, x.o.p, Span1<double>(x.a), ierr);
  ASSERT_EQ(ierr, 0);
  S3SSUB(icol, idiag, Span1<const double>(x.a.data(), x.o.p), n, x.o.p, Span1<double>(x.b));
  // Residual with the assembled (symmetric) matrix.
  Assembly orig = x;
  orig.a = a0;
  for (int i = 1; i <= n; ++i) {
    double r = -b0[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= n; ++j) {
      const double aij = j <= i ? orig.at(i, j) : orig.at(j, i);
      r += aij * x.b[static_cast<std::size_t>(j - 1)];
    }
    EXPECT_NEAR(r, 0.0, 1e-9) << "row " << i;
  }
}

// The factorisation and the substitutions as written, row by row: the
// solver's interleaved rows and masked scans must give the same bits.
void reference_factor(const Assembly& x, std::vector<double>& a, int n) {
  auto base = [&](int i) {
    return static_cast<long long>(x.o.idiag[static_cast<std::size_t>(i - 1)]) - i - 1;
  };
  auto c = [&](int i) { return x.o.icol[static_cast<std::size_t>(i - 1)]; };
  auto at = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(base(i) + j)]; };
  for (int i = 1; i <= n; ++i) {
    for (int j = c(i); j <= i - 1; ++j) {
      double sum = 0.0;
      for (int k = std::max(c(i), c(j)); k <= j - 1; ++k) sum += at(j, k) * at(i, k);
      const double s = at(i, j) - sum;
      at(i, j) = s / at(j, j);
    }
    double sum = 0.0;
    for (int k = c(i); k <= i - 1; ++k) sum += at(i, k) * at(i, k);
    const double s = at(i, i) - sum;
    if (!(std::fabs(s / at(i, i)) < 1.0e-8)) at(i, i) = std::sqrt(s);
  }
}

void reference_substitute(const Assembly& x, const std::vector<double>& a, std::vector<double>& b, int n) {
  auto base = [&](int i) {
    return static_cast<long long>(x.o.idiag[static_cast<std::size_t>(i - 1)]) - i - 1;
  };
  auto c = [&](int i) { return x.o.icol[static_cast<std::size_t>(i - 1)]; };
  auto at = [&](int i, int j) { return a[static_cast<std::size_t>(base(i) + j)]; };
  auto xb = [&](int i) -> double& { return b[static_cast<std::size_t>(i - 1)]; };
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (int j = c(i); j <= i - 1; ++j) sum += at(i, j) * xb(j);
    xb(i) = (xb(i) - sum) / at(i, i);
  }
  for (int i = n; i >= 1; --i) {
    double sum = 0.0;
    for (int j = i + 1; j <= n; ++j)
      if (c(j) <= i) sum += at(j, i) * xb(j);
    xb(i) = (xb(i) - sum) / at(i, i);
  }
}

// A 7 x 5 grid (odd N) with diagonals, boundary nodes on one edge, a GR web
// and unequal conductances: rows of many widths and gaps.
TEST_F(S3condTest, FactorAndSubstitutionsFollowTheWrittenArithmetic) {
  const int nx = 7, ny = 5;
  auto id = [&](int ix, int iy) { return 1 + ix + nx * iy; };
  for (int iy = 0; iy < ny; ++iy)
    for (int ix = 0; ix < nx; ++ix)
      top().node(id(ix, iy), {.T = 3.0 * ix - 2.0 * iy, .QI = 0.1 * (ix + iy), .type = ix == 0 ? 'B' : 'D'});
  int k = 0;
  for (int iy = 0; iy < ny; ++iy)
    for (int ix = 0; ix < nx; ++ix) {
      const double g = 0.3 + 0.17 * (++k % 7);
      if (ix + 1 < nx) top().gl(id(ix, iy), id(ix + 1, iy), g);
      if (iy + 1 < ny) top().gl(id(ix, iy), id(ix, iy + 1), g * 1.3);
      if (ix + 1 < nx && iy + 1 < ny && k % 3 == 0) top().gl(id(ix, iy), id(ix + 1, iy + 1), g * 0.7);
      if (k % 4 == 0) top().gr(id(ix, iy), id((ix + 3) % nx, (iy + 2) % ny), 0.05);
    }
  Assembly x = assemble();
  const int n = nx * ny;
  std::vector<double> ra = x.a, rb = x.b;
  int ierr = -1;
  Span1<const int> idiag(x.o.idiag.data(), n), icol(x.o.icol.data(), n);
  S3SFCT(idiag, icol, n, x.o.p, Span1<double>(x.a), ierr);
  ASSERT_EQ(ierr, 0);
  reference_factor(x, ra, n);
  ASSERT_EQ(x.a, ra);
  S3SSUB(icol, idiag, Span1<const double>(x.a.data(), x.o.p), n, x.o.p, Span1<double>(x.b));
  reference_substitute(x, ra, rb, n);
  EXPECT_EQ(x.b, rb);
  // Boundary rows (identity) give back their absolute temperatures.
  for (int iy = 0; iy < ny; ++iy)
    EXPECT_EQ(x.b[static_cast<std::size_t>(x.pos(id(0, iy)) - 1)], -2.0 * iy + kTabs);
}

// ---- Energy balance ---------------------------------------------------------

class SengblTest : public S3condTest {
 protected:
  void load() { load_model(*m_); }
};

// Only boundary nodes: every conductor is seen from both ends, so the heat
// in and the heat out grow alike and the balance is 0.
TEST_F(SengblTest, OnlyBoundaryNodesBalance) {
  top().node(1, {.T = 100.0, .type = 'B'});
  top().node(2, {.T = 0.0, .type = 'B'});
  top().gl(1, 2, 2.0);
  top().gr(1, 2, 1.0);
  load();
  double hin = 0.0, hout = 0.0;
  SEBBND(1, hin, hout);
  SEBBND(2, hin, hout);
  const double rad = kStefan * (std::pow(100.0 + kTabs, 4) - std::pow(kTabs, 4));
  EXPECT_NEAR(hin, 200.0 + rad, 1e-9);
  EXPECT_EQ(hin, hout);
  SENGBL();
  EXPECT_EQ(cc::ENBALA(), 0.0);
  EXPECT_EQ(cc::ENBALR(), 0.0);
}

// No loads and no conductor to a boundary: I = O = Q = 0, so the relative
// balance is 0 (its reference is below 1e-37).
TEST_F(SengblTest, NothingInOrOutGivesZero) {
  top().node(1, {.T = 10.0});
  top().node(2, {.T = 90.0});
  top().gl(1, 2, 5.0);
  top().gr(1, 2, 5.0);
  load();
  SENGBL();
  EXPECT_EQ(cc::ENBALA(), 0.0);
  EXPECT_EQ(cc::ENBALR(), 0.0);
}

// Negative loads reduce the reference I + Q below O: O becomes it.
TEST_F(SengblTest, NegativeLoadsMakeTheOutputTheReference) {
  top().node(1, {.T = 10.0, .QI = -30.0});
  top().node(2, {.T = 20.0, .type = 'B'});
  top().node(3, {.T = 0.0, .type = 'B'});
  top().gl(1, 2, 2.0);  // 20 W in
  top().gl(1, 3, 1.0);  // 10 W out
  load();
  SENGBL();
  EXPECT_NEAR(cc::ENBALA(), 20.0, 1e-9);  // |20 - 10 - 30|
  EXPECT_NEAR(cc::ENBALR(), 2.0, 1e-9);   // over O = 10, not I + Q = -10
}

// One-way flows count at the node they act on, in or out by their sign; a
// boundary node's walk stops at its GF pairs; switched-off conductors and
// neighbours taken out of the network add nothing.
TEST_F(SengblTest, OneWaySwitchedOffAndRemovedNeighbours) {
  top().node(1, {.T = 50.0, .QI = 1.0});
  top().node(2, {.T = 80.0, .type = 'B'});
  top().node(3, {.T = 20.0, .type = 'B'});
  top().node(4, {.T = 500.0, .type = 'X'});
  top().gf(2, 1, 2.0);  // 60 W into node 1
  top().gf(3, 1, 1.0);  // -30 W: out
  top().gf(1, 3, 9.0);  // acts on the boundary node: nothing
  top().gl(1, 2, 4.0).status = 'I';
  top().gr(1, 3, 4.0).status = 'I';
  top().gl(3, 4, 4.0);
  top().gl(1, 4, 4.0);
  top().gf(4, 1, 4.0);
  load();
  double hin = 0.0, hout = 0.0, hq = 0.0;
  SEBDIF(1, hin, hout, hq);
  EXPECT_EQ(hin, 60.0);
  EXPECT_EQ(hout, 30.0);
  EXPECT_EQ(hq, 1.0);
  double bin = 0.0, bout = 0.0;
  SEBBND(2, bin, bout);
  SEBBND(3, bin, bout);
  EXPECT_EQ(bin, 0.0);
  EXPECT_EQ(bout, 0.0);
  SENGBL();
  EXPECT_EQ(cc::ENBALA(), 31.0);
  EXPECT_NEAR(cc::ENBALR(), 31.0 / 61.0, 1e-15);
}

}  // namespace
}  // namespace tnet
