// The GFF header (GHEADB) and the submodel paths of its model maps (MODNAM),
// written for small directories built in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "io/units.hpp"
#include "results/gff/gff.hpp"
#include "store/layout.hpp"
#include "support/harness.hpp"
#include "support/messages.hpp"

namespace tnet {
namespace {

// A directory of submodels given by their names and nesting levels.
struct Directory {
  // Columns of mdir are numbered from 1, so submodel i goes in column i + 1; the block gets one
  // column more than there are submodels. Names stay in the same order as the columns.
  explicit Directory(std::vector<std::pair<std::string, int>> subs) {
    mdir.allocate(mdir::kRows, static_cast<long long>(subs.size()) + 1);
    for (std::size_t i = 0; i < subs.size(); ++i) {
      names.emplace_back(subs[i].first);
      mdir(mdir::kLevel, static_cast<long long>(i) + 1) = subs[i].second;
    }
  }
  // The submodel count handed to GHEADB and MODNAM; it must agree with the columns filled in mdir.
  int count() const { return static_cast<int>(names.size()); }
  Block2<int> mdir;
  std::vector<FStr<24>> names;
};

// Defaults: all four block flags set, no constants or fluid nodes, and SPRSIZ of one name per
// kind, three kinds and no entity of any kind, so SPRNOD holds 1 x 3 blank names.
struct HeaderCall {
  std::array<int, 4> blocks{1, 1, 1, 1};
  int text_constants = 0, int_constants = 0, real_constants = 0, fluid_nodes = 0;
  std::array<int, 5> sprsiz{1, 3, 0, 0, 0};
  std::vector<FStr<18>> sprnod = std::vector<FStr<18>>(3);
  std::string description = "Parameter case    2 HOT";
};

class GffHeader : public test::RuntimeTest {
 protected:
  // Opens unit 14 on H.GFF, lets GHEADB write the whole header for directory d with a fixed date,
  // model name MAIN and time, then closes the unit and returns the file's lines; the date and time
  // strings are the ones the run-line tests expect back.
  std::vector<std::string> header(Directory& d, HeaderCall c) {
    EXPECT_EQ(io::open(14, "H.GFF", io::Form::Formatted, "UNKNOWN"), 0);
    GHEADB(14, "14-Dec-2026 19:00", "MAIN", "19:00:00", c.description, c.blocks, d.mdir, mdir::kRows, 4,
           c.text_constants, c.int_constants, d.count(), c.fluid_nodes, c.real_constants, TextList(d.names),
           TextList(c.sprnod), c.sprsiz);
    EXPECT_EQ(io::close(14, true), 0);
    return test::read_lines("H.GFF");
  }
  // Pairs each "Record: " line's name (text after its 8-character prefix) with the line that
  // follows it, so every record line must have a successor; the End_Header line gives the last one
  // that.
  static std::vector<std::string> records_of(const std::vector<std::string>& lines) {
    std::vector<std::string> r;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind("Record: ", 0) == 0) r.push_back(lines[i].substr(8) + " " + lines[i + 1]);
    return r;
  }
  // MODNAM fills one 200-character path per submodel into 100 slots; only the first count() are
  // read back, trimmed of blanks.
  static std::vector<std::string> paths(Directory& d) {
    std::vector<FStr<200>> p(100);
    MODNAM(200, 100, d.mdir, mdir::kRows, d.count(), TextList(d.names), TextList(p));
    std::vector<std::string> out;
    for (int i = 0; i < d.count(); ++i) out.emplace_back(p[static_cast<std::size_t>(i)].trim());
    return out;
  }
};

TEST_F(GffHeader, TheRunLinesKeepTheirFixedWidths) {
  Directory d({{"MAIN", 0}});
  const std::vector<std::string> lines = header(d, {});
  ASSERT_GE(lines.size(), 7u);
  // Both fields are padded: the program line to a fixed width and the model name to 24 characters,
  // so the second line is 13 + 24 characters long.
  EXPECT_EQ(lines[0], "Description: GFF output from KORVEL v10.4.3" + std::string(14, ' '));
  EXPECT_EQ(lines[1], "Description: MAIN" + std::string(20, ' '));
  EXPECT_EQ(lines[1].size(), 13u + 24u);
  EXPECT_EQ(lines[2], "Description: 14-Dec-2026 19:00");
  EXPECT_EQ(lines[3], "Description: 19:00:00");
  EXPECT_EQ(lines[4], "Description: Parameter case    2 HOT");
  EXPECT_EQ(lines[5], "Format: ASCII");
  EXPECT_EQ(lines.back(), "End_Header");

  // A description of nothing but blanks drops the case description line, so "Format: ASCII" moves
  // up to index 4.
  HeaderCall blank;
  blank.description = std::string(100, ' ');
  EXPECT_EQ(header(d, blank)[4], "Format: ASCII");  // no case description line
}

TEST_F(GffHeader, RecordTypesAreNumberedByPresence) {
  Directory d({{"MAIN", 0}});
  struct Case {
    std::array<int, 4> blocks;
    int text, ints, reals, fluid;
    std::vector<std::string> records;
  };
  const std::string n1 = "  Comment: This is record type    1 in this file";
  const auto num = [](int n) {
    return "  Comment: This is record type    " + std::to_string(n) + " in this file";
  };
  // Numbers follow the records actually present: in the first case the thermal blocks are off and
  // there are no integer constants, so Real_User_Constant becomes type 1 and
  // Character_User_Constant type 2.
  const Case cases[] = {
      {{0, 0, 0, 1}, 2, 0, 3, 0, {"Real_User_Constant " + n1, "Character_User_Constant " + num(2)}},
      {{1, 1, 1, 1},
       1,
       1,
       1,
       0,
       {"Thermal_Node " + n1, "Thermal_Conductor " + num(2), "Integer_User_Constant " + num(3),
        "Real_User_Constant " + num(4), "Character_User_Constant " + num(5)}},
      {{0, 0, 1, 0}, 1, 1, 1, 4, {"Thermal_Conductor " + n1, "Fluid_Conductor " + num(2)}},
      {{0, 1, 0, 0}, 0, 0, 0, 0, {"Thermal_Node " + n1}},  // declared without any thermal node
      {{0, 0, 0, 0}, 1, 1, 1, 1, {}},                      // nothing selected
  };
  // Every case reuses the single-model directory; only the block flags and counts change.
  for (const Case& c : cases) {
    HeaderCall call;
    call.blocks = c.blocks;
    call.text_constants = c.text;
    call.int_constants = c.ints;
    call.real_constants = c.reals;
    call.fluid_nodes = c.fluid;
    EXPECT_EQ(records_of(header(d, call)), c.records);
  }
}

TEST_F(GffHeader, CommentsStandBeforeTheirRecordLineAndSpareEntitiesComeRealIntegerCharacter) {
  Directory d({{"MAIN", 0}});
  HeaderCall c;
  c.fluid_nodes = 1;
  // SPRSIZ: 2 names per kind, 3 kinds, 1 character, 1 integer, 2 real.
  c.sprsiz = {2, 3, 1, 1, 2};
  // Names come in pairs per kind, real then integer then character; with 2 real, 1 integer and 1
  // character entity the expected list takes HEATFLUX, TMAX, ICOUNT and NOTE and leaves the two
  // blank names out.
  c.sprnod = {"HEATFLUX", "TMAX", "ICOUNT", "", "NOTE", ""};
  const std::vector<std::string> lines = header(d, c);
  const auto at = [&](const std::string& l) {
    return static_cast<long>(std::find(lines.begin(), lines.end(), l) - lines.begin());
  };
  EXPECT_EQ(at("Record: Thermal_Conductor") - 1,
            at("  Comment: We only output 1 of the pairs of 2-way conductors"));
  EXPECT_EQ(at("Record: Fluid_Conductor") - 1, at("  Comment: For GL/GR/GF, From_Node is the Fluid node"));
  const std::vector<std::string> spare{"  Comment: Spare Nodal Entities", "  Attribute: HEATFLUX  FLOAT",
                                       "  Attribute: TMAX  FLOAT", "  Attribute: ICOUNT  INTEGER",
                                       "  Attribute: NOTE  STRING"};
  // After "Z_Coordinate" of Thermal_Node and after "Fluid_State_Descriptor".
  for (const char* last :
       {"  Attribute: Z_Coordinate  FLOAT", "  Attribute: Fluid_State_Descriptor  STRING"}) {
    // The first match is the attribute after which the five spare-entity lines must follow.
    const long first = at(last);
    // Thermal_Node's Z_Coordinate is the first of that name.
    ASSERT_LT(first + 5, static_cast<long>(lines.size()));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + first + 1, lines.begin() + first + 6), spare) << last;
  }
  // With the default SPRSIZ no entity is declared, so no spare block appears anywhere.
  Directory plain({{"MAIN", 0}});
  const std::vector<std::string> without = header(plain, {});
  EXPECT_EQ(std::count(without.begin(), without.end(), "  Comment: Spare Nodal Entities"), 0);
}

TEST_F(GffHeader, ModelMapsShowThePathsFromTheLevels) {
  Directory d({{"MAIN", 0}, {"A", 1}, {"A1", 2}, {"B", 1}});
  // Each name joins the path of the nearest earlier submodel one level up: A1 at level 2 follows A
  // at level 1, giving MAIN:A:A1, while B returns to level 1 under MAIN.
  EXPECT_EQ(paths(d), (std::vector<std::string>{"MAIN", "MAIN:A", "MAIN:A:A1", "MAIN:B"}));
  // Names are cut at their first blank where they join a path; the main
  // model's path is its whole name, and the map shows it up to its blank.
  Directory blanks({{"MAIN X", 0}, {"SUB Y", 1}});
  EXPECT_EQ(paths(blanks), (std::vector<std::string>{"MAIN X", "MAIN:SUB"}));
  HeaderCall one;
  one.blocks = {0, 1, 0, 0};
  const std::vector<std::string> maps = header(blanks, one);
  EXPECT_NE(std::find(maps.begin(), maps.end(), "        Map:  1  \"MAIN\""), maps.end());

  HeaderCall c;
  c.blocks = {0, 1, 0, 0};
  const std::vector<std::string> lines = header(d, c);
  const auto model_name = std::find(lines.begin(), lines.end(), "  Attribute: Model_Name  INTEGER");
  ASSERT_NE(model_name, lines.end());
  // The maps follow Model_Name in directory order, numbered from 1, and Node_Number comes straight
  // after the last one.
  EXPECT_EQ(std::vector<std::string>(model_name + 1, model_name + 5),
            (std::vector<std::string>{"        Map:  1  \"MAIN\"", "        Map:  2  \"MAIN:A\"",
                                      "        Map:  3  \"MAIN:A:A1\"", "        Map:  4  \"MAIN:B\""}));
  EXPECT_EQ(*(model_name + 5), "  Attribute: Node_Number  INTEGER");
}

TEST_F(GffHeader, AHundredSubmodelsMapTheLastWithAllItsDigits) {
  std::vector<std::pair<std::string, int>> subs{{"MAIN", 0}};
  for (int i = 2; i <= 100; ++i) subs.emplace_back("S" + std::to_string(i), 1);
  Directory d(subs);
  HeaderCall c;
  c.blocks = {0, 1, 0, 0};
  const std::vector<std::string> lines = header(d, c);
  // Numbers up to 99 fill two columns after "Map: "; 100 keeps all three digits and pushes its
  // path one column right.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "        Map: 99  \"MAIN:S99\""), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "        Map: 100  \"MAIN:S100\""), lines.end());
}

// Each case gives a directory, the MODNAM message number it must raise and that message's text
// once trimmed.
TEST_F(GffHeader, FaultyDirectoriesEndTheRunWithModnamsMessages) {
  std::vector<std::pair<std::string, int>> many{{"MAIN", 0}};
  // Submodels 1 to 101 give one more than the 100 path slots that paths() offers.
  for (int i = 2; i <= 101; ++i) many.emplace_back("S" + std::to_string(i), 1);
  // A path of 200 characters fits; one more does not: 8 levels of 24
  // characters and a 7-character leaf make 8 x 25 + 7 - 1 = 206.
  std::vector<std::pair<std::string, int>> deep;
  for (int i = 0; i < 8; ++i) deep.emplace_back(std::string(23, 'N') + static_cast<char>('A' + i), i);
  deep.emplace_back("LEAF", 8);
  const std::string pad200 = std::string(200, ' ');
  struct Case {
    std::vector<std::pair<std::string, int>> subs;
    int number;
    std::string text;
  };
  const Case cases[] = {
      {many, 1, "Too many submodels for PLOVA output routine"},
      {{{"MAIN", 0}, {"A", 1}, {"A1", 3}}, 3, "Strange model nesting in submodel : A1"},
      // A level that no earlier submodel has (levels never rise by more
      // than 1, so only a negative level drops to one).
      {{{"MAIN", 0}, {"A", 1}, {"B", -1}}, 2, "Strange model nesting in submodel : B"},
      {deep, 4,
       "Strange model nesting in submodel : " + std::string(23, 'N') + "B:" + std::string(23, 'N') +
           "C:" + std::string(23, 'N') + "D:" + std::string(23, 'N') + "E:" + std::string(23, 'N') +
           "F:" + std::string(23, 'N') + "G:" + std::string(23, 'N') + "H:LEAF"},
  };
  for (const Case& c : cases) {
    Directory d(c.subs);
    // The recorder collects messages while it lives; MODNAM reports at severity 4, and the run
    // then ends with RunEnded.
    test::MessageRecorder messages;
    EXPECT_THROW(paths(d), test::RunEnded);
    ASSERT_EQ(messages.messages().size(), 1u);
    const test::Message& m = messages.messages()[0];
    EXPECT_EQ(m.routine, "MODNAM");
    EXPECT_EQ(m.number, c.number);
    EXPECT_EQ(m.severity, 4);
    EXPECT_EQ(m.trimmed(), c.text);
    // The message keeps all 200 characters of the path field after the 36-character lead "Strange
    // model nesting in submodel : ", blank padding included; message 1 has no path field.
    if (c.number != 1) {
      EXPECT_EQ(m.text.size(), 36u + 200u);  // the whole path field
    }
  }
}

TEST_F(GffHeader, AFailedHeaderLineIsAFatalError) {
  Directory d({{"MAIN", 0}});
  test::MessageRecorder messages;
  // The third write on unit 14 fails with status 5028, so GHEADB stops partway through the header,
  // reports message 1 with that status and ends the run.
  io::fail_nth_write(14, 3, 5028);
  EXPECT_THROW(header(d, {}), test::RunEnded);
  ASSERT_EQ(messages.messages().size(), 1u);
  const test::Message& m = messages.messages()[0];
  EXPECT_EQ(m.routine, "GHEADB");
  EXPECT_EQ(m.number, 1);
  EXPECT_EQ(m.severity, 4);
  EXPECT_EQ(m.trimmed(), "Error writing the GFF file header : I/O status =  5028");
}

}  // namespace
}  // namespace tnet
