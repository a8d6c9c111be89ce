// Whole runs of FGENFI on a thin foil radiating to deep space: steps whose
// change the trapezoid does not resolve (an absolute temperature more than
// halved, or below 0 K) are rejected and halved, and the run follows the
// exact cooling curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "fluids/solvers/two_phase/two_phase.hpp"
#include "two_phase_fixture.hpp"

namespace tnet {
namespace {

constexpr double kCap = 100.0;     // J/K
constexpr double kArea = 1.0;      // m2 seen by the sink, emissivity 1
constexpr double kStart = 293.15;  // K
constexpr double kStefan = 5.67e-8;

// C dT/dt = -sigma A T^4 from kStart: T^-3 grows as 3 sigma A t / C.
double exact_kelvin(double t) {
  return std::pow(std::pow(kStart, -3.0) + 3.0 * kStefan * kArea * t / kCap, -1.0 / 3.0);
}

class RadiatingFoil : public test::TwoPhaseTest {
 protected:
  // Foil node 1 at 20 C radiating to sink node 2 held at 0 K; a held water
  // node gives FGENFI its fluid network. DTMIN 1E-3, to 4000 s.
  void load_foil(double dtimei, double outint) {
    mdb::Model m("FOIL");
    m.main().node(1, {.T = kStart - 273.15, .C = kCap});
    m.main().node(2, {.T = -273.15, .type = 'B'});
    m.main().gr(1, 2, kArea);
    m.main().fnode(10, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, 'R'));
    load_two_phase(m);
    cc::DTMIN() = 1.0e-3;
    cc::DTIMEI() = dtimei;
    cc::OUTINT() = outint;
    cc::TIMEND() = 4000.0;
    outputs_.clear();
    blocks_.clear();
    blocks_.on_output = [this] { outputs_.emplace_back(cc::TIMEN(), store().TEMP(thermal(1))); };
    // A step tried: a pair (TIMEO, TIMEN) that VARIABLES1 sees first.
    tried_ = 0;
    last_ = {0.0, 0.0};
    blocks_.on_variables1 = [this] {
      const std::pair<double, double> now{cc::TIMEO(), cc::TIMEN()};
      if (now.second > now.first && now != last_) ++tried_;
      last_ = now;
    };
  }

  std::vector<std::pair<double, double>> outputs_;  // time, foil TEMP (C)
  int tried_ = 0;
  std::pair<double, double> last_;
};

TEST_F(RadiatingFoil, StepsThatMoreThanHalveTheTemperatureAreRejected) {
  // The foil's time constant at 293 K is 17.5 s: a first step of 600, 116.8
  // or 100 s (200 s before the output at 400) ends below half the start or
  // below 0 K and is halved until it does not (600 s down to 37.5 s); later
  // steps grow back by half a step at a time as after any halving.
  struct Case {
    double dtimei, outint, tolerance;
    int rejected;
  };
  const Case cases[] = {
      {600.0, 4000.0, 1.0, 4}, {116.8, 4000.0, 1.0, 1}, {100.0, 4000.0, 1.0, 1}, {600.0, 400.0, 6.0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("DTIMEI " + std::to_string(c.dtimei) + " OUTINT " + std::to_string(c.outint));
    load_foil(c.dtimei, c.outint);
    test::MessageRecorder rec;
    FGENFI();
    EXPECT_TRUE(rec.messages().empty());
    EXPECT_EQ(cc::TIMEO(), 4000.0);
    const int accepted = static_cast<int>(blocks_.of('2').size());
    EXPECT_EQ(tried_ - accepted, c.rejected);
    ASSERT_EQ(outputs_.size(), static_cast<std::size_t>(4000.0 / c.outint) + 1);
    double worst = 0.0;
    for (const auto& [t, temp] : outputs_) {
      EXPECT_GT(temp, -273.15) << t;
      worst = std::max(worst, std::abs(temp + 273.15 - exact_kelvin(t)));
    }
    EXPECT_LT(worst, c.tolerance);
    EXPECT_LT(std::abs(outputs_.back().second + 273.15 - exact_kelvin(4000.0)), 1.0);
  }
}

TEST_F(RadiatingFoil, AtTheMinimumStepBelowAbsoluteZeroEndsTheRun) {
  // DTMIN as long as the first step: nothing to halve, and its end below
  // 0 K is never an answer.
  load_foil(600.0, 4000.0);
  cc::DTMIN() = 150.0;
  cc::DTIMEI() = 150.0;
  const test::Message fatal = fatal_keeping_tops([] { FGENFI(); });
  EXPECT_EQ(fatal.number, 12);
  EXPECT_EQ(fatal.trimmed().substr(0, 45), "FGENFI: Temperature below absolute zero@ Node");
}

TEST_F(RadiatingFoil, AtTheFloorWithoutDtminTheFatalNamesDtmin) {
  // DTMIN undefined: the halving's floor is 1E-6 x (TIMEND - TIMEO), here
  // the first step's 150 s; the box says that DTMIN would go below it.
  load_foil(150.0, 4000.0);
  SETUND(cc::DTMIN());
  cc::TIMEND() = 1.5e8;
  const test::Message fatal = fatal_keeping_tops([] { FGENFI(); });
  EXPECT_EQ(fatal.number, 12);
  EXPECT_EQ(fatal.trimmed().substr(0, 39), "FGENFI: Temperature below absolute zero");
  EXPECT_NE(fatal.text.find("at its shortest, 150"), std::string::npos) << fatal.text;
  EXPECT_NE(fatal.text.find("DTMIN is not defined"), std::string::npos) << fatal.text;
}

TEST_F(RadiatingFoil, AtTheMinimumStepAMoreThanHalvedTemperatureIsAccepted) {
  // A 75-s step at DTMIN ends at about 130 K from 293 K: accepted as it is.
  load_foil(75.0, 4000.0);
  cc::DTMIN() = 75.0;
  cc::TIMEND() = 75.0;
  cc::OUTINT() = 75.0;
  test::MessageRecorder rec;
  FGENFI();
  EXPECT_EQ(tried_, 1);
  ASSERT_EQ(outputs_.size(), 2u);
  const double kelvin = outputs_.back().second + 273.15;
  EXPECT_GT(kelvin, 0.0);
  EXPECT_LT(kelvin, 0.5 * kStart);
}

}  // namespace
}  // namespace tnet
