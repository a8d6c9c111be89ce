// FGENFI's rejected steps: what model code set within a rejected step
// survives its repeat (the cold plate with a radiating foil, whose first
// steps are halved), and the halving without DTMIN and at 0 K.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "fluids/solvers/two_phase/two_phase.hpp"
#include "model/node_values.hpp"
#include "store/control_constants.hpp"
#include "support/messages.hpp"
#include "two_phase_fixture.hpp"
#include "unit/fluids/solvers/single_phase/tied_walls_fixture.hpp"

namespace tnet {
namespace {

// The cold plate with the foil: node 56, 100 J/K at 20 C, GR 1 m2 to node 57
// held at exactly 0 K.
class RepeatedStep : public test::ExactRuns {
 protected:
  void load_plate() {
    extend_ = [](mdb::Model& m) {
      m.main().node(56, {.T = 20.0, .C = 100.0});
      m.main().node(57, {.T = -273.15, .type = 'B'});
      m.main().gr(56, 57, 1.0);
    };
    load_for("FGENFI", test::board(1.0), 1.0e-3, 4000.0);
    cc::DTMIN() = 1.0e-3;
    cc::OUTINT() = 1000.0;
    blocks_.clear();
    // Steps tried: a pair (TIMEO, TIMEN) that VARIABLES1 sees first.
    tried_ = 0;
    last_ = {0.0, 0.0};
  }
  // Counts the steps tried, then calls `change` with the number of the
  // call within the first step (1 its opening).
  template <class Change>
  void on_calls(Change change) {
    blocks_.on_variables1 = [this, change] {
      const std::pair<double, double> now{cc::TIMEO(), cc::TIMEN()};
      if (now.second > now.first && now != last_) ++tried_;
      last_ = now;
      if (tried_ == 1 && now.first == 0.0) change(++calls_);
    };
    calls_ = 0;
  }
  static double& temp(int number) { return store().TEMP(thermal(number)); }
  static void make(int number, char letter) {
    store().STATUS(thermal(number)) = store().STAT2(thermal(number)) = letter;
  }

  int tried_ = 0, calls_ = 0;
  std::pair<double, double> last_;
};

TEST_F(RepeatedStep, ABoundarySetWithinARejectedStepKeepsItsValue) {
  // The board made B at 50 C (or the baseplate at 30 C) by the 3rd to 9th
  // VARIABLES1 call of the first step, which the foil has halved: the node
  // reads its set value at every output, and the run equals the one with
  // the change at the 3rd call within 1E-6 K.
  const std::pair<int, double> cases[] = {{10, 50.0}, {1, 30.0}};
  for (const auto& [number, value] : cases) {
    std::vector<std::vector<double>> third;
    for (int call = 3; call <= 9; ++call) {
      SCOPED_TRACE("node " + std::to_string(number) + " call " + std::to_string(call));
      load_plate();
      on_calls([&, number = number, value = value](int c) {
        if (c != call) return;
        make(number, 'B');
        temp(number) = value;
      });
      test::MessageRecorder rec;
      FGENFI();
      EXPECT_TRUE(rec.messages().empty());
      ASSERT_GT(tried_, static_cast<int>(blocks_.of('2').size())) << "no step rejected";
      ASSERT_EQ(times_.size(), 4u);
      for (const std::vector<double>& t : temps_) EXPECT_EQ(t[test::board(1.0).index(number)], value);
      if (call == 3) third = temps_;
      for (std::size_t k = 0; k < temps_.size(); ++k)
        for (std::size_t j = 0; j < temps_[k].size(); ++j) EXPECT_NEAR(temps_[k][j], third[k][j], 1.0e-6);
    }
  }
}

TEST_F(RepeatedStep, ABoundaryWithoutATemperatureKeepsItsValueAtTheCall) {
  // The board made B by the 5th call of the halved first step without a
  // TEMP: it keeps the value it had at that call through the repeat.
  load_plate();
  double at_call = 0.0;
  on_calls([&](int c) {
    if (c != 5) return;
    make(10, 'B');
    at_call = temp(10);
  });
  FGENFI();
  ASSERT_GT(tried_, static_cast<int>(blocks_.of('2').size()));
  EXPECT_NE(at_call, 20.0);
  for (const std::vector<double>& t : temps_) EXPECT_EQ(t[1], at_call);
}

TEST_F(RepeatedStep, ANodeReleasedWithinARejectedStepRestartsFromItsStepStart) {
  // The board held at 60 C from the start and released by the 5th call of
  // the halved first step: the repeat opens with the board at 60 C, its
  // step-start value, not where the rejected passes left it.
  load_plate();
  double at_repeat = -1.0;
  double first_end = -1.0;
  bool held = false;
  blocks_.on_variables1 = [&] {
    if (!held) {
      make(10, 'B');
      temp(10) = 60.0;
      held = true;
    }
    const std::pair<double, double> now{cc::TIMEO(), cc::TIMEN()};
    if (now.second > now.first && now != last_) {
      ++tried_;
      if (tried_ == 1) first_end = now.second;
      if (tried_ == 2 && now.first == 0.0 && now.second < first_end) at_repeat = temp(10);
    }
    last_ = now;
    if (tried_ == 1 && ++calls_ == 5) make(10, 'D');
  };
  FGENFI();
  EXPECT_EQ(at_repeat, 60.0);
}

// A foil of 100 J/K radiating (GR 1 m2) to a node held at 0 K, FGENFI's
// fluid network a held water node, to 4000 s; or the same wall with GL 10 to
// the 0 K node in place of the GR.
class HalvingFloor : public test::TwoPhaseTest {
 protected:
  void load_foil(double dtimei, bool linear = false, double start = 20.0) {
    mdb::Model m("FOIL");
    m.main().node(1, {.T = start, .C = 100.0});
    m.main().node(2, {.T = -273.15, .type = 'B'});
    if (linear)
      m.main().gl(1, 2, 10.0);
    else
      m.main().gr(1, 2, 1.0);
    m.main().fnode(10, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, 'R'));
    load_two_phase(m);
    cc::DTIMEI() = dtimei;
    cc::OUTINT() = 4000.0;
    cc::TIMEND() = 4000.0;
    steps_.clear();
    blocks_.clear();
    blocks_.on_variables2 = [this] { steps_.emplace_back(cc::TIMEN(), store().TEMP(thermal(1))); };
  }
  std::vector<std::pair<double, double>> steps_;  // each accepted step's end and the foil's TEMP
};

TEST_F(HalvingFloor, WithoutDtminTheStepsAreThoseWithIt) {
  // DTMIN undefined halves as DTMIN 1E-3 does: the same steps and
  // temperatures, no message.
  for (const double dtimei : {600.0, 116.8, 100.0}) {
    SCOPED_TRACE("DTIMEI " + std::to_string(dtimei));
    load_foil(dtimei);
    cc::DTMIN() = 1.0e-3;
    FGENFI();
    const std::vector<std::pair<double, double>> with = steps_;
    load_foil(dtimei);
    ASSERT_TRUE(SDUNDF(cc::DTMIN()));
    test::MessageRecorder rec;
    FGENFI();
    EXPECT_TRUE(rec.messages().empty());
    ASSERT_EQ(steps_.size(), with.size());
    for (std::size_t k = 0; k < with.size(); ++k) {
      EXPECT_EQ(steps_[k].first, with[k].first);
      EXPECT_NEAR(steps_[k].second, with[k].second, 1.0e-9);
    }
  }
}

TEST_F(HalvingFloor, AWallAtZeroKelvinByRoundingIsNotHalved) {
  // A 100 J/K wall with GL 10 to 0 K reaches 0 K (within rounding) in
  // about 450 s; its steps are not halved from there on: 40000 s in at
  // most 200 steps, every output within 1E-9 K of 0 K.
  load_foil(600.0, true);
  cc::DTMIN() = 1.0e-3;
  cc::TIMEND() = 40000.0;
  test::MessageRecorder rec;
  FGENFI();
  EXPECT_TRUE(rec.messages().empty());
  EXPECT_EQ(cc::TIMEO(), 40000.0);
  EXPECT_LE(steps_.size(), 200u);
  for (const auto& [t, v] : steps_) {
    if (t >= 4000.0) {
      EXPECT_LT(std::abs(v + 273.15), 1.0e-9) << t;
    }
  }
}

TEST_F(HalvingFloor, AWallJustAboveZeroKelvinIsStillHalved) {
  // At 5E-4 K a 600-s trapezoid step takes the wall below 0 K: halved, no
  // FATAL, and it stays at or above 0 K within the rounding floor.
  load_foil(600.0, true, -273.15 + 5.0e-4);
  cc::DTMIN() = 1.0e-3;
  int tried = 0;
  std::pair<double, double> last{0.0, 0.0};
  blocks_.on_variables1 = [&] {
    const std::pair<double, double> now{cc::TIMEO(), cc::TIMEN()};
    if (now.second > now.first && now != last) ++tried;
    last = now;
  };
  test::MessageRecorder rec;
  FGENFI();
  EXPECT_TRUE(rec.messages().empty());
  EXPECT_GT(tried, static_cast<int>(steps_.size()));
  for (const auto& [t, v] : steps_) EXPECT_GE(v + 273.15, -1.0e-9) << t;
}

}  // namespace
}  // namespace tnet
