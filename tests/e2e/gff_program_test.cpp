// The GFF files of the test program GFFMOD (tests/programs/gff), which sets
// PARNUM and PARCHR as the case driver does and writes its cases through
// PARWRT. Every file is read by tests/gff/read_gff.py, a parser of the file
// grammar that shares no code with ours, and its values are compared with
// those the program printed (tests/gff/check_gff_run.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gff/model.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;

class GffProgram : public ::testing::Test {
 protected:
  // Runs GFFMOD with the run description (lines "key=value", see its
  // blocks.cpp) and keeps its listing in listing.txt.
  test::ChildResult run(const std::string& description) {
    test::write_gff();
    std::ofstream("GFFRUN") << description;
    auto r = test::run_child(GFF_PROGRAM, dir_.path());
    std::ofstream("listing.txt") << r.out;
    return r;
  }
  // check_gff_run.py on the files, in the order the run wrote them.
  test::ChildResult check(const std::vector<std::string>& files) {
    std::string command = "/usr/bin/python3 " + test::quoted(CHECK_GFF_SCRIPT) + " listing.txt";
    for (const std::string& f : files) command += " " + test::quoted(f);
    return test::shell(command);
  }
  static std::vector<std::string> gff_files() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().filename().string().find(".GFF") != std::string::npos)
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string last_progress_line() {
    const std::vector<std::string> mon = test::read_lines("MAIN.MON");
    return mon.empty() ? std::string() : mon.back();
  }
  test::TempDir dir_;
};

TEST_F(GffProgram, TwoCasesFromOutputsGiveOneFileEachWithThePrintedValues) {
  const auto r = run("cases=2\noutputs=3\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(last_progress_line().find("END-SUCCESS"), std::string::npos);
  EXPECT_EQ(gff_files(), (std::vector<std::string>{"MAIN.GFF", "MAIN_1.GFF"}));
  const auto c = check({"MAIN.GFF", "MAIN_1.GFF"});
  EXPECT_EQ(c.status, 0) << c.out;
}

TEST_F(GffProgram, CyclesUnderVariables2StartANumberedFileEach) {
  const auto r = run("from=1\ncases=2\noutputs=2\ncycles=3\nlist=NODES, CONDUCTORS\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> files{"MAIN.GFF",   "MAIN.GFF2",   "MAIN.GFF3",
                                       "MAIN_1.GFF", "MAIN_1.GFF2", "MAIN_1.GFF3"};
  EXPECT_EQ(gff_files(), files);
  const auto c = check(files);
  EXPECT_EQ(c.status, 0) << c.out;
}

TEST_F(GffProgram, AfterAFatalErrorLaterInTheRunEveryFileHoldsCompleteBlocks) {
  const auto r = run("cases=2\noutputs=2\nfail_at=3\nlist=CONSTANTS\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("EXECUTION asked to fail"), std::string::npos);
  EXPECT_NE(last_progress_line().find("END-FAILURE"), std::string::npos);
  EXPECT_EQ(gff_files(), (std::vector<std::string>{"MAIN.GFF", "MAIN_1.GFF"}));
  const auto c = check({"MAIN.GFF", "MAIN_1.GFF"});
  EXPECT_EQ(c.status, 0) << c.out;
}

TEST_F(GffProgram, AFileThatCannotBeWrittenEndsTheRunWithAFatalError) {
  fs::create_symlink("/dev/full", "MAIN.GFF");
  const auto r = run("");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("FATAL ERROR"), std::string::npos) << r.out;
  EXPECT_NE(last_progress_line().find("END-FAILURE"), std::string::npos);
}

// The file of one case with two output times against the golden files worked
// out by hand (tests/golden/gff/README.md gives the rule behind each line),
// the run date and time masked.
class GffGolden : public GffProgram,
                  public ::testing::WithParamInterface<std::pair<std::string, std::string>> {};

TEST_P(GffGolden, TheFileIsTheGoldenOneLineByLine) {
  const auto& [list, golden] = GetParam();
  const auto r = run(std::string("list=") + list + "\n");
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> lines = test::read_lines("MAIN.GFF");
  ASSERT_GE(lines.size(), 4u);
  for (std::size_t i : {2u, 3u}) {
    ASSERT_EQ(lines[i].rfind("Description: ", 0), 0u);
    lines[i] = "Description: " + std::string(lines[i].size() - 13, '#');
  }
  const std::vector<std::string> expected = test::read_lines(fs::path(TNET_GOLDEN_DIR) / "gff" / golden);
  for (std::size_t i = 0; i < std::max(lines.size(), expected.size()); ++i)
    EXPECT_EQ(i < lines.size() ? lines[i] : "(no line)", i < expected.size() ? expected[i] : "(no line)")
        << golden << " line " << i + 1;
  // The golden file itself follows the grammar.
  const auto parsed = test::shell("/usr/bin/python3 " + test::quoted(READ_GFF_SCRIPT) + " " +
                                  test::quoted(fs::path(TNET_GOLDEN_DIR) / "gff" / golden) + " > /dev/null");
  EXPECT_EQ(parsed.status, 0) << parsed.out;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, GffGolden,
    ::testing::Values(std::pair<std::string, std::string>{"", "blank_list.gff"},
                      std::pair<std::string, std::string>{"CONSTANTS", "constants_list.gff"}),
    [](const auto& p) { return std::string(p.param.first.empty() ? "Blank" : "Constants"); });

// The parser refuses what the grammar does not allow: each case changes one
// line of the blank-list golden file (or drops the last).
TEST_F(GffProgram, TheParserRefusesFilesOutsideTheGrammar) {
  const std::vector<std::string> golden =
      test::read_lines(fs::path(TNET_GOLDEN_DIR) / "gff" / "blank_list.gff");
  const auto at = [&](const std::string& start) {
    return static_cast<std::size_t>(
        std::find_if(golden.begin(), golden.end(),
                     [&](const std::string& l) { return l.rfind(start, 0) == 0; }) -
        golden.begin());
  };
  struct Case {
    std::size_t line;  // npos: drop the last line
    std::string text;
    bool valid;
  };
  const std::size_t gl = at("2 0.00000 1 1 1 1 1 2 1 ");
  const std::size_t node = at("1 0.00000 1 2 2 ");
  const Case cases[] = {
      {gl, "2 0.00000 1 1 1 1 1 2 1 0.500000 0", true},     // Status 0 is allowed
      {gl, "2 0.00000 1 1 1 1 1 2 1 0.500000", false},      // a field short
      {gl, "8 0.00000 1 1 1 1 1 2 1 0.500000 1", false},    // no record type 8
      {gl, "2 0.00000 1 1 1 1 1 2 1 0.5x 1", false},        // not a number
      {gl, "2 0.00000 1 1 1 1 1 2 1 0.500000 3", false},    // Status outside its map
      {gl, "2 0.00000 1 0 1 1 1 2 1 0.500000 1", false},    // Model_Name 0
      {gl, "2 0.00000 1 1 1 1.5 1 2 1 0.500000 1", false},  // not an integer
      {gl, "2 0.00000  1 1 1 1 1 2 1 0.500000 1", false},   // two blanks
      {node,
       "1 0.00000 1 2 2 \"a\"b\" -270.000 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 NULL 2 \"note 2\"",
       true},  // a quote inside a string
      {node,
       "1 0.00000 1 2 2 unquoted -270.000 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 NULL 2 \"note 2\"",
       false},
      {at("2 10.0000 1 1 1 2 "), "1 10.0000 1 1 1 2 1 3 1 NULL 1", false},  // record types out of order
      {at("  Comment: This is record type    2"), "  Comment: This is record type    3 in this file", false},
      {at("        Map:  4  \"C\""), "        Map:  4  \"Z\"", false},
      {at("  Attribute: ICOUNT"), "  Attribute: ICOUNT  FLOAT", false},
      {std::string::npos, "", false},  // the last block incomplete
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = golden;
    if (c.line == std::string::npos) {
      lines.pop_back();
    } else {
      ASSERT_LT(c.line, lines.size());
      lines[c.line] = c.text;
    }
    {
      std::ofstream out("BROKEN.GFF");
      for (const std::string& l : lines) out << l << "\n";
    }
    const auto r =
        test::shell("/usr/bin/python3 " + test::quoted(READ_GFF_SCRIPT) + " BROKEN.GFF > /dev/null");
    EXPECT_EQ(r.status, c.valid ? 0 : 1) << c.text << "\n" << r.out;
  }
}

}  // namespace
}  // namespace tnet
