// SLMODE's step after a step in which a fast radiating node warmed: each
// step starts from the stability limit at the temperatures the last one
// reached, a radiative conductance taken at its slope 4 STEFAN GR Ta^3. A
// fast node (C 655 J/K, GR 0.838 to a sink at -270 C) in eclipse and then
// in the sun (1500 W) warms by some 400 K in one step of the limit it had
// cold; a step of that old limit from there would cool it past absolute
// zero, and steps of the limit of the linearised conductance (a quarter of
// the slope) swing it by 300 K from step to step. With a massless node in
// the network (the limit is then the reduced rows'), the run reaches its
// end with the node between its sink and the temperature its load alone
// could give it, settled at its balance in the sun.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/block_calls.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

constexpr double kStefan = 5.67e-8, kTabs = 273.15;
constexpr double kCap = 655.0, kGr = 0.838, kGl = 0.766, kSun = 1500.0, kSink = -270.0;
constexpr double kSunrise = 1500.0, kEnd = 5400.0;

class SlmodeWarmingStep : public test::RuntimeTest {};

// Fast node 1 (C 655, from 28 C) - GL 0.766 - body 2 (C 20000, from 10 C)
// - GL 2 - massless node 3 - GL 1 - boundary 98 at 0 C; GR 1-99 of 0.838
// to the sink 99 at -270 C; 1500 W on node 1 from 1500 s. Steps of up to
// 250 s (the output interval; DTMAX undefined).
TEST_F(SlmodeWarmingStep, AFastRadiatingNodeStaysAboveItsSink) {
  test::Network n;
  n.nodes = {1, 2, 3, 98, 99};
  n.gl = {{1, 2, kGl}, {2, 3, 2.0}, {3, 98, 1.0}};
  n.gr = {{1, 99, kGr}};
  test::load_network(n);
  ModelStore& s = store();
  s.STATUS(4) = s.STATUS(5) = 'B';
  s.CAP(1) = kCap;
  s.CAP(2) = 20000.0;
  s.CAP(3) = 0.0;
  s.TEMP(1) = 28.0;
  s.TEMP(2) = 10.0;
  s.TEMP(3) = 5.0;
  s.TEMP(4) = 0.0;
  s.TEMP(5) = kSink;
  test::undefined_controls();
  cc::STEFAN() = kStefan;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = kEnd;
  cc::OUTINT() = 250.0;
  cc::DTIMEI() = 60.0;
  cc::NLOOP() = 100;
  cc::RELXCA() = 1.0e-4;
  // The highest node 1 can reach: its load with nothing taken away, from
  // the warmest start, over the whole run.
  const double ceiling = 28.0 + kSun * kEnd / kCap;
  std::vector<double> ends;
  test::BlockRecorder rec;
  rec.on_variables1 = [&] { s.QINT(1) = cc::TIMEM() >= kSunrise ? kSun : 0.0; };
  rec.on_variables2 = [&] { ends.push_back(s.TEMP(1)); };
  const test::RunEnd end = test::run_end(SLMODE);
  EXPECT_EQ(end.status, -1) << end.fatal().trimmed();
  for (const test::Box& m : test::boxes_in(listing_.lines())) ADD_FAILURE() << m.severity << " " << m.text;
  EXPECT_EQ(cc::TIMEN(), kEnd);
  ASSERT_FALSE(ends.empty());
  EXPECT_GT(*std::ranges::min_element(ends), kSink);
  EXPECT_LT(*std::ranges::max_element(ends), ceiling);
  // In the sun at the end: the load and what body 2 gives equal what node
  // 1 radiates, sigma GR (T1^4 - Tsink^4).
  const double t1 = s.TEMP(1) + kTabs, t2 = s.TEMP(2) + kTabs, sink = kSink + kTabs;
  const double residual = kSun + kGl * (t2 - t1) - kStefan * kGr * (std::pow(t1, 4) - std::pow(sink, 4));
  const double slope = kGl + 4.0 * kStefan * kGr * std::pow(t1, 3);
  EXPECT_NEAR(residual / slope, 0.0, 1.0) << "node 1 at " << s.TEMP(1) << " C";
}

}  // namespace
}  // namespace tnet
