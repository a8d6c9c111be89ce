// A massless node, or a tied group of them, whose every conductor model code
// has switched off (its conductance set to 0 by VARIABLES1, or its status
// letter "I"). Without a load it keeps its temperature under every solver,
// and the rest of the network runs as it does without it. With a load
// there is no balance (nothing carries the heat away): every transient
// solver ends the run with its FATAL ERROR that the temperature passed
// 1.0E10 (naming the node, or a group's first member), as it does for a
// lone node, whether the load is there from the start or comes on once the
// node is cut off. The same holds for a massless node cut off from a
// massless neighbour that stays linked: a conductance of 0 ties nothing.
#include <gtest/gtest.h>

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

enum class Cut { kConductance, kLetter };
enum class Shape { kLone, kTiedPair, kOnInterface };

struct Case {
  std::string name;
  void (*solve)();
  Cut cut;
  Shape shape;
};
TNET_PRINT_CASE_AS(Case, name)

std::vector<Case> cases() {
  struct Solver {
    const char* name;
    void (*solve)();
  };
  const Solver solvers[] = {{"SLCRNC", SLCRNC}, {"SLFWBK", SLFWBK}, {"SLFRWD", SLFRWD},
                            {"SLMODE", SLMODE}, {"SLGEAR", SLGEAR}, {"SLGRDJ", SLGRDJ}};
  std::vector<Case> r;
  for (const Solver& s : solvers)
    for (const Cut cut : {Cut::kConductance, Cut::kLetter})
      for (const Shape shape : {Shape::kLone, Shape::kTiedPair, Shape::kOnInterface})
        r.push_back({std::string(s.name) + (cut == Cut::kLetter ? "_letter" : "_conductance") +
                         (shape == Shape::kTiedPair      ? "_pair"
                          : shape == Shape::kOnInterface ? "_interface"
                                                         : "_node"),
                     s.solve, cut, shape});
  return r;
}

constexpr double kEnd = 4000.0, kOutint = 500.0;
constexpr double kCutTemperature = 35.0;

// Bodies 1 (C 100, at 50 C, 2 W) and 2 (C 200, at 20 C), GL 1-2 of 1 and
// GL 2-99 of 0.5 to boundary 99 at 0 C. With the massless node 3 (and with
// a pair, node 4 tied to it by GL 3-4 of 1E5): GL 1-3 of 1 and GR 3-99 of
// 0.01, and the pair's GL 4-2 of 2, all off from the start; the massless
// nodes at 35 C. On an interface, node 3 is a heater mount whose GL 3-4 of 1
// and GR 3-99 are off, and node 4 a massless interface that stays linked by
// GL 1-4 and GL 4-2 of 2 (in the run without node 3 too). Returns the
// temperatures at every output.
class MasslessCutOff : public test::RuntimeTest, public ::testing::WithParamInterface<Case> {
 protected:
  struct Output {
    double time, t1, t2, t3, t4;
  };
  // `load` on node 3 from the start, or from `load_from` on (set in
  // VARIABLES1 once TIMEM reaches it).
  std::vector<Output> run(const Case& c, bool with_cut_node, double load, double load_from = 0.0) {
    test::reset_all();
    test::Network n;
    const bool pair = with_cut_node && c.shape == Shape::kTiedPair;
    const bool interface = c.shape == Shape::kOnInterface;
    n.nodes = {1, 2};
    n.gl = {{1, 2, 1.0}, {2, 99, 0.5}};
    if (with_cut_node) {
      n.nodes.push_back(3);
      n.gl.push_back({interface ? 4 : 1, 3, 1.0});
      n.gr.push_back({3, 99, 0.01});
    }
    if (pair) {
      n.nodes.push_back(4);
      n.gl.push_back({3, 4, 1.0e5});
      n.gl.push_back({4, 2, 2.0});
    }
    if (interface) {
      n.nodes.push_back(4);
      n.gl.push_back({1, 4, 2.0});
      n.gl.push_back({4, 2, 2.0});
    }
    n.nodes.push_back(99);
    test::load_network(n);
    ModelStore& s = store();
    const int nn = static_cast<int>(n.nodes.size());
    const int node4 = with_cut_node ? 4 : 3;  // internal number of user node 4
    if (interface) s.CAP(node4) = 0.0;
    s.STATUS(nn) = 'B';
    s.CAP(1) = 100.0;
    s.CAP(2) = 200.0;
    s.TEMP(1) = 50.0;
    s.TEMP(2) = 20.0;
    s.TEMP(nn) = 0.0;
    s.QINT(1) = 2.0;
    if (with_cut_node) {
      s.CAP(3) = 0.0;
      s.TEMP(3) = kCutTemperature;
      s.QINT(3) = load_from > 0.0 ? 0.0 : load;
    }
    if (pair) {
      s.CAP(4) = 0.0;
      s.TEMP(4) = kCutTemperature;
    }
    test::undefined_controls();
    cc::TIMEO() = 0.0;
    cc::TIMEND() = kEnd;
    cc::OUTINT() = kOutint;
    cc::DTIMEI() = c.name.starts_with("SLG") ? 1.0 : 20.0;
    cc::DTMAX() = 20.0;
    cc::NLOOP() = 500;
    cc::RELXCA() = 1.0e-6;
    // The conductors of the cut-off node(s): GL 3 (1-3), GR 1 (3-99), and
    // with a pair GL 5 (4-2); the tie GL 4 stays on.
    auto switch_off = [c, with_cut_node, pair] {
      if (!with_cut_node) return;
      ModelStore& m = store();
      if (c.cut == Cut::kLetter) {
        m.GLST(3) = m.GRST(1) = 'I';
        if (pair) m.GLST(5) = 'I';
      } else {
        m.GLIN(3) = m.GRAD(1) = 0.0;
        if (pair) m.GLIN(5) = 0.0;
      }
    };
    switch_off();
    std::vector<Output> out;
    test::BlockRecorder rec;
    rec.on_variables1 = [&] {
      switch_off();
      if (with_cut_node && load_from > 0.0 && cc::TIMEM() >= load_from) store().QINT(3) = load;
    };
    rec.on_output = [&out, with_cut_node, pair, interface, node4] {
      const ModelStore& m = store();
      out.push_back({cc::TIMEN(), m.TEMP(1), m.TEMP(2), with_cut_node ? m.TEMP(3) : 0.0,
                     pair || interface ? m.TEMP(node4) : 0.0});
    };
    c.solve();
    return out;
  }
  // Runs the case with 0.5 W on node 3 from `load_from`: the run ends with
  // the solver's FATAL ERROR from the routine that met the runaway, naming
  // node 3 (a tied pair's first member), and nothing before it.
  void expect_runaway(const Case& c, double load_from) {
    const test::RunEnd end = test::run_end([&] { (void)run(c, true, 0.5, load_from); });
    EXPECT_EQ(end.status, 1) << "the run did not end as a failure";
    const std::vector<test::Box> m = test::boxes_in(listing_.lines());
    ASSERT_FALSE(m.empty());
    for (std::size_t k = 0; k + 1 < m.size(); ++k) ADD_FAILURE() << m[k].severity << " " << m[k].text;
    const std::string solver = c.name.substr(0, 6);
    // Where it is met: the step start's sweep, SLFWBK's lone node in its
    // predictor (S4LOP1, number 2) and its group, once cut, in the sweep of
    // the step (S4TCLC, without the solver's name); the Gear solvers at
    // their own temperature check.
    std::string routine = solver == "SLCRNC"   ? "S9ARTH"
                          : solver == "SLFWBK" ? "S4LOP1"
                          : solver == "SLFRWD" ? "S7ARTH"
                          : solver == "SLMODE" ? "S8ARTH"
                                               : solver;
    int number = solver == "SLFWBK" ? 2 : solver.starts_with("SLG") ? 9 : 1;
    std::string text = solver + ": Temperature > 1.0D10 detected@ Node 3 in main model";
    if (solver == "SLFWBK" && load_from > 0.0 && c.shape == Shape::kTiedPair) {
      routine = "S4TCLC";
      number = 1;
      text = text.substr(solver.size() + 2);
    }
    EXPECT_EQ(m.back().severity, "FATAL ERROR");
    EXPECT_EQ(m.back().text, text);
    EXPECT_EQ(m.back().routine, routine);
    EXPECT_EQ(m.back().number, number);
  }
};

TEST_P(MasslessCutOff, WithoutALoadItKeepsItsTemperature) {
  const Case& c = GetParam();
  const std::vector<Output> alone = run(c, false, 0.0);
  EXPECT_TRUE(test::boxes_in(listing_.lines()).empty()) << listing_.text();
  std::vector<Output> with;
  const test::RunEnd end = test::run_end([&] { with = run(c, true, 0.0); });
  EXPECT_EQ(end.status, -1) << "the run ended early";
  for (const test::Box& m : test::boxes_in(listing_.lines())) ADD_FAILURE() << m.severity << " " << m.text;
  ASSERT_EQ(with.size(), alone.size());
  ASSERT_EQ(with.size(), static_cast<std::size_t>(kEnd / kOutint) + 1);
  for (std::size_t k = 0; k < with.size(); ++k) {
    const Output& w = with[k];
    SCOPED_TRACE(w.time);
    EXPECT_EQ(w.time, alone[k].time);
    EXPECT_EQ(w.t3, kCutTemperature);
    if (c.shape == Shape::kTiedPair) {
      EXPECT_EQ(w.t4, kCutTemperature);
    }
    if (c.shape == Shape::kOnInterface) {
      EXPECT_NEAR(w.t4, alone[k].t4, 1.0e-6 * std::abs(alone[k].t4));
    }
    EXPECT_NEAR(w.t1, alone[k].t1, 1.0e-6 * std::abs(alone[k].t1));
    EXPECT_NEAR(w.t2, alone[k].t2, 1.0e-6 * std::abs(alone[k].t2));
  }
  // The bodies did move: the comparison is not of two frozen networks.
  EXPECT_GT(std::abs(with.back().t2 - 20.0), 1.0);
}

TEST_P(MasslessCutOff, WithALoadTheRunEndsAtTheRunaway) { expect_runaway(GetParam(), 0.0); }

// A load that comes on once the node is cut off reaches the solver's
// sweeps of the steps, not its start.
TEST_P(MasslessCutOff, WithALateLoadTheRunEndsAtTheRunaway) { expect_runaway(GetParam(), 2000.0); }

INSTANTIATE_TEST_SUITE_P(Solvers, MasslessCutOff, ::testing::ValuesIn(cases()), test::NameBy<&Case::name>{});

}  // namespace
}  // namespace tnet
