// The transport time lag: the delayed lookup on a history written by hand,
// the throughput and history start, the per-run bookkeeping, the lagged
// predictor of the implicit schemes and a pure transport delay through the
// explicit scheme.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "fluids/solvers/single_phase/time_lag_impl.hpp"
#include "scheme_fixture.hpp"

namespace tnet {
namespace {

// One fluid node (two rows), four slots.
struct DelayCase {
  std::string name;
  int s;
  double t, tau;
  std::array<double, 4> times;
  int k;
  double td;
};

TEST(TimeLagLookup, DelayedInletTemperature) {
  const std::array<double, 4> values{300.0, 310.0, 320.0, 330.0};
  const std::array<double, 4> ordered{0.0, 2.0, 4.0, 6.0};
  const std::vector<DelayCase> cases = {
      {"target before the run: newest entry", 4, 6.0, 7.0, ordered, 0, 330.0},
      {"between slots 2 and 3", 4, 6.0, 3.0, ordered, 0, 315.0},
      {"between slots 3 and 4", 4, 6.0, 1.0, ordered, 0, 325.0},
      {"back past slot 1 to the last slot", 1, 8.0, 3.0, {8.0, 2.0, 4.0, 6.0}, 0, 325.0},
      {"slot 0 counts as the last", 0, 6.0, 1.0, ordered, 0, 325.0},
      {"no entry old enough", 4, 6.0, 6.0, ordered, 4, 330.0},
      {"equal times: the newer entry", 1, 1.0, 0.5, {0.0, 0.0, 0.0, 0.0}, 0, 300.0},
  };
  for (const DelayCase& c : cases) {
    std::vector<double> hist;
    for (int j = 0; j < 4; ++j) {
      hist.push_back(values[j]);
      hist.push_back(c.times[j]);
    }
    int k = -1;
    double td = -1.0;
    SGTDEL(c.s, 4, c.t, 1, 1, c.tau, k, td, Span1<const double>(hist.data(), 8));
    EXPECT_EQ(k, c.k) << c.name;
    EXPECT_DOUBLE_EQ(td, c.td) << c.name;
  }
}

class TimeLag : public test::SchemeTest {
 protected:
  void SetUp() override {
    SchemeTest::SetUp();
    nfn_ = store().FLAGS(flag::kFluidNodes);
  }
  // A history of `slots` slots and the lag on.
  fluid::TimeLag lag_with(int slots) {
    cc::TIMELA() = "YES";
    hist_.assign(static_cast<std::size_t>(nfn_ + 1) * slots, -1.0);
    return {.clock = 0.0, .counte = 0, .nhist = slots, .history = span(hist_), .source_start = {}};
  }
  void set_flows(double w) {
    for (int k = 1; k <= store().FLAGS(flag::kLinks); ++k) store().FMFLO(k) = w;
    start_step();
  }
  int nfn_ = 0;
  std::vector<double> hist_;
};

TEST_F(TimeLag, ThroughputCountsHalfOfEveryActiveFlowAndTheSource) {
  ModelStore& s = store();
  s.FMFLO(link(11, 12)) = -0.3;
  s.FMSOR(fluid(11)) = -0.2;
  EXPECT_NEAR(fluid::node_throughput(fluid(11)), 0.05 + 0.15 + 0.1, 1e-15);
  s.FLST(link(10, 11)) = 'I';
  EXPECT_NEAR(fluid::node_throughput(fluid(11)), 0.15 + 0.1, 1e-15);
}

TEST_F(TimeLag, HistoryStartsFromTheInletTemperatures) {
  fluid::TimeLag lag = lag_with(3);
  int node = 0;
  double g = 0.0, gt = 0.0;
  GHIINI(node, span(t0_).span(), span(f0_).span(), cc::STEFAN(), kTabs, g, gt, 3, lag.history);
  EXPECT_EQ(node, 1);
  const double a = fgm(10, 11);
  for (int slot = 1; slot <= 3; ++slot) {
    EXPECT_EQ(lag.at(nfn_ + 1, slot), 0.0);
    EXPECT_NEAR(lag.at(fluid(11), slot), (a * (60.0 + kTabs) + 5.0 * (kTb + kTabs)) / (a + 5.0), 1e-9);
    // Nothing flows or conducts into these: their own temperature.
    EXPECT_EQ(lag.at(fluid(10), slot), 60.0 + kTabs);
    EXPECT_EQ(lag.at(fluid(14), slot), 25.0 + kTabs);
  }
}

TEST_F(TimeLag, BookkeepingPerCall) {
  // Without the lag the slot and the clock still move; nothing is written.
  fluid::TimeLag off;
  for (int call = 1; call <= 3; ++call) EXPECT_EQ(fluid::advance_time_lag(off, {}, {}, 0.5), 1);
  EXPECT_EQ(off.clock, 1.5);

  fluid::TimeLag lag = lag_with(3);
  std::vector<int> slots;
  for (int call = 1; call <= 4; ++call)
    slots.push_back(fluid::advance_time_lag(lag, span(t0_).span(), span(f0_).span(), 2.0));
  EXPECT_EQ(slots, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(lag.clock, 8.0);
  EXPECT_EQ(lag.at(fluid(14), 2), 25.0 + kTabs);
  // A new run (clock 0) starts at slot 1 and rebuilds the history.
  lag.at(fluid(14), 2) = 0.0;
  lag.clock = 0.0;
  EXPECT_EQ(fluid::advance_time_lag(lag, span(t0_).span(), span(f0_).span(), 2.0), 1);
  EXPECT_EQ(lag.at(fluid(14), 2), 25.0 + kTabs);
}

TEST_F(TimeLag, ImplicitPredictorWithoutThroughputIsQuasiSteady) {
  set_flows(0.0);
  fluid::TimeLag lag = lag_with(fluid::kLagSlots);
  int niter = 0;
  SFSTAB(vectors(), lag, niter, cc::FCSGMN(), cc::FNCSGM(), fluid::ShortResidence::crank_nicolson);
  // Only the GL of 5 W/K to the 80 C boundary: the node takes its value.
  EXPECT_NEAR(fn(11), kTb, 1e-9);
  EXPECT_NEAR(n0(11), 5.0 * (kTb - 20.0), 1e-9);
}

// A residence time shorter than the step interpolates between the step's
// start and end entries, and one longer than the run so far takes the newest
// entry: both are this step's inlet, with the flow capacity cp W as storage.
TEST_F(TimeLag, ImplicitPredictorTakesThisStepsInlet) {
  for (const double w : {50.0, 1e-3}) {  // residence about 0.08 s and 3900 s, step 2 s
    set_flows(w);
    fluid::TimeLag lag = lag_with(fluid::kLagSlots);
    int niter = 0;
    SFSTAB(vectors(), lag, niter, cc::FCSGMN(), cc::FNCSGM(), fluid::ShortResidence::crank_nicolson);
    const double g = fgm(10, 11) + 5.0, gt = fgm(10, 11) * (60.0 + kTabs) + 5.0 * (kTb + kTabs);
    const double a = cp(11) * w, t0a = 20.0 + kTabs;
    EXPECT_NEAR(fn(11), (gt + a * t0a) / (a + g) - kTabs, 1e-9) << "flow " << w;
    EXPECT_NEAR(n0(11), gt - g * t0a, 1e-9 * gt) << "flow " << w;
  }
}

TEST_F(TimeLag, ImplicitPredictorInterpolatesTheInletOfEarlierSteps) {
  // Residence 1.5 steps: at the end of the second step (t = 4 s) the target
  // time 1 s lies halfway between the first step's inlet (60 C at 0 s) and
  // the second's (40 C at 2 s).
  store().GLST(1) = 'I';
  const double w = mass_of(rho(11)) / 3.0;
  set_flows(w);
  fluid::TimeLag lag = lag_with(fluid::kLagSlots);
  int niter = 0;
  SFSTAB(vectors(), lag, niter, cc::FCSGMN(), cc::FNCSGM(), fluid::ShortResidence::crank_nicolson);
  store().FTEMP(fluid(10)) = 40.0;
  start_step();
  SFSTAB(vectors(), lag, niter, cc::FCSGMN(), cc::FNCSGM(), fluid::ShortResidence::crank_nicolson);
  const double g = fgm(10, 11), a = cp(11) * w, t0a = 20.0 + kTabs, td = 50.0 + kTabs;
  EXPECT_NEAR(fn(11), (td * g + a * t0a) / (a + g) - kTabs, 1e-9);
  EXPECT_NEAR(n0(11), (td - t0a) * g, 1e-9 * g * td);
}

// The explicit scheme with the lag carries a step of the inlet temperature
// through the pipe: the outlet holds until the residence time m / W has
// passed, then takes the new inlet temperature. Without the lag it follows
// at once as a first-order lag.
TEST_F(TimeLag, ExplicitSchemeDelaysAnInletStepByTheResidenceTime) {
  store().GLST(1) = 'I';
  store().FTEMP(fluid(10)) = 20.0;
  const double tau = mass_of(rho(11)) / kFlow;  // about 39 s
  ASSERT_NEAR(tau, 39.2, 0.2);
  auto run = [&](bool lagged, double until, double probe) {
    store().FTEMP(fluid(10)) = 20.0;
    store().FTEMP(fluid(11)) = 20.0;
    fluid::TimeLag lag = lagged ? lag_with(fluid::kLagSlots) : fluid::TimeLag{};
    cc::TIMELA() = lagged ? "YES" : "NO";
    double at_probe = 0.0;
    while (lag.clock < until - 1e-9) {
      if (lag.clock >= 10.0) store().FTEMP(fluid(10)) = 60.0;
      start_step();
      FSFDIF(vectors(), 1.0, lag);
      accept_step();
      if (std::abs(lag.clock - probe) < 1e-9) at_probe = fn(11);
    }
    return std::pair{at_probe, fn(11)};
  };
  const auto [held, arrived] = run(true, std::ceil(10.0 + tau + 6.0), std::floor(10.0 + tau - 1.5));
  EXPECT_NEAR(held, 20.0, 1e-9);
  EXPECT_NEAR(arrived, 60.0, 0.1);
  const auto [early, late] = run(false, 400.0, 15.0);
  EXPECT_GT(early, 23.0);
  EXPECT_NEAR(late, 60.0, 0.1);
}

// The cases the delayed explicit form leaves undefined stay finite: no
// throughput takes the form without delay, and at the first step two slots
// of time 0 give the newer entry.
TEST_F(TimeLag, ExplicitSchemeWithoutThroughputOrAtItsFirstStep) {
  const double dt = 1.0, t0a = 20.0 + kTabs;
  set_flows(0.0);
  fluid::TimeLag lag = lag_with(fluid::kLagSlots);
  FSFDIF(vectors(), dt, lag);
  const double c = mass_of(rho(11)) * cp(11);
  EXPECT_NEAR(fn(11), t0a + dt / c * 5.0 * (kTb - 20.0) - kTabs, 1e-9);

  const double w = 50.0;
  set_flows(w);
  lag = lag_with(fluid::kLagSlots);
  FSFDIF(vectors(), dt, lag);
  const double gt = fgm(10, 11) * (60.0 + kTabs) + 5.0 * (kTb + kTabs), g = fgm(10, 11) + 5.0;
  ASSERT_TRUE(std::isfinite(fn(11)));
  EXPECT_NEAR(fn(11), t0a + (gt - g * t0a) / (w * cp(11)) - kTabs, 1e-9);
}

}  // namespace
}  // namespace tnet
