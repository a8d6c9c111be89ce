// The block frames the four deliverables share: block markers, the main
// model, VARIABLES1's choice of heat-load routine and its hook flag, the
// progress rules of VARIABLES1 and VARIABLES2, and the OUTIME gate of
// OUTPUTS, the directory addressing of the group texts, and the form of the
// two heat-load routines around a model's tables. The model's heat-load
// routines are stubs that record their calls.
#include "block_frames.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "io/units.hpp"
#include "support/arrays_fixture.hpp"
#include "support/harness.hpp"

namespace tnet {

namespace {
std::string g_calls;  // "1" QS0101, "2" QS0102, "3" QS0103, "S" the block's statements,
                      // "G<flag>" GM0001
}  // namespace

void QS0101() { g_calls += "1"; }
void QS0102() { g_calls += "2"; }
void QS0103() { g_calls += "3"; }
void GM0001(int& FLAG) { g_calls += "G" + std::to_string(FLAG); }

namespace {

class BlockFrames : public test::RuntimeTest {
 protected:
  BlockFrames() {
    ModelStore& s = store();
    s.FLAGS(flag::kThermalNodes) = 1;
    s.FLAGS(flag::kSubmodels) = 1;
    s.FLAGS(flag::kCseqLength) = 2;  // the link table alone, no group
    s.FLAGS(flag::kMergedTableLength) = 2;
    s.allocate();
    s.CSEQ(2) = 0;
    EXPECT_EQ(io::open(9, "M.MON", io::Form::Formatted, "UNKNOWN"), 0);
    g_calls.clear();
    cc::OPBLOK() = "SOMETHING";
    cc::MODEL() = 7;
  }
  static std::size_t progress_lines() { return test::read_lines("M.MON").size(); }
};

struct Variables1Case {
  const char* solver;
  const char* soltyp;
  int prgfbk, loopct, sumfll, sumthl;
  std::size_t lines;
  const char* calls;
};

TEST_F(BlockFrames, Variables1ChoosesTheLoadsWritesSteadyProgressAndFlagsTheHook) {
  const Variables1Case cases[] = {
      {"SSTH", "", 5, 10, 5, 3, 2, "2SG0"},         // LOOPCT and SUMFLL are multiples of PRGFBK
      {"SSTH", "THERMAL", 0, 10, 5, 3, 0, "2SG1"},  // PRGFBK 0: no line, no division
      {"SSTH", "HUMID", -4, 8, 4, 4, 0, "2SG1"},
      {"SSTH", "FLUID", 5, 0, -5, 3, 0, "2SG0"},  // 0 and negative multiples write none
      {"TRTH", "THERM", 1, 1, 1, 1, 0, "13SG0"},
      {"CYTH", "thermal", 1, 1, 1, 1, 0, "13SG0"},
      {"SX", "", 1, 1, 1, 1, 0, "13SG0"},  // only "SS" is the steady path
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.solver) + " " + c.soltyp);
    cc::SOLVER() = c.solver;
    cc::SOLTYP() = c.soltyp;
    cc::PRGFBK() = c.prgfbk;
    cc::LOOPCT() = c.loopct;
    cc::SUMFLL() = c.sumfll;
    cc::SUMTHL() = c.sumthl;
    cc::OPBLOK() = "OUTPUTS";
    g_calls.clear();
    const std::size_t before = progress_lines();
    std::string seen;
    frame::variables1_block([&] {
      seen = cc::OPBLOK().str();
      g_calls += "S";
    });
    EXPECT_EQ(seen, "VARIABLES1");
    EXPECT_EQ(g_calls, c.calls);
    EXPECT_EQ(progress_lines() - before, c.lines);
    EXPECT_TRUE(cc::OPBLOK().blank());
    EXPECT_EQ(cc::MODEL(), 1);
  }
}

struct Variables2Case {
  const char* solver;
  int prgfbk, stepct;
  double timen, timend;
  std::size_t lines;
};

TEST_F(BlockFrames, Variables2CountsStepsAndWritesProgressByTheSolutionKind) {
  const Variables2Case cases[] = {
      {"TRTH", 3, 5, 1.0, 10.0, 1},    // STEPCT 6, a multiple of 3
      {"TRTH", 3, 6, 1.0, 10.0, 0},    // STEPCT 7
      {"TRTH", 3, 6, 10.0, 10.0, 1},   // the end time
      {"TRTH", 0, 5, 10.0, 10.0, 0},   // PRGFBK 0: none, even at the end
      {"CYTH", 1, 5, 10.0, 10.0, 0},   // within SOLCYC: none
      {"SSTH", 100, 6, 1.0, 10.0, 1},  // steady state: every call
      {"TRTH", kUndefinedInt, 5, 1.0, 10.0, 0},
      {"TRTH", kUndefinedInt, 5, 10.0, 10.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.solver) + " STEPCT " + std::to_string(c.stepct));
    cc::SOLVER() = c.solver;
    cc::PRGFBK() = c.prgfbk;
    cc::STEPCT() = c.stepct;
    cc::TIMEN() = c.timen;
    cc::TIMEND() = c.timend;
    const std::size_t before = progress_lines();
    std::string seen;
    frame::variables2_block([&] { seen = cc::OPBLOK().str(); });
    EXPECT_EQ(seen, "VARIABLES2");
    EXPECT_EQ(cc::STEPCT(), c.stepct + 1);
    EXPECT_EQ(progress_lines() - before, c.lines);
    EXPECT_TRUE(cc::OPBLOK().blank());
    EXPECT_EQ(cc::MODEL(), 1);
  }
}

TEST_F(BlockFrames, OutputsActsOnlyWhileOutimeIsAll) {
  for (const char* outime : {"NONE", "all", " ALL"}) {
    cc::OUTIME() = outime;
    bool ran = false;
    frame::outputs_block([&] { ran = true; });
    EXPECT_FALSE(ran) << outime;
    EXPECT_EQ(cc::OPBLOK().str(), "SOMETHING ") << outime;
  }
  cc::OUTIME() = "ALL";
  std::string seen;
  frame::outputs_block([&] { seen = cc::OPBLOK().str(); });
  EXPECT_EQ(seen, "OUTPUTS   ");
  EXPECT_TRUE(cc::OPBLOK().blank());
  EXPECT_EQ(cc::MODEL(), 7);  // OUTPUTS leaves MODEL alone
}

TEST_F(BlockFrames, InitialMarksItselfAndSelectsTheMainModel) {
  std::string seen;
  int model = 0;
  frame::initial_block([&] {
    seen = cc::OPBLOK().str();
    model = cc::MODEL();
  });
  EXPECT_EQ(seen, "INITIAL   ");
  EXPECT_EQ(model, 1);
  EXPECT_TRUE(cc::OPBLOK().blank());
}

// The group texts are fixed slices of the main model's first record,
// trailing blanks kept.
TEST_F(BlockFrames, TextsAreSlicesOfTheMainModelsFirstRecord) {
  store().UCNC(1) =
      std::string("#901-910    ") + '\0' + "#1-808                  " + '\0' + "#2001-2007  " + '\0';
  EXPECT_EQ(frame::text_of_record(1, 12), "#901-910    ");
  EXPECT_EQ(frame::text_of_record(14, 24), "#1-808                  ");
  EXPECT_EQ(frame::text_of_record(39, 12), "#2001-2007  ");
}

// The main model behind one node, real constant, array and character-constant
// record of another, so that every element, array number and record is found
// through the directory: MDIR(3, 1) = MDIR(8, 1) = MDIR(14, 1) = MDIR(15, 1) = 1.
class MainModelAfterAnother : public test::RuntimeTest {
 protected:
  struct PositionRow {
    int node, table;
  };
  struct LoadRow {
    float qs, qa, qe;
  };
  static constexpr int kElements = 5;  // node j of the main model is element 1 + j

  MainModelAfterAnother() {
    ModelStore& s = store();
    s.FLAGS(flag::kThermalNodes) = kElements;
    s.FLAGS(flag::kUserReals) = 2;
    s.FLAGS(flag::kUserTextRecords) = 2;
    s.FLAGS(flag::kSubmodels) = 1;
    s.allocate();
    s.MDIR(mdir::kThermalNodes, 1) = 1;
    s.MDIR(mdir::kUserReals, 1) = 1;
    s.MDIR(mdir::kArrays, 1) = 1;
    s.MDIR(mdir::kUserTextRecords, 1) = 1;
    for (int e = 1; e <= kElements; ++e) s.QSOL(e) = s.QALB(e) = s.QEAR(e) = -1.0;
  }
};

TEST_F(MainModelAfterAnother, TextsAreSlicesOfTheMainModelsOwnFirstRecord) {
  store().UCNC(1) = "another model's record";
  store().UCNC(2) =
      std::string("#1-9        ") + '\0' + "#10                     " + '\0' + "#11-12      " + '\0';
  EXPECT_EQ(frame::text_of_record(1, 12), "#1-9        ");
  EXPECT_EQ(frame::text_of_record(14, 24), "#10                     ");
  EXPECT_EQ(frame::text_of_record(39, 12), "#11-12      ");
}

// Two loaded nodes (N = 2) at node positions 1 and 3 with table positions 2
// and 1. Main-model array n is model-wide array 1 + n and holds 100 (1 + n)
// at time 0 rising by 1 per second to time 10, the orbit period in the main
// model's first real constant: at TIMEM 13 (folded to 3) it gives
// 100 (1 + n) + 3. Solar table 2N + 1 + k, albedo k, earth N + 1 + k; the
// orbit time array N + 1.
TEST_F(MainModelAfterAnother, OrbitLoadsInterpolateEachNodesThreeTablesAtTimem) {
  ModelStore& s = store();
  std::vector<test::ArraySpec> arrays{test::real_array({2}, {0.0, 1.0})};  // another model's
  for (int n = 1; n <= 7; ++n) {
    const double v = 100.0 * (1 + n);
    arrays.push_back(n == 3 ? test::real_array({2}, {0.0, 10.0}) : test::real_array({2}, {v, v + 10.0}));
  }
  test::install_arrays(arrays);
  s.UCNR(1) = 99.0;  // another model's constant
  s.UCNR(2) = 10.0;
  cc::TIMEM() = 13.0;
  const PositionRow positions[] = {{1, 2}, {3, 1}};
  frame::orbit_loads(positions);
  const auto table = [](int n) { return 100.0 * (1 + n) + 3.0; };
  EXPECT_DOUBLE_EQ(s.QSOL(2), table(7));  // node 1, k = 2
  EXPECT_DOUBLE_EQ(s.QALB(2), table(2));
  EXPECT_DOUBLE_EQ(s.QEAR(2), table(5));
  EXPECT_DOUBLE_EQ(s.QSOL(4), table(6));  // node 3, k = 1
  EXPECT_DOUBLE_EQ(s.QALB(4), table(1));
  EXPECT_DOUBLE_EQ(s.QEAR(4), table(4));
  for (int e : {1, 3, 5}) {
    EXPECT_EQ(s.QSOL(e), -1.0) << e;
    EXPECT_EQ(s.QALB(e), -1.0) << e;
    EXPECT_EQ(s.QEAR(e), -1.0) << e;
  }
}

// Rows 1 to M into nodes 1 to M, each single-precision entry widened exactly;
// the nodes after the table keep their loads.
TEST_F(MainModelAfterAnother, ConstantLoadsStoreEveryRowWidened) {
  ModelStore& s = store();
  const LoadRow rows[] = {
      {1.91267e-09f, 1.147867e-07f, 8.422012e-08f}, {0.0f, 0.01f, 3.82f}, {4.0f, 5.0f, 6.0f}};
  frame::constant_loads(rows);
  for (int j = 1; j <= 3; ++j) {
    const LoadRow& r = rows[j - 1];
    EXPECT_EQ(s.QSOL(1 + j), static_cast<double>(r.qs)) << j;
    EXPECT_EQ(s.QALB(1 + j), static_cast<double>(r.qa)) << j;
    EXPECT_EQ(s.QEAR(1 + j), static_cast<double>(r.qe)) << j;
  }
  EXPECT_EQ(s.QSOL(2), 1.912670022363727e-09);
  EXPECT_EQ(s.QALB(3), 0.009999999776482582);
  EXPECT_EQ(s.QSOL(1), -1.0);
  EXPECT_EQ(s.QSOL(5), -1.0);
}

// VARIABLES1 of the orbit models (the orbit loads and the model's
// statements) writes no conductor value, so the conductor write counter,
// whose moves make the solvers copy the values again, stays still through
// it; a write moves it.
TEST_F(MainModelAfterAnother, OrbitVariables1LeavesTheConductorWriteCounterStill) {
  ModelStore& s = store();
  std::vector<test::ArraySpec> arrays{test::real_array({2}, {0.0, 1.0})};
  for (int n = 1; n <= 7; ++n) arrays.push_back(test::real_array({2}, {0.0, 10.0}));
  test::install_arrays(arrays);
  s.UCNR(2) = 10.0;
  cc::TIMEM() = 13.0;
  cc::SOLVER() = "CYTH";
  const PositionRow positions[] = {{1, 2}, {3, 1}};
  const unsigned long long before = s.conductor_writes();
  frame::variables1_block([&] {
    frame::orbit_loads(positions);
    s.QINT(frame::node(2)) = INTCYC(cc::TIMEM(), frame::array(3), frame::array(4), 1, s.UCNR(2), 0.0);
  });
  EXPECT_EQ(s.QINT(3), 3.0);
  EXPECT_EQ(s.conductor_writes(), before);
  s.GRAD(1) = 2.0;
  EXPECT_NE(s.conductor_writes(), before);
}

}  // namespace
}  // namespace tnet
