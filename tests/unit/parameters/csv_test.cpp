// The CSV table on PARMOD: header lines and rows for every kind of item
// (titles and cells in one order), the list's edge cases, the failures that
// stop the header, a row cut after a failing cell, the kept selection
// across a label change, and quoting read back by Python's csv module.
#include "parameters/csv.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/units.hpp"
#include "results/results.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"
#include "support/param_fixture.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

using test::ParamModelTest;

constexpr int kUnit = 11;
constexpr std::string_view kFixed = "Parameter case number,Parameter case name,Time";

class CsvTest : public ParamModelTest {
 protected:
  void SetUp() override {
    ParamModelTest::SetUp();
    ASSERT_EQ(io::open(kUnit, "t.csv", io::Form::Formatted, "UNKNOWN"), 0);
    cc::PARNAM() = "ORIGINAL";
    cc::TIMEN() = 0.0;
  }
  int header(std::string_view list) {
    int ierr = -1;
    PARHDC(list, 1, kUnit, ierr);
    return ierr;
  }
  int row(std::string_view list, int icase = 0) {
    int ierr = -1;
    PARCSV(list, icase, 1, kUnit, ierr);
    return ierr;
  }
  std::vector<std::string> lines() {
    EXPECT_EQ(io::flush(kUnit), 0);
    return test::read_lines("t.csv");
  }
};

// ---------------------------------------------------------------------
// Titles and cells of each kind of item: the titles after the fixed three,
// and the cells after the fixed part of the row of case 0 at time 0.

struct ItemCase {
  std::string name;
  std::string list;
  std::string titles;
  std::string cells;
};
TNET_PRINT_CASE_AS(ItemCase, name)

class CsvItems : public CsvTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(CsvItems, TitlesAndCellsLineUp) {
  const ItemCase& c = GetParam();
  ASSERT_EQ(header(c.list), 0) << testing::PrintToString(said());
  ASSERT_EQ(row(c.list), 0);
  const std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[2], std::string(kFixed) + c.titles);
  EXPECT_EQ(l[3], "0,ORIGINAL, 0.0000E+00" + c.cells);
  EXPECT_TRUE(said().empty()) << testing::PrintToString(said());
}

const std::string kLong = test::parmod::long_set();

INSTANTIATE_TEST_SUITE_P(
    Kinds, CsvItems,
    ::testing::Values(
        ItemCase{"empty_list", "()", "", ""}, ItemCase{"empty_items", "(,K,,)", ",K", ", 1.500000E+00"},
        ItemCase{"same_constant_twice", "(K,K)", ",K,K", ", 1.500000E+00, 1.500000E+00"},
        ItemCase{"undefined_constants", "(UNDEFR,UNDEFI,N)", ",UNDEFR,UNDEFI,N", ",U,U,         7"},
        ItemCase{"user_constant_hides_control", "(TIMEND,SUB:K)", ",TIMEND,SUB:K",
                 ", 1.000000E+02, 2.500000E+00"},
        ItemCase{"control_constants", "(TIMEN,SUB:NODES,OPBLOK)", ",TIMEN,SUB:NODES,OPBLOK",
                 ", 0.000000E+00,         3,\"\""},
        ItemCase{"text_constants_whole", "(COLOUR,LONGSET)", ",COLOUR,LONGSET",
                 ",\"green\",\"" + kLong + "\""},
        ItemCase{"node_number", "(T1,QI2)", ",T1,QI2", ", 2.000000E+01,U"},
        ItemCase{"nodes_of_a_subtree", "(T:SUB:*)", ",T:SUB:1,T:SUB:11,T:SUB:12,T:SUB:A:31,T:SUB:A:32",
                 ", 5.000000E+01, 6.000000E+01, 7.000000E+01, 1.800000E+01, 1.900000E+01"},
        ItemCase{"thermal_only_entity", "(C:SUB:*)", ",C:SUB:1,C:SUB:11,C:SUB:12",
                 ", 5.000000E+00, 5.000000E+00, 5.000000E+00"},
        ItemCase{"fluid_text_entity", "(FST:INLET,L:SUB:EDGE)", ",FST7,L:SUB:11",
                 ",\"LIQ\",\"sub plate two\""},
        ItemCase{"user_entities", "(HEATFLUX:'#1-2',ICOUNT3)", ",HEATFLUX1,HEATFLUX2,ICOUNT3",
                 ", 1.000000E+01,U,         3"},
        ItemCase{"two_gl_counted", "(GL(1,2))", ",\"GL(1,2)\",\"GL(1,2,2)\"", ", 5.000000E-01, 2.500000E-01"},
        ItemCase{"sequence_number", "(GL(2,1,2))", ",\"GL(2,1,2)\"", ", 2.500000E-01"},
        ItemCase{"owner_submodel_prefix", "(GL:SUB:(*))", ",\"GL:SUB:(1,11)\",\"GL:SUB:(11,12)\"",
                 ", 1.100000E+00, 1.500000E+00"},
        ItemCase{"node_below_owner", "(GR(5,SUB:12))", ",\"GR(5,SUB:12)\"", ", 3.000000E-02"},
        // GF 7, owned by SUB, acts from SUB's node 12 on node 2 of the main
        // model, which no name relative to SUB reaches; the two-way GF 6 has
        // a column for each direction.
        ItemCase{
            "outer_node_full_name", "(GF(*))",
            ",\"GF(2,1)\",\"GF:SUB:(12,PARMOD:2)\",\"GF(1,2)\",\"GF(4,3)\",\"GF(9,4)\",\"GF(4,SUB:1)\",\"GF:SUB:(12,11)\",\"GF:SUB:(11,12)\"",
            ", 2.000000E-01, 8.000000E-01, 1.000000E-01, 3.000000E-01, 4.000000E-01, 7.000000E-01, 9.000000E-01, 9.000000E-01"},
        ItemCase{"gv_item_prefix", "(GV:SUB:(*))",
                 ",\"GV:SUB:(1,11)\",\"GV:SUB:(1,12)\",\"GV:SUB:(11,12)\",\"GV:SUB:(11,12,2)\"",
                 ", 1.100000E-01, 1.200000E-01, 1.300000E-01, 1.400000E-01"},
        ItemCase{"links_first_node_first", "(M(INLET,8))", ",\"M(7,8)\"", ", 1.000000E-02"},
        ItemCase{"array_element_order", "(MAT(*,*))",
                 ",\"MAT(1,1)\",\"MAT(2,1)\",\"MAT(3,1)\",\"MAT(1,2)\",\"MAT(2,2)\",\"MAT(3,2)\"",
                 ", 1.100000E+01, 2.100000E+01, 3.100000E+01, 1.200000E+01, 2.200000E+01, 3.200000E+01"},
        ItemCase{"array_kinds", "(IVEC(2),SUB:SVEC(*),NAMES(4))",
                 ",\"IVEC(2)\",\"SUB:SVEC(1)\",\"SUB:SVEC(2)\",\"NAMES(4)\"",
                 ",        20, 5.000000E+00, 6.000000E+00,\"xy\""},
        ItemCase{"character_section", "(NAMES(*))", ",\"NAMES(1)\",\"NAMES(2)\",\"NAMES(3)\",\"NAMES(4)\"",
                 ",\"abc\",\"" + std::string(60, 'm') + "\",\"" + std::string(70, 'c') + "\",\"xy\""}),
    test::NameBy<&ItemCase::name>{});

// ---------------------------------------------------------------------
// The header's lines and the row's fixed part.

TEST_F(CsvTest, HeaderLinesAndRowFixedPart) {
  ASSERT_EQ(header("(K)"), 0);
  cc::PARNAM() = "";
  cc::TIMEN() = -1.5;
  ASSERT_EQ(row("(K)", 3), 0);
  cc::PARNAM() = "LATE CASE";
  cc::TIMEN() = 1.0e100;  // the exponent's third digit takes the place of the E
  ASSERT_EQ(row("(K)", 9999), 0);
  const std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[0], "KORVEL 10.4.3              ;  MODEL PARMOD;  TIME 01-JAN-2000 00:00  12:00:00");
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[3], "3,,-1.5000E+00, 1.500000E+00");
  EXPECT_EQ(l[4], "9999,LATE CASE, 1.0000+100, 1.500000E+00");
}

// ---------------------------------------------------------------------
// Failures of the header: the status, the boxes, and the titles line ended.

struct HeaderFailure {
  std::string name;
  std::string list;
  int ierr;
  std::vector<std::string> boxes;
};
TNET_PRINT_CASE_AS(HeaderFailure, name)

class CsvHeaderFailures : public CsvTest, public ::testing::WithParamInterface<HeaderFailure> {};

TEST_P(CsvHeaderFailures, StopTheHeader) {
  const HeaderFailure& c = GetParam();
  EXPECT_EQ(header(c.list), c.ierr);
  EXPECT_EQ(said(), c.boxes);
  const std::vector<std::string> l = lines();
  if (c.ierr == 3) {
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[2].substr(0, kFixed.size()), kFixed);
  }
  EXPECT_FALSE(run_state().par.csv.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvHeaderFailures,
    ::testing::Values(
        HeaderFailure{"no_brackets", "K", 1, {"PARHDC 1 3: Entity list must be enclosed in brackets"}},
        HeaderFailure{"unknown_name",
                      "(K,XYZ,N)",
                      3,
                      {"PRHCST 4 3: Unrecognised entity reference@XYZ",
                       "PARHDC 3 3: Error processing CSV_ENTITIES at @XYZ"}},
        HeaderFailure{"not_by_name",
                      "(ENBNDM)",
                      3,
                      {"PRHCST 4 3: Unrecognised entity reference@ENBNDM",
                       "PARHDC 3 3: Error processing CSV_ENTITIES at @ENBNDM"}},
        HeaderFailure{"status_letter_has_no_cells",
                      "(D:*)",
                      3,
                      {"PRHNOD 3 3: Invalid or unrecognised entity type@D:*",
                       "PARHDC 3 3: Error processing CSV_ENTITIES at @D:*"}},
        HeaderFailure{"no_conductor_matches",
                      "(GL(1,4))",
                      3,
                      {"PRHCND 2 3: No matching conductors found@GL(1,4)",
                       "PARHDC 3 3: Error processing CSV_ENTITIES at @GL(1,4)"}},
        HeaderFailure{"unknown_array",
                      "(NOPE(1))",
                      3,
                      {"PRHARR 3 3: Unrecognised array name@NOPE(1)",
                       "PARHDC 3 3: Error processing CSV_ENTITIES at @NOPE(1)"}}),
    test::NameBy<&HeaderFailure::name>{});

TEST_F(CsvTest, LinesOneAndTwoAreChecked) {
  io::fail_nth_write(kUnit, 2, 5028);  // the empty line 2
  EXPECT_EQ(header("(K)"), 2);
  ASSERT_EQ(said().size(), 1u);
  EXPECT_EQ(said()[0], "PARHDC 2 3: Error writing to csv file@Run-time I/O error code      5028 returned");
}

// ---------------------------------------------------------------------
// Rows.

TEST_F(CsvTest, FailingCellCutsTheRowAndTheRunGoesOn) {
  ASSERT_EQ(header("(K,T1,N)"), 0);
  io::fail_nth_write(kUnit, 3, 5028);  // the fixed part, K, then T1 fails
  EXPECT_EQ(row("(K,T1,N)"), 0);
  EXPECT_EQ(row("(K,T1,N)", 1), 0);
  const std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[3], "0,ORIGINAL, 0.0000E+00, 1.500000E+00");
  EXPECT_EQ(l[4], "1,ORIGINAL, 0.0000E+00, 1.500000E+00, 2.000000E+01,         7");
  ASSERT_EQ(said().size(), 1u);
  EXPECT_EQ(said()[0].substr(0, 50), "PRCWNR 1 3: Error writing to csv file@Run-time I/O");
}

TEST_F(CsvTest, FixedPartFailureIsTheRowsStatus) {
  ASSERT_EQ(header("(K)"), 0);
  io::fail_nth_write(kUnit, 1, 5028);
  EXPECT_EQ(row("(K)"), 2);
  EXPECT_EQ(row("K"), 1);
}

// Each line is in the file once written, without a flush; a row whose
// line end cannot be written is the row's failure too (status 2 and its
// box), and the row is not in the file; the next row is whole.
TEST_F(CsvTest, EachRowIsInTheFileOnceWrittenAndAFailedEndIsTheRowsStatus) {
  ASSERT_EQ(header("(K)"), 0);
  EXPECT_EQ(test::read_lines("t.csv").size(), 3u);
  ASSERT_EQ(row("(K)"), 0);
  EXPECT_EQ(test::read_lines("t.csv").back(), "0,ORIGINAL, 0.0000E+00, 1.500000E+00");
  io::fail_nth_write(kUnit, 3, 5028);  // the fixed part, K, then the line end fails
  EXPECT_EQ(row("(K)", 1), 2);
  ASSERT_EQ(said().size(), 1u);
  EXPECT_EQ(said()[0], "PARCSV 2 3: Error writing to csv file@Run-time I/O error code      5028 returned");
  EXPECT_EQ(row("(K)", 2), 0);
  const std::vector<std::string> l = test::read_lines("t.csv");
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[4], "2,ORIGINAL, 0.0000E+00, 1.500000E+00");
}

// PARWRT writes the row from the block OUTPUT_FROM names, after the GFF
// and TMD calls, and ends the run when the row's fixed part fails.
TEST_F(CsvTest, ParwrtWritesTheRowAndEndsTheRunOnAFailedRow) {
  ParameterBlocks& par = run_state().par;
  par.ICSV = 1;
  par.CSVENT = "(K)";
  par.ICASE = 2;
  ASSERT_EQ(header(par.CSVENT.view()), 0);
  PARWRT("VARIABLES2");  // OUTPUT_FROM is OUTPUTS: nothing
  PARWRT("OUTPUTS");
  EXPECT_EQ(lines().size(), 4u);
  EXPECT_EQ(lines().back(), "2,ORIGINAL, 0.0000E+00, 1.500000E+00");
  io::fail_nth_write(kUnit, 1, 5028);
  test::expect_fatal([] { PARWRT("OUTPUTS"); });
}

// A case that changes the label a selection string reads keeps the columns
// the header chose: every row has the header's column count and the same
// node's temperature.
TEST_F(CsvTest, LabelChangeKeepsTheColumns) {
  const std::string list = "(T:'outer',K)";
  ASSERT_EQ(header(list), 0);
  ASSERT_EQ(row(list), 0);
  store().LABEL(1) = "outer skin";  // node 1 now matches the selection too
  store().TEMP(2) = 35.0;
  ASSERT_EQ(row(list, 1), 0);
  const std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[2], std::string(kFixed) + ",T2,K");
  EXPECT_EQ(l[3], "0,ORIGINAL, 0.0000E+00, 3.000000E+01, 1.500000E+00");
  EXPECT_EQ(l[4], "1,ORIGINAL, 0.0000E+00, 3.500000E+01, 1.500000E+00");
}

// Quoting, read back by Python's csv module: a case name with a comma and a
// double quote, a label with both, and a character constant with both.
TEST_F(CsvTest, QuotedTextsReadBackWithTheHeadersColumnCount) {
  const std::string list = "(L1,T1,COLOUR)";
  store().LABEL(1) = "say \"hi\", then";
  ASSERT_EQ(header(list), 0);
  cc::PARNAM() = "HOT, \"FAST\"";
  ASSERT_EQ(row(list, 1), 0);
  cc::PARNAM() = "PLAIN";
  ASSERT_EQ(row(list, 2), 0);
  ASSERT_EQ(io::close(kUnit, true), 0);
  const std::string script =
      "import csv,sys\n"
      "rows=list(csv.reader(open('t.csv',newline='')))[2:]\n"
      "n=len(rows[0])\n"
      "assert n==6,n\n"
      "assert all(len(r)==n for r in rows),rows\n"
      "assert rows[1][1]=='HOT, \"FAST\"',rows[1]\n"
      "assert rows[1][3]=='say \"hi\", then',rows[1]\n"
      "assert rows[2][1]=='PLAIN',rows[2]\n";
  {
    std::FILE* f = std::fopen("check.py", "w");
    ASSERT_NE(f, nullptr);
    std::fputs(script.c_str(), f);
    std::fclose(f);
  }
  const test::ChildResult r = test::shell("/usr/bin/python3 check.py");
  EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
}  // namespace tnet
