// The frame every transient thermal solver runs, checked on each of them:
// the end-time check, the OUTINT default, the required constants, the event
// list and the work space, the step ends and output times, the names in
// MODULE and SOLVER, and the order of the model's block calls. What differs
// from solver to solver, its message numbers, its work space, how its first
// step is chosen and the calls it makes, is a row of the table below; a new
// solver gets these tests by adding its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnostics/interrupt.hpp"
#include "diagnostics/undefined.hpp"
#include "network.hpp"
#include "reference_networks.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"
#include "support/block_calls.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

using test::BlockCall;
using test::Box;

struct Required {
  const char* constant;
  int number;
};

struct FrameRow {
  const char* name;
  void (*run)();
  // The network of the runs, two nodes (N = 2).
  void (*network)() = &test::load_cooling_node;
  // 0 when the first step is DTIMEI. Otherwise DTIMEI is no setting: it
  // becomes 0.95 x CSGMIN of the network, this value, and the first step is
  // taken from it.
  double stable_step = 0.0;
  // Outputs between step ends take interpolated temperatures, so steps end
  // at event times and TIMEND but not at every output time.
  bool interpolated_outputs = false;
  // The constants whose absence ends the run, in the order checked, and
  // the numbers of the messages that differ. (The end-time FAILURE is 1 and
  // the OUTINT WARNING 2 in every solver.)
  std::vector<Required> required;
  // The physical constants it reads, checked after them (STEFAN only on a
  // model with a radiative conductor), and the number of "Temperature below
  // absolute zero".
  std::vector<Required> constants;
  int below_zero_number;
  int work_number, too_small_number;
  // The solver fits while its WORK and WORKI tops are at most these words
  // below DYSTOR (no event arrays).
  int work_words, worki_words;
  // The calls of the fixture's run from 0 to 10, and how many of them come
  // before the first step is set.
  std::vector<BlockCall> calls;
  std::size_t start_calls;
};

TNET_PRINT_CASE_AS(FrameRow, name)

// 0.95 x CSGMIN of each network: C / G of node 1, 100 / 1 and 200 / 3.
constexpr double kCoolingStep = 95.0;
constexpr double kTwoNodesStep = 0.95 * (200.0 / 3.0);

// The Gear solvers share their frame and step control; only the corrector
// differs. Steps of 4, 3, 3 each converge in the second iteration, with
// TIMEM at the step's end; the start output shows DTIMEU = CSGMIN, the end
// output has a VARIABLES1 of its own. The last step, as long as the one
// before and ending at TIMEND, is looked into at a quarter, the middle and
// three quarters (LOOPCT 0) before its corrector.
const std::vector<BlockCall> kGearCalls{
    {'1', 0, 0, 0, 0, 0},       {'O', 0, 0, 0, 100, 0},                                // start
    {'1', 4, 4, 0, 4, 1},       {'1', 4, 4, 0, 4, 2},     {'2', 4, 4, 0, 4, 2},        // 0 -> 4
    {'1', 7, 7, 4, 3, 1},       {'1', 7, 7, 4, 3, 2},     {'2', 7, 7, 4, 3, 2},        // 4 -> 7
    {'1', 7.75, 7.75, 7, 3, 0}, {'1', 8.5, 8.5, 7, 3, 0}, {'1', 9.25, 9.25, 7, 3, 0},  // probes
    {'1', 10, 10, 7, 3, 1},     {'1', 10, 10, 7, 3, 2},   {'2', 10, 10, 7, 3, 2},      // 7 -> 10
    {'1', 10, 10, 7, 3, 2},     {'O', 10, 10, 7, 3, 2}};                               // output

const std::vector<Required> kThreeRequired{{"NLOOP", 3}, {"DTIMEI", 4}, {"RELXCA", 5}};

const FrameRow kRows[] = {
    {.name = "SLCRNC",
     .run = &SLCRNC,
     .required = kThreeRequired,
     .constants = {{"TABS", 12}, {"STEFAN", 13}, {"DAMPT", 14}},
     .below_zero_number = 11,
     .work_number = 6,
     .too_small_number = 9,
     // 9 N + 1 doubles, checked with one to spare; N and a word per kind of
     // conductor.
     .work_words = 19,
     .worki_words = 5,
     // VARIABLES1 at the step start (TIMEM = TIMEO) and in the two
     // iterations of the linear node (TIMEM = TIMEN), then VARIABLES2.
     .calls = {{'1', 0, 4, 0, 4, 0},
               {'O', 0, 0, 0, 4, 0},  // start
               {'1', 0, 4, 0, 4, 0},
               {'1', 4, 4, 0, 4, 2},
               {'1', 4, 4, 0, 4, 3},
               {'2', 4, 4, 0, 4, 3},  // 0 -> 4
               {'1', 4, 7, 4, 3, 3},
               {'1', 7, 7, 4, 3, 2},
               {'1', 7, 7, 4, 3, 3},
               {'2', 7, 7, 4, 3, 3},  // 4 -> 7
               {'1', 7, 10, 7, 3, 3},
               {'1', 10, 10, 7, 3, 2},
               {'1', 10, 10, 7, 3, 3},
               {'2', 10, 10, 7, 3, 3},  // 7 -> 10
               {'O', 10, 10, 7, 3, 3}},
     .start_calls = 0},
    {.name = "SLFWBK",
     .run = &SLFWBK,
     .required = kThreeRequired,
     .constants = {{"TABS", 9}, {"STEFAN", 10}, {"DAMPT", 11}},
     .below_zero_number = 8,
     .work_number = 6,
     .too_small_number = 7,
     .work_words = 10,  // 4 N + 2 doubles
     .worki_words = 5,
     // VARIABLES1 once per step at its middle; VARIABLES2 sees the step
     // proposed for the next one (DTIMEI without DTPMAX). The predictor is
     // implicit Euler, the first iteration moves the node to the
     // trapezoidal answer, the second finds nothing to change: LOOPCT 3.
     .calls = {{'1', 2, 4, 0, 4, 0},
               {'O', 2, 0, 0, 4, 0},  // start
               {'1', 2, 4, 0, 4, 1},
               {'2', 2, 4, 0, 4, 3},  // 0 -> 4
               {'1', 5.5, 7, 4, 3, 3},
               {'2', 5.5, 7, 4, 4, 3},  // 4 -> 7
               {'1', 8.5, 10, 7, 3, 3},
               {'2', 8.5, 10, 7, 4, 3},
               {'O', 8.5, 10, 7, 4, 3}},  // 7 -> 10
     .start_calls = 0},
    {.name = "SLFRWD",
     .run = &SLFRWD,
     .stable_step = kCoolingStep,
     .required = {},  // an undefined NLOOP takes defaults, RELXCA is not checked
     .constants = {{"TABS", 6}, {"STEFAN", 7}},
     .below_zero_number = 5,
     .work_number = 3,
     .too_small_number = 4,
     .work_words = 5,  // N + 1 doubles, checked with two to spare
     .worki_words = 5,
     // VARIABLES1 and OUTPUT at the start time, then per step VARIABLES1 at
     // its middle and VARIABLES2 at its end, one sweep each.
     .calls = {{'1', 0, 0, 0, 0, 0},
               {'O', 0, 0, 0, kCoolingStep, 0},  // start
               {'1', 2, 4, 0, 4, 0},
               {'2', 2, 4, 0, 4, 1},  // 0 -> 4
               {'1', 5.5, 7, 4, 3, 1},
               {'2', 5.5, 7, 4, 3, 1},  // 4 -> 7
               {'1', 8.5, 10, 7, 3, 1},
               {'2', 8.5, 10, 7, 3, 1},
               {'O', 8.5, 10, 7, 3, 1}},  // 7 -> 10
     .start_calls = 2},
    {.name = "SLGEAR",
     .run = &SLGEAR,
     .interpolated_outputs = true,
     .required = {{"NLOOP", 3}, {"RELXCA", 4}},
     .constants = {{"TABS", 11}, {"STEFAN", 12}},
     .below_zero_number = 10,
     .work_number = 5,
     .too_small_number = 6,
     .work_words = 26,  // 13 N doubles; no integers but the event list
     .worki_words = 0,
     .calls = kGearCalls,
     .start_calls = 2},
    {.name = "SLGRDJ",
     .run = &SLGRDJ,
     .interpolated_outputs = true,
     .required = {{"NLOOP", 3}, {"RELXCA", 4}},
     .constants = {{"TABS", 11}, {"STEFAN", 12}},
     .below_zero_number = 10,
     .work_number = 5,
     .too_small_number = 6,
     .work_words = 26,
     .worki_words = 0,
     .calls = kGearCalls,
     .start_calls = 2},
    {.name = "SLMODE",
     .run = &SLMODE,
     .network = &test::reference::two_nodes,  // the modes need two capacitive nodes
     .stable_step = kTwoNodesStep,
     .required = kThreeRequired,
     .constants = {{"TABS", 10}, {"STEFAN", 11}},
     .below_zero_number = 9,
     .work_number = 6,
     .too_small_number = 8,
     // The layout of two matrix nodes, 2 M^2 + 3 M + max(M^2, 4 M + N) = 24
     // doubles (the top and 23 words after it); 3 N (N + 1) + 2 = 20
     // integers.
     .work_words = 23,
     .worki_words = 19,
     // VARIABLES1 at the start time, OUTPUT with the new DTIMEI, VARIABLES1
     // at the middle of the first step, then per step VARIABLES2 and
     // VARIABLES1 at the middle of the next one (none after the last step).
     .calls = {{'1', 0, 0, 0, 0, 0},
               {'O', 0, 0, 0, kTwoNodesStep, 0},  // start
               {'1', 2, 4, 0, 4, 0},              // set-up
               {'2', 2, 4, 0, 4, 1},
               {'1', 5.5, 7, 4, 3, 1},  // 0 -> 4
               {'2', 5.5, 7, 4, 3, 1},
               {'1', 8.5, 10, 7, 3, 1},  // 4 -> 7
               {'2', 8.5, 10, 7, 3, 1},
               {'O', 8.5, 10, 7, 3, 1}},  // 7 -> 10
     .start_calls = 2},
};

class FrameContract : public test::RuntimeTest, public ::testing::WithParamInterface<FrameRow> {
 protected:
  // The row's network; a run from 0 to 10, OUTINT 10, DTIMEI and DTMAX 4,
  // no other step limit.
  FrameContract() {
    row().network();
    controls();
  }
  static void controls() {
    test::undefined_controls();
    cc::TIMEO() = 0.0;
    cc::TIMEND() = 10.0;
    cc::OUTINT() = 10.0;
    cc::DTIMEI() = 4.0;
    cc::DTMAX() = 4.0;
    cc::DTIMEU() = 0.0;
    cc::NLOOP() = 50;
    // Tight enough for the iterations, loose enough that the Gear solvers'
    // step tests pass the 4-s steps (estimates about 2E-4).
    cc::RELXCA() = std::string_view(row().name).substr(0, 3) == "SLG" ? 1.0e-3 : 1.0e-9;
  }
  static const FrameRow& row() { return GetParam(); }
  static void run() { row().run(); }
  static std::string name() { return row().name; }
  // Another run from 0.
  void restart() {
    rec.clear();
    cc::TIMEO() = 0.0;
  }

  std::vector<Box> boxes() { return test::boxes_in(listing_.lines()); }
  // The run must end with this FATAL ERROR of the solver itself.
  void expect_run_end(int number, const std::string& text) {
    EXPECT_THROW(run(), test::RunEnded);
    const std::vector<Box> m = boxes();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().severity, "FATAL ERROR");
    EXPECT_EQ(m.back().number, number);
    EXPECT_EQ(m.back().routine, name());
    EXPECT_EQ(m.back().text, text);
  }
  static std::string short_of(long long words) {
    char i9[16];
    std::snprintf(i9, sizeof i9, "%9lld", words);
    return name() + ": Insufficient work space@An extra " + i9 +
           " words needed, increase DYSTOR on $EXECUTION record, see User Manual description of $EXECUTION block";
  }

  test::BlockRecorder rec;
};

TEST_P(FrameContract, CallOrderAndTimesOfASolution) {
  ModelStore& s = store();
  const int work = s.FLAGS(flag::kWorkTop), worki = s.FLAGS(flag::kWorkiTop);
  run();
  EXPECT_EQ(rec.calls(), row().calls);
  EXPECT_EQ(cc::TIMEO(), 10.0);
  EXPECT_EQ(cc::TIMEN(), 10.0);
  EXPECT_EQ(cc::TIMEM(), 10.0);
  EXPECT_EQ(cc::DTIMEI(), row().stable_step > 0.0 ? row().stable_step : 4.0);
  EXPECT_EQ(cc::MODULE().trim(), name());
  EXPECT_TRUE(cc::SOLVER().blank());
  EXPECT_EQ(s.FLAGS(flag::kWorkTop), work);
  EXPECT_EQ(s.FLAGS(flag::kWorkiTop), worki);
  EXPECT_TRUE(boxes().empty());
  // A second solver runs in the space given back.
  cc::TIMEND() = 20.0;
  rec.clear();
  run();
  EXPECT_EQ(rec.output_times(), (std::vector<double>{10.0, 20.0}));
  EXPECT_TRUE(boxes().empty());
}

TEST_P(FrameContract, SolverKindDuringTheRunAndInACycle) {
  std::vector<std::string> seen;
  rec.on_variables2 = [&] { seen.emplace_back(cc::SOLVER().view()); };
  run();
  EXPECT_EQ(seen, std::vector<std::string>(3, "TRTH  "));
  EXPECT_TRUE(cc::SOLVER().blank());
  seen.clear();
  cc::SOLVER() = "CYTH";
  restart();
  run();
  EXPECT_EQ(seen, std::vector<std::string>(3, "CYTH  "));
  EXPECT_EQ(cc::SOLVER().trim(), "CYTH");
  EXPECT_EQ(cc::MODULE().trim(), name());
}

// Steps end at output and event times: a kind-5 time ends a step without an
// output, kind 6 adds one. The 5 to the event time are more than one step
// of 4: two of 2.5. The event list is given back with the work space. (A
// loose RELXCA leaves the steps to the frame: the Gear solvers' step grows
// at its first choice.)
TEST_P(FrameContract, OutputIntervalAndEventTimes) {
  cc::RELXCA() = 1.0;
  struct Case {
    std::vector<std::pair<int, std::vector<double>>> arrays;
    std::vector<double> ends, outputs;
  } cases[] = {
      {{}, {4, 7, 10}, {0, 10}},
      {{{5, {5.0}}}, {2.5, 5, 7.5, 10}, {0, 10}},
      {{{6, {5.0}}}, {2.5, 5, 7.5, 10}, {0, 5, 10}},
      {{{5, {5.0}}, {6, {5.0}}}, {2.5, 5, 7.5, 10}, {0, 5, 10}},
  };
  ModelStore& s = store();
  const int work = s.FLAGS(flag::kWorkTop), worki = s.FLAGS(flag::kWorkiTop);
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    test::event_arrays(c.arrays);
    restart();
    run();
    EXPECT_EQ(rec.step_ends(), c.ends);
    EXPECT_EQ(rec.output_times(), c.outputs);
    EXPECT_EQ(s.FLAGS(flag::kWorkTop), work);
    EXPECT_EQ(s.FLAGS(flag::kWorkiTop), worki);
  }
  // A repeating kind-6 array from 1 every 3: outputs at 1, 4, 7 and 10,
  // each the end of a step.
  test::event_arrays({{6, {1.0, 3.0}}});
  restart();
  run();
  const std::vector<double> events{1, 4, 7, 10};
  EXPECT_EQ(rec.output_times(), (std::vector<double>{0, 1, 4, 7, 10}));
  if (row().interpolated_outputs) {
    const std::vector<double> ends = rec.step_ends();
    for (double t : events) EXPECT_NE(std::ranges::find(ends, t), ends.end()) << t;
  } else {
    EXPECT_EQ(rec.step_ends(), events);
  }
  // OUTINT 3 within 0 .. 10: outputs at every multiple and at the end.
  test::event_arrays({});
  restart();
  cc::OUTINT() = 3.0;
  run();
  EXPECT_EQ(rec.output_times(), (std::vector<double>{0, 3, 6, 9, 10}));
  if (!row().interpolated_outputs) {
    EXPECT_EQ(rec.step_ends(), (std::vector<double>{3, 6, 9, 10}));
  }
  EXPECT_TRUE(boxes().empty());
}

// More event arrays than WORKI has room for end the run in SGTEVT.
TEST_P(FrameContract, EventListThatDoesNotFit) {
  test::event_arrays({{5, {5.0}}, {6, {6.0}}});
  ModelStore& s = store();
  s.FLAGS(flag::kWorkiTop) = s.FLAGS(flag::kDystor) - 1;
  EXPECT_THROW(run(), test::RunEnded);
  const std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].severity, "FATAL ERROR");
  EXPECT_EQ(m[0].number, 1);
  EXPECT_EQ(m[0].routine, "SGTEVT");
  EXPECT_EQ(m[0].text,
            name() + ": Insufficient dynamic core@Increase DYSTOR setting on $EXECUTION statement");
  EXPECT_TRUE(rec.calls().empty());
}

// The first step is DTIMEI (or the stable step that replaces it) limited to
// at most DTMAX and then to at least DTMIN, and ends at the first output
// time at the latest. A solver that does not require DTIMEI takes DTMAX
// when it is undefined.
TEST_P(FrameContract, FirstStepWithinItsLimits) {
  const bool from_dtimei = row().stable_step == 0.0;
  bool dtimei_required = false;
  for (const Required& r : row().required) dtimei_required |= std::string(r.constant) == "DTIMEI";
  struct Case {
    double dtimei, dtmin, dtmax;
    double from_dtimei, from_stable;  // the first step of each kind of solver
  } cases[] = {
      {4.0, NAN, 2.0, 2.0, 2.0}, {0.5, 1.0, NAN, 1.0, 10.0},  {4.0, 5.0, 2.0, 5.0, 5.0},
      {0.5, NAN, 4.0, 0.5, 4.0}, {1.0e3, NAN, 4.0, 4.0, 4.0}, {1.0, NAN, NAN, 1.0, 10.0},
      {NAN, NAN, 3.0, 3.0, 3.0}, {NAN, NAN, NAN, 10.0, 10.0},
  };
  auto set = [](double& x, double v) {
    if (std::isnan(v)) {
      SETUND(x);
    } else {
      x = v;
    }
  };
  for (const Case& c : cases) {
    if (std::isnan(c.dtimei) && dtimei_required) continue;
    SCOPED_TRACE(::testing::Message() << c.dtimei << " " << c.dtmin << " " << c.dtmax);
    restart();
    set(cc::DTIMEI(), c.dtimei);
    set(cc::DTMIN(), c.dtmin);
    set(cc::DTMAX(), c.dtmax);
    run();
    ASSERT_FALSE(rec.of('2').empty());
    const BlockCall first = rec.of('2').front();
    EXPECT_EQ(first.timen - first.timeo, from_dtimei ? c.from_dtimei : c.from_stable);
    if (!from_dtimei) {
      EXPECT_EQ(cc::DTIMEI(), row().stable_step);
    }
  }
}

// TIMEND not after TIMEO, or not specified: the FAILURE, and the call
// returns without calling a block, the work space given back.
TEST_P(FrameContract, EndNotAfterStartSkipsTheSolution) {
  ModelStore& s = store();
  const int work = s.FLAGS(flag::kWorkTop), worki = s.FLAGS(flag::kWorkiTop);
  for (double end : {0.0, -1.0, static_cast<double>(NAN)}) {
    SCOPED_TRACE(end);
    rec.clear();
    if (std::isnan(end)) {
      SETUND(cc::TIMEND());
    } else {
      cc::TIMEND() = end;
    }
    run();
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(s.FLAGS(flag::kWorkTop), work);
    EXPECT_EQ(s.FLAGS(flag::kWorkiTop), worki);
    EXPECT_EQ(cc::MODULE().trim(), name());
    EXPECT_TRUE(cc::SOLVER().blank());
    EXPECT_EQ(cc::TIMEO(), 0.0);
    EXPECT_EQ(cc::DTIMEI(), 4.0);
  }
  const std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 3u);
  for (const Box& b : m) {
    EXPECT_EQ(b.severity, "FAILURE");
    EXPECT_EQ(b.number, 1);
    EXPECT_EQ(b.routine, name());
    EXPECT_EQ(
        b.text,
        name() +
            ": TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions");
  }
  // The settings checks still run after the FAILURE.
  if (row().required.empty()) return;
  cc::TIMEND() = 0.0;
  cc::NLOOP() = SKUNDF();
  expect_run_end(row().required.front().number,
                 name() + ": Control constant NLOOP not specified@See User Manual description of " + name() +
                     " for a list of required control constants");
  EXPECT_EQ(boxes().size(), 5u);
}

// An undefined TIMEO is no start time: a FATAL ERROR that names it, before
// any block is called (the comparison with TIMEND would report TIMEND).
TEST_P(FrameContract, UndefinedStartIsFatal) {
  SETUND(cc::TIMEO());
  expect_run_end(1, name() + ": Control constant TIMEO not specified@See User Manual description of " +
                        name() + " for a list of control constants");
  EXPECT_TRUE(rec.calls().empty());
}

// An undefined OUTINT becomes TIMEND - TIMEO with a WARNING; the default
// stays, so a second run does not warn again.
TEST_P(FrameContract, OutintDefaultWarnsOnce) {
  SETUND(cc::OUTINT());
  run();
  EXPECT_EQ(cc::OUTINT(), 10.0);
  EXPECT_EQ(rec.output_times(), (std::vector<double>{0, 10}));
  restart();
  run();
  const std::vector<Box> m = boxes();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].severity, "WARNING");
  EXPECT_EQ(m[0].number, 2);
  EXPECT_EQ(m[0].routine, name());
  EXPECT_EQ(
      m[0].text,
      name() +
          ": Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User Manual description of " +
          name() + " for a list of control constants");
}

// Each required constant left undefined ends the run before any block is
// called; with all of them undefined only the first is reported.
TEST_P(FrameContract, RequiredConstants) {
  auto undefine = [](const std::string& c) {
    if (c == "NLOOP") cc::NLOOP() = SKUNDF();
    if (c == "DTIMEI") SETUND(cc::DTIMEI());
    if (c == "RELXCA") SETUND(cc::RELXCA());
  };
  auto text = [](const std::string& c) {
    return name() + ": Control constant " + c + " not specified@See User Manual description of " + name() +
           " for a list of required control constants";
  };
  for (const Required& r : row().required) {
    SCOPED_TRACE(r.constant);
    undefine(r.constant);
    const std::size_t before = boxes().size();
    expect_run_end(r.number, text(r.constant));
    EXPECT_EQ(boxes().size(), before + 1);
    cc::NLOOP() = 50;
    cc::DTIMEI() = 4.0;
    cc::RELXCA() = 1e-9;
  }
  EXPECT_TRUE(rec.calls().empty());
  if (row().required.empty()) return;
  const std::size_t before = boxes().size();
  for (const char* c : {"NLOOP", "DTIMEI", "RELXCA"}) undefine(c);
  expect_run_end(row().required.front().number, text(row().required.front().constant));
  EXPECT_EQ(boxes().size(), before + 1);
}

// TABS, STEFAN and DAMPT, those the solver reads, left undefined end the run
// at its start, after the required constants, before any block is called
// (an undefined value would spoil every temperature and be reported as
// something else). STEFAN is only required of a model with a radiative
// conductor: the fixture's network has none.
TEST_P(FrameContract, PhysicalConstants) {
  auto value = [](const std::string& c) -> double& {
    return c == "TABS" ? cc::TABS() : c == "STEFAN" ? cc::STEFAN() : cc::DAMPT();
  };
  for (const Required& r : row().constants) {
    SCOPED_TRACE(r.constant);
    const double kept = value(r.constant);
    SETUND(value(r.constant));
    if (std::string(r.constant) == "STEFAN") {
      // Not asked for without a radiative conductor (a solver whose sums
      // take STEFAN x 0 may still end the run on a temperature that is not
      // a number).
      try {
        run();
      } catch (const test::RunEnded&) {
      }
      for (const Box& b : boxes()) EXPECT_EQ(b.text.find("STEFAN"), std::string::npos) << b.text;
      restart();
      test::Network n;
      n.nodes = {1, 2};
      n.gl = {{1, 2, 1.0}};
      n.gr = {{1, 2, 0.1}};
      test::load_network(n);
      controls();
      SETUND(cc::STEFAN());
    }
    const std::size_t before = boxes().size();
    expect_run_end(r.number, name() + ": Control constant " + r.constant +
                                 " not specified@See User Manual description of " + name() +
                                 " for a list of required control constants");
    EXPECT_EQ(boxes().size(), before + 1);
    EXPECT_TRUE(rec.calls().empty());
    value(r.constant) = kept;
  }
  // After the required constants: NLOOP first where it is required.
  if (row().required.empty()) return;
  SETUND(cc::TABS());
  cc::NLOOP() = SKUNDF();
  expect_run_end(row().required.front().number,
                 name() + ": Control constant NLOOP not specified@See User Manual description of " + name() +
                     " for a list of required control constants");
}

// The solver fits with its tops work_words and worki_words below DYSTOR,
// and never writes past DYSTOR; a word less of either ends the run, the
// message giving the larger shortage.
TEST_P(FrameContract, WorkSpace) {
  ModelStore& s = store();
  // A DYSTOR below the stacks' end, so that a word written past it shows.
  const int dystor = s.FLAGS(flag::kDystor) - 100;
  s.FLAGS(flag::kDystor) = dystor;
  const int work_room = dystor - row().work_words, worki_room = dystor - row().worki_words;
  for (int k = 1; k <= 100; ++k) {
    s.WORK(dystor + k) = 12345.0;
    s.WORKI(dystor + k) = 12345;
  }
  s.FLAGS(flag::kWorkTop) = work_room;
  s.FLAGS(flag::kWorkiTop) = worki_room;
  run();
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(rec.calls(), row().calls);
  for (int k = 1; k <= 100; ++k) {
    EXPECT_EQ(s.WORK(dystor + k), 12345.0) << k;
    EXPECT_EQ(s.WORKI(dystor + k), 12345) << k;
  }
  EXPECT_EQ(s.FLAGS(flag::kWorkTop), work_room);
  EXPECT_EQ(s.FLAGS(flag::kWorkiTop), worki_room);

  struct Case {
    int work_short, worki_short, message;
  } cases[] = {{1, 0, 1}, {123, 0, 123}, {0, 1, 1}, {0, 7, 7}, {5, 9, 9}, {9, 5, 9}};
  for (const Case& c : cases) {
    if (c.worki_short > 0 && row().worki_words == 0) continue;  // no integers to be short of
    SCOPED_TRACE(::testing::Message() << c.work_short << " " << c.worki_short);
    rec.clear();
    cc::TIMEO() = 0.0;
    s.FLAGS(flag::kWorkTop) = work_room + c.work_short;
    s.FLAGS(flag::kWorkiTop) = worki_room + c.worki_short;
    expect_run_end(row().work_number, short_of(c.message));
    EXPECT_TRUE(rec.calls().empty());
  }
}

// A first step that does not advance ends the run: DTMAX 0, an output time
// before the start, DTIMEI 0 where the first step is DTIMEI. Only the calls
// that come before the first step are made.
TEST_P(FrameContract, StepThatDoesNotAdvanceEndsTheRun) {
  const std::string text = name() +
                           ": Time step too small, solution cannot advance@See User Manual description of " +
                           name() + " for a list of control constants";
  struct Case {
    const char* what;
    double outint, dtimei, dtmax;
  } cases[] = {{"DTMAX 0", 10.0, 4.0, 0.0}, {"OUTINT -1", -1.0, 4.0, 4.0}, {"DTIMEI 0", 10.0, 0.0, 4.0}};
  for (const Case& c : cases) {
    if (c.dtimei == 0.0 && row().stable_step > 0.0) continue;
    SCOPED_TRACE(c.what);
    restart();
    cc::DTIMEU() = 0.0;
    cc::OUTINT() = c.outint;
    cc::DTIMEI() = c.dtimei;
    cc::DTMAX() = c.dtmax;
    expect_run_end(row().too_small_number, text);
    const std::vector<BlockCall> start(row().calls.begin(),
                                       row().calls.begin() + static_cast<std::ptrdiff_t>(row().start_calls));
    EXPECT_EQ(rec.calls(), start);
  }
}

// A signal received during a step is acted on at the step's end, after its
// VARIABLES2 and its output when one is due: the run ends there with the
// FATAL ERROR of INTRPT, before any call of the next step.
TEST_P(FrameContract, SignalEndsTheRunAtTheStepEnd) {
  struct Case {
    const char* what;
    double at;                    // the flag is set at the first VARIABLES2 with TIMEN >= at
    std::vector<double> outputs;  // the outputs the run makes
  } cases[] = {{"first step", 4.0, {0.0}}, {"step of an output", 10.0, {0.0, 10.0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    const std::size_t before = boxes().size();
    cc::TIMEND() = 20.0;
    std::size_t seen = 0;
    rec.on_variables2 = [&] {
      if (seen != 0 || cc::TIMEN() < c.at) return;
      seen = rec.calls().size();
      detail::pending_signal.store(SIGTERM);
    };
    EXPECT_THROW(run(), test::RunEnded);
    const std::vector<Box> m = boxes();
    ASSERT_EQ(m.size(), before + 1);
    EXPECT_EQ(m.back().severity, "FATAL ERROR");
    EXPECT_EQ(m.back().routine, "INTRPT");
    EXPECT_EQ(m.back().number, 1);
    EXPECT_EQ(test::flat(m.back().text), "Run interrupted by signal 15");
    ASSERT_NE(seen, 0u);
    // After the flag only outputs, each with its own VARIABLES1 where the
    // outputs are interpolated.
    const std::vector<BlockCall>& calls = rec.calls();
    for (std::size_t i = seen; i < calls.size(); ++i) {
      const bool own_variables1 = row().interpolated_outputs && calls[i].block == '1' &&
                                  i + 1 < calls.size() && calls[i + 1].block == 'O';
      EXPECT_TRUE(calls[i].block == 'O' || own_variables1) << i;
    }
    EXPECT_EQ(rec.output_times(), c.outputs);
    EXPECT_EQ(detail::pending_signal.load(), 0);
    EXPECT_EQ(run_state().interrupted_by, SIGTERM);
  }
}

INSTANTIATE_TEST_SUITE_P(Solvers, FrameContract, ::testing::ValuesIn(kRows), test::NameBy<&FrameRow::name>{});

}  // namespace
}  // namespace tnet
