// The four deliverables run as a user runs them: the generator writes the
// model data file into a fresh temporary directory and the program runs
// there as a child process, without arguments. Each program runs once per
// test process (ctest runs one process per program, filtered by its name);
// the listing, the progress file and the files left are checked here, the
// TMD file with h5py (Debian's python3) by check_run.py against the model
// data file and the generator's tables.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/harness.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

fs::path program_of(const std::string& name) { return fs::path(DELIVERABLES_DIR) / name; }

// One run of a deliverable: its directory (kept until the test process
// ends), exit status, listing lines and progress file lines.
struct ProgramRun {
  std::unique_ptr<test::TempDir> dir;
  int status = -1;
  std::string generator;
  std::string listing;
  std::vector<std::string> lines;
  std::vector<std::string> mon;
  std::set<std::string> files;  // as the program left them
};

const ProgramRun& run_of(const std::string& name) {
  static std::map<std::string, ProgramRun> runs;
  auto it = runs.find(name);
  if (it != runs.end()) return it->second;
  ProgramRun& r = runs[name];
  r.dir = std::make_unique<test::TempDir>();
  const fs::path& d = r.dir->path();
  const auto gen = test::shell(test::quoted(MODELGEN) + " --mdb " + test::quoted(d) + " " + name);
  r.generator = gen.out;
  if (gen.status != 0) return r;
  const auto child = test::run_child(program_of(name), d);
  r.status = child.status;
  r.listing = child.out;
  for (const auto& e : fs::directory_iterator(d)) r.files.insert(e.path().filename().string());
  std::ofstream(d / "listing.txt") << child.out;
  r.lines = test::read_lines(d / "listing.txt");
  r.mon = test::read_lines(d / (upper(name) + ".MON"));
  return r;
}

// check_run.py on a run's directory with the named checks.
void python_checks(const std::string& name, const std::string& checks) {
  const ProgramRun& r = run_of(name);
  ASSERT_EQ(r.status, 0) << r.generator;
  const auto c =
      test::shell("/usr/bin/python3 " + test::quoted(CHECK_RUN_SCRIPT) + " " + test::quoted(r.dir->path()) +
                  " " + name + " --sources " + test::quoted(TNET_SOURCE_DIR) + " " + checks);
  EXPECT_EQ(c.status, 0) << c.out;
  std::printf("%s", c.out.c_str());
}

// checksums.py on a run's directory: the TMD datasets, the listing and the
// progress file's step lines against the sums recorded in the repository.
void recorded_checksums(const std::string& name) {
  const ProgramRun& r = run_of(name);
  ASSERT_EQ(r.status, 0) << r.generator;
  const auto c = test::shell("/usr/bin/python3 " + test::quoted(CHECKSUMS_SCRIPT) + " check " +
                             test::quoted(r.dir->path()) + " " + name + " " + test::quoted(CHECKSUMS_FILE));
  EXPECT_EQ(c.status, 0) << c.out << "(scripts/record_checksums.sh records them anew when a change is meant)";
  std::printf("%s", c.out.c_str());
}

int count(const std::vector<std::string>& lines, const std::regex& re) {
  int n = 0;
  for (const auto& l : lines) n += std::regex_search(l, re) ? 1 : 0;
  return n;
}

int count_prefix(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const auto& l : lines) n += l.rfind(text, 0) == 0 ? 1 : 0;
  return n;
}

// ---- every deliverable

class EveryRun : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryRun, EndsNormallyLeavingItsRunFilesAndNoDmpFile) {
  const ProgramRun& r = run_of(GetParam());
  const std::string stem = upper(GetParam());
  ASSERT_EQ(r.status, 0) << r.generator << r.listing.substr(0, 4000);
  EXPECT_EQ(r.files, (std::set<std::string>{stem + ".MDB", stem + ".MON", stem + ".TMD", stem + ".TRA"}));
  ASSERT_FALSE(r.mon.empty());
  EXPECT_TRUE(std::regex_match(r.mon.back(), std::regex(R"(\d\d:\d\d:\d\d,END-SUCCESS)"))) << r.mon.back();
  EXPECT_EQ(fs::file_size(r.dir->path() / (stem + ".TRA")), 0u);
}

TEST_P(EveryRun, ListingKeepsTo133ColumnsWithNoFieldOfAsterisks) {
  const ProgramRun& r = run_of(GetParam());
  ASSERT_EQ(r.status, 0);
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    EXPECT_LE(r.lines[i].size(), 133u) << "line " << i + 1 << ": " << r.lines[i];
    EXPECT_EQ(r.lines[i].find("**"), std::string::npos) << "line " << i + 1 << ": " << r.lines[i];
  }
}

// The three group texts reach PRTGRP whole: characters 1-12, 14-37 and 39-50
// of the main model's first character-constant record, trailing blanks kept.
TEST_P(EveryRun, GroupSummariesNameTheirWholeTextsAtEveryOutput) {
  const ProgramRun& r = run_of(GetParam());
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> texts;
  for (const auto& l : r.lines)
    if (l.rfind("   ZLABEL   = ", 0) == 0) texts.push_back(l.substr(14));
  const int outputs = GetParam() == "dulmar" ? 1 : 12;
  std::vector<std::string> want;
  for (int k = 0; k < outputs; ++k)
    want.insert(want.end(), {"'#901-910    '", "'#1-808                  '", "'#2001-2007  '"});
  EXPECT_EQ(texts, want);
}

// Every value, type, shape and attribute of the TMD file, the listing and
// the progress file's step lines are those recorded from an earlier tree:
// a change meant to leave results alone leaves them bit for bit.
TEST_P(EveryRun, ResultsAreTheRecordedOnesBitForBit) { recorded_checksums(GetParam()); }

// A program started in a folder without its model data file ends with
// status 1 and makes no run file.
TEST_P(EveryRun, MissingModelDataFileEndsWithStatus1AndNoRunFile) {
  test::TempDir empty;
  const auto r = test::run_child(program_of(GetParam()), empty.path());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("*** PROGRAM FAILS TO FIND OR LOAD FROM DATABASE ***"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_empty(empty.path()));
}

INSTANTIATE_TEST_SUITE_P(Deliverables, EveryRun, ::testing::Values("ashvel", "brimot", "cordane", "dulmar"),
                         [](const auto& p) { return p.param; });

// ---- the cyclic three

class CyclicRun : public ::testing::TestWithParam<std::string> {};

TEST_P(CyclicRun, ConvergesWithinEightCyclesAndReportsNoMessage) {
  const ProgramRun& r = run_of(GetParam());
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(count_prefix(r.lines, "@"), 0) << "a message box in the listing";
  EXPECT_EQ(r.listing.find("SOLCYC: Failed to converge"), std::string::npos);
  const int cycles = count(r.lines, std::regex("^ SOLCYC cycle number: +\\d+$"));
  EXPECT_GE(cycles, 2);
  EXPECT_LE(cycles, 8);
  std::printf("%s: %d cycles\n", GetParam().c_str(), cycles);
}

// 12 node tables of every node, each followed by three group summaries, then
// the table of extremes.
TEST_P(CyclicRun, TwelveOutputsOfEveryNodeThenTheTableOfExtremes) {
  const ProgramRun& r = run_of(GetParam());
  ASSERT_EQ(r.status, 0);
  const int nodes = GetParam() == "ashvel" ? 999 : GetParam() == "brimot" ? 997 : 998;
  const std::regex node_row(R"(^ +\d+ {4}\S.{23}( +-?\d+\.\d\d){5}$)");
  const std::regex extremes_row(R"(^ +\d+( +-?\d+\.\d\d){4}$)");
  std::vector<std::string> events;  // "N" node table, "G" group summary, "X" extremes
  std::vector<int> rows;
  for (const auto& l : r.lines) {
    if (l == " TABLE OUTPUT WITH ZENTS = 'L,T,QS,QE,QA,C'") {
      events.push_back("N");
      rows.push_back(0);
    } else if (l == " TABLE OUTPUT WITH ZENTS = 'T_MIN,TIM_MIN,T_MAX,TIM_MAX'") {
      events.push_back("X");
      rows.push_back(0);
    } else if (l == " Characteristic data for node group defined by") {
      events.push_back("G");
    } else if (!rows.empty() && std::regex_match(l, events.back() == "X" ? extremes_row : node_row)) {
      ++rows.back();
    }
  }
  std::vector<std::string> want;
  for (int k = 0; k < 12; ++k) want.insert(want.end(), {"N", "G", "G", "G"});
  want.push_back("X");
  EXPECT_EQ(events, want);
  EXPECT_EQ(rows, std::vector<int>(13, nodes));
}

// After its header the progress file holds one line per final-period step
// whose run-wide STEPCT is a multiple of PRGFBK (100), then the line of the
// step that reaches TIMEND, then the end line. A step is at most DTIMEI (10
// s) long, so consecutive multiples lie at most 1000 s apart.
TEST_P(CyclicRun, ProgressFileHoldsEveryHundredthStepOfTheFinalPeriodAndItsEnd) {
  const ProgramRun& r = run_of(GetParam());
  ASSERT_EQ(r.status, 0);
  ASSERT_GE(r.mon.size(), 4u);
  EXPECT_EQ(r.mon[0].rfind("Realtime,SOLVER,", 0), 0u) << r.mon[0];
  const std::regex line(R"(\d\d:\d\d:\d\d,SLCRNC, *([-0-9.E+]+), *\d+, *[-0-9.E+]+, *(\d+),.*)");
  std::vector<double> t;
  std::vector<int> step;
  for (std::size_t i = 1; i + 1 < r.mon.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.mon[i], m, line)) << r.mon[i];
    t.push_back(std::stod(m[1]));
    step.push_back(std::stoi(m[2]));
  }
  const std::size_t n = t.size();
  EXPECT_EQ(t.back(), 5402.084);
  EXPECT_LE(t.front(), 1000.0);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    EXPECT_EQ(step[i] % 100, 0) << r.mon[i + 1];
    if (i > 0) {
      EXPECT_EQ(step[i], step[i - 1] + 100) << r.mon[i + 1];
    }
    EXPECT_LT(t[i], t[i + 1]);
    EXPECT_LE(t[i + 1] - t[i], 1000.0);
  }
  EXPECT_GT(step[n - 1], step[n - 2]);
  EXPECT_LT(step[n - 1] - step[n - 2], 100);
}

TEST_P(CyclicRun, TmdFileHoldsTwelveTimesOfEveryNodeAndConductor) {
  python_checks(GetParam(), "tmd cold qint");
}

// A wrong position table or array number passes every other test.
TEST_P(CyclicRun, OrbitLoadsAreTheGeneratorsTablesFoldedAndInterpolated) {
  python_checks(GetParam(), "orbit");
}

TEST_P(CyclicRun, InternalLoadsFollowTheirTimeTables) { python_checks(GetParam(), "intrp1"); }

TEST_P(CyclicRun, FinalPeriodRepeatsTheConvergedCycle) { python_checks(GetParam(), "periodic plausible"); }

INSTANTIATE_TEST_SUITE_P(Deliverables, CyclicRun, ::testing::Values("ashvel", "brimot", "cordane"),
                         [](const auto& p) { return p.param; });

// ---- dulmar

// The boxes of a model without user defined entities, in the listing's
// order around the node table and the group summaries.
TEST(SteadyRun, ListingHoldsItsEightBoxesAroundTheOutput) {
  const ProgramRun& r = run_of("dulmar");
  ASSERT_EQ(r.status, 0);
  const std::regex problem(R"(^@     Problem\.+: (.*?) *$)");
  std::vector<std::string> events;
  for (const auto& l : r.lines) {
    std::smatch m;
    if (l.rfind("@@@@", 0) == 0) {
      EXPECT_EQ(l.substr(0, 13), "@@@@  FAILURE") << l;
    } else if (std::regex_match(l, m, problem)) {
      events.push_back(m[1]);
    } else if (l.rfind(" TABLE OUTPUT WITH ZENTS = ", 0) == 0) {
      events.push_back(l);
    } else if (l == " Characteristic data for node group defined by") {
      events.push_back("group");
    }
  }
  const std::string invalid = "PRNDTB: Mistake in ZENTS, invalid entity";
  EXPECT_EQ(events, (std::vector<std::string>{
                        "SETNDR: Invalid entity type T_MIN", "SETNDR: Invalid entity type T_MAX",
                        "STORMM: One or more invalid entity type", " TABLE OUTPUT WITH ZENTS = 'L,T,C'",
                        "group", "group", "group", invalid, invalid, invalid, invalid,
                        "PRNDTB: Mistake in ZENTS, no entities to"}));
  EXPECT_EQ(count_prefix(r.lines, "@@@@"), 8);
  EXPECT_EQ(r.listing.find("SOLVFM: Solution failed to converge"), std::string::npos);
  EXPECT_EQ(count(r.lines, std::regex(R"(^ +\d+ {4}\S.{23} +-?\d+\.\d\d +-?\d+\.\d\d$)")), 997);
}

TEST(SteadyRun, ProgressFileHoldsSteadyStateLinesThenTheEnd) {
  const ProgramRun& r = run_of("dulmar");
  ASSERT_EQ(r.status, 0);
  ASSERT_GE(r.mon.size(), 3u);
  for (std::size_t i = 1; i + 1 < r.mon.size(); ++i)
    EXPECT_TRUE(std::regex_match(r.mon[i], std::regex(R"(\d\d:\d\d:\d\d,SOLVFM,.*)"))) << r.mon[i];
}

TEST(SteadyRun, TmdFileHoldsOneBalancedSolution) { python_checks("dulmar", "steady_tmd enbala balance"); }

// A parameter case whose row format would run 9999^3 moves per row: the
// format is refused where it is read and the case's tables use the built
// layout; the run ends normally.
TEST(SteadyRun, ParameterCaseRowFormatPastTheWriterBoundsIsRefused) {
  test::TempDir dir;
  const fs::path& d = dir.path();
  const auto gen = test::shell(test::quoted(MODELGEN) + " --mdb " + test::quoted(d) + " dulmar");
  ASSERT_EQ(gen.status, 0) << gen.out;
  std::ofstream(d / "DULMAR.PAR") << "$PARAMETERS\n!INITIAL = 'X'\n"
                                     "CHANGE TFORM = '(I5,F10.2,9999(9999(9999(1X))))'\n";
  const auto child = test::run_child(program_of("dulmar"), d);
  EXPECT_EQ(child.status, 0);
  std::ofstream(d / "listing.txt") << child.out;
  const auto lines = test::read_lines(d / "listing.txt");
  const std::regex refused(R"(^@     Problem\.+: PRNDTB: Mistake in TFORM, row format cannot)");
  EXPECT_GE(count(lines, refused), 1) << child.out.substr(0, 4000);
  // Case X's node table is written in the built layout, as the base case's.
  EXPECT_EQ(count(lines, std::regex(R"(^ +\d+ {4}\S.{23} +-?\d+\.\d\d +-?\d+\.\d\d$)")), 2 * 997);
  const auto mon = test::read_lines(d / "DULMAR.MON");
  ASSERT_FALSE(mon.empty());
  EXPECT_NE(mon.back().find("END-SUCCESS"), std::string::npos) << mon.back();
  EXPECT_FALSE(fs::exists(d / "DULMAR.DMP"));
}

}  // namespace
}  // namespace tnet
