// The GFF record writers on PARMOD (support/param_model.hpp) and on GFFFLU,
// a small model of the fluid and constant cases that PARMOD lacks. Every
// expected line is worked out from the model descriptions: internal numbers,
// conductor order in the node sequences, and G12.6 texts of the values (a
// negative fraction loses the zero before its point: -.100000).
#include "results/gff/records.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "io/units.hpp"
#include "mdbwriter/model.hpp"
#include "results/gff/gff_impl.hpp"
#include "startup/loader/loader.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/param_fixture.hpp"
#include "support/param_names.hpp"
#include "support/program_flags.hpp"
#include "support/user_entities.hpp"

namespace tnet {
namespace {

using test::ParamModelTest;
namespace pm = test::parmod;
using Lines = std::vector<std::string>;

constexpr int kUnit = 14;

// The fields of a data line after its record-type number: blank-separated;
// a field that starts with a double quote ends at the next double quote
// that a blank or the line's end follows.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> out;
  std::size_t p = line.find(' ');
  while (p != std::string::npos && p < line.size()) {
    ++p;
    std::size_t end;
    if (line[p] == '"') {
      end = p + 1;
      while (end < line.size() && !(line[end] == '"' && (end + 1 == line.size() || line[end + 1] == ' ')))
        ++end;
      ++end;
    } else {
      end = line.find(' ', p);
      if (end == std::string::npos) end = line.size();
    }
    out.push_back(line.substr(p, end - p));
    p = end < line.size() ? end : std::string::npos;
  }
  return out;
}

using Writer = std::function<void(const gff::RecordContext&)>;

// The lines that one writer call puts into a fresh file.
Lines run(int record_type, const Writer& writer, double timen = 0.0, std::string_view format = "*") {
  std::filesystem::remove("RECORDS.GFF");  // a writer may write nothing
  EXPECT_EQ(io::open(kUnit, "RECORDS.GFF", io::Form::Formatted, "UNKNOWN"), 0);
  const gff::RealFormat f = gff::real_format(format);
  const gff::RecordContext context{kUnit, record_type, &f, timen};
  writer(context);
  EXPECT_EQ(io::close(kUnit, true), 0);
  return test::read_lines("RECORDS.GFF");
}

Writer node_writer(void (*w)(const gff::RecordContext&, TextList, int), int cells = gff::kNodeTableCells) {
  return [w, cells](const gff::RecordContext& c) {
    std::vector<gff::Cell> table(static_cast<std::size_t>(cells));
    w(c, TextList(std::span<gff::Cell>(table)), cells);
  };
}

Writer conductor_writer(void (*w)(const gff::RecordContext&, std::span<int>)) {
  return [w](const gff::RecordContext& c) {
    const ModelStore& s = store();
    // Counters left dirty: the writer clears them itself.
    std::vector<int> counters(
        static_cast<std::size_t>(s.FLAGS(flag::kThermalNodes) + s.FLAGS(flag::kFluidNodes)), 7);
    w(c, counters);
  };
}

using GffRecords = ParamModelTest;

// ---------------------------------------------------------------- thermal

TEST_F(GffRecords, ThermalNodeLinesCarryEveryNodeAndTheUserDefinedEntities) {
  ModelStore& s = store();
  s.STATUS(3) = 'X';
  s.SPRNI(4) = kUndefinedInt;
  const Lines lines = run(1, node_writer(GTNODA));
  ASSERT_EQ(lines.size(), 9u);  // every thermal node, the merged one included
  // 21 attributes, two real, one integer and one character entity.
  EXPECT_EQ(
      lines[0],
      "1 0.00000 1 1 1 \"inner panel\" 20.0000 100.000 0.0 0.0 5.00000 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 10.0000 101.000 1 \" \"");
  struct Row {
    int line;
    std::vector<std::pair<int, std::string>> fields;  // 0-based field, text
  };
  const std::vector<Row> rows = {
      {1, {{4, "\"outer panel\""}, {9, "NULL"}, {21, "NULL"}}},  // undefined QINT and HEATFLUX
      {2, {{3, "3"}, {18, "NULL"}}},                             // status X; undefined FXNT
      {3, {{2, "4"}, {23, "2147483647"}}},                       // undefined integer entity
      {4, {{2, "5"}, {3, "2"}, {5, "-270.000"}}},                // status B
      {5, {{2, "6"}, {3, "4"}, {4, "\"merged strut\""}}},        // status C
      {6, {{1, "2"}, {2, "1"}, {4, "\"sub plate one\""}}},       // SUB's nodes follow
      {8, {{1, "2"}, {2, "12"}, {22, "109.000"}}},
  };
  for (const Row& r : rows) {
    const auto f = fields_of(lines[static_cast<std::size_t>(r.line)]);
    ASSERT_EQ(f.size(), 25u) << lines[static_cast<std::size_t>(r.line)];
    for (const auto& [i, text] : r.fields)
      EXPECT_EQ(f[static_cast<std::size_t>(i)], text) << "line " << r.line;
  }
}

TEST_F(GffRecords, ThermalNodeTableMustHoldEveryField) {
  // 21 attributes and 4 user defined entities need 25 cells.
  EXPECT_EQ(run(1, node_writer(GTNODA, 25)).size(), 9u);
  EXPECT_THROW(run(1, node_writer(GTNODA, 24)), test::RunEnded);
  EXPECT_EQ(said(), (std::vector<std::string>{
                        "GTNODA 1 4:  Size of BUFFER in GRECDB is    24:, need   25 for thermal nodes."}));
}

TEST_F(GffRecords, ThermalConductorsAreWrittenOnceFromTheirLowerEnd) {
  ModelStore& s = store();
  s.GLIN(7) = undefined_double();
  const Lines expected = {
      // node 1: two GL to node 2 numbered 1 and 2; GR; GF 1 -> 2 seen from
      // its first node (negated) and GF 2 -> 1 seen from its second.
      "2 0.00000 1 1 1 1 1 2 1 0.500000 1",
      "2 0.00000 1 1 1 1 1 2 2 0.250000 1",
      "2 0.00000 2 1 1 1 1 5 1 0.100000E-01 1",
      "2 0.00000 3 1 1 1 1 2 1 -.100000 1",
      "2 0.00000 3 1 1 1 1 2 2 0.200000 1",
      // node 2: GF 7 of SUB acts on node 2 from SUB 12
      "2 0.00000 1 1 1 2 1 3 1 1.00000 1",
      "2 0.00000 3 2 1 2 2 12 1 0.800000 1",
      // node 3: the GL to the fluid node is the fluid writer's; the GL to
      // SUB 11 is held by PARMOD
      "2 0.00000 1 1 1 3 2 11 1 0.600000 1",
      "2 0.00000 2 1 1 3 1 5 1 0.200000E-01 1",
      "2 0.00000 3 1 1 3 1 4 1 0.300000 1",
      // node 4 (master of the merged node 6): GF 4 -> SUB 1
      "2 0.00000 3 1 1 4 2 1 1 -.700000 1",
      // node 5
      "2 0.00000 2 1 1 5 2 12 1 0.300000E-01 1",
      // SUB 1: a switched-off GL; GR of value 0
      "2 0.00000 1 2 2 1 2 11 1 1.10000 2",
      "2 0.00000 2 2 2 1 2 11 1 0.0 1",
      "2 0.00000 2 2 2 1 2 12 1 0.0 1",
      // SUB 11: an undefined GL; the two-way GF
      "2 0.00000 1 2 2 11 2 12 1 NULL 1",
      "2 0.00000 2 2 2 11 2 12 1 0.0 1",
      "2 0.00000 3 2 2 11 2 12 1 0.900000 1",
  };
  EXPECT_EQ(run(2, conductor_writer(GTCNDB)), expected);
}

TEST_F(GffRecords, StatusCSuppressesOnlyTheConductorsOfTheLowerEnd) {
  ModelStore& s = store();
  s.STATUS(2) = 'C';  // node 2 keeps its sequence
  s.STATUS(5) = 'X';
  const Lines lines = run(2, conductor_writer(GTCNDB), 5.0);
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("2 5.00000 1 1 1 1 1 2 1 0.500000 1"));  // node 2 the higher end
  EXPECT_TRUE(has("2 5.00000 3 1 1 1 1 2 2 0.200000 1"));
  EXPECT_FALSE(has("2 5.00000 1 1 1 2 1 3 1 1.00000 1"));  // node 2 the lower end
  EXPECT_FALSE(has("2 5.00000 3 2 1 2 2 12 1 0.800000 1"));
  EXPECT_TRUE(has("2 5.00000 2 1 1 5 2 12 1 0.300000E-01 1"));  // status X is written
  EXPECT_TRUE(has("2 5.00000 2 1 1 1 1 5 1 0.100000E-01 1"));
  EXPECT_EQ(lines.size(), 16u);
}

TEST_F(GffRecords, ViewFactorsAreWrittenInConductorOrderWhateverTheirStatus) {
  ModelStore& s = store();
  s.GVST(2) = 'I';
  s.GVEW(3) = undefined_double();
  s.GVST(4) = 'Z';
  const Lines expected = {
      "3 -1.50000 4 2 2 1 2 11 1 0.110000 1",
      "3 -1.50000 4 2 2 1 2 12 1 0.120000 2",
      "3 -1.50000 4 2 2 11 2 12 1 NULL 1",
      "3 -1.50000 4 2 2 11 2 12 1 0.140000 0",
  };
  EXPECT_EQ(run(
                3, [](const gff::RecordContext& c) { GVFB(c); }, -1.5),
            expected);
}

// ---------------------------------------------------------------- fluid

TEST_F(GffRecords, FluidNodeLines) {
  store().FLSTT(5) = '?';
  const Lines lines = run(3, node_writer(GFNODA), 1.0e-3);
  ASSERT_EQ(lines.size(), 5u);
  struct Row {
    int line;
    std::vector<std::pair<int, std::string>> fields;  // 0-based field, text
  };
  const std::vector<Row> rows = {
      {0,
       {{0, "0.100000E-02"},
        {1, "1"},
        {2, "7"},
        {3, "1"},
        {4, "\"loop inlet\""},
        {5, "15.0000"},
        {26, "\"WATER\""},
        {27, "\"ABC\""},
        {28, "\"LIQ\""},
        {29, "20.0000"},
        {30, "201.000"},
        {31, "1"},
        {32, "\" \""}}},
      {1, {{3, "2"}, {16, "NULL"}, {27, "\" \""}, {29, "NULL"}}},  // J; undefined FXN and HEATFLUX
      {2, {{3, "5"}}},                                             // U
      {3, {{1, "3"}, {2, "31"}, {4, "\"branch in\""}}},
      {4, {{3, "0"}}},  // a letter outside the map
  };
  for (const Row& r : rows) {
    const auto f = fields_of(lines[static_cast<std::size_t>(r.line)]);
    ASSERT_EQ(f.size(), 33u) << lines[static_cast<std::size_t>(r.line)];
    for (const auto& [i, text] : r.fields)
      EXPECT_EQ(f[static_cast<std::size_t>(i)], text) << "line " << r.line;
  }
  EXPECT_THROW(run(3, node_writer(GFNODA, 32)), test::RunEnded);
  EXPECT_EQ(said(), (std::vector<std::string>{
                        "GFNODA 1 4:  Size of BUFFER in GRECDB is    32:, need   33 for fluid nodes."}));
}

TEST_F(GffRecords, FluidConductorsAndLinks) {
  const Lines expected = {
      // GP lines from each link's first node, then the node's GL, GR, GF
      "4 0.00000 4 1 1 7 1 8 1 10.0000 1",
      "4 0.00000 4 1 1 8 1 9 1 20.0000 1",
      "4 0.00000 1 1 1 8 1 3 1 2.00000 1",
      "4 0.00000 4 1 1 9 3 31 1 30.0000 1",
      "4 0.00000 3 1 1 9 1 4 1 -.400000 1",  // GF from the fluid node: negated
      "4 0.00000 4 3 3 31 3 32 1 40.0000 1",
      // M lines, in link order
      "4 0.00000 5 1 1 7 1 8 1 0.100000E-01 1",
      "4 0.00000 5 1 1 8 1 9 1 0.200000E-01 1",
      "4 0.00000 5 1 1 9 3 31 1 0.300000E-01 1",
      "4 0.00000 5 3 3 31 3 32 1 0.400000E-01 1",
  };
  EXPECT_EQ(run(4,
                [](const gff::RecordContext& c) {
                  conductor_writer(GFCNDB)(c);
                  GMFB(c);
                }),
            expected);
}

// ---------------------------------------------------------------- constants

TEST_F(GffRecords, UserConstantsSubmodelBySubmodel) {
  EXPECT_EQ(run(5, [](const gff::RecordContext& c) { GIUCTS(c); }),
            (Lines{"5 0.00000 1 \"N\" 7", "5 0.00000 1 \"UNDEFI\" 2147483647"}));
  EXPECT_EQ(run(6, [](const gff::RecordContext& c) { GRUCTS(c); }),
            (Lines{"6 0.00000 1 \"K\" 1.50000", "6 0.00000 1 \"TIMEND\" 100.000",
                   "6 0.00000 1 \"UNDEFR\" NULL", "6 0.00000 2 \"K\" 2.50000"}));
  // LONGSET's 300 characters are written whole.
  EXPECT_EQ(run(7, [](const gff::RecordContext& c) { GCUCTS(c); }),
            (Lines{"7 0.00000 1 \"COLOUR\" \"green\"", "7 0.00000 1 \"HOTSET\" \"#1-3\"",
                   "7 0.00000 1 \"LONGSET\" \"" + pm::long_set() + "\"", "7 0.00000 1 \"PANELS\" \"panel\"",
                   "7 0.00000 1 \"RADIATOR\" \"#4,5\"", "7 0.00000 2 \"SUBSET\" \"#11-12\""}));
}

TEST_F(GffRecords, ATextThatCannotBeFetchedIsWrittenBlank) {
  ModelStore& s = store();
  // COLOUR's text made to start on its own NUL: an empty text.
  s.UCPT(1) = s.UCPT(2) - 1;
  const Lines lines = run(7, [](const gff::RecordContext& c) { GCUCTS(c); });
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "7 0.00000 1 \"COLOUR\" \" \"");
  EXPECT_TRUE(said().empty());
}

// ---------------------------------------------------------------- GFFFLU

// GFFFLU: thermal nodes 1 and 2; fluid nodes 3 (status K) and 4 (H), fluid
// numbers 1 and 2; links 1: 3 -> 4 (GP 5) and 2: 4 -> 3 (GP 2.5, switched
// off); GL 1: 3-1, GL 2: 2-4, GF 1: 3 -> 1, GF 2: 2 -> 4 (fluid and thermal
// ends in both orders); constants ZERO 0.0, BIG -2147483648 and PADDED with
// outer blanks.
class GffFluidModel : public test::RuntimeTest {
 protected:
  void SetUp() override { load(0); }

  // Loads GFFFLU with that many character user defined entities.
  void load(int text_entities) {
    mdb::Model m("GFFFLU");
    mdb::Submodel& top = m.main();
    top.node(1, {.T = 10, .label = "plate"});
    top.node(2, {.T = 20});
    top.fnode(3, {.P = 1e5, .T = 15, .fluid = "WATER", .label = "tank", .status = 'K'});
    top.fnode(4, {.P = 1e5, .T = 16, .fluid = "WATER", .status = 'H'});
    top.link(3, 4, 0.5).gp = 5;
    mdb::Link& back = top.link(4, 3, 0.25);
    back.gp = 2.5;
    back.status = 'I';
    top.gl(3, 1, 1.0);
    top.gl(2, 4, 2.0);
    top.gf(3, 1, 0.3);
    top.gf(2, 4, 0.4);
    top.real_const("ZERO", 0.0);
    top.int_const("BIG", -2147483647 - 1);
    top.char_const("PADDED", "  outer blanks  ");
    m.write("GFFFLU.MDB");
    test::set_flags(m.flags());
    test::set_user_entities(
        {.text = std::vector<std::string>(static_cast<std::size_t>(text_entities)), .per_kind = 0});
    store().allocate();
    store().JOBINF.model = "GFFFLU";  // the model data file's name
    int ierr = -1;
    SCOMLD(10, ierr);
    ASSERT_EQ(ierr, 0) << listing_.text();
  }
};

TEST_F(GffFluidModel, FluidEndsOfConductorsAndOppositeLinks) {
  // Node 3: link 1 counts 1 and is written; link 2 counts 2 from here but
  // is written from node 4, where it counts 2 again.
  const Lines expected = {
      "4 0.00000 4 1 1 3 1 4 1 5.00000 1",  "4 0.00000 1 1 1 3 1 1 1 1.00000 1",
      "4 0.00000 3 1 1 3 1 1 1 -.300000 1",  // declared from the fluid node
      "4 0.00000 4 1 1 4 1 3 2 2.50000 2",  "4 0.00000 1 1 1 4 1 2 1 2.00000 1",
      "4 0.00000 3 1 1 4 1 2 1 0.400000 1",  // declared to the fluid node
      "4 0.00000 5 1 1 3 1 4 1 0.500000 1", "4 0.00000 5 1 1 4 1 3 1 0.250000 2",
  };
  EXPECT_EQ(run(4,
                [](const gff::RecordContext& c) {
                  conductor_writer(GFCNDB)(c);
                  GMFB(c);
                }),
            expected);
  // No conductor joins two thermal nodes.
  EXPECT_EQ(run(2, conductor_writer(GTCNDB)), Lines{});
  const Lines nodes = run(3, node_writer(GFNODA));
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(fields_of(nodes[0]).at(3), "11");
  EXPECT_EQ(fields_of(nodes[1]).at(3), "4");
  // Without user defined entities: the fixed attributes only.
  EXPECT_EQ(fields_of(nodes[1]).size(), 29u);
  const Lines thermal = run(1, node_writer(GTNODA));
  ASSERT_EQ(thermal.size(), 2u);
  EXPECT_EQ(thermal[1],
            "1 0.00000 1 2 1 \" \" 20.0000 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0");
}

TEST_F(GffFluidModel, ConstantValues) {
  EXPECT_EQ(run(5, [](const gff::RecordContext& c) { GIUCTS(c); }), Lines{"5 0.00000 1 \"BIG\" -2147483648"});
  EXPECT_EQ(run(6, [](const gff::RecordContext& c) { GRUCTS(c); }), Lines{"6 0.00000 1 \"ZERO\" 0.0"});
  EXPECT_EQ(run(7, [](const gff::RecordContext& c) { GCUCTS(c); }),
            Lines{"7 0.00000 1 \"PADDED\" \"outer blanks\""});
}

class GffFluidModelWithEntities : public GffFluidModel {
 protected:
  void SetUp() override { load(297); }
};

TEST_F(GffFluidModelWithEntities, NodeLinesTakeTheMostUserDefinedEntities) {
  // 297 texts of 24 characters, each quoted in 26: lines of over 8,000
  // characters; the fluid node lines fill all 326 cells.
  ModelStore& s = store();
  for (long long i = 1; i <= s.SPRNC.size(); ++i) s.SPRNC(i) = std::string(24, 'a');
  for (long long i = 1; i <= s.FSPRNC.size(); ++i) s.FSPRNC(i) = std::string(24, 'b');
  const Lines thermal = run(1, node_writer(GTNODA));
  ASSERT_EQ(thermal.size(), 2u);
  const auto t = fields_of(thermal[0]);
  ASSERT_EQ(t.size(), 318u);
  EXPECT_EQ(t.back(), "\"" + std::string(24, 'a') + "\"");
  const Lines fluid = run(3, node_writer(GFNODA));
  ASSERT_EQ(fluid.size(), 2u);
  const auto f = fields_of(fluid[1]);
  ASSERT_EQ(f.size(), 326u);
  EXPECT_EQ(f.back(), "\"" + std::string(24, 'b') + "\"");
  EXPECT_GT(fluid[1].size(), 8000u);
}

// ---------------------------------------------------------------- failed writes

struct FailedLine {
  const char* name;
  int record_type;
  std::function<void(const gff::RecordContext&)> writer;
  long long nth;  // the write that fails
  std::string message;
};
TNET_PRINT_CASE_AS(FailedLine, name)

class GffRecordWrites : public GffRecords, public ::testing::WithParamInterface<FailedLine> {};

TEST_P(GffRecordWrites, AFailedLineEndsTheRunUnderTheWritersNumber) {
  const FailedLine& c = GetParam();
  io::fail_nth_write(kUnit, c.nth, io::kPlatformBase + 28);
  EXPECT_THROW(run(c.record_type, c.writer), test::RunEnded);
  EXPECT_EQ(said(), std::vector<std::string>{c.message});
}

const std::string kDataLead = "Error writing data for KORVEL neutral file :";
const std::string kViewFactorLead = "Error writing view factor data for KORVEL neutral file :";
const std::string kData = kDataLead + " I/O status =  5028";
const std::string kViewFactor = kViewFactorLead + " I/O status =  5028";

INSTANTIATE_TEST_SUITE_P(
    Writers, GffRecordWrites,
    ::testing::Values(
        FailedLine{"GTNODA", 1, node_writer(GTNODA), 1, "GTNODA 9 4: " + kData},
        FailedLine{"GTCNDB", 2, conductor_writer(GTCNDB), 2, "GTCNDB 10 4: " + kData},
        FailedLine{"GVFB", 2, [](const gff::RecordContext& c) { GVFB(c); }, 1, "GVFB 6 4: " + kViewFactor},
        FailedLine{"GFNODA", 3, node_writer(GFNODA), 1, "GFNODA 12 4: " + kData},
        FailedLine{"GFCNDB_GP", 4, conductor_writer(GFCNDB), 1, "GFCNDB 8 4: " + kData},
        FailedLine{"GFCNDB_GL", 4, conductor_writer(GFCNDB), 3, "GFCNDB 13 4: " + kData},
        FailedLine{"GMFB", 4, [](const gff::RecordContext& c) { GMFB(c); }, 4, "GMFB 7 4: " + kData},
        FailedLine{"GIUCTS", 5, [](const gff::RecordContext& c) { GIUCTS(c); }, 1, "GIUCTS 5 4: " + kData},
        FailedLine{"GRUCTS", 6, [](const gff::RecordContext& c) { GRUCTS(c); }, 2, "GRUCTS 5 4: " + kData},
        FailedLine{"GCUCTS", 7, [](const gff::RecordContext& c) { GCUCTS(c); }, 1, "GCUCTS 5 4: " + kData}),
    [](const ::testing::TestParamInfo<FailedLine>& i) { return std::string(i.param.name); });

// A FORMAT that is no real edit descriptor makes the output time
// unwritable: each writer reports it under its own number.
struct FailedTime {
  const char* name;
  Writer writer;
  std::string message;
};
TNET_PRINT_CASE_AS(FailedTime, name)

class GffRecordTimes : public GffRecords, public ::testing::WithParamInterface<FailedTime> {};

TEST_P(GffRecordTimes, AnUnwritableTimeEndsTheRunUnderTheWritersNumber) {
  const FailedTime& c = GetParam();
  EXPECT_THROW(run(1, c.writer, 0.0, "Q"), test::RunEnded);
  EXPECT_EQ(said(), std::vector<std::string>{c.message});
}

const std::string kBadFormat = " I/O status =  5909";

INSTANTIATE_TEST_SUITE_P(
    Writers, GffRecordTimes,
    ::testing::Values(FailedTime{"GTNODA", node_writer(GTNODA), "GTNODA 2 4: " + kDataLead + kBadFormat},
                      FailedTime{"GTCNDB", conductor_writer(GTCNDB), "GTCNDB 2 4: " + kDataLead + kBadFormat},
                      FailedTime{"GVFB", [](const gff::RecordContext& c) { GVFB(c); },
                                 "GVFB 1 4: " + kViewFactorLead + kBadFormat},
                      FailedTime{"GFNODA", node_writer(GFNODA), "GFNODA 2 4: " + kDataLead + kBadFormat},
                      FailedTime{"GFCNDB", conductor_writer(GFCNDB), "GFCNDB 2 4: " + kDataLead + kBadFormat},
                      FailedTime{"GMFB", [](const gff::RecordContext& c) { GMFB(c); },
                                 "GMFB 1 4: " + kDataLead + kBadFormat},
                      FailedTime{"GIUCTS", [](const gff::RecordContext& c) { GIUCTS(c); },
                                 "GIUCTS 1 4: " + kDataLead + kBadFormat},
                      FailedTime{"GRUCTS", [](const gff::RecordContext& c) { GRUCTS(c); },
                                 "GRUCTS 1 4: " + kDataLead + kBadFormat},
                      FailedTime{"GCUCTS", [](const gff::RecordContext& c) { GCUCTS(c); },
                                 "GCUCTS 1 4: " + kDataLead + kBadFormat}),
    [](const ::testing::TestParamInfo<FailedTime>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tnet
