// The TMD files of the test model program TMDMOD, read back with tools that
// share no code with ours: h5py (Debian's python3) and h5dump.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "tmd/model.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;

// The number of output times in a TMD file, read with h5py.
int times_in(const fs::path& file) {
  const auto r = test::shell(
      "/usr/bin/python3 -c \"import h5py, sys; print(h5py.File(sys.argv[1], 'r')['AnalysisSet1/DataGroup1/times'].shape[0])\" " +
      test::quoted(file));
  return r.status == 0 ? std::stoi(r.out) : -1;
}

// h5dump -H -p without the lines that depend on the compressed sizes.
std::string header_of(const fs::path& file) {
  const auto r = test::shell("h5dump -H -p " + test::quoted(file));
  static const std::regex size_line("\\n *SIZE [^\\n]*");
  return std::regex_replace(r.out, size_line, "");
}

class TmdProgram : public ::testing::Test {
 protected:
  test::ChildResult run(const test::TmdRun& run, const char* program = TMD_PROGRAM) {
    test::write_tmd(run);
    auto r = test::run_child(program, dir_.path());
    std::ofstream("listing.txt") << r.out;
    return r;
  }
  test::TempDir dir_;
};

TEST_F(TmdProgram, H5pyReadsBackTheLayoutAndEveryPrintedValue) {
  const auto r = run({});
  ASSERT_EQ(r.status, 0) << r.out;
  const auto check =
      test::shell("/usr/bin/python3 " + test::quoted(CHECK_TMD_SCRIPT) + " " + test::quoted(dir_.path()));
  EXPECT_EQ(check.status, 0) << check.out;
}

// The newest format, which the single-writer mode needs (HDF5 1.10 and
// later read it), and after a normal run no mark of a file being written:
// the default open of h5dump reads it.
TEST_F(TmdProgram, FilesHaveTheNewestFormatAndNoWriterMark) {
  ASSERT_EQ(run({}).status, 0);
  const auto boot = test::shell("h5dump -B -H TMDMOD.TMD");
  EXPECT_EQ(boot.status, 0) << boot.out;
  EXPECT_NE(boot.out.find("SUPERBLOCK_VERSION 3"), std::string::npos) << boot.out;
}

// The header of a small file (nodes 1 and 2 of the plain model, "NODES(T),
// CONDUCTORS(GL)") against the golden text worked out from the layout.
TEST_F(TmdProgram, HeaderOfASmallFileIsTheGoldenOne) {
  ASSERT_EQ(run({.mode = 3}, TMD_PLAIN_PROGRAM).status, 0);
  const std::string golden = test::read_file(fs::path(TNET_FIXTURES_DIR) / "tmd" / "small_header.txt");
  EXPECT_EQ(header_of("TMDMOD.TMD"), golden);
}

TEST_F(TmdProgram, EverySolutionIsCompleteAfterEndSuccess) {
  const auto r = run({.restart = 1});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(times_in("TMDMOD.TMD"), 3);
  EXPECT_EQ(times_in("TMDMOD.TMD2"), 3);
  EXPECT_NE(test::shell("h5dump -a /AnalysisSet1/DataGroup1/Description TMDMOD.TMD2")
                .out.find("\"Solution number 2"),
            std::string::npos);
}

TEST_F(TmdProgram, EveryFileIsCompleteAfterALaterFatalError) {
  const auto r = run({.fail_at = 5, .restart = 1});
  ASSERT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("EXECUTION asked to fail"), std::string::npos);
  for (const char* f : {"TMDMOD.TMD", "TMDMOD.TMD2"})
    EXPECT_EQ(test::shell(std::string("h5dump ") + f).status, 0) << f;
  EXPECT_EQ(times_in("TMDMOD.TMD"), 3);
  EXPECT_EQ(times_in("TMDMOD.TMD2"), 2);
}

// The fields of a FATAL ERROR box of DmptmdReal; the "HDF error." line
// only when `hdf` (an HDF5 call failed).
void expect_fatal_box(const std::string& out, int number, const std::string& problem,
                      const std::string& context, bool hdf = true) {
  EXPECT_NE(out.find("@@@@  FATAL ERROR"), std::string::npos) << out;
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const auto boxes = test::boxes_in(lines);
  ASSERT_EQ(boxes.size(), 1u) << out;
  EXPECT_EQ(boxes[0].text.substr(0, problem.size() + 1), problem + "@") << out;
  EXPECT_NE(out.find("@     Current action.....: Writing TMD output\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("@     Info...............: HDF error.\n") != std::string::npos, hdf) << out;
  EXPECT_EQ(out.find("HDF error") != std::string::npos, hdf) << out;
  EXPECT_NE(out.find("@     Context............: " + context + "\n"), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("\\(DmptmdReal, +" + std::to_string(number) + "\\)"))) << out;
  EXPECT_EQ(out.find("HDF5-DIAG"), std::string::npos) << "the error stack belongs to standard error";
}

TEST_F(TmdProgram, AFileThatCannotBeCreatedEndsTheRunWithMessage4) {
  const auto r = run({.mode = 2});
  EXPECT_EQ(r.status, 1);
  expect_fatal_box(r.out, 4, "Failed to open file missing-dir/OUT.TMD (no such folder)",
                   "DMPTMD called in TMDMOD", false);
}

// The empty real attribute-name list has a chunk of 0, which HDF5 refuses:
// the run ends, the file made so far never takes its name (its temporary
// file is removed), and the file of an earlier run stays as it was.
TEST_F(TmdProgram, AnEmptyRealNameListEndsTheRunWithMessage5) {
  ASSERT_EQ(run({}, TMD_PLAIN_PROGRAM).status, 0);
  const std::string earlier = test::read_file("TMDMOD.TMD");
  const auto r = run({.mode = 1}, TMD_PLAIN_PROGRAM);
  EXPECT_EQ(r.status, 1);
  expect_fatal_box(r.out, 5, "Failed to create datasets in TMDMOD.TMD", "DMPTMD called in TMDMOD");
  EXPECT_EQ(test::read_file("TMDMOD.TMD"), earlier);
  for (const auto& e : fs::directory_iterator(dir_.path()))
    EXPECT_NE(e.path().extension(), ".new") << e.path();
}

// A file name made from a submodel's name (a blank base name) stays in the
// run directory: a name with "/" is refused as a file that cannot be made.
TEST_F(TmdProgram, ASubmodelNameWithASlashIsRefusedWithMessage4) {
  const auto r = run({.sub_output = 2, .panel_name = "PA/NL"});
  EXPECT_EQ(r.status, 1);
  expect_fatal_box(r.out, 4, "Failed to open file PA/NL.TMD", "DMPTMD called in TMDMOD:PA/NL", false);
  for (const auto& e : fs::directory_iterator(dir_.path()))
    EXPECT_EQ(e.path().extension().string().find(".TMD"), std::string::npos) << e.path();
  EXPECT_FALSE(fs::exists("PA"));
}

}  // namespace
}  // namespace tnet
