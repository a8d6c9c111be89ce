// The CSV tables of the parameters files A and C of tests/fixtures/parameters
// run through ORBITER1X (tests/programs/orbiter), compared byte for byte with
// the golden files of tests/golden/csv, the run's date and time masked; and
// every row read back by Python's csv module with the header's column count.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orbiter/model.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;

const fs::path kParameters = fs::path(TNET_FIXTURES_DIR) / "parameters";
const fs::path kGolden = fs::path(TNET_GOLDEN_DIR) / "csv";

// Line 1 up to "TIME ", then the date and time as the mask "#".
std::string masked(std::string line) {
  const std::size_t at = line.find(";  TIME ");
  if (at != std::string::npos) line = line.substr(0, at + 8) + "#";
  return line;
}

class CsvTables : public ::testing::Test {
 protected:
  test::ChildResult run_text(const std::string& parameters) {
    test::write_orbiter();
    std::ofstream("ORBITER1.PAR") << parameters;
    return test::run_child(ORBITER_PROGRAM, dir_.path());
  }
  test::ChildResult run_fixture(const std::string& name) {
    return run_text(test::read_file(kParameters / name));
  }
  // The file against its golden copy, line by line (the lines' bytes, their
  // number and the final line end).
  static void expect_golden(const std::string& file, const std::string& golden) {
    ASSERT_TRUE(fs::exists(file)) << file;
    std::vector<std::string> lines = test::read_lines(file);
    ASSERT_FALSE(lines.empty());
    lines[0] = masked(lines[0]);
    const std::vector<std::string> expected = test::read_lines(kGolden / golden);
    for (std::size_t i = 0; i < std::max(lines.size(), expected.size()); ++i)
      EXPECT_EQ(i < lines.size() ? lines[i] : "(no line)", i < expected.size() ? expected[i] : "(no line)")
          << file << " line " << i + 1;
    const std::string bytes = test::read_file(file);
    EXPECT_EQ(bytes.back(), '\n');
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
  }
  // Python's csv module: every row from line 3 on has the titles' column
  // count.
  static void expect_columns_line_up(const std::string& file) {
    const auto r = test::shell(
        "/usr/bin/python3 -c \"import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],newline='')))[2:]\n"
        "bad=[r for r in rows if len(r)!=len(rows[0])]\n"
        "sys.exit(1 if bad or len(rows)<2 else 0)\" " +
        test::quoted(file));
    EXPECT_EQ(r.status, 0) << file << r.out;
  }
  test::TempDir dir_;
};

TEST_F(CsvTables, FileAOneTableForTheRun) {
  const auto r = run_fixture("A.PAR");
  ASSERT_EQ(r.status, 0) << r.out;
  expect_golden("ORBITER1_PAR.csv", "A_ORBITER1_PAR.csv");
  expect_columns_line_up("ORBITER1_PAR.csv");
}

TEST_F(CsvTables, FileCOneTablePerCaseFromVariables2) {
  const auto r = run_fixture("C.PAR");
  ASSERT_EQ(r.status, 0) << r.out;
  expect_golden("ORBITER1_PAR0001_END-OF-LIFE.csv", "C_ORBITER1_PAR0001_END-OF-LIFE.csv");
  expect_golden("ORBITER1_PAR0002_BOL.csv", "C_ORBITER1_PAR0002_BOL.csv");
  expect_columns_line_up("ORBITER1_PAR0001_END-OF-LIFE.csv");
  expect_columns_line_up("ORBITER1_PAR0002_BOL.csv");
}

// The GR conductor that PANEL owns between its node 5 and node 1 of the main
// model: no name relative to PANEL reaches node 1, so its title names it by
// its full name.
TEST_F(CsvTables, AnOuterNodeIsNamedByItsFullName) {
  const auto r = run_text("$PARAMETERS,PARMONLY,CSV_ENTITIES=(GR(*))\n!INITIAL='X'\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> lines = test::read_lines("ORBITER1_PAR.csv");
  ASSERT_GE(lines.size(), 4u);
  // The main model's GR pairs of value 0 come with its GV conductor.
  EXPECT_EQ(
      lines[2],
      "Parameter case number,Parameter case name,Time,\"GR:PANEL:(ORBITER1X:1,5)\",\"GR(1,2)\",\"GR(1,3)\",\"GR(1,12)\",\"GR(2,3)\",\"GR(2,12)\",\"GR(3,12)\",\"GR:PANEL:(5,7)\"");
  EXPECT_EQ(
      lines[3],
      "1,X, 0.0000E+00, 1.000000E-01, 0.000000E+00, 0.000000E+00, 0.000000E+00, 0.000000E+00, 0.000000E+00, 0.000000E+00, 5.000000E-01");
}

}  // namespace
}  // namespace tnet
