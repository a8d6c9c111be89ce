// The steady-state solution in a model program run as a user runs it: the
// messages that end the run, checked in the listing of a child process, and
// what a normal run leaves.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "mdbwriter/describe.hpp"
#include "program.hpp"
#include "steady/model.hpp"
#include "support/harness.hpp"
#include "support/loader_fixture.hpp"

namespace tnet {
namespace {

// The settings of every run; NLOOP and RELXCA are added unless a test
// leaves them out.
const std::string kFrame =
    "model STEADY\noption dystor_base=10000\n"
    "cc WIDTH 132\ncc LENGTH 10000\ncc MLEVEL 0\ncc MSHORT 0\ncc TRACE 0\ncc PRGFBK 0\n"
    "cc STEFAN 5.670374419e-8\ncc TABS 273.15\ncc DAMPT 1\ncc INBALA 1e-6\ncc INBALR 1e-9\n";
const std::string kLimits = "cc NLOOP 100\ncc RELXCA 0.01\n";

// Two diffusion nodes and a boundary node in a chain: N 3, P 5, and the
// conductor dimensions GF 1, GL 2, GR 1.
const std::string kChain = "node 1 T=20 QI=30\nnode 2 T=20\nnode 3 T=20 type=B\ngl 1 2 2\ngl 2 3 2\n";

class SteadyProgram : public ::testing::Test {
 protected:
  test::ChildResult run(const std::string& description) {
    test::write_steady(description);
    result_ = test::run_child(STEADY_PROGRAM, dir_.path());
    std::istringstream in(result_.out);
    lines_.clear();
    for (std::string l; std::getline(in, l);) lines_.push_back(l);
    return result_;
  }
  std::vector<test::Box> boxes() const { return test::boxes_in(lines_); }
  bool has_line(const std::string& l) const {
    for (const std::string& x : lines_)
      if (x == l) return true;
    return false;
  }
  // The only box of the run, with its severity, text and reference.
  void expect_one_box(const std::string& severity, const std::string& text, const std::string& routine,
                      int number) {
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u) << result_.out;
    EXPECT_EQ(b[0].severity, severity);
    EXPECT_EQ(test::flat(b[0].text), test::flat(text));
    EXPECT_EQ(b[0].routine, routine);
    EXPECT_EQ(b[0].number, number);
  }

  test::TempDir dir_;
  test::ChildResult result_;
  std::vector<std::string> lines_;
};

TEST_F(SteadyProgram, ConvergedRunLeavesItsState) {
  for (const char* mode : {"1", "0"}) {
    SCOPED_TRACE(mode);
    const auto r =
        run(kFrame + kLimits + "real MODE " + mode + "\nnode 1 T=20 QI=30\nnode 2 T=20 type=B\ngl 1 2 2\n");
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string during = std::string(mode) == "1" ? "CYTH" : "SSTH";
    const std::string after = std::string(mode) == "1" ? "CYTH" : "";
    EXPECT_TRUE(has_line(" VARIABLES1 LOOPCT=0 SOLVER='" + during + "  '")) << r.out;
    EXPECT_TRUE(has_line(" STEADY V1=4 V2=1 OUT=1 LOOPCT=2 NRLXCC=1")) << r.out;
    EXPECT_TRUE(has_line(" STEADY SOLVER='" + std::string(after) + std::string(6 - after.size(), ' ') +
                         "' MODULE='SOLVFM' TOPS=1,1"))
        << r.out;
    EXPECT_TRUE(has_line(" STEADY T(1)=35")) << r.out;
    EXPECT_TRUE(has_line(" STEADY T(2)=20")) << r.out;
    EXPECT_TRUE(boxes().empty()) << r.out;
  }
}

TEST_F(SteadyProgram, NoThermalNodes) {
  const auto r = run(kFrame + kLimits + "fnode 1 T=20 fluid=WATER\n");
  EXPECT_EQ(r.status, 1) << r.out;
  expect_one_box("FATAL ERROR", "SOLVFM: Model does not contain any thermal nodes", "SOLVFM", 5);
  EXPECT_EQ(r.out.find("VARIABLES1"), std::string::npos);
}

// With NLOOP and RELXCA both undefined only the first check reports.
TEST_F(SteadyProgram, UndefinedNloopIsReportedFirst) {
  const auto r = run(kFrame + kChain);
  EXPECT_EQ(r.status, 1) << r.out;
  expect_one_box(
      "FATAL ERROR",
      "SOLVFM: Control constant NLOOP not specified@See User Manual description of SOLVFM for a list of required control constants",
      "SOLVFM", 1);
}

TEST_F(SteadyProgram, UndefinedRelxca) {
  const auto r = run(kFrame + "cc NLOOP 100\n" + kChain);
  EXPECT_EQ(r.status, 1) << r.out;
  expect_one_box(
      "FATAL ERROR",
      "SOLVFM: Control constant RELXCA not specified@See User Manual description of SOLVFM for a list of required control constants",
      "SOLVFM", 2);
}

// The work space short by k words: the integer stack is tested for 10 N and
// the conductor dimensions above its top, the real stack for P + 3 N.
TEST_F(SteadyProgram, ShortWorkSpaceReportsTheMissingWords) {
  struct Case {
    int mode, k, number;
  };
  for (const Case c : {Case{2, 7, 3}, Case{3, 5, 4}, Case{2, 123456789, 3}}) {
    SCOPED_TRACE(c.k);
    const std::string base = kFrame + kLimits + kChain;
    const int dystor = mdb::parse_description(*std::make_unique<std::istringstream>(base)).model->flags()[27];
    const int n = 3, dims = 1 + 2 + 1, p = 5;
    const long long need = c.mode == 2 ? 10 * n + dims : p + 3 * n;
    const long long skip = dystor - need - 1 + c.k;
    const auto r =
        run(base + "real MODE " + std::to_string(c.mode) + "\nreal SKIP " + std::to_string(skip) + "\n");
    EXPECT_EQ(r.status, 1) << r.out;
    std::string k9 = std::to_string(c.k);
    k9.insert(0, 9 - k9.size(), ' ');
    expect_one_box(
        "FATAL ERROR",
        "SOLVFM: Insufficient work space@An extra " + k9 +
            " words needed, increase DYSTOR on $EXECUTION record, see User Manual description of $EXECUTION block",
        "SOLVFM", c.number);
    EXPECT_EQ(r.out.find("VARIABLES1"), std::string::npos);
  }
}

// Two diffusion nodes joined only to each other: the node placed second is
// named, by user number (10 columns) and submodel path.
TEST_F(SteadyProgram, SingularGroupNamesItsLastNode) {
  const auto r =
      run(kFrame + kLimits + "node 1 T=0 type=B\nsubmodel PANEL\nnode 7 T=10\nnode 9 T=30\ngl 7 9 1.5\n");
  EXPECT_EQ(r.status, 1) << r.out;
  expect_one_box(
      "FATAL ERROR",
      "Singular submatrix encountered - run aborted@A group of nodes are connected to each other but not to a boundary - including node         9 of submodel STEADY:PANEL",
      "S3SLVE", 1);
}

// An isolated diffusion node: a WARNING in every iteration, and it keeps its
// temperature; the run goes on to its end.
TEST_F(SteadyProgram, UnconnectedNodeWarnsAndKeepsItsTemperature) {
  const auto r = run(kFrame + kLimits + "node 1 T=20 QI=30\nnode 2 T=20 type=B\ngl 1 2 2\n" +
                     "submodel PANEL\nnode 5 T=12.5\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has_line(" STEADY T(5)=12.5")) << r.out;
  EXPECT_TRUE(has_line(" STEADY V1=4 V2=1 OUT=1 LOOPCT=2 NRLXCC=1")) << r.out;
  const auto b = boxes();
  ASSERT_EQ(b.size(), 2u) << r.out;
  for (const auto& x : b) {
    EXPECT_EQ(x.severity, "WARNING");
    EXPECT_EQ(
        test::flat(x.text),
        test::flat(
            "SOLVFM: Zero diagonal element in temperature matrix@Check for unconnected node, Node=        5 Model=STEADY:PANEL"));
    EXPECT_EQ(x.routine, "S3COND");
    EXPECT_EQ(x.number, 1);
  }
}

// A node above 1.0E10: its runaway block, then the FATAL ERROR, in the first
// iteration.
TEST_F(SteadyProgram, RunawayTemperature) {
  const auto r = run(kFrame + kLimits + "node 1 T=20 QI=30\nnode 2 T=2e10 type=B\ngl 1 2 2\n");
  EXPECT_EQ(r.status, 1) << r.out;
  const std::string block =
      " TEMPERATURE GREATER THAN 1.0E10 DETECTED\n\n AT NODE NUMBER          2 IN SUBMODEL\n\n STEADY\n\n\n";
  const auto at = r.out.find(block);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_LT(at, r.out.find("FATAL ERROR"));
  expect_one_box("FATAL ERROR", "SOLVFM: Temperature > 1.0D10 detected", "S3SLVE", 3);
  EXPECT_TRUE(has_line(" VARIABLES1 LOOPCT=0 SOLVER='SSTH  '"));
  EXPECT_EQ(r.out.find("LOOPCT=1"), std::string::npos);
}

}  // namespace
}  // namespace tnet
