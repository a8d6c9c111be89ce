// The block frames the four deliverables share: block markers, the main
// model, VARIABLES1's choice of heat-load routine and its hook flag, the
// progress rules of VARIABLES1 and VARIABLES2, and the OUTIME gate of
// OUTPUTS. The model's heat-load routines are stubs that record their calls.
#include "block_frames.hpp"

#include <gtest/gtest.h>

#include <string>

#include "diagnostics/undefined.hpp"
#include "io/units.hpp"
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
      {"SSTH", "", 5, 10, 5, 3, 2, "2SG0"},       // LOOPCT and SUMFLL are multiples of PRGFBK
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
  store().UCNC(1) = std::string("#901-910    ") + '\0' + "#1-808                  " + '\0' + "#2001-2007  " + '\0';
  EXPECT_EQ(frame::text_of_record(1, 12), "#901-910    ");
  EXPECT_EQ(frame::text_of_record(14, 24), "#1-808                  ");
  EXPECT_EQ(frame::text_of_record(39, 12), "#2001-2007  ");
}

}  // namespace
}  // namespace tnet
