// Humid air over a whole run: a closed volume of humid air between a wall
// below its dew point and one above it. The cold wall condenses, the warm
// one does not; the vapour the air loses is what condensed plus the sink,
// and the heat the cold wall takes in beyond what it exchanges with the air
// is the latent heat of what condensed.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "fluids/properties/properties.hpp"
#include "single_phase_fixture.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"

namespace tnet {
namespace {

constexpr double kPabs = 101325.0, kGl = 2.0, kC = 1000.0, kSink = 1.0e-6;

class HumidRun : public test::SinglePhaseTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Cold wall 1 (5 C) and warm wall 2 (25 C), diffusion nodes of C 1000,
  // each joined by GL 2 to the air node 101 (20 C, relative humidity 0.9,
  // 0.785 m3, dew point near 18 C) which loses 1E-6 kg/s of vapour through
  // a sink.
  void SetUp() override {
    mdb::Model m("HUMID");
    m.main().node(1, {.T = 5.0, .C = kC});
    m.main().node(2, {.T = 25.0, .C = kC});
    m.main().fnode(101, test::pipe_node("AIRW", 0.0, 20.0, 1.0, 1.0));
    m.main().gl(1, 101, kGl);
    m.main().gl(2, 101, kGl);
    load_run(m);
    cc::TIMEND() = 100.0;
    cc::OUTINT() = 100.0;
    cc::NLOOP() = 200;
    cc::RELXCA() = 1.0e-9;
    cc::FRLXCA() = 1.0e-9;
    store().FPHI(1) = 0.9;
    store().FWVSNK(1) = kSink;
    cc::DTMAX() = 1.0;
  }
};

TEST_P(HumidRun, VapourAndLatentHeatBalance) {
  ModelStore& s = store();
  const int cold = thermal(1), warm = thermal(2), air = fluid(101);
  const double volume = s.FVOL(air);
  const int airw = FTYPEI("AIRW"), water = FTYPEI("WATER");
  struct State {
    double t_cold, t_warm, t_air, x, rho;
  };
  auto state = [&] {
    const double w = s.FSPHUM(air);
    return State{s.TEMP(cold), s.TEMP(warm), s.FTEMP(air), w / (1.0 + w),
                 XRHO(s.FPRESS(air), s.FTEMP(air), w, airw, 0)};
  };
  State start{}, last{};
  double wnd_seen = 0.0, wnd_integral = 0.0, conv_cold = 0.0, conv_warm = 0.0, vapour_lost = 0.0,
         elapsed = 0.0;
  double t_humid = 0.0;  // the air temperature of the last humidity pass
  blocks_.on_variables1 = [&] {
    // While the thermal schemes run, QRES holds the latent heat WND.
    // (FLTMTS: in the passes of its macro-step, which the passes of the
    // fluid sub-steps follow with QRES back to 0.)
    if (cc::SOLTYP().trim() == "THERMAL" && s.QRES(cold) != 0.0) wnd_seen = s.QRES(cold);
    if (cc::SOLTYP().trim() == "HUMID") t_humid = s.FTEMP(air);
  };
  blocks_.on_variables2 = [&] {
    const double dt = cc::DTIMEU();
    const State now = state();
    wnd_integral += dt * wnd_seen;
    conv_cold += dt * kGl * 0.5 * ((last.t_air - last.t_cold) + (now.t_air - now.t_cold));
    conv_warm += dt * kGl * 0.5 * ((last.t_air - last.t_warm) + (now.t_air - now.t_warm));
    vapour_lost += last.rho * volume * (last.x - now.x);
    elapsed += dt;
    last = now;
  };
  // The humid-air start converts FPHI to FSPHUM first: take the start
  // state from the same conversion.
  {
    const double psat = XPRESS(20.0, water, 0) + kPabs;
    const double pv = 0.9 * psat;
    s.FSPHUM(air) = 0.6221 * pv / (kPabs - pv);
  }
  start = last = state();
  const double w0 = s.FSPHUM(air);
  const double pv0 = w0 * kPabs / (w0 + 0.6221) - kPabs;
  const double latent = XENTHS(pv0, 20.0, 1.0, water, 0) - XENTHS(pv0, 20.0, 0.0, water, 0);
  expect_tops_kept(test::solver_entry(GetParam()));
  ASSERT_NEAR(elapsed, 100.0, 1e-9);

  EXPECT_GT(wnd_integral, 1000.0) << "the cold wall condenses";
  // The trapezoidal sums below match the implicit schemes; the explicit
  // one is first order in time.
  const double tol = std::string_view(GetParam()) == "FLTNTF" ? 1e-2 : 1e-3;
  // The walls' energy balances: C dT = heat from the air + latent heat.
  EXPECT_NEAR(kC * (s.TEMP(cold) - start.t_cold) - conv_cold, wnd_integral, tol * wnd_integral);
  EXPECT_NEAR(kC * (s.TEMP(warm) - start.t_warm) - conv_warm, 0.0, tol * wnd_integral)
      << "the warm wall gets no latent heat";
  // Vapour lost = condensed + sink; the condensed mass is the latent heat
  // over the latent heat per kg.
  EXPECT_NEAR(vapour_lost, wnd_integral / latent + kSink * elapsed, 0.01 * vapour_lost);
  // The humidity ratio and the relative humidity agree after the round
  // trips, at the temperature of the last humidity pass.
  const double pv = s.FPHI(air) * (XPRESS(t_humid, water, 0) + kPabs);
  EXPECT_NEAR(s.FSPHUM(air), 0.6221 * pv / (kPabs - pv), 1e-12);
  EXPECT_LT(s.FPHI(air), 0.9);
  EXPECT_EQ(s.FQUAL(air), s.FSPHUM(air));
}

INSTANTIATE_TEST_SUITE_P(Solvers, HumidRun, ::testing::Values("FLTNTS", "FLTMTS", "FLTNTF"));

}  // namespace
}  // namespace tnet
