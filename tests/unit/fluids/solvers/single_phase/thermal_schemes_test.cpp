// The thermal-node schemes of the single-phase solvers against answers
// worked out by hand: the Crank-Nicolson macro-step of FLTMTS, its
// interpolation, the arithmetic-node balance, the explicit step of FLTNTF
// and the forward-backward sweeps of FLTNTS under METHOD.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "fluids/solvers/single_phase/thermal_schemes_impl.hpp"
#include "mdbwriter/model.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/fluid_harness.hpp"

namespace tnet {
namespace {

constexpr double kTabs = 273.15;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

Span1<double> view(std::vector<double>& v) {
  return Span1<double>(v.data(), static_cast<long long>(v.size()));
}
Span1<int> view(std::vector<int>& v) { return Span1<int>(v.data(), static_cast<long long>(v.size())); }

// A wall: node 1 (C 1000, 100 C) joined by GL 10 to the boundary node 2
// (0 C) and by GL 5 to node 3, which has no capacitance (50 C, in balance
// with node 1 and the boundary, to which it has GL 5 as well). At balance
// node 3 sits half-way between node 1 and the boundary, so node 1 loses
// 12.5 (T1 - 0) in all.
class ThermalSchemes : public test::FluidLoopTest {
 protected:
  void SetUp() override {
    mdb::Model m("WALL");
    m.main().node(1, {.T = 100.0, .C = 1000.0});
    m.main().node(2, {.T = 0.0, .type = 'B'});
    m.main().node(3, {.T = 50.0});
    m.main().gl(1, 2, 10.0);
    m.main().gl(1, 3, 5.0);
    m.main().gl(3, 2, 5.0);
    load(m);
  }
  void load(mdb::Model& m) {
    load_fluid(m);
    cc::DAMPT() = 1.0;
    cc::NLOOPT() = 50;
    cc::RELXCA() = 1e-9;
    cc::METHOD() = 0;
    nnd_ = store().FLAGS(flag::kThermalNodes);
    for (auto* v : {&t0_, &twork_, &tn_, &tsub_, &wnd_}) v->assign(static_cast<std::size_t>(nnd_), 0.0);
    for (int i = 1; i <= nnd_; ++i) t0_[static_cast<std::size_t>(i - 1)] = store().TEMP(i);
  }
  // The tied groups of the macro-step's passes, opened on the loaded model.
  fluid::TiedPasses& tied() {
    tied_.open();
    return tied_;
  }
  // One FSTARH pass over T, its groups formed at T.
  void fstarh(std::vector<double>& t) {
    fluid::TiedPasses& groups = tied();
    groups.rebuild_arithmetic(view(t), view(fluid_));
    FSTARH(view(t), view(fluid_), groups);
  }
  int nnd_ = 0;
  fluid::TiedPasses tied_;
  std::vector<double> t0_, twork_, tn_, tsub_, wnd_;
  std::vector<double> fluid_;  // no fluid nodes
};

// Crank-Nicolson over dt of node 1 with node 3 in balance: c (T - T0) =
// -6.25 T0 - 6.25 T + Q with c = 1000/dt.
double crank_nicolson(double dt, double t0, double q) {
  const double c = 1000.0 / dt;
  return (c * t0 - 6.25 * t0 + q) / (c + 6.25);
}

TEST_F(ThermalSchemes, MacroStepIsCrankNicolsonWithTheLatentHeatAsALoad) {
  struct Case {
    double wnd;
  };
  for (const Case c : {Case{0.0}, Case{125.0}}) {
    SCOPED_TRACE(c.wnd);
    blocks_.clear();
    cc::DTIMUT() = 10.0;
    store().QRES(1) = 0.25;
    wnd_[0] = c.wnd;
    int niter = 0;
    double dthmax = 0.0;
    FLTNMT(view(t0_), view(twork_), view(tn_), view(fluid_), view(wnd_), tied(), niter, dthmax);
    const double want = crank_nicolson(10.0, 100.0, c.wnd + 0.25);
    EXPECT_NEAR(tn_[0], want, 1e-9);
    EXPECT_NEAR(tn_[2], want / 2.0, 1e-9);
    EXPECT_EQ(tn_[1], 0.0);
    EXPECT_NEAR(dthmax, 100.0 - want, 1e-9);
    EXPECT_EQ(store().QRES(1), 0.25) << "WND stays in QRES only while the scheme runs";
    EXPECT_DOUBLE_EQ(cc::CSGMIN(), 1000.0 / 15.0);
    EXPECT_EQ(cc::NCSGMN(), 1);
    EXPECT_LE(cc::RELXCC(), cc::RELXCA());
    // One VARIABLES1 ("THERMAL") per pass, SOLTYP blank afterwards.
    EXPECT_EQ(blocks_.soltyps(), std::vector<std::string>(static_cast<std::size_t>(niter), "THERMAL"));
    EXPECT_GE(niter, 2);
    EXPECT_TRUE(cc::SOLTYP().blank());
    EXPECT_EQ(store().TEMP(1), 100.0) << "the macro-step works on its own vectors";
  }
}

TEST_F(ThermalSchemes, MacroStepWithNlooptOneMakesOnePass) {
  cc::NLOOPT() = 1;
  cc::DTIMUT() = 10.0;
  int niter = 0;
  double dthmax = 0.0;
  FLTNMT(view(t0_), view(twork_), view(tn_), view(fluid_), view(wnd_), tied(), niter, dthmax);
  EXPECT_EQ(niter, 1);
  EXPECT_EQ(blocks_.soltyps().size(), 1u);
  EXPECT_GT(cc::RELXCC(), cc::RELXCA());
}

TEST_F(ThermalSchemes, SubStepInterpolationInsideTheMacroStep) {
  struct Case {
    double timeo, timen, timent, want1;
  };
  // TMACRO: node 1 80, boundary 0, node 3 40; TEMP 100, 0, 50. Node 3,
  // without capacitance, is interpolated as node 1 is: at the macro-step's
  // end it takes the macro-step's converged value.
  for (const Case c : {Case{0.0, 2.5, 10.0, 95.0}, Case{5.0, 7.5, 10.0, 90.0}, Case{7.5, 10.0, 10.0, 80.0}}) {
    SCOPED_TRACE(c.timeo);
    cc::TIMEO() = c.timeo;
    cc::TIMEN() = c.timen;
    cc::TIMENT() = c.timent;
    std::vector<double> tmacro{80.0, 0.0, 40.0}, tstart(3, -1.0);
    SETTMP(view(tstart), view(tsub_), view(tmacro));
    EXPECT_EQ(tstart, (std::vector<double>{100.0, 0.0, 50.0}));
    EXPECT_DOUBLE_EQ(tsub_[0], c.want1);
    EXPECT_EQ(tsub_[1], 0.0) << "a boundary node keeps TEMP";
    EXPECT_DOUBLE_EQ(tsub_[2], c.want1 / 2.0)
        << "a node without capacitance is interpolated too (FSTARH then balances it)";
  }
}

// Arithmetic node 1 (20 C) with one boundary neighbour 2 at 40 C, joined by
// a GL, a GR or both, and a load.
struct ArithmeticCase {
  double gl, gr, q;
};
[[maybe_unused]] void PrintTo(const ArithmeticCase& c, std::ostream* os) {
  *os << "GL " << c.gl << ", GR " << c.gr << ", Q " << c.q;
}

class ArithmeticNode : public ThermalSchemes, public ::testing::WithParamInterface<ArithmeticCase> {
 protected:
  void SetUp() override {
    const ArithmeticCase c = GetParam();
    mdb::Model m("ARITH");
    m.main().node(1, {.T = 20.0, .QI = c.q});
    m.main().node(2, {.T = 40.0, .type = 'B'});
    if (c.gl > 0) m.main().gl(1, 2, c.gl);
    if (c.gr > 0) m.main().gr(1, 2, c.gr);
    load(m);
  }
};

TEST_P(ArithmeticNode, OneBalanceStep) {
  const ArithmeticCase c = GetParam();
  const double stefan = cc::STEFAN();
  const double ti = 20.0 + kTabs, tb = 40.0 + kTabs;
  double want = 0.0;  // the correction
  if (c.gr == 0.0) {
    want = (c.gl * tb + c.q) / c.gl - ti;  // linear balance, solved at once
  } else if (c.gl == 0.0) {
    want = std::pow((c.q + stefan * c.gr * std::pow(tb, 4)) / (stefan * c.gr), 0.25) - ti;
  } else {  // one Newton step of the balance
    const double r = stefan * c.gr;
    want = (c.gl * (tb - ti) + c.q + r * (std::pow(tb, 4) - std::pow(ti, 4))) /
           (4.0 * r * std::pow(ti, 3) + c.gl);
  }
  fstarh(t0_);
  EXPECT_NEAR(t0_[0], 20.0 + want, 1e-9);
  EXPECT_EQ(t0_[1], 40.0);
  EXPECT_NEAR(cc::RELXCC(), std::abs(want), 1e-9);
  EXPECT_EQ(cc::NRLXCC(), 1);
}

INSTANTIATE_TEST_SUITE_P(Couplings, ArithmeticNode,
                         ::testing::Values(ArithmeticCase{5.0, 0.0, 10.0}, ArithmeticCase{0.0, 0.1, 0.0},
                                           ArithmeticCase{0.0, 0.1, 30.0}, ArithmeticCase{5.0, 0.1, 10.0}));

// Node 1 without capacitance and without couplings.
class IsolatedNode : public ThermalSchemes {
 protected:
  void SetUp() override {
    mdb::Model m("ISOL");
    m.main().node(1, {.T = 20.0});
    m.main().node(2, {.T = 40.0, .type = 'B'});
    load(m);
  }
};

TEST_F(IsolatedNode, KeepsItsTemperatureWithoutLoad) {
  fstarh(t0_);
  EXPECT_EQ(t0_[0], 20.0);
  EXPECT_EQ(cc::RELXCC(), 0.0);
}

TEST_F(IsolatedNode, RunsAwayWithALoadOrANotANumberAndEndsTheRun) {
  struct Case {
    double t, q;
    bool predictor;  // STSTAB's sweep, else FSTARH
  };
  for (const Case c :
       {Case{20.0, 1.0, false}, Case{kNaN, 0.0, false}, Case{20.0, -1.0, true}, Case{kNaN, 0.0, true}}) {
    store().QINT(1) = c.q;
    store().TEMP(1) = c.t;
    t0_[0] = c.t;
    const test::Message fatal = fatal_keeping_tops([&] {
      if (c.predictor)
        STSTAB(view(t0_), view(twork_), view(tn_ = t0_), view(fluid_), view(fluid_));
      else
        fstarh(t0_);
    });
    EXPECT_EQ(fatal.trimmed(), "Temperature > 1.0D10 detected@ Node 1 in main model") << fatal.text;
    EXPECT_EQ(fatal.routine, c.predictor ? "STSTAB" : "FSTARH");
    EXPECT_EQ(fatal.number, 1);
  }
}

TEST_F(ThermalSchemes, ExplicitStepThenBalancePassesAndTheNextStep) {
  struct Case {
    double rlcour, dtcour, want_dtimei;
  };
  const double csgmin = 1000.0 / 15.0;
  for (const Case c :
       {Case{mdb::undefined(), 1e38, 0.95 * csgmin}, Case{0.5, 20.0, 10.0}, Case{1.0, 1e38, 0.95 * csgmin}}) {
    SCOPED_TRACE(c.dtcour);
    blocks_.clear();
    cc::RLCOUR() = c.rlcour;
    cc::DTCOUR() = c.dtcour;
    cc::DTIMEU() = 10.0;
    wnd_[0] = 0.0;
    std::vector<double> f0, fn, volc;
    fluid::TimeLag lag;
    int niter = 0;
    double dthmax = -1.0;
    fluid::TiedPasses tied;
    tied.open();
    FLTNEX(view(t0_), view(tn_), view(f0), view(fn), view(volc), view(wnd_), "YN", lag, tied, niter, dthmax);
    // Forward difference of node 1: 100 + 10/1000 (250 - 15 x 100) = 87.5;
    // node 3 then balances at 87.5 / 2 in the first pass, and the second
    // pass finds nothing left to correct.
    EXPECT_DOUBLE_EQ(tn_[0], 87.5);
    EXPECT_DOUBLE_EQ(tn_[2], 43.75);
    EXPECT_EQ(t0_, (std::vector<double>{100.0, 0.0, 50.0}));
    EXPECT_EQ(niter, 2);
    EXPECT_EQ(blocks_.soltyps(), (std::vector<std::string>{"THERMAL", "THERMAL"}));
    EXPECT_DOUBLE_EQ(dthmax, 12.5);
    EXPECT_DOUBLE_EQ(cc::CSGMIN(), csgmin);
    EXPECT_DOUBLE_EQ(cc::DTIMEI(), c.want_dtimei);
  }
}

TEST_F(ThermalSchemes, ExplicitBalancePassesStopAtNloopt) {
  cc::NLOOPT() = 1;
  cc::DTIMEU() = 10.0;
  std::vector<double> f0, fn, volc;
  fluid::TimeLag lag;
  int niter = 0;
  double dthmax = 0.0;
  fluid::TiedPasses tied;
  tied.open();
  FLTNEX(view(t0_), view(tn_), view(f0), view(fn), view(volc), view(wnd_), "YN", lag, tied, niter, dthmax);
  EXPECT_EQ(niter, 1);
  EXPECT_EQ(blocks_.soltyps().size(), 1u);
}

// A bar of four capacitive nodes 1-2-3-4 (C 100 each, GL 50 between
// neighbours) from 100 C down to the boundary node 5 at 0 C (GL 50 from
// node 4): the implicit step iterates over a coupled system.
class Bar : public ThermalSchemes {
 protected:
  void SetUp() override {
    mdb::Model m("BAR");
    for (int i = 1; i <= 4; ++i) m.main().node(i, {.T = 100.0, .C = 100.0});
    m.main().node(5, {.T = 0.0, .type = 'B'});
    for (int i = 1; i <= 4; ++i) m.main().gl(i, i + 1, 50.0);
    load(m);
    cc::DTIMEU() = 1.0;
    cc::RELXCA() = 1e-6;
    cc::NLOOPT() = 500;
  }
  // Crank-Nicolson of the bar over dt from t, solved directly: row i of
  // (c + G_i/2) T_i - sum g/2 T_j = c t_i + F_i(t)/2 (the boundary at 0).
  static std::vector<double> crank_nicolson(const std::vector<double>& t, double dt) {
    constexpr int n = 4;
    const double c = 100.0 / dt, g = 50.0;
    std::array<std::array<double, n + 1>, n> a{};  // augmented rows
    for (int i = 0; i < n; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      double flow = 0.0, gsum = 0.0;
      for (const int j : {i - 1, i + 1}) {
        if (j < 0) continue;
        const double tj = j < n ? t[static_cast<std::size_t>(j)] : 0.0;
        flow += g * (tj - t[ui]);
        gsum += g;
        if (j < n) a[ui][static_cast<std::size_t>(j)] = -g / 2.0;
      }
      a[ui][ui] = c + gsum / 2.0;
      a[ui][n] = c * t[ui] + flow / 2.0;
    }
    for (std::size_t k = 0; k < n; ++k)  // elimination without pivoting (diagonally dominant)
      for (std::size_t r = k + 1; r < n; ++r) {
        const double f = a[r][k] / a[k][k];
        for (std::size_t col = k; col <= n; ++col) a[r][col] -= f * a[k][col];
      }
    std::vector<double> x(n);
    for (int i = n - 1; i >= 0; --i) {
      const auto ui = static_cast<std::size_t>(i);
      double sum = a[ui][n];
      for (std::size_t col = ui + 1; col < n; ++col) sum -= a[ui][col] * x[col];
      x[ui] = sum / a[ui][ui];
    }
    return x;
  }
  int step(std::vector<int>& tflags) {
    std::vector<double> fw, f0, fn, cpf, rhof, volc;
    std::vector<int> order, fflags;
    fluid::TimeLag lag;
    fluid::TiedPasses tied;
    tied.open();
    int niter = 0;
    double dthmax = 0.0;
    FLTNIM(view(t0_), view(twork_), view(tn_), view(f0), view(fw), view(fn), view(cpf), view(rhof),
           view(volc), Span1<const int>(order.data(), 0), view(tflags), view(fflags), view(wnd_), "YN", lag,
           tied, niter, dthmax);
    dthmax_ = dthmax;
    return niter;
  }
  double dthmax_ = 0.0;
};

TEST_F(Bar, ImplicitStepUnderEachMethod) {
  const std::vector<double> want = crank_nicolson({100.0, 100.0, 100.0, 100.0}, 1.0);
  int passes_method0 = 0;
  for (const int method : {0, 2, 1}) {
    SCOPED_TRACE(method);
    blocks_.clear();
    cc::METHOD() = method;
    std::vector<int> tflags(5, 7);
    const int niter = step(tflags);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(tn_[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 1e-5);
    EXPECT_EQ(tn_[4], 0.0);
    EXPECT_NEAR(dthmax_, 100.0 - want[3], 1e-5);
    EXPECT_EQ(blocks_.soltyps(), std::vector<std::string>(static_cast<std::size_t>(niter), "THERMAL"));
    EXPECT_GT(niter, 2);
    if (method == 0) {
      passes_method0 = niter;
      // One sweep: the flags were cleared; only the boundary node is flagged.
      EXPECT_EQ(tflags, (std::vector<int>{0, 0, 0, 0, 1}));
    } else if (method == 2) {
      // A sweep of several passes is followed by one whose first pass settles.
      EXPECT_EQ(niter, passes_method0 + 1);
    } else {
      // Settled nodes are flagged and skipped for the rest of the sweep.
      EXPECT_EQ(tflags, (std::vector<int>{1, 1, 1, 1, 1}));
    }
  }
}

TEST_F(Bar, AtSteadyStateOnePassAndOneSweepUnderEveryMethod) {
  for (int i = 1; i <= 4; ++i) store().TEMP(i) = 0.0;
  for (const int method : {0, 1, 2}) {
    SCOPED_TRACE(method);
    cc::METHOD() = method;
    std::vector<int> tflags(5, 0);
    EXPECT_EQ(step(tflags), 1);
    EXPECT_LT(dthmax_, 1e-12);
  }
}

// Under METHOD 1 a node settled in one sweep is skipped while its
// neighbours move; when the next sweep clears its flag, the corrections of
// the last sweep no longer tell how it converges. Nodes 1 and 3 of the wall
// have settled on a geometric tail (ratios 0.5) and node 1 was flagged: a
// new sweep forgets node 1's history, which is unsettled until its ratios
// are formed again, and keeps node 3's.
TEST_F(ThermalSchemes, ANewSweepForgetsTheHistoryOfTheNodesItUnflags) {
  fluid::TiedPasses& t = tied();
  for (const int i : {1, 3})
    for (const double x : {4e-12, 2e-12, 1e-12}) t.stop().note(i, x);
  std::vector<int> flags{1, 1, 0};
  t.forget_flagged(view(flags), nnd_);
  EXPECT_FALSE(t.stop().judge(1, 1e-14, 1e-9).settled);
  EXPECT_TRUE(t.stop().judge(3, 1e-14, 1e-9).settled);
  for (const double x : {4e-12, 2e-12}) t.stop().note(1, x);
  EXPECT_FALSE(t.stop().judge(1, 1e-14, 1e-9).settled) << "two corrections of the new sweep tell nothing";
  t.stop().note(1, 1e-12);
  EXPECT_TRUE(t.stop().judge(1, 1e-14, 1e-9).settled);
}

TEST_F(Bar, NlooptBoundsThePassesOfTheStep) {
  for (const int nloopt : {1, 3}) {
    cc::NLOOPT() = nloopt;
    cc::METHOD() = 2;
    std::vector<int> tflags(5, 0);
    EXPECT_EQ(step(tflags), nloopt);
  }
}

TEST(ElementWise, SumsDifferencesAndTheLargestDifference) {
  std::vector<double> x{1.0, -2.0, 3.0}, y{0.5, 4.0, -1.0};
  std::vector<double> z = x;
  int ierr = -1;
  AADDR2(view(x), view(y), 3, view(z), ierr);
  EXPECT_EQ(z, (std::vector<double>{1.5, 2.0, 2.0}));
  EXPECT_EQ(ierr, 0);
  ASUBR2(view(z), view(y), 3, view(z), ierr);  // in place
  EXPECT_EQ(z, x);
  EXPECT_EQ(GTMXDF(view(x), view(y), 3), 6.0);
  EXPECT_EQ(GTMXDF(view(x), view(x), 3), 0.0);
  EXPECT_EQ(GTMXDF(view(x), view(y), 0), 0.0);
}

}  // namespace
}  // namespace tnet
