// A once-through evaporator under FGENFI whose inlet pressure rises by
// kilopascals after its held temperature was taken: the held FTEMP reads
// the value held at every output (its enthalpy formed again at the solved
// pressure once each step has converged), whether model code wrote it
// once or at every call, and FTEMP is always the temperature of FENTH at
// FPRESS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fluids/properties/properties.hpp"
#include "fluids/solvers/two_phase/two_phase.hpp"
#include "store/control_constants.hpp"
#include "support/messages.hpp"
#include "two_phase_fixture.hpp"

namespace tnet {
namespace {

class HeldEvaporator : public test::TwoPhaseTest {
 protected:
  // 0.005 kg/s of water held at 80 C at the inlet 101 ("K", its mass
  // source) through the pipe nodes 102 .. 105 (D 0.01 m, L 0.5 m), each
  // heated 1 kW by a plate (100 J/K, GL 50 W/K), to the outlet 106 held at
  // 0 Pa ("J"): the water boils in the pipe, and the inlet's pressure
  // rises from the 0 Pa FINITS formed its enthalpy at. To 3000 s, DTIMEI 10.
  void load_evaporator() {
    mdb::Model m("EVAPORATOR");
    mdb::FluidNode in = test::pipe_node("WATER", 0.0, 80.0, 0.01, 0.5, 'K');
    in.FM = 0.005;
    in.FR = 80.0;
    m.main().fnode(101, in);
    for (int n = 102; n <= 105; ++n) {
      m.main().fnode(n, test::pipe_node("WATER", 0.0, 80.0, 0.01, 0.5));
      m.main().node(n - 90, {.T = 80.0, .C = 100.0, .QI = 1000.0});
      m.main().gl(n - 90, n, 50.0);
    }
    m.main().fnode(106, test::pipe_node("WATER", 0.0, 80.0, 0.01, 0.5, 'J'));
    for (int n = 101; n <= 105; ++n) m.main().link(n, n + 1, 0.005).gp = 1.0e-2;
    load_two_phase(m);
    cc::TIMEND() = 3000.0;
    cc::OUTINT() = 100.0;
    cc::DTIMEI() = 10.0;
    cc::DTMIN() = 1.0e-3;
  }

  struct Run {
    std::vector<double> times, inlet, formed, pressure;
    double outlet_quality = 0.0;
    std::string boxes;
  };
  Run run(const std::function<void()>& v1) {
    Run r;
    blocks_.on_variables1 = v1;
    blocks_.on_output = [&] {
      if (!(cc::TIMEN() > 0.0)) return;
      const ModelStore& s = store();
      const int i = fluid(101), node = s.FLAGS(flag::kThermalNodes) + i, f = FTYPEI(s.FTYPE(i));
      r.times.push_back(cc::TIMEN());
      r.inlet.push_back(s.FTEMP(i));
      r.formed.push_back(XTEMP(s.FPRESS(i), s.FENTH(i), XGXPH(s.FPRESS(i), s.FENTH(i), f, node), f, node));
      r.pressure.push_back(s.FPRESS(i));
    };
    test::MessageRecorder rec;
    FGENFI();
    for (const test::Message& m : rec.messages())
      if (m.severity >= 2) r.boxes += m.trimmed() + "\n";
    r.outlet_quality = store().FQUAL(fluid(106));
    return r;
  }
};

TEST_F(HeldEvaporator, HeldTemperatureReadsTheValueHeldWhateverThePressureDid) {
  constexpr double kFrom = 1500.0;
  load_evaporator();
  bool written = false;
  const Run once = run([&] {
    if (!written && cc::TIMEO() >= kFrom) {
      store().FTEMP(fluid(101)) = 70.0;
      written = true;
    }
  });
  load_evaporator();
  const Run every = run([&] {
    if (cc::TIMEO() >= kFrom) store().FTEMP(fluid(101)) = 70.0;
  });
  EXPECT_EQ(once.boxes, "");
  EXPECT_EQ(every.boxes, "");
  ASSERT_EQ(every.times, once.times);
  ASSERT_FALSE(once.times.empty());
  // The loop boils and its inlet pressure has risen by kilopascals.
  EXPECT_GT(once.outlet_quality, 0.1);
  const double rise = *std::min_element(once.pressure.begin(), once.pressure.end());
  std::printf("evaporator: inlet pressure %.0f .. %.0f Pa, outlet quality %.3f\n", rise,
              *std::max_element(once.pressure.begin(), once.pressure.end()), once.outlet_quality);
  EXPECT_GT(rise, 5000.0);
  for (std::size_t k = 0; k < once.times.size(); ++k) {
    SCOPED_TRACE(once.times[k]);
    EXPECT_NEAR(every.inlet[k], once.inlet[k], 1.0e-5);
    EXPECT_NEAR(once.inlet[k], once.formed[k], 1.0e-9);
    EXPECT_NEAR(every.inlet[k], every.formed[k], 1.0e-9);
    if (once.times[k] <= kFrom) {
      EXPECT_NEAR(once.inlet[k], 80.0, 1.0e-4);
    }
    if (once.times[k] >= 2000.0) {
      EXPECT_NEAR(once.inlet[k], 70.0, 1.0e-4);
      EXPECT_NEAR(every.inlet[k], 70.0, 1.0e-4);
    }
  }
}

}  // namespace
}  // namespace tnet
