// The test model program BASIC run as a user runs it: no arguments, in the
// directory of its model data file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>

#include "basic/model.hpp"
#include "program.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;

class BasicProgram : public ::testing::Test {
 protected:
  test::ChildResult run() { return test::run_child(BASIC_PROGRAM, dir_.path()); }
  test::TempDir dir_;
};

const std::regex kEndSuccess("^\\d\\d:\\d\\d:\\d\\d,END-SUCCESS$");
const std::regex kEndFailure("^\\d\\d:\\d\\d:\\d\\d,END-FAILURE$");

TEST_F(BasicProgram, NormalRunWritesItsListingAndRunFiles) {
  test::write_program_model();
  std::ofstream("BASIC.TRA") << "an earlier run's trace\n";
  const auto r = run();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(" INITIAL T(1) =    20.000\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" INITIAL T(3) =     0.000\n"), std::string::npos);
  EXPECT_NE(r.out.find(" EXECUTION C*T =    12000.00 QI(1) =    5.00\n"), std::string::npos);
  EXPECT_FALSE(fs::exists("BASIC.DMP"));
  EXPECT_FALSE(fs::exists("BASIC.COM"));
  EXPECT_EQ(test::read_file("BASIC.TRA"), "");  // the trace file starts empty at every run
  const auto mon = test::read_lines("BASIC.MON");
  ASSERT_EQ(mon.size(), 3u);
  EXPECT_EQ(mon[0], "Realtime,SOLVER,     TIMEN,  %,    DTIMEU,  STEPCT,  LOOPCT,   NLOOP,  RELXCC");
  EXPECT_EQ(mon[1].substr(8, 20), ",BASIC ,     5.000, ");
  EXPECT_TRUE(std::regex_match(mon[2], kEndSuccess)) << mon[2];
}

// The line after the failure lines that names the model data file, the
// folder it was looked for in and why it could not be used.
std::string unavailable_line(const fs::path& folder, const std::string& reason) {
  return "       *** Model data file BASIC.MDB in " + fs::canonical(folder).string() + ": " + reason +
         " ***\n";
}

TEST_F(BasicProgram, MissingModelDataFileFailsWithItsSixRecords) {
  const auto r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "\n *** PROGRAM FAILS TO FIND OR LOAD FROM DATABASE ***\n"
            "       *** CONTACT KORVEL CENTRAL SUPPORT ***\n" +
                unavailable_line(dir_.path(), "No such file or directory") + "\n\n");
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

// A name that is no model data file: the open's own box, then the same
// lines with the reason; nothing else is written.
struct NoModelDataFile {
  const char* name;
  std::function<void()> make;  // makes BASIC.MDB in the current folder
  const char* reason;
};
TNET_PRINT_CASE_AS(NoModelDataFile, name)

class BasicProgramNoModelDataFile : public BasicProgram,
                                    public ::testing::WithParamInterface<NoModelDataFile> {};

TEST_P(BasicProgramNoModelDataFile, NamesTheFileTheFolderAndTheReason) {
  GetParam().make();
  const auto before = std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator());
  const auto r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("@@@@  SYSTEM ERROR"), std::string::npos) << r.out;
  const std::string tail =
      "\n *** PROGRAM FAILS TO FIND OR LOAD FROM DATABASE ***\n"
      "       *** CONTACT KORVEL CENTRAL SUPPORT ***\n" +
      unavailable_line(dir_.path(), GetParam().reason) + "\n\n";
  ASSERT_GE(r.out.size(), tail.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), before);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, BasicProgramNoModelDataFile,
    ::testing::Values(
        NoModelDataFile{"Directory", [] { fs::create_directory("BASIC.MDB"); }, "Is a directory"},
        NoModelDataFile{"Fifo", [] { ASSERT_EQ(mkfifo("BASIC.MDB", 0600), 0); }, "not a model data file"}),
    test::NameBy<&NoModelDataFile::name>{});

TEST_F(BasicProgram, FatalErrorInABlockEndsTheRunWithEndFailure) {
  test::write_basic(1.0);
  const auto r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("@@@@  FATAL ERROR"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("EXECUTION asked to fail"), std::string::npos);
  const auto mon = test::read_lines("BASIC.MON");
  ASSERT_FALSE(mon.empty());
  EXPECT_TRUE(std::regex_match(mon.back(), kEndFailure)) << mon.back();
  EXPECT_FALSE(fs::exists("BASIC.DMP"));
}

// A model data file the loader rejects ends the run at once with a FATAL
// ERROR box (a record that cannot be read: a SYSTEM ERROR box and the
// unrecoverable-error lines): status 1, and no run file is opened (the
// progress file comes after the load), so no end line is written anywhere.
struct BrokenFile {
  const char* spoiler;
  const char* heading;
  const char* text;       // in the box
  const char* reference;  // the box's reference
};
TNET_PRINT_CASE_AS(BrokenFile, spoiler)

class BasicProgramBrokenFile : public BasicProgram, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BasicProgramBrokenFile, EndsTheRunWithItsFatalBox) {
  const BrokenFile& c = GetParam();
  test::write_basic(0.0, {c.spoiler});
  const auto r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(c.heading), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(c.reference), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists("BASIC.MON"));
  EXPECT_FALSE(fs::exists("BASIC.DMP"));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, BasicProgramBrokenFile,
    ::testing::Values(BrokenFile{"version 10", "@@@@  FATAL ERROR",
                                 "Different KORVEL version for MDB file and", "(SCOMLD,   3)"},
                      BrokenFile{"version 12", "@@@@  FATAL ERROR",
                                 "Different Korvel version for MDB file and", "(LOADB,   4)"},
                      BrokenFile{"name BASIX", "@@@@  FATAL ERROR",
                                 "Model name stored in MDB file is incorrect", "(LOADB,   2)"},
                      BrokenFile{"swap 1 1 2", "@@@@  FATAL ERROR", "NODAL PROPERTIES", "(LOADB,   5)"},
                      BrokenFile{"truncate -10", "@@@@  SYSTEM ERROR",
                                 "Unrecoverable error condition in module DBQRMK", "(DBQRMK,   1)"}),
    test::NameBy<&BrokenFile::spoiler>{});

}  // namespace
}  // namespace tnet
