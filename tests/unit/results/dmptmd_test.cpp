// DMPTMD's files and solutions, the per-case file and PARWRT, on TMDMOD
// loaded in-process; files read back through HDF5's own API.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "diagnostics/messages.hpp"
#include "results/results.hpp"
#include "results/tmd_writer.hpp"
#include "store/run_state.hpp"
#include "support/messages.hpp"
#include "support/param_names.hpp"
#include "tmd_fixture.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;
using test::H5Reader;
using test::kData;
using test::kSet;

class Dmptmd : public test::TmdTest {
 protected:
  void write_at(double time, std::string_view nodes = " ", std::string_view entities = "NODES, CONDUCTORS",
                std::string_view base = " ") {
    cc::TIMEN() = time;
    DMPTMD(nodes, entities, 1, base);
  }
  static void close_all() { results::TmdThermalModelDataFile::tmdcloseall(); }
  // New node temperatures and conductances, so that two writes differ.
  static void change_temperatures() {
    ModelStore& s = store();
    for (int n = 1; n <= s.FLAGS(flag::kThermalNodes); ++n) s.TEMP(n) += n;
    for (int f = 1; f <= s.FLAGS(flag::kFluidNodes); ++f) s.FTEMP(f) += f;
    for (int c = 1; c <= s.FLAGS(flag::kGL); ++c) s.GLIN(c) *= 2.0;
    for (int c = 1; c <= s.FLAGS(flag::kGF); ++c) s.GFLO(c) *= 3.0;
  }
  static std::vector<double> times(const std::string& file) {
    H5Reader r(file);
    return r.reals(kData + "times");
  }
};

TEST_F(Dmptmd, WritesAppendToTheFileOfTheCurrentSubmodel) {
  load();
  for (double t : {0.0, 10.0, 20.0}) write_at(t);
  close_all();
  H5Reader r("TMDMOD.TMD");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.attribute(kData, "Description"), test::text_padded("Solution number 1", 100));
  EXPECT_EQ(r.reals(kData + "times"), (std::vector<double>{0.0, 10.0, 20.0}));
  EXPECT_EQ(r.shape(kData + "thermalNodesRealData"), (std::vector<hsize_t>{3, 8, 18}));
  EXPECT_EQ(r.shape(kData + "conductorDataGL"), (std::vector<hsize_t>{3, 6, 2}));
  EXPECT_TRUE(boxes().empty()) << listing_.text();
}

// The conductor walk borrows its scratch from WORKI; without room there it
// takes the heap, and the tables and values are the same.
TEST_F(Dmptmd, ConductorTablesDoNotDependOnTheRoomLeftOnWORKI) {
  load();
  ModelStore& s = store();
  write_at(0, " ", "NODES, CONDUCTORS", "ROOM");
  const int top = s.FLAGS(flag::kWorkiTop);
  s.FLAGS(flag::kWorkiTop) = s.FLAGS(flag::kDystor) + 1;
  write_at(0, " ", "NODES, CONDUCTORS", "FULL");
  EXPECT_EQ(s.FLAGS(flag::kWorkiTop), s.FLAGS(flag::kDystor) + 1);
  s.FLAGS(flag::kWorkiTop) = top;
  close_all();
  H5Reader room("ROOM.TMD"), full("FULL.TMD");
  for (const char* kind : {"GL", "GR", "GF", "M_GP"}) {
    EXPECT_FALSE(room.ints(kSet + "conductors" + kind).empty()) << kind;
    EXPECT_EQ(room.ints(kSet + "conductors" + kind), full.ints(kSet + "conductors" + kind)) << kind;
  }
  for (const char* kind : {"GL", "GR", "GF", "M", "GP"})
    EXPECT_EQ(room.reals(kData + "conductorData" + kind), full.reals(kData + "conductorData" + kind)) << kind;
  EXPECT_TRUE(boxes().empty()) << listing_.text();
}

// Output times in turn, and the files with the times each holds.
struct SolutionCase {
  const char* name;
  std::vector<double> times;
  std::vector<std::pair<std::string, std::vector<double>>> files;
};
TNET_PRINT_CASE_AS(SolutionCase, name)

class DmptmdSolutions : public Dmptmd, public ::testing::WithParamInterface<SolutionCase> {};

TEST_P(DmptmdSolutions, BeginWhenTheTimeDoesNotAdvance) {
  load();
  for (double t : GetParam().times) write_at(t);
  close_all();
  for (const auto& [file, expected] : GetParam().files) {
    ASSERT_TRUE(fs::exists(file)) << file;
    const auto got = times(file);
    ASSERT_EQ(got.size(), expected.size()) << file;
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(got[i] == expected[i] || (std::isnan(got[i]) && std::isnan(expected[i])))
          << file << " " << i;
  }
  EXPECT_FALSE(fs::exists("TMDMOD.TMD" + std::to_string(GetParam().files.size() + 1)));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Times, DmptmdSolutions,
    ::testing::Values(
        SolutionCase{"SameTime", {0, 10, 10}, {{"TMDMOD.TMD", {0, 10}}, {"TMDMOD.TMD2", {10}}}},
        SolutionCase{"EarlierTime",
                     {0, 10, 5, 0},
                     {{"TMDMOD.TMD", {0, 10}}, {"TMDMOD.TMD2", {5}}, {"TMDMOD.TMD3", {0}}}},
        // An undefined time continues the solution; a defined
        // one after it begins a new one.
        SolutionCase{"UndefinedTime", {0, kNaN, 0}, {{"TMDMOD.TMD", {0, kNaN}}, {"TMDMOD.TMD2", {0}}}},
        // A steady state output before TIMEN was set, then a
        // transient from 0: the transient is a solution of its own.
        SolutionCase{
            "UndefinedThenTransient", {kNaN, 0, 100}, {{"TMDMOD.TMD", {kNaN}}, {"TMDMOD.TMD2", {0, 100}}}}),
    [](const auto& p) { return std::string(p.param.name); });

// Blocks that never set MODEL (0), or set it beyond the submodels: a blank
// base name names the file after the main model, and one WARNING in the run
// says so, however many outputs follow; a base name of its own is written
// under its name without a word. No file is named after a message.
TEST_F(Dmptmd, ModelNamingNoSubmodelWritesTheMainModelsFileWithOneWarning) {
  for (const int model : {0, 4, -1}) {
    SCOPED_TRACE(model);
    test::reset_all();
    const std::size_t mark = listing_.lines().size();
    load();
    cc::MODEL() = model;
    for (double t : {0.0, 10.0, 20.0}) write_at(t);
    write_at(0.0, " ", "CONSTANTS", "OWN");
    close_all();
    EXPECT_EQ(times("TMDMOD.TMD"), (std::vector<double>{0.0, 10.0, 20.0}));
    EXPECT_EQ(times("OWN.TMD"), (std::vector<double>{0.0}));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().extension() != ".MDB") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"OWN.TMD", "TMDMOD.TMD"}));
    const auto lines = listing_.lines();
    const auto b = test::boxes_in({lines.begin() + static_cast<std::ptrdiff_t>(mark), lines.end()});
    ASSERT_EQ(b.size(), 1u) << listing_.text();
    EXPECT_EQ(b[0].severity, "WARNING");
    EXPECT_EQ(b[0].routine, "DmptmdReal");
    EXPECT_EQ(b[0].number, 8);
    EXPECT_EQ(
        test::flat(b[0].text),
        test::flat("Control constant MODEL not set@Writing TMD output@MODEL is " + std::to_string(model) +
                   ", which names no submodel: the file is named after the main model, TMDMOD.TMD. Set "
                   "MODEL in every block (1: the main model)@DMPTMD called in TMDMOD"));
    for (const std::string& name : names) fs::remove(name);
  }
}

TEST_F(Dmptmd, TheSecondSolutionIsDescribedAsNumberTwo) {
  load();
  write_at(0);
  write_at(0);
  close_all();
  H5Reader r("TMDMOD.TMD2");
  EXPECT_EQ(r.attribute(kData, "Description"), test::text_padded("Solution number 2", 100));
}

TEST_F(Dmptmd, BaseNamesDifferingInCaseOrLeadingBlanksAreTwoFiles) {
  load();
  write_at(0, " ", "CONSTANTS", "b");
  write_at(0, " ", "CONSTANTS", "B");
  write_at(0, " ", "CONSTANTS", " B");
  close_all();
  for (const char* f : {"b.TMD", "B.TMD", " B.TMD"}) EXPECT_EQ(times(f).size(), 1u) << f;
  EXPECT_FALSE(fs::exists("B.TMD2"));
}

TEST_F(Dmptmd, AHundredthBaseNameIsRefusedAtEveryCall) {
  load();
  for (int i = 1; i <= 99; ++i) write_at(0, " ", "CONSTANTS", "N" + std::to_string(i));
  write_at(1, " ", "CONSTANTS", "N100");
  write_at(1, " ", "CONSTANTS", "N1");
  write_at(2, " ", "CONSTANTS", "N100");
  close_all();
  EXPECT_FALSE(fs::exists("N100.TMD"));
  EXPECT_EQ(times("N1.TMD"), (std::vector<double>{0, 1}));
  EXPECT_EQ(times("N99.TMD"), (std::vector<double>{0}));
  const auto b = boxes();
  ASSERT_EQ(b.size(), 2u) << listing_.text();
  for (const auto& box : b) {
    EXPECT_EQ(box.severity, "FAILURE");
    EXPECT_EQ(box.routine, "DmptmdReal");
    EXPECT_EQ(box.number, 2);
    EXPECT_EQ(
        test::flat(box.text),
        test::flat(
            "Too many file basenames@Preparing to write TMD file@Maximum number of TMD file basenames is 99.Request denied: N100@DMPTMD called in TMDMOD"));
  }
}

// What a file holds for an entity string (plain model: no user defined
// entities).
TEST_F(Dmptmd, TemperaturesAloneGiveOneNameInEachList) {
  load(true);
  write_at(0, " ", "NODES(T)");
  close_all();
  H5Reader r("TMDMOD.TMD");
  EXPECT_EQ(r.texts(kSet + "thermalNodesRealAttributes"),
            std::vector<std::string>{test::text_padded("Temperature", 27)});
  EXPECT_EQ(r.texts(kSet + "thermalNodesStringAttributes"),
            std::vector<std::string>{test::text_padded("Type", 27)});
  EXPECT_FALSE(r.has(kSet + "thermalNodesIntegerAttributes"));
  EXPECT_FALSE(r.has(kData + "thermalNodesIntegerData"));
  EXPECT_FALSE(r.has(kSet + "conductorsGL"));
}

// A label selection is matched as the caller passed it.
TEST_F(Dmptmd, NodesSelectedByLabel) {
  load();
  write_at(0, "panel", "NODES(T)", "LAB");
  close_all();
  H5Reader r("LAB.TMD");
  EXPECT_EQ(r.ints(kSet + "thermalNodes"), (std::vector<int>{10, 2, 11, 2}));
  EXPECT_FALSE(r.has(kSet + "fluidNodes"));
}

TEST_F(Dmptmd, TheNodesFlagZeroGivesTheAttributesModelsAndTimesOnly) {
  load();
  write_at(0, " ", "CONDUCTORS");
  close_all();
  H5Reader r("TMDMOD.TMD");
  std::vector<std::string> names;
  H5Literate_by_name(
      r.id(), "/AnalysisSet1", H5_INDEX_NAME, H5_ITER_INC, nullptr,
      [](hid_t, const char* name, const H5L_info_t*, void* out) -> herr_t {
        static_cast<std::vector<std::string>*>(out)->push_back(name);
        return 0;
      },
      &names, H5P_DEFAULT);
  EXPECT_EQ(names, (std::vector<std::string>{"DataGroup1", "models"}));
  EXPECT_EQ(r.shape(kData + "times"), std::vector<hsize_t>{1});
  EXPECT_EQ(r.attribute("/", "FileVersion"), "01.00");
  EXPECT_EQ(r.attribute(kData, "KORVEL_version"), "10.4.3              ");
}

// A later call under the same name with other arguments writes with the
// selections of the file's creation: the shapes stay consistent.
TEST_F(Dmptmd, AnotherSelectionUnderTheSameNameKeepsTheFileConsistent) {
  load();
  write_at(0);
  const double t1 = store().TEMP(1);
  store().TEMP(1) = t1 + 1.0;
  write_at(10, "#1", "NODES(T)");
  close_all();
  H5Reader r("TMDMOD.TMD");
  EXPECT_EQ(r.shape(kData + "thermalNodesRealData"), (std::vector<hsize_t>{2, 8, 18}));
  EXPECT_EQ(r.shape(kData + "conductorDataGL"), (std::vector<hsize_t>{2, 6, 2}));
  EXPECT_EQ(r.shape(kData + "fluidNodesRealData"), (std::vector<hsize_t>{2, 3, 23}));
  const auto data = r.reals(kData + "thermalNodesRealData");
  EXPECT_EQ(data[0], t1);
  EXPECT_EQ(data[8 * 18], t1 + 1.0);
}

TEST_F(Dmptmd, ClosingEveryIndexLeavesNoObjectOpen) {
  load();
  write_at(0);
  write_at(0, " ", "NODES", "OTHER");
  write_at(5);
  close_all();
  EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), 0);
}

// The name is looked at again just before the rename: what came to stand
// there since the creation and is no regular file (a FIFO here) refuses the
// rename and says what it is; the FIFO stays, and closing the file removes
// its temporary file.
TEST_F(Dmptmd, ANameThatIsNoLongerAFileRefusesTheRename) {
  namespace file = results::TmdThermalModelDataFile;
  load();
  const std::string temporary = "NEW.TMD." + std::to_string(::getpid()) + ".new";
  int status = 0;
  file::tmdcreatefile("NEW.TMD", 7, status);
  ASSERT_EQ(status, 0) << file::refusal(7);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temporary)));
  ASSERT_EQ(mkfifo("NEW.TMD", 0600), 0);
  EXPECT_EQ(file::publish_file(7), file::Publish::Failed);
  EXPECT_EQ(file::refusal(7), " (a FIFO, not a regular file)");
  file::tmdclosefile(7, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::is_fifo("NEW.TMD"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
}

// What stands at the temporary name before a creation: a file that an
// earlier process of the same id left (a regular file of this user that
// no process holds) is removed and the new file made there; anything else
// (a file of another user, a file another open holds locked, a link) is
// not the run's to remove: the creation is refused, and it stays as it was,
// a link's target unwritten.
struct AtTheTemporaryName {
  const char* name;
  const char* entry;  // "file", "held" (locked by another open), "foreign" (another user's), "link"
  bool created;
};
TNET_PRINT_CASE_AS(AtTheTemporaryName, name)

class TemporaryNames : public Dmptmd, public ::testing::WithParamInterface<AtTheTemporaryName> {};

TEST_P(TemporaryNames, AreClearedOnlyOfTheRunsOwnLeftovers) {
  namespace file = results::TmdThermalModelDataFile;
  const AtTheTemporaryName& c = GetParam();
  const std::string entry = c.entry;
  if (entry == "foreign" && geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to make";
  load();
  const std::string bytes = "not the run's\n";
  const std::string temporary = "NEW.TMD." + std::to_string(::getpid()) + ".new";
  std::ofstream("outside.txt") << bytes;
  if (entry == "link")
    fs::create_symlink("outside.txt", temporary);
  else
    std::ofstream(temporary) << bytes;
  if (entry == "foreign") {
    ASSERT_EQ(::chown(temporary.c_str(), 65534, 65534), 0);
  }
  const int holder = entry == "held" ? ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  if (holder >= 0) {
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  }
  int status = 0;
  file::tmdcreatefile("NEW.TMD", 7, status);
  if (holder >= 0) ::close(holder);
  EXPECT_EQ(test::read_file("outside.txt"), bytes);
  if (c.created) {
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temporary)));
    EXPECT_NE(test::read_file(temporary), bytes);
  } else {
    EXPECT_EQ(status, -1);
    EXPECT_EQ(file::refusal(7), " (another file stands at its temporary name)");
    if (entry == "link") {
      EXPECT_EQ(fs::read_symlink(temporary), "outside.txt");
    } else {
      EXPECT_EQ(test::read_file(temporary), bytes);
    }
  }
  file::tmdclosefile(7, status);
  EXPECT_EQ(fs::exists(fs::symlink_status(temporary)), !c.created);
}

INSTANTIATE_TEST_SUITE_P(Entries, TemporaryNames,
                         ::testing::Values(AtTheTemporaryName{"ALeftover", "file", true},
                                           AtTheTemporaryName{"AFileInUse", "held", false},
                                           AtTheTemporaryName{"AFileOfAnotherUser", "foreign", false},
                                           AtTheTemporaryName{"ALink", "link", false}),
                         test::NameBy<&AtTheTemporaryName::name>{});

// The newest format, which the single-writer mode needs: every dataset
// indexed by output time has the extensible array index of that format.
TEST_F(Dmptmd, EveryDatasetIndexedByOutputHasTheExtensibleArrayIndex) {
  load();
  write_at(0);
  close_all();
  H5Reader r("TMDMOD.TMD");
  std::vector<std::string> paths;
  H5Ovisit(
      r.id(), H5_INDEX_NAME, H5_ITER_INC,
      [](hid_t, const char* name, const H5O_info_t* info, void* out) -> herr_t {
        if (info->type == H5O_TYPE_DATASET) static_cast<std::vector<std::string>*>(out)->push_back(name);
        return 0;
      },
      &paths);
  EXPECT_EQ(paths.size(), 25u);
  int by_output = 0;
  for (const std::string& p : paths) {
    const hid_t d = H5Dopen2(r.id(), p.c_str(), H5P_DEFAULT);
    const hid_t space = H5Dget_space(d);
    hsize_t dims[3] = {0, 0, 0}, maxdims[3] = {0, 0, 0};
    H5Sget_simple_extent_dims(space, dims, maxdims);
    H5Sclose(space);
    if (maxdims[0] == H5S_UNLIMITED) {
      ++by_output;
      H5D_chunk_index_t index{};
      EXPECT_GE(H5Dget_chunk_index_type(d, &index), 0);
      EXPECT_EQ(index, H5D_CHUNK_IDX_EARRAY) << p;
    }
    H5Dclose(d);
  }
  EXPECT_GT(by_output, 0);
}

// After every write the file on disk is whole: a copy taken while the file
// is still open reads with every output time written so far, the same
// values as the file once closed.
TEST_F(Dmptmd, AfterEveryWriteTheFileOnDiskReadsWhole) {
  load();
  write_at(0);
  fs::copy_file("TMDMOD.TMD", "ONE.TMD");
  change_temperatures();
  write_at(10);
  fs::copy_file("TMDMOD.TMD", "TWO.TMD");
  close_all();
  H5Reader one("ONE.TMD"), two("TWO.TMD"), closed("TMDMOD.TMD");
  ASSERT_TRUE(one.ok() && two.ok() && closed.ok());
  EXPECT_EQ(one.reals(kData + "times"), std::vector<double>{0});
  EXPECT_EQ(two.reals(kData + "times"), (std::vector<double>{0, 10}));
  for (const char* d : {"thermalNodesRealData", "fluidNodesRealData", "conductorDataGL", "conductorDataGF"}) {
    SCOPED_TRACE(d);
    const auto all = closed.reals(kData + d);
    EXPECT_EQ(two.reals(kData + d), all);
    const auto first = one.reals(kData + d);
    ASSERT_EQ(first.size() * 2, all.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), all.begin()));
    EXPECT_NE(first, std::vector<double>(all.begin() + static_cast<std::ptrdiff_t>(first.size()), all.end()));
  }
  EXPECT_EQ(two.texts(kData + "thermalNodesStringData"), closed.texts(kData + "thermalNodesStringData"));
}

// The per-case file: index 100, every node, one file per case.
class PerCase : public Dmptmd {
 protected:
  void start_case(int icase, std::string_view base, std::string_view title) {
    run_state().par.ICASE = icase;
    run_state().par.CASEBASE = base;
    cc::PARNAM() = title;
  }
  void output(double time, std::string_view block = "OUTPUTS") {
    cc::TIMEN() = time;
    PARWRT(block);
  }
  void ask_for_tmd(std::string_view entities = "NODES(T)") {
    run_state().par.ITMD = 1;
    run_state().par.TMDENT = entities;
  }
};

TEST_F(PerCase, EachCaseWritesItsFileAndATimeRestartNumbersTheNext) {
  load();
  ask_for_tmd();
  start_case(0, "TMDMOD_PAR0000_ORIGINAL", "ORIGINAL");
  output(0);
  output(10);
  start_case(1, "TMDMOD_PAR0001", "");
  output(0);
  output(0);  // the same time again: the case's second file
  start_case(3, "TMDMOD_PAR0003_HOT", "HOT");
  output(0);
  close_all();
  EXPECT_EQ(times("TMDMOD_PAR0000_ORIGINAL.TMD"), (std::vector<double>{0, 10}));
  EXPECT_EQ(times("TMDMOD_PAR0001.TMD"), (std::vector<double>{0}));
  EXPECT_EQ(times("TMDMOD_PAR0001.TMD2"), (std::vector<double>{0}));
  EXPECT_FALSE(fs::exists("TMDMOD_PAR0000_ORIGINAL.TMD2"));
  H5Reader r("TMDMOD_PAR0003_HOT.TMD");
  EXPECT_EQ(r.attribute(kData, "Description"), test::text_padded("Parameter case 3 HOT", 100));
  // Every node of the model, nodes of status X included.
  EXPECT_EQ(r.shape(kSet + "thermalNodes"), (std::vector<hsize_t>{8, 2}));
  EXPECT_EQ(r.shape(kSet + "fluidNodes"), (std::vector<hsize_t>{3, 2}));
}

// A per-case file that cannot be made (its folder missing, no HDF5 call
// failed), and one whose datasets cannot (the empty real name list of
// NODES(L) without user defined entities, HDF5's status given), end the
// run with ParTmdBase's FATAL message naming the file, why and the case.
struct CaseFailure {
  const char* name;
  bool plain;
  const char* base;
  const char* entities;
  int number;
  const char* problem;
  const char* after_name;  // why, after the file's name
  const char* info;        // the third field
};
TNET_PRINT_CASE_AS(CaseFailure, name)

class PerCaseFailures : public PerCase, public ::testing::WithParamInterface<CaseFailure> {};

TEST_P(PerCaseFailures, EndTheRunWithTheirMessage) {
  const CaseFailure& c = GetParam();
  load(c.plain);
  ask_for_tmd(c.entities);
  start_case(3, c.base, "HOT");
  const test::Message m = test::expect_fatal([&] { output(0); }).fatal();
  EXPECT_EQ(m.number, c.number);
  EXPECT_EQ(m.routine, "ParTmdBase");
  EXPECT_EQ(m.text, std::string(c.problem) + c.base + ".TMD" + c.after_name +
                        "@Writing thermal model data (TMD) for parameter case@" + c.info +
                        "@Running parameter case 3: " + test::text_padded("HOT", 24));
}

INSTANTIATE_TEST_SUITE_P(Messages, PerCaseFailures,
                         ::testing::Values(CaseFailure{"Open", false, "missing-dir/CASE", "NODES(T)", 2,
                                                       "Failed to open file ", " (no such folder)", ""},
                                           CaseFailure{"Datasets", true, "CASE", "NODES(L)", 3,
                                                       "Failed writing to file ", "",
                                                       "HDF error -1        "}),
                         [](const auto& p) { return std::string(p.param.name); });

// A new file that cannot take its name ends the run with its driver's
// FATAL message; what stood under the name stays as it was, and the new
// file's temporary file is gone. In use: another process holds the existing
// file's exclusive lock, as HDF5 holds a file it writes: the message names
// the folder in its first field. Refused: a folder stands under the name,
// which the message says. The run folder's name holds "@" and "<NL>": the
// message quotes it (and the file's name) as one value. Either keeps the
// fields of the creation failure, the context last.
struct Replacement {
  const char* name;
  bool per_case;
  bool folder;  // a folder under the name, else a file held locked
  int number;
  std::string head;  // the text's first line; "<folder>" stands for the run folder
};
TNET_PRINT_CASE_AS(Replacement, name)

class Replacements : public PerCase, public ::testing::WithParamInterface<Replacement> {};

TEST_P(Replacements, EndTheRunAndLeaveTheOldFile) {
  const Replacement& c = GetParam();
  const fs::path folder = fs::current_path() / "run@folder<NL>";
  fs::create_directory(folder);
  fs::current_path(folder);
  load();
  const std::string file = c.per_case ? "CASE.TMD" : "TMDMOD.TMD";
  int held = -1;
  if (c.folder) {
    fs::create_directory(file);
  } else {
    std::ofstream(file) << "the other process's file\n";
    held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  }
  const test::Message m = test::expect_fatal([&] {
                            if (c.per_case) {
                              ask_for_tmd();
                              start_case(3, "CASE", "HOT");
                              output(0);
                            } else {
                              write_at(0);
                            }
                          }).fatal();
  if (held >= 0) ::close(held);
  std::string head = c.head;
  if (const auto at = head.find("<folder>"); at != std::string::npos)
    head.replace(at, 8, message_value(fs::current_path().string()));
  // No HDF5 call failed: no "HDF error" line (an empty third field).
  const std::string tail = c.per_case ? "@Writing thermal model data (TMD) for parameter case@"
                                        "@Running parameter case 3: HOT"
                                      : "@Writing TMD output@@DMPTMD called in TMDMOD";
  EXPECT_EQ(m.number, c.number);
  EXPECT_EQ(m.routine, c.per_case ? "ParTmdBase" : "DmptmdReal");
  EXPECT_EQ(m.trimmed(), head + tail);
  if (c.folder)
    EXPECT_TRUE(fs::is_directory(file) && fs::is_empty(file));
  else
    EXPECT_EQ(test::read_file(file), "the other process's file\n");
  for (const auto& e : fs::directory_iterator(".")) EXPECT_NE(e.path().extension(), ".new") << e.path();
  EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Replacements,
    ::testing::Values(Replacement{"InUse", false, false, 7,
                                  "Results file TMDMOD.TMD is in use by another process, in <folder>"},
                      Replacement{"FolderInTheWay", false, true, 4,
                                  "Failed to open file TMDMOD.TMD (a directory, not a regular file)"},
                      Replacement{"PerCaseInUse", true, false, 5,
                                  "Results file CASE.TMD is in use by another process, in <folder>"},
                      Replacement{"PerCaseFolderInTheWay", true, true, 2,
                                  "Failed to open file CASE.TMD (a directory, not a regular file)"}),
    test::NameBy<&Replacement::name>{});

// The run end lets every TMD file still claimed go (DMPTMD's under two base
// names, the per-case file). HDF5 has every file closed between output
// times (each output closes its file, a failure there ends the run at
// once), so nothing can fail there: the run ends normally, nothing of HDF5
// stays open, every file reads with its output times, and no file is held
// locked any longer.
TEST_F(PerCase, TheRunEndLetsEveryFileGo) {
  load();
  write_at(0);
  write_at(0, " ", "NODES", "OTHER");
  ask_for_tmd();
  start_case(3, "CASE", "HOT");
  output(0);
  write_at(10);
  const test::RunEnd end = test::run_end(SUCCES);
  EXPECT_EQ(end.status, 0);
  EXPECT_TRUE(end.messages.empty());
  EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), 0);
  const struct {
    const char* file;
    std::vector<double> times;
  } files[] = {{"TMDMOD.TMD", {0, 10}}, {"OTHER.TMD", {0}}, {"CASE.TMD", {0}}};
  for (const auto& f : files) {
    EXPECT_EQ(times(f.file), f.times) << f.file;
    const int fd = ::open(f.file, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << f.file;
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << f.file;
    ::close(fd);
  }
}

// A long run: every output reopens its file and closes what it opened, so
// that 300 outputs leave as many HDF5 ids of the file's objects and as many
// open descriptors as one, and the file holds all of them.
TEST_F(Dmptmd, HundredsOfOutputsLeaveNoIdNorDescriptorBehind) {
  load();
  const auto held = [] {
    std::vector<long> counts;
    for (const unsigned kind : {H5F_OBJ_FILE, H5F_OBJ_DATASET, H5F_OBJ_GROUP, H5F_OBJ_DATATYPE, H5F_OBJ_ATTR})
      counts.push_back(static_cast<long>(H5Fget_obj_count(H5F_OBJ_ALL, kind)));
    counts.push_back(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
    return counts;
  };
  write_at(0);
  const std::vector<long> after_one = held();
  constexpr int kOutputs = 300;
  for (int k = 1; k < kOutputs; ++k) write_at(k);
  EXPECT_EQ(held(), after_one);
  close_all();
  EXPECT_EQ(times("TMDMOD.TMD").size(), static_cast<std::size_t>(kOutputs));
}

// A umask that leaves the owner without the write bit: the file the run
// writes has the owner's read and write bits while it is written (a user
// who is not root needs them for every reopen) and gets the umask's mode
// when it is closed, holding every output time.
TEST_F(Dmptmd, AUmaskWithoutTheOwnersWriteBitGivesItsModeAtTheClose) {
  load();
  struct stat st {};
  const mode_t umask_before = ::umask(0222);
  write_at(0);
  const int seen = ::stat("TMDMOD.TMD", &st);
  write_at(10);
  close_all();
  ::umask(umask_before);
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ASSERT_EQ(::stat("TMDMOD.TMD", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(times("TMDMOD.TMD"), (std::vector<double>{0, 10}));
}

// An output that fails (here the file cut short between output times, so
// that its reopen fails) ends the run with its driver's message naming the
// file, HDF5's failure in the third field; nothing of HDF5 stays open.
struct OutputFailure {
  const char* name;
  bool per_case;
  int number;
  std::string text;
};
TNET_PRINT_CASE_AS(OutputFailure, name)

class OutputFailures : public PerCase, public ::testing::WithParamInterface<OutputFailure> {};

TEST_P(OutputFailures, EndTheRunWithTheirMessage) {
  const OutputFailure& c = GetParam();
  load();
  auto at = [&](double time) {
    if (!c.per_case) return write_at(time);
    output(time);
  };
  if (c.per_case) {
    ask_for_tmd();
    start_case(3, "CASE", "HOT");
  }
  at(0);
  fs::resize_file(c.per_case ? "CASE.TMD" : "TMDMOD.TMD", 64);
  const test::Message m = test::expect_fatal([&] { at(10); }).fatal();
  EXPECT_EQ(m.number, c.number);
  EXPECT_EQ(m.routine, c.per_case ? "ParTmdBase" : "DmptmdReal");
  EXPECT_EQ(m.trimmed(), c.text);
  close_all();
  EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OutputFailures,
    ::testing::Values(
        OutputFailure{
            "Dmptmd", false, 6,
            "Error writing data to TMDMOD.TMD@Writing TMD output@HDF error.@DMPTMD called in TMDMOD"},
        OutputFailure{
            "PerCase", true, 4,
            "Failed writing to file CASE.TMD@Writing thermal model data (TMD) for parameter case@HDF "
            "error -1        @Running parameter case 3: HOT"}),
    test::NameBy<&OutputFailure::name>{});

// PARWRT acts only in the block OUTPUT_FROM names, and writes the per-case
// TMD and GFF files only when they are asked for.
struct DispatchCase {
  const char* block;
  int output_from;
  int itmd;
  int igff;
  bool writes;
};
[[maybe_unused]] void PrintTo(const DispatchCase& c, std::ostream* os) {
  *os << '"' << c.block << "\" OUTPUT_FROM " << c.output_from << " TMD " << c.itmd << " GFF " << c.igff;
}

class Dispatch : public PerCase, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(Dispatch, FollowsTheBlockOutputFromAndTheFileOptions) {
  const DispatchCase& c = GetParam();
  load();
  start_case(0, "CASE", "");
  run_state().par.IOUTFROM = c.output_from;
  if (c.itmd != 0) ask_for_tmd();
  run_state().par.IGFF = c.igff;
  output(0, c.block);
  close_all();
  EXPECT_EQ(fs::exists("CASE.TMD"), c.writes && c.itmd != 0);
  EXPECT_EQ(fs::exists("CASE.GFF"), c.writes && c.igff != 0);
}

INSTANTIATE_TEST_SUITE_P(
    TruthTable, Dispatch,
    ::testing::Values(DispatchCase{"OUTPUTS", 0, 1, 1, true}, DispatchCase{"OUTPUTS  ", 0, 1, 0, true},
                      DispatchCase{"VARIABLES2", 0, 1, 1, false}, DispatchCase{"VARIABLES2", 1, 1, 1, true},
                      DispatchCase{"OUTPUTS", 1, 1, 1, false}, DispatchCase{"outputs", 0, 1, 1, false},
                      DispatchCase{"OUTPUTS", 0, 0, 1, true}, DispatchCase{"VARIABLES2", 1, 0, 1, true},
                      DispatchCase{"VARIABLES2", 1, 0, 0, false}, DispatchCase{"OUTPUTS", 0, 0, 0, false}));

}  // namespace
}  // namespace tnet
