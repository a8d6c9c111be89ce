// The two-phase solver against physics: a pumped water loop between a hot
// and a cold boundary node, liquid and boiling (mass and energy balance,
// the evaporator's exit quality, saturation temperatures), a closed loop
// under quasi-steady hydraulics, a heated compliant volume, a still column,
// the cyclic driver, and a state that is not a number. Properties are read
// only as inputs of the checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "cyclic/cyclic.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/two_phase/two_phase_impl.hpp"
#include "support/messages.hpp"
#include "support/param_names.hpp"
#include "two_phase_fixture.hpp"

namespace tnet {
namespace {

using test::TwoPhaseTest;

double rho_of(int i) {
  const ModelStore& s = store();
  return XRHO(s.FPRESS(i), s.FTEMP(i), s.FQUAL(i), FTYPEI(s.FTYPE(i).view()), 0);
}

struct Sat {
  double t, hl, hv;
};
Sat saturation(int i) {
  const ModelStore& s = store();
  const int w = FTYPEI(s.FTYPE(i).view());
  const double t = XTEMPS(s.FPRESS(i), w, 0);
  return {t, XENTHS(s.FPRESS(i), t, 0.0, w, 0), XENTHS(s.FPRESS(i), t, 1.0, w, 0)};
}

// A pumped water loop: accumulator 11 (status `acc`) -> evaporator 12 ->
// condenser 13 -> 11, the evaporator heated through a GL from boundary node
// 1 and by its internal source `source`, the condenser cooled through a GL
// to boundary node 2. Node 11 has the compliance `compliance`; every link
// starts with the flow `flow`.
struct Loop {
  double hot_t = 200.0, hot_g = 10.0, cold_t = 20.0, cold_g = 50.0, start_t = 60.0, pump = 2.0;
  char acc = 'J';
  double compliance = 0.0, source = 0.0, flow = 0.0;
};

class TwoPhaseLoop : public TwoPhaseTest {
 protected:
  void load_loop(const Loop& L) {
    mdb::Model m("LOOP");
    m.main().node(1, {.T = L.hot_t, .type = 'B'});
    m.main().node(2, {.T = L.cold_t, .type = 'B'});
    for (int n = 11; n <= 13; ++n) {
      mdb::FluidNode f = test::pipe_node("WATER", 0.0, L.start_t, 0.02, 1.0, n == 11 ? L.acc : 'F');
      if (n == 11) f.CMP = L.compliance;
      if (n == 12) f.FQ = L.source;
      m.main().fnode(n, f);
    }
    m.main().link(11, 12, L.flow).gp = 1.0;
    m.main().link(12, 13, L.flow).gp = 1.0;
    m.main().link(13, 11, L.flow).gp = 1.0;
    m.main().gl(1, 12, L.hot_g);
    m.main().gl(2, 13, L.cold_g);
    load_two_phase(m);
    store().FPSRC(link(11, 12)) = L.pump;
    hot_g_ = L.hot_g;
    cold_g_ = L.cold_g;
  }
  double heat_in() const {
    return store().FQSOR(fluid(12)) + hot_g_ * (store().TEMP(thermal(1)) - store().FTEMP(fluid(12)));
  }
  double heat_out() const { return cold_g_ * (store().FTEMP(fluid(13)) - store().TEMP(thermal(2))); }

  double hot_g_ = 0.0, cold_g_ = 0.0;
};

TEST_F(TwoPhaseLoop, SteadyLiquidLoopBalancesMassAndEnergy) {
  load_loop(Loop{});
  cc::TIMEND() = 1500.0;
  cc::OUTINT() = 1500.0;
  cc::DTIMEI() = 10.0;
  cc::RELXMA() = 1.0e-4;
  cc::FRLXCA() = 1.0e-4;
  const int e = fluid(12), k = fluid(13);
  const int in = link(11, 12), out = link(13, 11);
  // Per accepted step the mass of the evaporator and the condenser changes
  // by the flows they exchange with the accumulator, the only mass source
  // of the pair (its pressure is held).
  double mass = rho_of(e) * store().FVOL(e) + rho_of(k) * store().FVOL(k);
  double worst = 0.0;
  blocks_.on_variables2 = [&] {
    const ModelStore& s = store();
    const double now = rho_of(e) * s.FVOL(e) + rho_of(k) * s.FVOL(k);
    const double sources = cc::DTIMEU() * (s.FMFLO(in) - s.FMFLO(out));
    worst = std::max(worst, std::abs(now - mass - sources) / now);
    mass = now;
  };
  expect_tops_kept([] { FGENFI(); });
  EXPECT_LE(worst, 10.0 * cc::RELXMA());
  const ModelStore& s = store();
  const double m = s.FMFLO(in);
  ASSERT_GT(m, 0.0);
  EXPECT_NEAR(s.FMFLO(link(12, 13)), m, 1e-4 * m);
  EXPECT_NEAR(heat_in(), heat_out(), 1e-3 * heat_in());
  // The evaporator's enthalpy rise carries the heat taken in.
  EXPECT_NEAR(s.FENTH(e) - s.CMFLH(in), heat_in() / m, 1e-3 * heat_in() / m);
  EXPECT_EQ(s.FQUAL(e), 0.0);
  EXPECT_EQ(s.FLRG(e).view().substr(0, 3), "LIQ");
}

// ---- The loop through boiling ---------------------------------------------------

enum class LoopEnd { Balanced, NotPhysical };

struct LoopRow {
  const char* name;
  Loop loop;
  double dtimei, timend;
  bool quasi_steady;
  LoopEnd end;
  double evaporator_quality;  // at the end of a balanced run: 0 liquid, 1 dried out
};
TNET_PRINT_CASE_AS(LoopRow, name)

// The sealed loop: no "J" node, a compliant node, 1000 W into the
// evaporator, pumped and already flowing; its steady state is near the
// start (the condenser at 70 C takes the 1000 W from a loop at about 90 C).
constexpr Loop kSealedLoop{.hot_t = 90.0,
                           .hot_g = 0.0,
                           .cold_t = 70.0,
                           .cold_g = 50.0,
                           .start_t = 90.0,
                           .pump = 200.0,
                           .acc = 'F',
                           .compliance = 1.0e-6,
                           .source = 1000.0,
                           .flow = 0.1};

// Boiling starts within the first 1.5 s; the vapour's expansion then drives
// the condenser's pressure below absolute zero within an iteration, at
// every step down to DTMIN. A weak pump and a cooler heater (2 Pa, 50 W/K
// from 200 C) boil the evaporator dry within 15 s instead: its vapour then
// settles at about 180 C, while the accumulator (0.3 kg, flushed by 0.44 g/s
// of condensate) still cools at 100 s: it needs about 700 s per e-fold, so
// the energy balance counts the heat that the fluid gives up.
// From 300 C the iterates of the superheated vapour step past the end of
// the vapour specific-heat table, with a WARNING at each such property call
// (2.5 million in the first 30 s, two minutes of a Debug build); from 200 C
// a few thousand.
constexpr Loop kBoilingLoop{.hot_t = 300.0, .hot_g = 200.0, .cold_t = 20.0, .cold_g = 200.0, .pump = 200.0};
constexpr Loop kDryingLoop{.hot_t = 200.0, .hot_g = 50.0, .cold_t = 20.0, .cold_g = 200.0, .pump = 2.0};

class LoopThroughBoiling : public TwoPhaseLoop, public ::testing::WithParamInterface<LoopRow> {};

// NLOOP 100, RELXCA 1E-3, RELXMA = FRLXCA = 1E-4, DTMIN 1E-4. Every accepted
// step has positive absolute fluid temperatures and pressures and positive
// volumes. A run either ends in a state that balances mass (the three link
// flows agree within RELXMA) and energy (the heat in less the heat out is
// the rate at which the fluid stores heat over the last step, within 1E-3
// of the heat in; the evaporator liquid or dried out as the row says), or
// ends with the FATAL ERROR of a state that is not
// physical at the minimum step, naming a node whose state is not. The
// sealed loop keeps its mass within RELXMA at every step.
TEST_P(LoopThroughBoiling, EndsBalancedOrWithAStateThatIsNotPhysical) {
  const LoopRow& row = GetParam();
  load_loop(row.loop);
  cc::TIMEND() = row.timend;
  cc::OUTINT() = row.timend;
  cc::DTIMEI() = row.dtimei;
  cc::RELXMA() = 1.0e-4;
  cc::FRLXCA() = 1.0e-4;
  cc::DTMIN() = 1.0e-4;
  if (row.quasi_steady) cc::QTRSOL() = "YES";
  auto total_mass = [] {
    double m = 0.0;
    for (int i = 1; i <= 3; ++i) m += rho_of(i) * store().FVOL(i);
    return m;
  };
  const double start_mass = total_mass();
  int accepted = 0, not_physical = 0;
  double worst_mass = 0.0, top_quality = 0.0;
  // The rate at which the fluid stores heat over the last accepted step,
  // sum rho V dh/dt: the accumulator's held pressure lets mass in and out
  // without its heat, so the enthalpy per kilogram is what counts.
  double storage = 0.0;
  std::vector<double> h(3);
  for (int i = 1; i <= 3; ++i) h[i - 1] = store().FENTH(i);
  blocks_.on_variables2 = [&] {
    const ModelStore& s = store();
    ++accepted;
    storage = 0.0;
    for (int i = 1; i <= 3; ++i) {
      storage += rho_of(i) * s.FVOL(i) * (s.FENTH(i) - h[i - 1]) / cc::DTIMEU();
      h[i - 1] = s.FENTH(i);
      if (!(s.FTEMP(i) + cc::TABS() > 0.0 && s.FPRESS(i) + cc::PABS() > 0.0 && s.FVOL(i) > 0.0)) {
        ++not_physical;
        ADD_FAILURE() << "fluid node " << s.FNUMB(i) << " at t = " << cc::TIMEN() << ": T " << s.FTEMP(i)
                      << ", p " << s.FPRESS(i) << ", V " << s.FVOL(i);
      }
      top_quality = std::max(top_quality, s.FQUAL(i));
    }
    if (row.quasi_steady) worst_mass = std::max(worst_mass, std::abs(total_mass() - start_mass) / start_mass);
  };

  if (row.end == LoopEnd::NotPhysical) {
    const test::Message msg = fatal_keeping_tops([] { FGENFI(); });
    EXPECT_EQ(msg.routine, "FFITST");
    EXPECT_EQ(msg.number, 11);
    EXPECT_EQ(msg.text.size(), 255u);
    const std::string head = "FGENFI: Fluid state is not physical@ Node ";
    ASSERT_EQ(msg.trimmed().substr(0, head.size()), head) << msg.trimmed();
    const std::string rest = msg.trimmed().substr(head.size());
    EXPECT_EQ(rest.substr(rest.find(' ')), " in main model");
    // The named node's last iterate is below absolute zero or of no volume.
    const ModelStore& s = store();
    const int n = fluid(std::stoi(rest));
    EXPECT_FALSE(s.FTEMP(n) + cc::TABS() > 0.0 && s.FPRESS(n) + cc::PABS() > 0.0 && s.FVOL(n) > 0.0)
        << "T " << s.FTEMP(n) << ", p " << s.FPRESS(n) << ", V " << s.FVOL(n);
    EXPECT_GT(top_quality, 0.0) << "boiling had started";
  } else {
    expect_tops_kept([] { FGENFI(); });
    EXPECT_EQ(cc::TIMEO(), row.timend);
    const ModelStore& s = store();
    const double m = s.FMFLO(link(11, 12));
    ASSERT_GT(m, 0.0);
    EXPECT_NEAR(s.FMFLO(link(12, 13)), m, cc::RELXMA() * m);
    EXPECT_NEAR(s.FMFLO(link(13, 11)), m, cc::RELXMA() * m);
    EXPECT_NEAR(heat_in() - heat_out(), storage, 1e-3 * heat_in())
        << "in " << heat_in() << " W, out " << heat_out() << " W";
    EXPECT_EQ(s.FQUAL(fluid(12)), row.evaporator_quality);
  }
  EXPECT_GT(accepted, 0);
  EXPECT_EQ(not_physical, 0);
  if (row.quasi_steady) {
    EXPECT_LE(worst_mass, cc::RELXMA());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LoopThroughBoiling,
    ::testing::Values(
        LoopRow{"LiquidLoop", Loop{}, 10.0, 1500.0, false, LoopEnd::Balanced, 0.0},
        LoopRow{"BoilingOnsetStep1s", kBoilingLoop, 1.0, 10.0, false, LoopEnd::NotPhysical, 0.0},
        LoopRow{"BoilingOnsetStep10ms", kBoilingLoop, 0.01, 10.0, false, LoopEnd::NotPhysical, 0.0},
        LoopRow{"DryOut", kDryingLoop, 1.0, 100.0, false, LoopEnd::Balanced, 1.0},
        LoopRow{"SealedCompliantQuasiSteady", kSealedLoop, 10.0, 300.0, true, LoopEnd::Balanced, 0.0}),
    test::NameBy<&LoopRow::name>{});

// Under quasi-steady hydraulics the sealed compliant loop's pressure rises
// by what keeps its mass in the volume the compliance gives it, as the
// transient solution's does: after the first step the two agree within
// 1 kPa (the pressure level of a sealed loop without the compliance in its
// mass row is set by the liquid's compressibility alone, MPa per kelvin).
TEST_F(TwoPhaseLoop, QuasiSteadySealedCompliantLoopFollowsTheTransientPressure) {
  auto first_step = [&](const char* qtrsol) {
    load_loop(kSealedLoop);
    cc::TIMEND() = 10.0;
    cc::OUTINT() = 10.0;
    cc::DTIMEI() = 10.0;
    cc::RELXMA() = 1.0e-4;
    cc::FRLXCA() = 1.0e-4;
    cc::DTMIN() = 1.0e-4;
    cc::QTRSOL() = qtrsol;
    expect_tops_kept([] { FGENFI(); });
    std::vector<double> p;
    for (int i = 1; i <= 3; ++i) p.push_back(store().FPRESS(i));
    return p;
  };
  const std::vector<double> transient = first_step("NO");
  const std::vector<double> quasi = first_step("YES");
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(transient[static_cast<std::size_t>(i)], 50.0) << "the warming raised the pressure";
    EXPECT_NEAR(quasi[static_cast<std::size_t>(i)], transient[static_cast<std::size_t>(i)], 1.0e3) << i + 1;
  }
}

TEST_F(TwoPhaseTest, OpenEvaporatorBoilsToTheBalanceQuality) {
  // Held inlet 11 (2000 Pa, 90 C) -> evaporator 12, heated through a GL
  // from a boundary node at 300 C -> held outlet 13 (0 Pa).
  mdb::Model m("EVAP");
  m.main().node(1, {.T = 300.0, .type = 'B'});
  m.main().fnode(11, test::pipe_node("WATER", 2000.0, 90.0, 0.01, 1.0, 'R'));
  m.main().fnode(12, test::pipe_node("WATER", 1000.0, 90.0, 0.01, 1.0));
  m.main().fnode(13, test::pipe_node("WATER", 0.0, 90.0, 0.01, 1.0, 'R'));
  m.main().link(11, 12).gp = 1.0e-3;
  m.main().link(12, 13).gp = 1.0;
  m.main().gl(1, 12, 5.0);
  load_two_phase(m);
  cc::TIMEND() = 30.0;
  cc::DTMIN() = 1.0e-3;
  const int a = fluid(11), e = fluid(12);
  const int in = link(11, 12), out = link(12, 13);
  double mass = rho_of(e) * store().FVOL(e), worst = 0.0;
  blocks_.on_variables2 = [&] {
    const ModelStore& s = store();
    const double now = rho_of(e) * s.FVOL(e);
    worst = std::max(worst, std::abs(now - mass - cc::DTIMEU() * (s.FMFLO(in) - s.FMFLO(out))) / now);
    mass = now;
  };
  expect_tops_kept([] { FGENFI(); });
  const ModelStore& s = store();
  EXPECT_LE(worst, 10.0 * cc::RELXMA());
  const double mflow = s.FMFLO(in);
  ASSERT_GT(mflow, 0.0);
  EXPECT_NEAR(s.FMFLO(out), mflow, 1e-6 * mflow);
  const double q = 5.0 * (s.TEMP(thermal(1)) - s.FTEMP(e));
  const Sat sat = saturation(e);
  ASSERT_GT(s.FQUAL(e), 0.0);
  ASSERT_LT(s.FQUAL(e), 1.0);
  EXPECT_NEAR(s.FQUAL(e), (s.FENTH(a) + q / mflow - sat.hl) / (sat.hv - sat.hl), 1e-3);
  EXPECT_NEAR(s.FTEMP(e), sat.t, 1e-9);
  EXPECT_EQ(s.FLRG(e).view().substr(0, 3), "HEM");
}

TEST_F(TwoPhaseLoop, QuasiSteadyClosedLoopKeepsItsMass) {
  // A rigid closed liquid loop, pumped and warmed slightly (the pressure
  // then rises by what keeps the mass): without "J" or "R" nodes its mass
  // stays at the start value.
  Loop spec;
  spec.acc = 'F';
  spec.hot_t = 60.2;
  spec.cold_t = 60.0;
  load_loop(spec);
  cc::QTRSOL() = "YES";
  cc::TIMEND() = 200.0;
  cc::DTIMEI() = 10.0;
  // Twenty steps of 10 s: DTMIN at the step, so that none is halved. The
  // tight criteria below are not met within NLOOP at 10 s (the flow change
  // stalls near 7E-4 against RELXMA 1E-6), and nor in the loop's first
  // tenth of a second at any length: without DTMIN FGENFI would halve the
  // first step to its floor (1E-6 x TIMEND here) and take some 400 steps
  // there before its steps grow, which is step control, not this test's
  // mass balance.
  cc::DTMIN() = 10.0;
  cc::FRLXCA() = 1.0e-6;
  cc::RELXMA() = 1.0e-6;
  auto total = [] {
    double m = 0.0;
    for (int i = 1; i <= 3; ++i) m += rho_of(i) * store().FVOL(i);
    return m;
  };
  const double start = total();
  std::vector<double> masses;
  blocks_.on_variables2 = [&] { masses.push_back(total()); };
  expect_tops_kept([] { FGENFI(); });
  ASSERT_EQ(masses.size(), 20u);
  for (double m : masses) EXPECT_NEAR(m, start, 1e-9 * start);
  EXPECT_GT(store().FPRESS(fluid(12)), 1.0e3);  // the warming raised the pressure
}

TEST_F(TwoPhaseLoop, WithoutDtminAnUnconvergedStepIsHalvedToItsFloor) {
  // The same loop from 100 s to 300 s without DTMIN: its first step does
  // not converge at any length, so it is halved down to 1E-6 x (TIMEND -
  // TIMEO) = 2E-4 s and accepted there with the WARNING; the run reaches
  // TIMEND, its mass kept, once the iteration converges and the steps grow.
  Loop spec;
  spec.acc = 'F';
  spec.hot_t = 60.2;
  spec.cold_t = 60.0;
  load_loop(spec);
  cc::QTRSOL() = "YES";
  cc::TIMEO() = 100.0;
  cc::TIMEND() = 300.0;
  cc::DTIMEI() = 10.0;
  cc::FRLXCA() = 1.0e-6;
  cc::RELXMA() = 1.0e-6;
  ASSERT_TRUE(SDUNDF(cc::DTMIN()));
  const double start = [] {
    double m = 0.0;
    for (int i = 1; i <= 3; ++i) m += rho_of(i) * store().FVOL(i);
    return m;
  }();
  std::vector<double> lengths;
  blocks_.on_variables2 = [&] { lengths.push_back(cc::DTIMEU()); };
  test::MessageRecorder rec;
  FGENFI();
  ASSERT_FALSE(lengths.empty());
  EXPECT_NEAR(lengths.front(), 2.0e-4, 1.0e-12);
  EXPECT_GE(*std::min_element(lengths.begin(), lengths.end()), 2.0e-4 * (1.0 - 1.0e-9));
  EXPECT_GT(*std::max_element(lengths.begin(), lengths.end()), 1.0);
  EXPECT_EQ(cc::TIMEO(), 300.0);
  ASSERT_FALSE(rec.messages().empty());
  for (const test::Message& m : rec.messages()) {
    EXPECT_EQ(m.severity, 2);
    EXPECT_NE(m.trimmed().find("Timestep at minimum"), std::string::npos);
  }
  double m = 0.0;
  for (int i = 1; i <= 3; ++i) m += rho_of(i) * store().FVOL(i);
  EXPECT_NEAR(m, start, 1e-9 * start);
}

TEST_F(TwoPhaseTest, HeatedClosedCompliantVolumeRisesInPressure) {
  // Transient hydraulics: the compliance lets the volume grow with the
  // pressure as the heated liquid expands.
  mdb::Model m("VESSEL");
  m.main().node(1, {.T = 150.0, .type = 'B'});
  mdb::FluidNode f = test::pipe_node("WATER", 0.0, 20.0, 0.1, 1.0);
  f.CMP = 1.0e-8;
  m.main().fnode(10, f);
  m.main().gl(1, 10, 5.0);
  load_two_phase(m);
  cc::TIMEND() = 100.0;
  cc::DTIMEI() = 5.0;
  std::vector<double> p{store().FPRESS(1)};
  blocks_.on_variables2 = [&] { p.push_back(store().FPRESS(1)); };
  expect_tops_kept([] { FGENFI(); });
  ASSERT_EQ(p.size(), 21u);
  for (std::size_t i = 1; i < p.size(); ++i) EXPECT_GT(p[i], p[i - 1]) << i;
  EXPECT_GT(store().FTEMP(1), 20.0);
}

TEST_F(TwoPhaseTest, StillColumn) {
  // As part 1's hydraulics: four nodes stacked 1 m apart, the top one
  // holding the pressure; at rest the pressure grows with depth by the mean
  // density of each link's ends.
  mdb::Model m("COLUMN");
  for (int n = 1; n <= 4; ++n) {
    mdb::FluidNode f = test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, n == 1 ? 'J' : 'F');
    f.FZ = 4.0 - n;
    f.FF = 1.0e-5;
    m.main().fnode(n, f);
  }
  for (int n = 1; n <= 3; ++n) m.main().link(n, n + 1).gp = 1.0e-3;
  load_two_phase(m);
  cc::GRAVZ() = 9.81;
  cc::TIMEND() = 50.0;
  cc::DTIMEI() = 5.0;
  cc::FRLXCA() = 1.0e-6;
  cc::RELXMA() = 1.0e-6;
  expect_tops_kept([] { FGENFI(); });
  const ModelStore& s = store();
  for (int n = 1; n <= 3; ++n) {
    const int a = fluid(n), b = fluid(n + 1);
    EXPECT_NEAR(s.FMFLO(link(n, n + 1)), 0.0, 1e-6) << n;
    const double rho = 0.5 * (rho_of(a) + rho_of(b));
    EXPECT_NEAR(s.FPRESS(b) - s.FPRESS(a), rho * 9.81 * (s.FZN(a) - s.FZN(b)), 1e-3 * rho * 9.81) << n;
  }
  EXPECT_EQ(s.FPRESS(fluid(1)), 0.0);
}

TEST_F(TwoPhaseTest, SingularPressureSystemEndsTheRun) {
  // An "H" node without compliance and without links has no pressure
  // storage: its pressure row is all zero.
  mdb::Model m("ZERO");
  m.main().fnode(10, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, 'H'));
  load_two_phase(m);
  const test::Message msg = fatal_keeping_tops([] { FGENFI(); });
  EXPECT_EQ(msg.routine, "FGFITR");
  EXPECT_EQ(msg.number, 2);
  EXPECT_EQ(msg.text.size(), 250u);
  EXPECT_EQ(
      msg.trimmed(),
      "FGENFI : Zero divide in matrix solution for pressure@Error ocurred in routine FHSFCT. Check boundary node definitions: Model = " +
          std::string(store().NAMM(1).view()) + ", node =       10");
}

TEST_F(TwoPhaseLoop, CyclicDriverRunsFgenfi) {
  Loop spec;
  spec.hot_t = 80.0;
  load_loop(spec);
  cc::DTIMEI() = 20.0;
  const double period = 200.0;
  std::vector<std::string> kinds;
  blocks_.on_variables1 = [&] {
    store().TEMP(thermal(1)) = 80.0 + 20.0 * std::sin(2.0 * std::numbers::pi * cc::TIMEM() / period);
    if (cc::MODULE() == "FGENFI") kinds.push_back(std::string(cc::SOLVER().trim()));
  };
  test::MessageRecorder rec;
  expect_tops_kept([&] { SOLCYC("FGENFI", 0.05, 1.0e10, period, 60, " ", "NONE"); });
  for (const test::Message& msg : rec.messages()) EXPECT_LT(msg.severity, 3) << msg.trimmed();
  ASSERT_FALSE(kinds.empty());
  for (const std::string& k : kinds) EXPECT_EQ(k, "CYFL2P");
  EXPECT_EQ(cc::SOLVER().trim(), "");
  EXPECT_EQ(cc::TIMEO(), 0.0);
  EXPECT_EQ(cc::MODULE().trim(), "FGENFI");
}

TEST_F(TwoPhaseLoop, StateThatIsNotANumberEndsTheRun) {
  struct Case {
    const char* what;
    bool link;
  };
  for (const Case& c : {Case{"node temperature", false}, Case{"active link flow", true}}) {
    SCOPED_TRACE(c.what);
    load_loop(Loop{});
    blocks_.on_variables1 = [&] {
      if (c.link) {
        store().FMFLO(link(12, 13)) = std::numeric_limits<double>::quiet_NaN();
      } else {
        store().FTEMP(fluid(13)) = std::numeric_limits<double>::quiet_NaN();
      }
    };
    const test::Message msg = fatal_keeping_tops([] { FGENFI(); });
    EXPECT_EQ(msg.routine, "FFITST");
    EXPECT_EQ(msg.number, 9);
    EXPECT_EQ(msg.trimmed(), std::string("FGENFI: Fluid state is not a number@ Node ") +
                                 (c.link ? "12" : "13") + " in main model");
    blocks_.on_variables1 = nullptr;
  }
}

TEST_F(TwoPhaseLoop, InactiveLinkFlowIsNotChecked) {
  load_loop(Loop{});
  store().FLST(link(12, 13)) = 'I';
  cc::TIMEND() = 10.0;
  blocks_.on_variables1 = [&] { store().FMFLO(link(12, 13)) = std::numeric_limits<double>::quiet_NaN(); };
  FGENFI();
  EXPECT_EQ(cc::TIMEO(), 10.0);
}

}  // namespace
}  // namespace tnet
