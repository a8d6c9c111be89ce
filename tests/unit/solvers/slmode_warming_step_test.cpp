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
// could give it, settled at its balance in the sun. With the load on a
// massless neighbour of the node, the step that the sun comes on in is
// cut to the limit with that neighbour balanced at its new load: a step
// of the limit it had cold took the node 124 K past its balance.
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
#include "support/param_names.hpp"

namespace tnet {
namespace {

constexpr double kStefan = 5.67e-8, kTabs = 273.15;
constexpr double kCap = 655.0, kGr = 0.838, kGl = 0.766, kSun = 1500.0, kSink = -270.0;
constexpr double kEnd = 5400.0;

double pow4(double t) { return t * t * t * t; }

// A network around the fast node 1 (C 655, from 28 C, GR 1-99 of 0.838 to
// the sink 99 at -270 C), where the 1500 W go (internal index) and from
// when.
struct Row {
  std::string name;
  void (*build)();
  int loaded;
  double sunrise;
  // Node 1's balance in the sun at the temperatures the run ended with.
  double (*balance)();
  // How far node 1 may pass its balance on the way (0: not judged).
  double overshoot;
};
TNET_PRINT_CASE_AS(Row, name)

// Loads nodes 1, 2, 3, 98, 99 of `n`: body 2 of 20000 J/K from 10 C,
// node 3 massless, boundary 98 at 0 C and the sink 99.
void load_bodies(const test::Network& n) {
  test::load_network(n);
  ModelStore& s = store();
  s.STATUS(4) = s.STATUS(5) = 'B';
  s.CAP(2) = 20000.0;
  s.CAP(3) = 0.0;
  s.TEMP(2) = 10.0;
  s.TEMP(3) = 5.0;
  s.TEMP(4) = 0.0;
  s.TEMP(5) = kSink;
}

// Node 1 - GL 0.766 - body 2 (C 20000, from 10 C) - GL 2 - massless node 3
// - GL 1 - boundary 98 at 0 C; the load on node 1.
void body_and_massless_sink() {
  test::Network n;
  n.nodes = {1, 2, 3, 98, 99};
  n.gl = {{1, 2, kGl}, {2, 3, 2.0}, {3, 98, 1.0}};
  n.gr = {{1, 99, kGr}};
  load_bodies(n);
}
// Node 1 at its balance with body 2 where it ended, one Newton step from
// there: the load and what body 2 gives equal what node 1 radiates.
double balance_with_body() {
  const ModelStore& s = store();
  const double t1 = s.TEMP(1) + kTabs, t2 = s.TEMP(2) + kTabs, sink = kSink + kTabs;
  const double residual = kSun + kGl * (t2 - t1) - kStefan * kGr * (pow4(t1) - pow4(sink));
  return s.TEMP(1) + residual / (kGl + 4.0 * kStefan * kGr * std::pow(t1, 3));
}

// Node 1 - GR 4.19 - massless node 3 - GR 0.838 - sink 99; the load on
// node 3, node 1's only source. Body 2 (C 20000, from 10 C, GL 1 to
// boundary 98 at 0 C) is apart: a second matrix node.
constexpr double kGr13 = 4.19;
void loaded_massless_neighbour() {
  test::Network n;
  n.nodes = {1, 2, 3, 98, 99};
  n.gl = {{2, 98, 1.0}};
  n.gr = {{1, 99, kGr}, {1, 3, kGr13}, {3, 99, kGr}};
  load_bodies(n);
}
// sigma GR13 (T3^4 - T1^4) = sigma GR (T1^4 - Ts^4) at node 1 and
// Q = sigma GR (T1^4 + T3^4 - 2 Ts^4) at node 3, in closed form.
double balance_of_neighbour() {
  const double s4 = pow4(kSink + kTabs), k = kGr / kGr13;
  const double x = (kSun / (kStefan * kGr) + (2.0 + k) * s4) / (2.0 + k);
  return std::pow(x, 0.25) - kTabs;
}

const Row kRows[] = {
    {"body_and_massless_sink", body_and_massless_sink, 1, 1500.0, balance_with_body, 0.0},
    {"loaded_massless_neighbour", loaded_massless_neighbour, 3, 250.0, balance_of_neighbour, 20.0}};

class SlmodeWarmingStep : public test::RuntimeTest, public ::testing::WithParamInterface<Row> {};

// Steps of up to 250 s (the output interval; DTMAX undefined).
TEST_P(SlmodeWarmingStep, AFastRadiatingNodeStaysAboveItsSink) {
  const Row& row = GetParam();
  row.build();
  ModelStore& s = store();
  s.CAP(1) = kCap;
  s.TEMP(1) = 28.0;
  test::undefined_controls();
  cc::STEFAN() = kStefan;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = kEnd;
  cc::OUTINT() = 250.0;
  cc::DTIMEI() = 60.0;
  cc::NLOOP() = 100;
  cc::RELXCA() = 1.0e-4;
  // The highest node 1 can reach: the load with nothing taken away, from
  // the warmest start, over the whole run.
  const double ceiling = 28.0 + kSun * kEnd / kCap;
  std::vector<double> ends;
  test::BlockRecorder rec;
  rec.on_variables1 = [&] { s.QINT(row.loaded) = cc::TIMEM() >= row.sunrise ? kSun : 0.0; };
  rec.on_variables2 = [&] { ends.push_back(s.TEMP(1)); };
  const test::RunEnd end = test::run_end(SLMODE);
  EXPECT_EQ(end.status, -1) << end.fatal().trimmed();
  for (const test::Box& m : test::boxes_in(listing_.lines())) ADD_FAILURE() << m.severity << " " << m.text;
  EXPECT_EQ(cc::TIMEN(), kEnd);
  ASSERT_FALSE(ends.empty());
  EXPECT_GT(*std::ranges::min_element(ends), kSink);
  EXPECT_LT(*std::ranges::max_element(ends), ceiling);
  // In the sun at the end, at its balance.
  const double balance = row.balance();
  EXPECT_NEAR(s.TEMP(1), balance, 1.0);
  if (row.overshoot > 0.0) {
    EXPECT_LT(*std::ranges::max_element(ends), balance + row.overshoot);
  }
}

INSTANTIATE_TEST_SUITE_P(Networks, SlmodeWarmingStep, ::testing::ValuesIn(kRows), test::NameBy<&Row::name>{});

}  // namespace
}  // namespace tnet
