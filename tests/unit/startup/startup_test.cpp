#include "startup/startup.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/dates.hpp"
#include "diagnostics/messages.hpp"
#include "io/units.hpp"
#include "mdbwriter/model.hpp"
#include "startup/startup.hpp"
#include "store/control_constants.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "support/program_flags.hpp"
#include "support/stub_model.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;

class StartupTest : public test::RuntimeTest {
 protected:
  StartupTest() {
    set_clock([] { return LocalTime{2011, 5, 5, 9, 3, 7}; });
    test::stub_model().initial = [this] { calls_ += "I"; };
    test::stub_model().execution = [this] { calls_ += "E"; };
  }
  ~StartupTest() override { set_clock({}); }

  int run(std::string_view model = "ABC") { return test::run_main(model); }
  static void touch(const char* name, const char* text = "") { std::ofstream(name) << text; }
  // The model data file of a one-node model and the FLAGS of its program.
  static void model_file(const char* model = "ABC", const char* file = "ABC.MDB") {
    mdb::Model m(model);
    m.dystor_base = 1000;
    m.main().node(1);
    m.cc("WIDTH", 132);  // the case banners start pages
    m.write(file);
    test::set_flags(m.flags());
  }

  std::string calls_;
};

TEST_F(StartupTest, MissingModelDataFilePrintsItsLinesOpensNothingAndFails) {
  EXPECT_EQ(run(), 1);
  const std::vector<std::string> expected = {"",
                                             " *** PROGRAM FAILS TO FIND OR LOAD FROM DATABASE ***",
                                             "       *** CONTACT KORVEL CENTRAL SUPPORT ***",
                                             "       *** Model data file ABC.MDB in " +
                                                 fs::current_path().string() +
                                                 ": No such file or directory ***",
                                             "",
                                             ""};
  EXPECT_EQ(listing_.lines(), expected);
  EXPECT_TRUE(fs::is_empty(fs::current_path()));
  EXPECT_EQ(calls_, "");
}

TEST_F(StartupTest, NormalRunCreatesRunFilesRunsTheBaseCaseAndCleansUp) {
  model_file();
  touch("ABC.TRA", "old trace\n");
  int dmp_seen = 0;
  test::stub_model().execution = [&] {
    calls_ += "E";
    dmp_seen = fs::exists("ABC.DMP") && fs::file_size("ABC.DMP") == 0;
    EXPECT_TRUE(fs::exists("ABC.MON"));
  };
  EXPECT_EQ(run("ABC                     "), 0);
  EXPECT_EQ(calls_, "IE");
  EXPECT_EQ(dmp_seen, 1);
  EXPECT_FALSE(fs::exists("ABC.DMP"));
  EXPECT_FALSE(fs::exists("ABC.COM"));
  EXPECT_EQ(test::read_file("ABC.TRA"), "");  // nothing traced: an earlier run's trace is not left
  const auto mon = test::read_lines("ABC.MON");
  ASSERT_EQ(mon.size(), 2u);
  EXPECT_EQ(mon[0].substr(0, 16), "Realtime,SOLVER,");
  EXPECT_EQ(mon[1], "09:03:07,END-SUCCESS");
  EXPECT_EQ(store().JOBINF.date, "05 May 2011");
  EXPECT_EQ(run_state().par.CASEBASE, "ABC_PAR0000_ORIGINAL");
}

TEST_F(StartupTest, RunFilesAreNamedFromTheStem) {
  model_file("LONGMODELNAME", "LONGMODE.MDB");
  EXPECT_EQ(run("LONGMODELNAME"), 0);
  EXPECT_TRUE(fs::exists("LONGMODE.MON"));
  EXPECT_TRUE(fs::exists("LONGMODE.TRA"));
}

// A model name that forms no file name (a blank among its first 8
// characters before another one, or no name at all) fails the start-up,
// and the lines say why; no file is made.
TEST_F(StartupTest, RefusedModelNameSaysWhy) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"MY MODEL",
       "Model name \"MY MODEL\" forms no file name: the run files are named from its first 8 "
       "characters, which hold a blank before another character"},
      {"        ", "The model name is blank: it forms no file name"},
  };
  for (const auto& [name, why] : cases) {
    SCOPED_TRACE(name);
    test::reset_all();
    const std::size_t before = listing_.lines().size();
    EXPECT_EQ(run(name), 1);
    const std::vector<std::string> expected = {"",
                                               " *** PROGRAM FAILS TO FIND OR LOAD FROM DATABASE ***",
                                               "       *** CONTACT KORVEL CENTRAL SUPPORT ***",
                                               "       *** " + why + " ***",
                                               "",
                                               ""};
    const std::vector<std::string> lines = listing_.lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()), expected);
    EXPECT_TRUE(fs::is_empty(fs::current_path()));
  }
}

TEST_F(StartupTest, ParametersFileIsOpenedTheModelDumpedAndTheScratchFileDeletedAtTheEnd) {
  model_file();
  touch("ABC.PAR", "$PARAMETERS\n!FINAL\n");
  bool com_seen = false;
  test::stub_model().execution = [&] {
    (void)io::flush(2);
    com_seen = fs::file_size("ABC.COM") > 0;
  };
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(com_seen);
  EXPECT_FALSE(fs::exists("ABC.COM"));
  EXPECT_TRUE(fs::exists("ABC.PAR"));
  EXPECT_NE(listing_.text().find("# Type: !FINAL"), std::string::npos) << listing_.text();
}

// While another open of the progress file holds its lock (another run of
// the model in the folder), or of the main model's TMD file (another
// process writes it, HDF5 holding its lock), the run prints one FATAL box
// naming what is in use and the folder and ends with status 1 without the
// run end: the locked file keeps its lines, no other run file is left (a
// progress file the run made is removed), no block runs.
struct HeldFile {
  const char* name;
  const char* file;
  int number;
  const char* text;  // before the folder
};
TNET_PRINT_CASE_AS(HeldFile, name)

class HeldFiles : public StartupTest, public ::testing::WithParamInterface<HeldFile> {};

TEST_P(HeldFiles, EndTheRunTouchingNoFile) {
  const HeldFile& c = GetParam();
  model_file();
  touch(c.file, "the other run's header\n");
  const int other = ::open(c.file, O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  const test::MessageRecorder recorder;
  EXPECT_EQ(run(), 1);
  ::close(other);
  const auto& messages = recorder.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, c.text + fs::current_path().string());
  EXPECT_EQ(messages[0].severity, 4);
  EXPECT_EQ(messages[0].number, c.number);
  EXPECT_EQ(messages[0].routine, "LSETUP");
  EXPECT_EQ(calls_, "");
  EXPECT_EQ(test::read_file(c.file), "the other run's header\n");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ABC.MDB", c.file}));
  EXPECT_NE(listing_.text().find("FATAL ERROR"), std::string::npos) << listing_.text();
}

INSTANTIATE_TEST_SUITE_P(Files, HeldFiles,
                         ::testing::Values(HeldFile{"ProgressFile", "ABC.MON", 1,
                                                    "Run files of ABC are in use by another run@"},
                                           HeldFile{"TmdFile", "ABC.TMD", 2,
                                                    "Results file ABC.TMD is in use by another process@"}),
                         test::NameBy<&HeldFile::name>{});

// A second run against a first run that holds its scratch files (the
// locks held here stand in for it): the .DMP and .COM files regular, or
// links to files of a sibling folder (a scratch disk); the first run's
// progress file present (held too) or removed. The second run stops at
// start-up with the in-use box, status 1, and no file of the run folder or
// of the sibling folder changes (bytes, times, links). A .DMP link to a
// FIFO stops it with a box that says so, the FIFO never opened (an open
// without a writer would wait here for ever).
struct HeldScratch {
  const char* name;
  bool linked;    // the scratch files are links into ../scratch
  bool progress;  // the first run's progress file is there, held
  bool fifo;      // ABC.DMP is a link to a FIFO of ../scratch, nothing held
  const char* text;
};
TNET_PRINT_CASE_AS(HeldScratch, name)

class HeldScratchFiles : public StartupTest, public ::testing::WithParamInterface<HeldScratch> {
 protected:
  // Every entry of FOLDER: a file's bytes and modification time, a link's
  // target, a FIFO as such (never opened).
  static std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::directory_iterator(folder)) {
      struct stat st {};
      EXPECT_EQ(::lstat(e.path().c_str(), &st), 0);
      std::string state = std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " ";
      if (S_ISLNK(st.st_mode))
        state += "link to " + fs::read_symlink(e.path()).string();
      else if (S_ISFIFO(st.st_mode))
        state += "FIFO";
      else
        state += test::read_file(e.path());
      entries[e.path().filename().string()] = state;
    }
    return entries;
  }
};

TEST_P(HeldScratchFiles, StopTheSecondRunTouchingNoFile) {
  const HeldScratch& c = GetParam();
  fs::create_directory("run");
  fs::create_directory("scratch");
  fs::current_path("run");
  model_file();
  touch("ABC.PAR", "$PARAMETERS\n!FINAL\n");
  std::vector<int> held;
  auto hold = [&held](const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << name;
    held.push_back(fd);
  };
  if (c.fifo) {
    ASSERT_EQ(mkfifo("../scratch/ABC.DMP", 0600), 0);
    fs::create_symlink("../scratch/ABC.DMP", "ABC.DMP");
  } else {
    for (const char* name : {"ABC.DMP", "ABC.COM"}) {
      const std::string file = c.linked ? std::string("../scratch/") + name : name;
      std::ofstream(file) << "the first run's " << name << "\n";
      if (c.linked) fs::create_symlink(file, name);
      ASSERT_NO_FATAL_FAILURE(hold(name));
    }
  }
  if (c.progress) {
    touch("ABC.MON", "the first run's header\n");
    ASSERT_NO_FATAL_FAILURE(hold("ABC.MON"));
  }
  const auto run_before = snapshot("."), scratch_before = snapshot("../scratch");
  const test::MessageRecorder recorder;
  EXPECT_EQ(run(), 1);
  for (const int fd : held) ::close(fd);
  const auto& messages = recorder.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, c.text + fs::current_path().string());
  EXPECT_EQ(messages[0].severity, 4);
  EXPECT_EQ(messages[0].number, 1);
  EXPECT_EQ(messages[0].routine, "LSETUP");
  EXPECT_EQ(calls_, "");
  EXPECT_EQ(snapshot("."), run_before);
  EXPECT_EQ(snapshot("../scratch"), scratch_before);
  EXPECT_NE(listing_.text().find("FATAL ERROR"), std::string::npos) << listing_.text();
}

INSTANTIATE_TEST_SUITE_P(Runs, HeldScratchFiles,
                         ::testing::Values(HeldScratch{"Regular", false, true, false,
                                                       "Run files of ABC are in use by another run@"},
                                           HeldScratch{"RegularProgressFileRemoved", false, false, false,
                                                       "Run files of ABC are in use by another run@"},
                                           HeldScratch{"Linked", true, true, false,
                                                       "Run files of ABC are in use by another run@"},
                                           HeldScratch{"LinkedProgressFileRemoved", true, false, false,
                                                       "Run files of ABC are in use by another run@"},
                                           HeldScratch{"LinkToAFifo", true, false, true,
                                                       "Scratch file ABC.DMP (a FIFO, not a regular file)@"}),
                         test::NameBy<&HeldScratch::name>{});

// Each start-up failure after the load: the file made unusable, the line
// MAINA prints between its empty lines, whether a SYSTEM ERROR box comes
// first, and the run files that exist afterwards.
struct StartupFailure {
  const char* blocker;  // made a directory (cannot be opened as a file)
  bool parameters;      // a parameters file exists
  const char* line;
  bool box;
  bool progress_ended;  // the progress file got its END-FAILURE line
  const char* not_created;
};
TNET_PRINT_CASE_AS(StartupFailure, blocker)

class StartupFailures : public StartupTest, public ::testing::WithParamInterface<StartupFailure> {};

TEST_P(StartupFailures, PrintTheirLineAndEndTheRunAsFailed) {
  const StartupFailure& c = GetParam();
  model_file();
  if (c.parameters) touch("ABC.PAR", "$PARAMETERS\n");
  const std::string blocker = c.blocker;
  if (blocker == "ABC.COM (full disk)") {
    io::fail_nth_write(unit::kScratch, 1, io::kPlatformBase + ENOSPC);
  } else if (blocker.ends_with("(link into a missing folder)")) {
    // A scratch file is looked at through its links before it is opened:
    // only a link whose target cannot be made gets as far as the open.
    fs::create_symlink("missing/file", blocker.substr(0, blocker.find(' ')));
  } else {
    fs::create_directory(c.blocker);
  }
  EXPECT_EQ(run(), 1);
  const std::string out = listing_.text();
  EXPECT_NE(out.find(std::string("\n\n") + c.line + "\n\n\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Error opening file") != std::string::npos, c.box) << out;
  EXPECT_EQ(calls_, "");
  if (c.progress_ended) {
    EXPECT_EQ(test::read_lines("ABC.MON").back(), "09:03:07,END-FAILURE");
  }
  if (*c.not_created) {
    EXPECT_FALSE(fs::exists(c.not_created));
  }
  EXPECT_FALSE(fs::exists("ABC.DMP") && fs::is_regular_file("ABC.DMP"));
}

INSTANTIATE_TEST_SUITE_P(
    Startup, StartupFailures,
    ::testing::Values(StartupFailure{"ABC.MON", false, " *** FAILURE IN KORVEL GENERATED PROGRAM ***", true,
                                     false, "ABC.DMP"},
                      StartupFailure{"ABC.DMP (link into a missing folder)", false,
                                     " *** FAILURE IN KORVEL GENERATED PROGRAM ***", true, true, "ABC.TRA"},
                      StartupFailure{"ABC.TRA", false, " *** FAILURE IN KORVEL GENERATED PROGRAM ***", true,
                                     true, ""},
                      StartupFailure{"ABC.PAR", false, " *** PROGRAM FAILS TO FIND PARAMETERS FILE ***", true,
                                     true, "ABC.COM"},
                      StartupFailure{"ABC.COM (link into a missing folder)", true,
                                     " *** PROGRAM FAILS TO OPEN SCRATCH FILE ***", true, true, ""},
                      StartupFailure{"ABC.COM (full disk)", true,
                                     " *** PROGRAM FAILS IN USING SCRATCH FILE ***", false, true, ""}),
    test::NameBy<&StartupFailure::blocker>{});

TEST_F(StartupTest, FatalErrorInsideABlockEndsTheRunWithEndFailure) {
  model_file();
  test::stub_model().execution = [] { SETERX("Boom", 4, 1, "EXECTN"); };
  EXPECT_EQ(run(), 1);
  const auto mon = test::read_lines("ABC.MON");
  EXPECT_EQ(mon.back(), "09:03:07,END-FAILURE");
}

}  // namespace
}  // namespace tnet
