// Model data files that are broken in ways that would load and leave the
// store wrong: each is refused with the loader's failure box (its stage and
// Zerror) and exit status 1, while the file it was made from loads.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "io/units.hpp"
#include "runfiles/files.hpp"
#include "store/layout.hpp"
#include "support/loader_fixture.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

using test::Box;
using test::Flags;
using test::load_error;
using test::LoaderTest;

// Two submodels with something in every list family the checks look at:
// conductors of every kind (GV with its derived GR pairs), user constants of
// every kind, an array and a table, fluid nodes and links (own and
// inter-model), an inter-model conductor, and two merged-node groups of
// which the first's master is a member of the second.
struct Rich {
  mdb::Model m{"RICH"};
  Rich() {
    mdb::Submodel& top = m.main();
    mdb::Submodel& sub = top.add_submodel("SUB");
    for (int n : {1, 2, 3}) top.node(n, {.T = double(n)});
    top.gl(1, 2, 1.0);
    top.gr(2, 3, 1.0);
    top.gf(1, 3, 1.0);
    top.gv(1, 3, 1.0);
    top.int_const("I1", 1);
    top.int_const("I2", 2);
    top.real_const("R1", 1.5);
    top.char_const("C1", "text");
    top.real_array("RA", {3}, {1, 2, 3});
    top.table1("TB", {0, 1}, {2, 3}, {"X"});
    top.fnode(101);
    top.fnode(102);
    top.link(101, 102, 0.5);
    sub.node(5);
    sub.node(6);
    sub.fnode(7);
    top.gl({top, 1}, {sub, 5}, 1.0);
    top.link({top, 101}, {sub, 7}, 0.25);
    m.merge({sub, 5}, {{sub, 6}});
    m.merge({top, 1}, {{sub, 5}});
  }
};

// One refusal: an edit of the file's lists (and of the program's FLAGS) and
// what the box names.
struct Refusal {
  const char* what;
  std::function<void(mdb::File&)> edit;
  std::function<void(Flags&)> edit_flags;
  const char* stage;
  const char* zerror;
  const char* submodel = "RICH";
  const char* index = "  1";
};

TNET_PRINT_CASE_AS(Refusal, what)

mdb::List& list(mdb::File& f, int s, int l) {
  mdb::List* x = f.sections[static_cast<std::size_t>(s - 1)].find(l);
  if (x == nullptr) throw std::invalid_argument("no list " + std::to_string(l));
  return *x;
}

// The descriptors of submodel 1: the real array's 11 words, then the
// table's.
constexpr int kArray = 0, kTable = 11;

void no_flags(Flags&) {}

const Refusal kRefusals[] = {
    // Conductor node pairs: two node numbers per conductor value of the kind.
    {"GlPairsShort", [](mdb::File& f) { list(f, 1, 69).ints.resize(0); }, no_flags, "LISTS 69-71", " 1"},
    {"GrPairsLong",
     [](mdb::File& f) {
       list(f, 1, 70).ints.insert(list(f, 1, 70).ints.end(), {1, 2});
     },
     [](Flags& w) { ++w[flag::kGR - 1]; }, "LISTS 69-71", " 1"},
    {"GfPairsAbsent", [](mdb::File& f) { f.sections[0].remove(71); }, no_flags, "LISTS 69-71", " 1"},
    {"GvDerivedGrValuesMissing",
     [](mdb::File& f) {
       list(f, 1, 15).reals.resize(1);  // the own GR value only, not the three derived from GV
       list(f, 1, 19).texts.resize(1);
     },
     no_flags, "LISTS 69-71", " 1"},
    // Array and table descriptors within their data.
    {"ArrayLastElementPastTheData", [](mdb::File& f) { list(f, 1, 55).ints[kArray + 1] = 8; }, no_flags,
     "ARRAYS", " 3"},
    {"ArrayRankZero", [](mdb::File& f) { list(f, 1, 55).ints[kArray + 3] = 0; }, no_flags, "ARRAYS", " 3"},
    {"ArrayRankFour", [](mdb::File& f) { list(f, 1, 55).ints[kArray + 3] = 4; }, no_flags, "ARRAYS", " 3"},
    {"ArrayDimensionsAboveTheSize", [](mdb::File& f) { list(f, 1, 55).ints[kArray + 4] = 4; }, no_flags,
     "ARRAYS", " 3"},
    {"TableStructurePastTheData", [](mdb::File& f) { list(f, 1, 55).ints[kTable + 1] = 7; }, no_flags,
     "TABLES", " 3"},
    {"TableValuesPastTheData", [](mdb::File& f) { list(f, 1, 55).ints[kTable + 3] = 5; }, no_flags, "TABLES",
     " 3"},
    {"TableRankFour", [](mdb::File& f) { list(f, 1, 55).ints[kTable + 5] = 4; }, no_flags, "TABLES", " 3"},
    // Character-constant positions.
    {"TextPositionNegative", [](mdb::File& f) { list(f, 1, 50).ints[0] = -7; }, no_flags, "USER CONSTANTS",
     " 3"},
    {"TextPositionPastTheRecords", [](mdb::File& f) { list(f, 1, 50).ints[0] = 1000000; }, no_flags,
     "USER CONSTANTS", " 3"},
    {"TextRunningPastTheRecords", [](mdb::File& f) { list(f, 1, 50).ints[0] = 133; }, no_flags,
     "USER CONSTANTS", " 3"},
    // Names in order, letters known.
    {"ConstantNamesDescending",
     [](mdb::File& f) { std::swap(list(f, 1, 45).texts[0], list(f, 1, 45).texts[1]); }, no_flags,
     "USER CONSTANTS", " 1"},
    {"NodeLetterUnknown", [](mdb::File& f) { list(f, 1, 13).texts[1] = "Q"; }, no_flags, "NODAL PROPERTIES",
     " 1"},
    {"NodeLetterCOfANodeNotMerged", [](mdb::File& f) { list(f, 1, 13).texts[1] = "C"; }, no_flags,
     "NODAL PROPERTIES", " 1"},
    {"ConductorLetterUnknown", [](mdb::File& f) { list(f, 1, 18).texts[0] = "X"; }, no_flags,
     "SIMPLE CONDUCTORS", " 1"},
    {"GvLetterUnknown", [](mdb::File& f) { list(f, 1, 21).texts[0] = "O"; }, no_flags, "SIMPLE CONDUCTORS",
     " 1"},
    {"InterModelConductorLetterUnknown", [](mdb::File& f) { list(f, 1, 26).texts[0] = "N"; }, no_flags,
     "INTER-MODEL COND FLAGS", " 1"},
    {"FluidLetterUnknown", [](mdb::File& f) { list(f, 1, 218).texts[0] = "D"; }, no_flags, "FLUID NODE PROPS",
     " 1"},
    {"LinkLetterUnknown", [](mdb::File& f) { list(f, 1, 223).texts[0] = "F"; }, no_flags, "FLUID CONDUCTORS",
     " 1"},
    {"InterModelLinkLetterUnknown", [](mdb::File& f) { list(f, 1, 228).texts[0] = " "; }, no_flags,
     "FLUID INTER-MODEL LINKS", " 1"},
    // A program generated for another model.
    {"ProgramWithAnotherNodeCount", [](mdb::File&) {}, [](Flags& w) { ++w[flag::kThermalNodes - 1]; },
     "MDB NOT MATCHING PROGRAM", " 1", "SUB", "  2"},
    {"ProgramWithAnotherLinkCount", [](mdb::File&) {}, [](Flags& w) { ++w[flag::kLinks - 1]; },
     "MDB NOT MATCHING PROGRAM", " 1", "SUB", "  2"},
    {"ProgramWithAnotherArrayCount", [](mdb::File&) {}, [](Flags& w) { ++w[flag::kArrays - 1]; },
     "MDB NOT MATCHING PROGRAM", " 1", "SUB", "  2"},
    // FCSEQ holds the main model's fluid sequences as built (14 words) but
    // not once its inter-model link is entered while they are relocated.
    {"FcseqFullWhileRelocating", [](mdb::File&) {}, [](Flags& w) { w[flag::kFcseqLength - 1] = 15; },
     "PCS STORAGE ERROR", "11"},
    // Merged-node groups: the group whose master is a member of the other
    // one written after it.
    {"MergedGroupsOutOfOrder",
     [](mdb::File& f) {
       auto& v = list(f, 1, 35).ints;  // 4 words, then two groups of three pairs
       std::swap_ranges(v.begin() + 4, v.begin() + 10, v.begin() + 10);
     },
     no_flags, "", " 1", "SUB", "  2"},
};

class Refusals : public LoaderTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, EndTheLoadWithTheirStage) {
  const Refusal& c = GetParam();
  Rich r;
  mdb::File f = r.m.file();
  c.edit(f);
  Flags flags = r.m.flags();
  c.edit_flags(flags);
  const Box b = fatal(f, flags, "RICH");
  EXPECT_EQ(b.severity, "FATAL ERROR");
  EXPECT_EQ(test::flat(b.text), test::flat(load_error(c.submodel, c.index, c.stage, c.zerror)));
  EXPECT_EQ(b.routine, "LOADB");
  EXPECT_EQ(b.number, 5);
}

INSTANTIATE_TEST_SUITE_P(Loader, Refusals, ::testing::ValuesIn(kRefusals), test::NameBy<&Refusal::what>{});

// The file the refusals are made from loads, and it holds what they spoil.
TEST_F(LoaderTest, TheRichFileLoads) {
  Rich r;
  EXPECT_TRUE(r.m.problems().empty());
  ASSERT_EQ(load(r.m), 0) << listing_.text();
  const ModelStore& s = store();
  EXPECT_EQ(s.UCPT(1), 1);
  EXPECT_EQ(s.STATUS(2), 'D');
  EXPECT_EQ(s.STATUS(4), 'C');  // SUB:5, a member
  EXPECT_EQ(s.CSEQ(s.FLAGS(flag::kCseqLength) - s.FLAGS(flag::kMergedTableLength) + 2), 2);  // two groups
}

// A member that the file already gives the letter "C" loads.
TEST_F(LoaderTest, MergedNodeLetterInTheFileLoads) {
  Rich r;
  mdb::File f = r.m.file();
  list(f, 2, 13).texts[1] = "C";  // SUB:6, a member
  EXPECT_EQ(load_bytes(mdb::encode(f).bytes(), r.m.flags(), "RICH"), 0) << listing_.text();
}

// The writer reports the files the loader refuses for their order.
TEST(MdbWriterProblems, LinkEndInAnEarlierSubmodelAndMergedGroupsOutOfOrder) {
  mdb::Model m("ORDER");
  mdb::Submodel& top = m.main();
  mdb::Submodel& sub = top.add_submodel("SUB");
  for (int n : {1, 2}) top.node(n);
  top.fnode(101);
  sub.fnode(7);
  sub.link({top, 101}, {sub, 7}, 0.5);  // held by the later submodel
  m.merge({top, 1}, {{top, 2}});
  m.merge({top, 2}, {});  // a master after the group it is a member of
  const auto p = m.problems();
  ASSERT_EQ(p.size(), 2u) << (p.empty() ? "" : p[0]);
  EXPECT_NE(p[0].find("link 101-7 has an end in an earlier submodel"), std::string::npos) << p[0];
  EXPECT_NE(p[1].find("merged master 2 stands after the group it is a member of"), std::string::npos) << p[1];
}

// The model data file and the parameters file are opened for reading only:
// a write to either unit fails, the file stays as it was.
TEST_F(LoaderTest, InputFilesAreOpenedForReadingOnly) {
  Rich r;
  r.m.write("RICH.MDB");
  int ierr = -1;
  SOPEXT("RICH", 10, ierr);
  ASSERT_EQ(ierr, 0);
  const unsigned char byte[1] = {0};
  EXPECT_EQ(io::write_bytes(10, byte), io::kReadOnly);
  SCLFIL("KEEP", 10, ierr);
  std::ofstream("RICH.PAR") << "$PARAMETERS\n";
  SOPSQ("RICH.PAR", "FORMATTED", "OLD", 3, ierr, true);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(io::write(3, "more"), io::kReadOnly);
  SCLFIL("KEEP", 3, ierr);
  EXPECT_EQ(test::read_file("RICH.PAR"), "$PARAMETERS\n");
}

}  // namespace
}  // namespace tnet
