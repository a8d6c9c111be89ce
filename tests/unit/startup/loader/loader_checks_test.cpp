// Broken model data files and generated programs that do not fit them: each
// check of the loader fires, in its order, with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "startup/loading/loading_area.hpp"
#include "store/layout.hpp"
#include "support/loader_fixture.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

using test::Box;
using test::Flags;
using test::flat;
using test::load_error;
using test::LoaderTest;

// A small model of one submodel with something in most list families.
void fill(mdb::Submodel& s) {
  // Three nodes joined by one conductor each of GL, GR and GV, two integer constants, a real array
  // of 3 values and a table of two points with two letters; the EditedFile cases edit the lists
  // these entries fill.
  s.node(1, {.T = 1});
  s.node(2, {.T = 2});
  s.node(3, {.T = 3});
  s.gl(1, 2, 1.0);
  s.gr(2, 3, 1.0);
  s.gv(1, 3, 1.0);
  s.int_const("I1", 1);
  s.int_const("I2", 2);
  s.real_array("RA", {3}, {1, 2, 3});
  s.table1("TB", {0, 1}, {2, 3}, {"X", "Y"});
}

// Every check below ends in a FATAL ERROR box; the text is compared only after flat on both sides,
// and the routine and number tell which check fired.
void expect_box(const Box& b, const std::string& text, const char* routine, int number) {
  EXPECT_EQ(b.severity, "FATAL ERROR");
  EXPECT_EQ(flat(b.text), flat(text));
  EXPECT_EQ(b.routine, routine);
  EXPECT_EQ(b.number, number);
}

// The three version texts differ only in details: kOldVersion writes KORVEL in capitals with two
// spaces before MDB file (SCOMLD 3), kProgram the mixed-case name with two spaces (SCOMLD 4),
// kVersion one space (LOADB 4); each case pins which of them appears.
const std::string kOldVersion =
    "Different KORVEL version for MDB file and solution@Repreprocess input file to produce consistent  MDB file";
const std::string kProgram =
    "Different Korvel version for MDB file and solution@Repreprocess input file to produce consistent  MDB file";
const std::string kVersion =
    "Different Korvel version for MDB file and solution@Repreprocess input file to produce consistent MDB file";
const std::string kUnreadable =
    "Error reading the header record of the model data file, unable to read from MDB file";
const std::string kSubmodels = "The MDB file and the generated program have different numbers of submodels";

// Both names come through text::padded at width 24, so the expected text holds them in fixed-width
// fields.
std::string wrong_name(const std::string& program, const std::string& file) {
  return "Model name stored in MDB file is incorrect@Model name of the generated program is " +
         text::padded(program, 24) + ", whereas MDB file model name is " + text::padded(file, 24);
}

// ---------------------------------------------------------------------------
// Header record and program check, in their order.

struct HeaderCase {
  const char* what;
  // Edits handed to mdb::spoiled together with the model's file.
  std::vector<std::string> spoil;
  int flag_word = 0;  // FLAGS word set one too high (0: none)
  // The expected box text, routine and number.
  std::string text;
  const char* routine;
  int number;
};
TNET_PRINT_CASE_AS(HeaderCase, what)

class HeaderChecks : public LoaderTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderChecks, FireInTheirOrder) {
  const HeaderCase& c = GetParam();
  mdb::Model m("HEADER");
  fill(m.main());
  Flags flags = m.flags();
  // flag_word counts from 1, so word k is flags[k - 1]; raising it by one makes the program's
  // figure differ from the file's.
  if (c.flag_word != 0) ++flags[static_cast<std::size_t>(c.flag_word - 1)];
  const Box b = fatal_bytes(mdb::spoiled(m.file(), c.spoil), flags, "HEADER");
  expect_box(b, c.text, c.routine, c.number);
}

// The cases show precedence: with name, submodel count and version all spoiled the name is
// reported (LOADB 2), with count and version the count (LOADB 3); version 10 is refused by SCOMLD
// 3 even when word 13 is also off, while version 12 reaches LOADB 4 only after those checks; a
// count of 0 is reported like any other wrong count.
INSTANTIATE_TEST_SUITE_P(
    Loader, HeaderChecks,
    ::testing::Values(
        HeaderCase{"version10", {"version 10"}, 0, kOldVersion, "SCOMLD", 3},
        HeaderCase{"version12", {"version 12"}, 0, kVersion, "LOADB", 4},
        HeaderCase{"name", {"name HEADEX"}, 0, wrong_name("HEADER", "HEADEX"), "LOADB", 2},
        HeaderCase{"nsub", {"nsub 2"}, 0, kSubmodels, "LOADB", 3},
        HeaderCase{
            "all3", {"name XHEADER", "nsub 2", "version 12"}, 0, wrong_name("HEADER", "XHEADER"), "LOADB", 2},
        HeaderCase{"nsubversion", {"nsub 2", "version 12"}, 0, kSubmodels, "LOADB", 3},
        HeaderCase{"w10", {}, 10, kProgram, "SCOMLD", 4}, HeaderCase{"w11", {}, 11, kProgram, "SCOMLD", 4},
        HeaderCase{"w12", {}, 12, kProgram, "SCOMLD", 4}, HeaderCase{"w13", {}, 13, kProgram, "SCOMLD", 4},
        HeaderCase{"w14", {}, 14, kProgram, "SCOMLD", 4}, HeaderCase{"w15", {}, 15, kProgram, "SCOMLD", 4},
        HeaderCase{"versionbeforeprogram", {"version 10"}, 13, kOldVersion, "SCOMLD", 3},
        HeaderCase{"nsubzero", {"nsub 0"}, 0, kSubmodels, "LOADB", 3}),
    test::NameBy<&HeaderCase::what>{});

TEST_F(LoaderTest, HeaderRecordTooShortCannotBeRead) {
  mdb::Model m("SHORT");
  fill(m.main());
  mdb::Encoded e = mdb::encode(m.file());
  // Cutting the first record to 40 bytes leaves a header too short to read; mdb::frame wraps the
  // edited records again, so only the content is wrong.
  e.records[0].resize(40);
  expect_box(fatal_bytes(mdb::frame(e.records), m.flags(), "SHORT"), kUnreadable, "SCOMLD", 2);
}

TEST_F(LoaderTest, ShortDataRecordEndsTheRunInTheRecordReader) {
  mdb::Model m("SHORT");
  fill(m.main());
  // This case does not end in a loader box: the listing is searched for SYSTEM ERROR, the input
  // error text and Dbqrdd, the record reader's name.
  test::expect_fatal([&] { load_bytes(mdb::spoiled(m.file(), {"short 1 2 8"}), m.flags(), "SHORT"); });
  const std::string out = listing_.text();
  EXPECT_NE(out.find("SYSTEM ERROR"), std::string::npos);
  EXPECT_NE(out.find("File input error has occurred"), std::string::npos);
  EXPECT_NE(out.find("Dbqrdd"), std::string::npos) << out;
}

// ---------------------------------------------------------------------------
// Failures inside a submodel section: "Error in reading model ...".

struct ListCase {
  const char* what;
  std::vector<std::string> spoil;
  // The stage name and Zerror field as load_error puts them in the message.
  std::string stage;
  std::string zerror;
};
TNET_PRINT_CASE_AS(ListCase, what)

class SectionChecks : public LoaderTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(SectionChecks, NameTheStage) {
  const ListCase& c = GetParam();
  mdb::Model m("SECTION");
  fill(m.main());
  const Box b = fatal_bytes(mdb::spoiled(m.file(), c.spoil), m.flags(), "SECTION");
  // load_error builds the message from the model name, the submodel number in a field of three,
  // the stage and Zerror; every section failure is LOADB 5.
  expect_box(b, load_error("SECTION", "  1", c.stage, c.zerror), "LOADB", 5);
}

// outoforder and toolong both fail in NODAL PROPERTIES, with Zerror 1 and 2, so Zerror tells which
// check inside a stage fired.
INSTANTIATE_TEST_SUITE_P(Loader, SectionChecks,
                         ::testing::Values(ListCase{"outoforder", {"swap 1 3 4"}, "NODAL PROPERTIES", " 1"},
                                           ListCase{
                                               "droppedQEI", {"drop 1 73"}, "ENTITIES QAI, QEI AND QS", " 1"},
                                           ListCase{"kind", {"kind 1 14 -1"}, "SIMPLE CONDUCTORS", " 1"},
                                           ListCase{"toolong", {"size 1 1 8"}, "NODAL PROPERTIES", " 2"},
                                           ListCase{"directory", {"drop 1 66"}, "ID CARD INFO", " 1"}),
                         test::NameBy<&ListCase::what>{});

// A file changed by hand before it is written.
class EditedFile : public LoaderTest {
 protected:
  // m is built by its initialiser before this body runs, so fill adds to the EDITED model.
  EditedFile() { fill(m.main()); }
  // Each call edits a fresh copy of the model's file, and of its flags when edit_flags is given,
  // then loads them expecting a fatal box; the model itself stays as built.
  Box run(const std::function<void(mdb::File&)>& edit, const std::function<void(Flags&)>& edit_flags = {}) {
    mdb::File f = m.file();
    edit(f);
    Flags flags = m.flags();
    if (edit_flags) edit_flags(flags);
    return fatal(f, flags, m.main().name());
  }
  // Every edit touches section 0, which the message names as submodel 1.
  void expect_stage(const Box& b, const std::string& stage, const std::string& zerror) {
    expect_box(b, load_error(m.main().name(), "  1", stage, zerror), "LOADB", 5);
  }
  mdb::Model m{"EDITED"};
};

TEST_F(EditedFile, LetterListShorterThanItsValues) {
  // Clearing list 18's letters leaves fewer letters than values.
  expect_stage(run([](mdb::File& f) { f.sections[0].find(18)->texts.clear(); }), "SIMPLE CONDUCTORS", " 1");
}

TEST_F(EditedFile, GvPairsMustBeTwicePerConductor) {
  // List 34 emptied, so it no longer holds two integers for the one GV conductor.
  expect_stage(run([](mdb::File& f) { f.sections[0].find(34)->ints.resize(0); }), "GV NODE PAIRS", " 1");
}

TEST_F(EditedFile, GvPairNamingAMissingNode) {
  // ints[1] is the second node of the first pair; 99 is none of nodes 1 to 3.
  expect_stage(run([](mdb::File& f) { f.sections[0].find(34)->ints[1] = 99; }), "GV NODE PAIRS", " 1");
}

TEST_F(EditedFile, ConstantValuesAsManyAsNames) {
  // One value fewer than names.
  expect_stage(run([](mdb::File& f) { f.sections[0].find(46)->ints.pop_back(); }), "USER CONSTANTS", " 1");
}

TEST_F(EditedFile, ArrayNamesWithoutDescriptors) {
  // Removing list 55 or list 60 both give ARRAYS Zerror 2.
  expect_stage(run([](mdb::File& f) { f.sections[0].remove(55); }), "ARRAYS", " 2");
}

TEST_F(EditedFile, ArrayNamesWithoutData) {
  expect_stage(run([](mdb::File& f) { f.sections[0].remove(60); }), "ARRAYS", " 2");
}

TEST_F(EditedFile, UnknownArrayTypeInTheMainModel) {
  // The first descriptor word set to 7, a type the loader refuses for the main model.
  expect_stage(run([](mdb::File& f) { f.sections[0].find(55)->ints[0] = 7; }), "ARRAYS", " 3");
}

TEST_F(EditedFile, DescriptorPositionBeyondTheDescriptors) {
  // Both 1000 and 0 fail, so a position must lie from 1 up to the end of the descriptors.
  expect_stage(run([](mdb::File& f) { f.sections[0].find(57)->ints[0] = 1000; }), "ARRAYS", " 3");
}

TEST_F(EditedFile, DescriptorPositionBeforeTheDescriptors) {
  expect_stage(run([](mdb::File& f) { f.sections[0].find(57)->ints[0] = 0; }), "ARRAYS", " 3");
}

TEST_F(EditedFile, DataStartBeyondTheData) {
  // The model holds 3 reals in RA and 2 + 2 in TB, 7 in all; a start of 8 falls past them.
  expect_stage(run([](mdb::File& f) {
                 f.sections[0].find(55)->ints[2] = 8; /* 7 reals in all */
               }),
               "ARRAYS", " 3");
}

// ints counts from 0, so ints[16] is word 17, the sixth word of the descriptor that starts at word
// 12.
TEST_F(EditedFile, TableTextCountBeyondTheDescriptors) {
  // The table's descriptor is the second: words 12 .. 22; word 6 its count.
  expect_stage(run([](mdb::File& f) { f.sections[0].find(55)->ints[16] = 1000; }), "TABLES", " 3");
}

TEST_F(EditedFile, TableTextBeyondTheTexts) {
  // ints[18] is word 19, the eighth word of the table's descriptor, set far past the texts.
  expect_stage(run([](mdb::File& f) { f.sections[0].find(55)->ints[18] = 10000; }), "TABLES", " 3");
}

// ints[15] is word 16, the fifth word of the table's descriptor; 8 lies past the 7 reals.
TEST_F(EditedFile, TableRealDataBeyondTheData) {
  expect_stage(run([](mdb::File& f) { f.sections[0].find(55)->ints[15] = 8; }), "TABLES", " 3");
}

TEST_F(EditedFile, IdCardListOfOtherLength) {
  // One word short of its length gives Zerror 1, as does a list of 2000 words in the next case.
  expect_stage(run([](mdb::File& f) { f.sections[0].find(66)->ints.pop_back(); }), "ID CARD INFO", " 1");
}

TEST_F(EditedFile, IdCardListLongerThanItsRoom) {
  expect_stage(run([](mdb::File& f) { f.sections[0].find(66)->ints.resize(2000, 0); }), "ID CARD INFO", " 1");
}

TEST_F(EditedFile, MainModelControlConstantsTooFew) {
  // One constant too few gives Zerror 1 and one too many Zerror 2, so the two are told apart.
  expect_stage(run([](mdb::File& f) { f.sections[0].find(68)->reals.pop_back(); }), "CONTROL CONSTANTS",
               " 1");
}

TEST_F(EditedFile, MainModelControlConstantsTooMany) {
  expect_stage(run([](mdb::File& f) { f.sections[0].find(68)->reals.push_back(0); }), "CONTROL CONSTANTS",
               " 2");
}

TEST_F(EditedFile, MergedNodeListWhoseFirstWordPassesIt) {
  // List 35's first word set to 100 or to 2, or the list emptied: all three give SKIP LIST 35
  // Zerror 1.
  expect_stage(run([](mdb::File& f) { f.sections[0].find(35)->ints[0] = 100; }), "SKIP LIST 35", " 1");
}

TEST_F(EditedFile, MergedNodeListWithoutATable) {
  expect_stage(run([](mdb::File& f) { f.sections[0].find(35)->ints[0] = 2; }), "SKIP LIST 35", " 1");
}

TEST_F(EditedFile, MergedNodeListThatIsEmpty) {
  expect_stage(run([](mdb::File& f) { f.sections[0].find(35)->ints.clear(); }), "SKIP LIST 35", " 1");
}

TEST_F(EditedFile, MergedNodeListWithoutItsBuffer) {
  // f[24] is FLAGS word 25, counting from 0; at 0 list 35 has no buffer, Zerror 2.
  expect_stage(run([](mdb::File&) {}, [](Flags& f) { f[24] = 0; }), "SKIP LIST 35", " 2");
}

TEST_F(EditedFile, MergedNodeListLongerThanItsBuffer) {
  // Two merges of main nodes with SUB nodes lengthen list 35 past the 2 words that word 25 allows.
  mdb::Submodel& sub = m.main().add_submodel("OTHER");
  sub.node(1);
  sub.node(2);
  m.merge({m.main(), 1}, {{sub, 1}});
  m.merge({m.main(), 2}, {{sub, 2}});
  // The generated program sized the buffer for a table of 2 words.
  const Box b = run([](mdb::File&) {}, [](Flags& f) { f[24] = 2; });
  expect_stage(b, "SKIP LIST 35", " 2");
}

TEST_F(EditedFile, MasterDirectoryThatIsNoTree) {
  // A fault in the master directory belongs to no submodel, so the message has an empty name and
  // submodel 0.
  const Box b = run([](mdb::File& f) { f.master[0].subtree = 2; });
  expect_box(b, load_error("", "  0", "Master/virtual directory", " 1"), "LOADB", 5);
}

// The marker record after a submodel's lists.
struct MarkerCase {
  // The first integer written into the replacement marker record.
  int first;
  // Zerror as printed, in a field of two characters.
  std::string zerror;
};
TNET_PRINT_CASE_AS(MarkerCase, first)

class MarkerChecks : public LoaderTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerChecks, NameTheFirstIntegerOfTheRecordFound) {
  mdb::Model m("MARK");
  fill(m.main());
  mdb::Encoded e = mdb::encode(m.file());
  const int r = e.find("s1 marker");
  ASSERT_GE(r, 0);
  e.records[static_cast<std::size_t>(r)] =
      mdb::RecordBuilder().i32(GetParam().first).i32(0).i32(16).i32(0).take();
  const Box b = fatal_bytes(mdb::frame(e.records), m.flags(), "MARK");
  expect_box(b, load_error("MARK", "  1", "MARKER BLOCK", GetParam().zerror), "LOADB", 5);
}

// Zerror is 7 for a first word of 7 and 5 for 0, while 245 does not fit two characters and prints
// as asterisks.
INSTANTIATE_TEST_SUITE_P(Loader, MarkerChecks,
                         ::testing::Values(MarkerCase{7, " 7"}, MarkerCase{0, " 5"}, MarkerCase{245, "**"}),
                         [](const ::testing::TestParamInfo<MarkerCase>& i) {
                           return "first" + std::to_string(i.param.first);
                         });

TEST_F(LoaderTest, FailureInTheThirdOfFiveSubmodelsNamesIt) {
  mdb::Model m("FIVE");
  // The main model is submodel 1 and SUB2 to SUB5 follow, so the spoil in submodel 3 must name
  // SUB3 and number 3.
  mdb::Submodel* s[5] = {&m.main(), nullptr, nullptr, nullptr, nullptr};
  for (int k = 1; k < 5; ++k) s[k] = &m.main().add_submodel("SUB" + std::to_string(k + 1));
  for (mdb::Submodel* x : s) x->node(1);
  const Box b = fatal_bytes(mdb::spoiled(m.file(), {"swap 3 2 3"}), m.flags(), "FIVE");
  expect_box(b, load_error("SUB3", "  3", "NODAL PROPERTIES", " 1"), "LOADB", 5);
}

TEST_F(LoaderTest, TrailingSectionShorterThanItsTable) {
  mdb::Model m("TRAIL");
  fill(m.main());
  m.main().add_submodel("NEXT").node(5);
  m.main().trailing(1, 30);  // five records
  mdb::File f = m.file();
  // One of the five trailing records dropped, leaving four: Zerror 5 with no stage name.
  f.sections[0].trailing.pop_back();
  const Box b = fatal(f, m.flags(), "TRAIL");
  expect_box(b, load_error("TRAIL", "  1", "", " 5"), "LOADB", 5);
}

TEST_F(LoaderTest, CseqTooShortForTheMergedNodeTable) {
  mdb::Model m("EMPTY");
  // FLAGS word 24 raised to 1 on a model with no entries added; the failure has no stage name and
  // Zerror 2.
  const Box b = fatal(m, [](Flags& f) { f[23] = 1; });
  expect_box(b, load_error("EMPTY", "  1", "", " 2"), "LOADB", 5);
}

// ---------------------------------------------------------------------------
// Fluid lists.

class FluidChecks : public LoaderTest {
 protected:
  // Fluid nodes 1 and 2 in the main model joined by a link, and an inter-model link from main node
  // 1 to node 3 of SUB; each case below upsets one list of these.
  FluidChecks() {
    mdb::Submodel& top = m.main();
    mdb::Submodel& sub = top.add_submodel("SUB");
    top.fnode(1);
    top.fnode(2);
    top.link(1, 2, 0.5);
    sub.fnode(3);
    top.link({top, 1}, {sub, 3}, 0.25);
  }
  void expect_stage(const std::function<void(mdb::File&)>& edit, const std::string& stage,
                    const std::function<void(Flags&)>& edit_flags = {}) {
    mdb::File f = m.file();
    edit(f);
    Flags flags = m.flags();
    if (edit_flags) edit_flags(flags);
    // Every fluid case ends in LOADB 5 with Zerror 1 for submodel 1.
    expect_box(fatal(f, flags, "FLUIDS"), load_error("FLUIDS", "  1", stage, " 1"), "LOADB", 5);
  }
  mdb::Model m{"FLUIDS"};
};

TEST_F(FluidChecks, LinkPairsOfOddCount) {
  // An extra integer makes list 219's pairs odd; FLAGS word 33 is raised by one along with it.
  expect_stage([](mdb::File& f) { f.sections[0].find(219)->ints.push_back(1); }, "FLUID CONDUCTORS",
               [](Flags& f) { f[32] += 1; });
}

TEST_F(FluidChecks, MassFlowsOfOtherCountThanLinks) {
  // List 222 emptied, so there are no mass flows for the links.
  expect_stage([](mdb::File& f) { f.sections[0].find(222)->reals.clear(); }, "FLUID CONDUCTORS");
}

TEST_F(FluidChecks, InterModelLinkValuesOfOtherCount) {
  // Lists 225 and 227 each get one real too many; reset_all runs before each load, since two loads
  // share this test.
  for (int list : {225, 227}) {
    SCOPED_TRACE(list);
    test::reset_all();
    expect_stage([list](mdb::File& f) { f.sections[0].find(list)->reals.push_back(1.0); },
                 "FLUID INTER-MODEL LINKS", [](Flags& f) { f[32] += 1; });
  }
}

TEST_F(FluidChecks, InterModelLinkLettersOfOtherCount) {
  expect_stage([](mdb::File& f) { f.sections[0].find(228)->texts.clear(); }, "FLUID INTER-MODEL LINKS");
}

TEST_F(FluidChecks, InterModelLinksBeyondTheLinkBlocks) {
  // The file is left as it is; setting only FLAGS word 33 to 1 is enough to fail the inter-model
  // links.
  expect_stage([](mdb::File&) {}, "FLUID INTER-MODEL LINKS", [](Flags& f) { f[32] = 1; });
}

TEST_F(FluidChecks, InterModelLinkItemsNotInFours) {
  // Dropping one integer of list 224 leaves a count that is not a multiple of four.
  expect_stage([](mdb::File& f) { f.sections[0].find(224)->ints.pop_back(); }, "FLUID INTER-MODEL LINKS");
}

// ---------------------------------------------------------------------------
// The loading area against DYSTOR.

// The smallest DYSTOR whose loading area holds its regions, from the
// FLAGS words.
long long loading_minimum(const Flags& f) {
  // k counts FLAGS words from 1. The control-name term is at least 205: 92 control names add 205,
  // while 300 would add 300.
  auto w = [&f](int k) -> long long { return f[static_cast<std::size_t>(k - 1)]; };
  return 11 + 6 * (w(flag::kThermalNodes) + w(flag::kFluidNodes)) + 2 * w(flag::kMergedTableLength) +
         3 * w(flag::kThermalNodes) + w(flag::kGL) + w(flag::kGF) + w(flag::kGR) + 6 + 5 * w(flag::kLinks) +
         std::max(205LL, w(flag::kControlNames));
}

std::string dystor_text(const std::string& action, long long n1) {
  // The suggested DYSTOR is N1 rounded up to the next multiple of 10000, always past it: 101234
  // gives 110000, and 100000 exactly also gives 110000.
  return "Insufficient dynamic storage@" + action + "@Need at least " + std::to_string(n1) +
         " storage locations.<NL>Set DYSTOR on the $EXECUTION line of the main model:<NL>   $EXECUTION, DYSTOR = " +
         std::to_string((n1 / 10000 + 1) * 10000) + "@Initialising model before solution";
}

TEST_F(LoaderTest, LoadingAreaTooSmallForItsRegions) {
  mdb::Model m("SMALL");
  fill(m.main());
  Flags f = m.flags();
  const long long need = loading_minimum(f);
  // f[27] is FLAGS word 28, the DYSTOR; one location below the minimum ends in LOADB 6.
  f[27] = static_cast<int>(need - 1);
  expect_box(fatal(m.file(), f, "SMALL"), dystor_text("Laying out the area for loading the model data", need),
             "LOADB", 6);
}

TEST_F(LoaderTest, LoadingAreaJustLargeEnoughLoads) {
  mdb::Model m("SMALL");
  fill(m.main());
  // The minimum itself loads with status 0, so the bound is exact.
  EXPECT_EQ(load(m, [](Flags& f) { f[27] = static_cast<int>(loading_minimum(f)); }), 0) << listing_.text();
}

// Two inter-model GL conductors of the main model: 10 words of link records,
// with DYSTOR at the least the layout takes; the parameter is the N1 wanted
// (0: what that layout gives).
class LinkStorage : public LoaderTest, public ::testing::WithParamInterface<long long> {};

TEST_P(LinkStorage, ExhaustedLinkRegionsAskForMoreDystor) {
  mdb::Model m("LINKS");
  mdb::Submodel& top = m.main();
  mdb::Submodel& sub = top.add_submodel("SUB");
  top.node(1);
  sub.node(1);
  sub.node(2);
  top.gl({top, 1}, {sub, 1}, 1.0);
  top.gl({top, 1}, {sub, 2}, 1.0);
  Flags f = m.flags();
  // FLAGS(flag::kControlNames) only sizes the ID card region here: it sets N1.
  const long long target = GetParam();
  // Word 17 at 92 is below 205, so the max in loading_minimum takes 205.
  f[16] = 92;
  const long long base = loading_minimum(f) + 10;  // N1 with the regions at their smallest
  // For a larger N1, word 17 goes above 205 by target - base, which grows the minimum by the same
  // amount, so base + 10 becomes target; with 100000, word 17 is 205 + 100000 - base.
  if (target > base) f[16] = static_cast<int>(205 + target - base);
  f[27] = static_cast<int>(loading_minimum(f));  // link regions end at word 12
  // N1 is base when the parameter is 0 or not larger than base.
  const long long n1 = std::max(base, target);
  expect_box(fatal(m.file(), f, "LINKS"), dystor_text("Reading node pairs for inter-model links", n1),
             "LOADI", 1);
}

// Parameter 0 keeps word 17 at 92; 100000 and 101234 both suggest DYSTOR 110000.
INSTANTIATE_TEST_SUITE_P(Loader, LinkStorage, ::testing::Values(0LL, 100000LL, 101234LL),
                         [](const ::testing::TestParamInfo<long long>& i) {
                           return "dystor" + std::to_string(i.param);
                         });

TEST_F(LoaderTest, InterModelNodePairsOfWrongCount) {
  mdb::Model m("PAIRS");
  mdb::Submodel& top = m.main();
  mdb::Submodel& sub = top.add_submodel("SUB");
  top.node(1);
  sub.node(1);
  top.gl({top, 1}, {sub, 1}, 1.0);
  top.gl({top, 1}, {sub, 1}, 2.0);
  mdb::File f = m.file();
  // Two conductors give list 30 eight integers, four each; dropping the last leaves seven.
  f.sections[0].find(30)->ints.pop_back();  // 7 integers for two conductors
  expect_box(fatal(f, m.flags(), "PAIRS"), load_error("PAIRS", "  1", "INTER-MODEL NODE PAIRS", " 1"),
             "LOADB", 5);
}

TEST_F(LoaderTest, InterModelConductorToAMissingNode) {
  mdb::Model m("PAIRS");
  mdb::Submodel& top = m.main();
  mdb::Submodel& sub = top.add_submodel("SUB");
  top.node(1);
  sub.node(1);
  // Node 9 does not exist in SUB; the box comes from SLKALL rather than LOADB, and only part of
  // its text is pinned.
  top.gl({top, 1}, {sub, 9}, 1.0);
  const Box b = fatal(m);
  EXPECT_EQ(b.routine, "SLKALL");
  EXPECT_EQ(b.number, 1);
  EXPECT_NE(b.text.find("UPDATE INTER-MODEL LINKS  Zerror =  1"), std::string::npos) << b.text;
}

}  // namespace
}  // namespace tnet
