// SLGEAR and SLGRDJ with DTMIN and a load switched at times that are not
// event times: a timer heater, 100 W on for 700 s of every 1730 s, on a node
// (C 500 J/K, from 0 C) tied by GL 1 W/K to a boundary at 0 C, RELXCA 1E-5,
// DTMIN 0.1 s, DTIMEI 60 s, outputs every 100 s to 10000 s. The switch lies
// inside a step, which the step's test cannot make shorter than DTMIN. The
// run ends with the FATAL ERROR on DTMIN, whose first line is the text every
// solver's user knows and whose second says at what time the step stood and
// what to do; or it goes through, every output within 0.05 K of the closed
// form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

constexpr double kCap = 500.0, kG = 1.0, kHeater = 100.0, kOn = 700.0, kPeriod = 1730.0, kEnd = 10000.0;

bool heater_on(double t) { return std::fmod(t, kPeriod) < kOn; }

// The node's temperature at t: from switch to switch, T relaxes to Q / G
// with the time constant C / G.
double exact(double t) {
  double at = 0.0, temp = 0.0;
  while (at < t) {
    const double in = std::fmod(at, kPeriod);
    const double next = std::min(t, at + (in < kOn ? kOn - in : kPeriod - in));
    const double target = heater_on(at) ? kHeater / kG : 0.0;
    temp = target + (temp - target) * std::exp(-(next - at) * kG / kCap);
    at = next;
  }
  return temp;
}

struct Solver {
  std::string name;
  void (*run)();
};
TNET_PRINT_CASE_AS(Solver, name);

class GearTimerHeater : public test::TransientSteps, public ::testing::WithParamInterface<Solver> {};

TEST_P(GearTimerHeater, AtDtminEndsSayingWhyOrGoesThroughNearTheClosedForm) {
  test::Network n;
  n.nodes = {1, 2};
  n.gl = {{1, 2, kG}};
  test::load_network(n);
  ModelStore& s = store();
  s.STATUS(2) = 'B';
  s.CAP(1) = kCap;
  s.TEMP(1) = 0.0;
  s.TEMP(2) = 0.0;
  run_from_zero(kEnd);
  cc::OUTINT() = 100.0;
  cc::DTIMEI() = 60.0;
  cc::DTMIN() = 0.1;
  cc::NLOOP() = 50;
  cc::RELXCA() = 1.0e-5;
  cc::TABS() = 273.15;
  cc::STEFAN() = 5.670374419e-8;
  rec.on_variables1 = [] { store().QINT(1) = heater_on(cc::TIMEM()) ? kHeater : 0.0; };
  rec.probe = [] { return store().TEMP(1); };
  const test::RunEnd end = test::run_end(GetParam().run);
  if (end.status != -1) {
    const std::vector<test::Box> b = boxes();
    ASSERT_FALSE(b.empty());
    const test::Box& box = b.back();
    std::printf("%s: %s\n", GetParam().name.c_str(), box.text.c_str());
    EXPECT_EQ(box.severity, "FATAL ERROR");
    EXPECT_EQ(box.routine, "S5TSET");
    const std::string first = "SLGEAR: Required timestep is less than DTMIN@";
    ASSERT_EQ(box.text.substr(0, first.size()), first);
    // The time of the step, the last accepted time.
    const double timeo = rec.of('2').empty() ? 0.0 : rec.of('2').back().timen;
    char at[32];
    std::snprintf(at, sizeof at, "%.6E", timeo);
    EXPECT_NE(box.text.find(std::string("TIMEO = ") + at), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("event time"), std::string::npos);
    EXPECT_NE(box.text.find("lower DTMIN"), std::string::npos);
    return;
  }
  double worst = 0.0;
  for (const test::BlockCall& o : rec.of('O')) worst = std::max(worst, std::abs(o.probe - exact(o.timen)));
  std::printf("%s went through, %.3g K from the closed form\n", GetParam().name.c_str(), worst);
  EXPECT_LE(worst, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Both, GearTimerHeater,
                         ::testing::Values(Solver{"SLGEAR", &SLGEAR}, Solver{"SLGRDJ", &SLGRDJ}),
                         test::NameBy<&Solver::name>{});

}  // namespace
}  // namespace tnet
