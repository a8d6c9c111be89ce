// Another process that can write the run's folder puts another HDF5 file
// at a TMD file's name while the run writes it: a symbolic link to that
// file, or the file itself (renamed in by an exchange, so that the name is
// never absent). A preloaded wrapper (EXCHANGE_AT_OPEN) makes the exchange
// just before each of the run's opens of the file for writing and undoes
// it just after, deterministically; one row makes it at the claim's open of
// the temporary name instead. Whatever the row, the other file (a copy of an
// earlier results file, mode 0600, in a folder of its own) keeps its bytes
// and its modification time, and the run ends with status 0 and every
// output in its own file, equal to an undisturbed run's.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "tmd/model.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;

constexpr const char* kParameters = "$PARAMETERS,TMD_ENTITIES='NODES(T)'\n!FINAL='ONE'\n";
constexpr int kOutputs = 6;
constexpr const char* kTimes = "0 10 20 30 40 50";

struct Exchange {
  const char* name;
  const char* file;  // the run's file whose name is taken
  bool link;         // a symbolic link to the other file, else the file itself
  const char* at;    // TNET_EXCHANGE_AT
};
TNET_PRINT_CASE_AS(Exchange, name)

struct FileState {
  std::string bytes;
  timespec mtime{};
};

FileState state_of(const fs::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  return {test::read_file(file), st.st_mtim};
}

// Runs TMD_PROGRAM in the current folder with the wrapper and ENV (shell
// assignments) before it; the exit status, the listing in listing.txt.
int run_with(const std::string& env) {
  // A program built with AddressSanitizer wants its runtime first among the
  // libraries; the wrapper comes before it.
  const auto r = test::shell("LD_PRELOAD=" + test::quoted(EXCHANGE_AT_OPEN) +
                             " ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 " + env +
                             " " + test::quoted(TMD_PROGRAM) + " > listing.txt 2>&1");
  return r.status;
}

class ExchangedNames : public ::testing::TestWithParam<Exchange> {
 protected:
  void SetUp() override {
    fs::create_directory("whole");
    fs::current_path("whole");
    test::write_tmd({.outputs = kOutputs});
    std::ofstream("TMDMOD.PAR") << kParameters;
    ASSERT_EQ(test::run_child(TMD_PROGRAM, fs::current_path()).status, 0);
    fs::current_path("..");
    fs::create_directory("other");
    fs::copy_file("whole/TMDMOD.TMD", "other/OTHER.TMD");
    fs::permissions("other/OTHER.TMD", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions("other", fs::perms::owner_all);
    other_ = fs::absolute("other/OTHER.TMD");
  }
  test::TempDir dir_;
  fs::path other_;
};

TEST_P(ExchangedNames, NeverTakeAnOutputOfTheRun) {
  const Exchange& c = GetParam();
  const FileState before = state_of(other_);
  fs::create_directory("run");
  fs::current_path("run");
  test::write_tmd({.outputs = kOutputs});
  std::ofstream("TMDMOD.PAR") << kParameters;
  fs::path with = other_;
  if (c.link) {
    fs::create_symlink(other_, "planted");
    with = fs::absolute("planted");
  }
  const int status =
      run_with(std::string("TNET_EXCHANGE_NAME=") + c.file + " TNET_EXCHANGE_WITH=" + test::quoted(with) +
               " TNET_EXCHANGE_AT=" + c.at + " TNET_EXCHANGE_LOG=exchanges");
  const std::string listing = test::read_file("listing.txt");
  // The wrapper did put the other file at the name (the claim's open of the
  // temporary name is one the run need not make).
  if (std::string(c.at) == "name") {
    EXPECT_NE(test::read_file("exchanges").find("exchange"), std::string::npos);
  }
  const FileState after = state_of(other_);
  EXPECT_TRUE(after.bytes == before.bytes)
      << "the other file was written: " << before.bytes.size() << " bytes, now " << after.bytes.size();
  EXPECT_EQ(after.mtime.tv_sec, before.mtime.tv_sec);
  EXPECT_EQ(after.mtime.tv_nsec, before.mtime.tv_nsec);
  EXPECT_EQ(status, 0) << listing;
  EXPECT_EQ(test::boxes_in(test::read_lines("listing.txt")).size(), 0u) << listing;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.file))) << c.file;
  for (const char* file : {"TMDMOD.TMD", "TMDMOD_PAR0001_ONE.TMD"}) {
    const auto check = test::shell("/usr/bin/python3 " + test::quoted(SAME_TMD_DATA_SCRIPT) + " " + file +
                                   " ../whole/" + file + " " + kTimes);
    EXPECT_EQ(check.status, 0) << file << ": " << check.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExchangedNames,
    ::testing::Values(Exchange{"MainFileLinkAtEveryOpen", "TMDMOD.TMD", true, "name"},
                      Exchange{"MainFileRenamedInAtEveryOpen", "TMDMOD.TMD", false, "name"},
                      Exchange{"CaseFileLinkAtEveryOpen", "TMDMOD_PAR0001_ONE.TMD", true, "name"},
                      Exchange{"CaseFileRenamedInAtEveryOpen", "TMDMOD_PAR0001_ONE.TMD", false, "name"},
                      Exchange{"MainFileRenamedInAtTheClaim", "TMDMOD.TMD", false, "temporary"},
                      Exchange{"CaseFileLinkAtTheClaim", "TMDMOD_PAR0001_ONE.TMD", true, "temporary"}),
    test::NameBy<&Exchange::name>{});

// Another file exchanged into the temporary name just before the rename
// that publishes the run's file: the other file takes the name, so the run
// ends with the FATAL box naming the file, and the other file, now under the
// name, holds none of the run's writes.
TEST(ExchangedNamesAtThePublish, EndTheRunNamingTheFileAndLeaveTheOtherFileAsItWas) {
  test::TempDir dir;
  fs::create_directory("other");
  test::write_tmd({.outputs = kOutputs});
  ASSERT_EQ(test::run_child(TMD_PROGRAM, fs::current_path()).status, 0);
  fs::rename("TMDMOD.TMD", "other/OTHER.TMD");
  const std::string before = test::read_file("other/OTHER.TMD");
  const int status = run_with(
      "TNET_EXCHANGE_NAME=TMDMOD.TMD TNET_EXCHANGE_WITH=" + test::quoted(fs::absolute("other/OTHER.TMD")) +
      " TNET_EXCHANGE_AT=publish TNET_EXCHANGE_LOG=exchanges");
  ASSERT_NE(test::read_file("exchanges").find("exchange"), std::string::npos);
  const auto boxes = test::boxes_in(test::read_lines("listing.txt"));
  EXPECT_EQ(status, 1);
  ASSERT_EQ(boxes.size(), 1u) << test::read_file("listing.txt");
  EXPECT_EQ(boxes[0].severity, "FATAL ERROR");
  EXPECT_NE(test::flat(boxes[0].text).find("TMDMOD.TMD (another file took its name)"), std::string::npos)
      << boxes[0].text;
  EXPECT_TRUE(test::read_file("TMDMOD.TMD") == before) << "the other file, now at the name, was written";
}

// Another entry put at the temporary name around the file's creation
// there: a file or a symbolic link just before HDF5's first open of the
// file (which it opens through the run's descriptor, never by the name), or
// a link just after the run's creating open, before HDF5 opens the file.
// The file the run made is no longer at its name: the creation fails, and
// the run ends with the FATAL box naming the file, "HDF error." without a
// system's reason (no system call failed for one, and none left from an
// earlier call is given); the entry stays at that name as it was, the file
// it leads to too: a failed creation removes nothing it did not make.
struct Planted {
  const char* name;
  const char* entry;  // "file"; "nothing", "existing": a link to a name where nothing stands, to a file
  const char* at;     // TNET_EXCHANGE_AT: "plant" before HDF5's first open, "relink" after the creating open
};
TNET_PRINT_CASE_AS(Planted, name)

class PlantedAtTheCreation : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedAtTheCreation, EndsTheRunAndLeavesThePlantedEntryAsItWas) {
  const Planted& c = GetParam();
  const std::string entry = c.entry;
  test::TempDir dir;
  fs::create_directory("other");
  const std::string bytes = "another process's file\n";
  std::ofstream("other/EXISTING") << bytes;
  const fs::path target = fs::absolute(entry == "existing" ? "other/EXISTING" : "other/nothing");
  if (entry == "file")
    std::ofstream("other/PLANTED") << bytes;
  else
    fs::create_symlink(target, "other/PLANTED");
  test::write_tmd({.outputs = kOutputs});
  const int status = run_with(
      "TNET_EXCHANGE_NAME=TMDMOD.TMD TNET_EXCHANGE_WITH=" + test::quoted(fs::absolute("other/PLANTED")) +
      " TNET_EXCHANGE_AT=" + c.at + " TNET_EXCHANGE_LOG=exchanges");
  ASSERT_NE(test::read_file("exchanges").find("exchange"), std::string::npos);
  const auto boxes = test::boxes_in(test::read_lines("listing.txt"));
  EXPECT_EQ(status, 1);
  ASSERT_EQ(boxes.size(), 1u) << test::read_file("listing.txt");
  EXPECT_EQ(
      test::flat(boxes[0].text),
      test::flat("Failed to open file TMDMOD.TMD@Writing TMD output@HDF error.@DMPTMD called in TMDMOD"))
      << boxes[0].text;
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().extension() == ".new") left.push_back(e.path());
  ASSERT_EQ(left.size(), 1u);
  if (entry == "file")
    EXPECT_EQ(test::read_file(left[0]), bytes);
  else
    EXPECT_EQ(fs::read_symlink(left[0]), target);
  EXPECT_EQ(test::read_file("other/EXISTING"), bytes);
  EXPECT_FALSE(fs::exists(fs::symlink_status("other/nothing")));
  EXPECT_FALSE(fs::exists("TMDMOD.TMD"));
}

INSTANTIATE_TEST_SUITE_P(Entries, PlantedAtTheCreation,
                         ::testing::Values(Planted{"FileAtTheFirstLook", "file", "plant"},
                                           Planted{"LinkToNothingAtTheFirstLook", "nothing", "plant"},
                                           Planted{"LinkToAFileAfterTheCreatingOpen", "existing", "relink"},
                                           Planted{"LinkToNothingAfterTheCreatingOpen", "nothing", "relink"}),
                         test::NameBy<&Planted::name>{});

// Where /proc does not show the file's folder the run never writes the
// file by its name: it ends before the creation with the FATAL box naming
// the file and saying why, having made nothing (the wrapper would move a
// file over the temporary file just after its creating open).
TEST(ExchangedNamesWithoutProc, EndTheRunAtTheCreationNamingTheFile) {
  test::TempDir dir;
  test::write_tmd({.outputs = kOutputs});
  std::ofstream("PLANTED") << "another process's file\n";
  const int status = run_with("TNET_HIDE_PROC=1 TNET_EXCHANGE_NAME=TMDMOD.TMD TNET_EXCHANGE_WITH=" +
                              test::quoted(fs::absolute("PLANTED")) +
                              " TNET_EXCHANGE_AT=relink TNET_EXCHANGE_LOG=exchanges");
  EXPECT_FALSE(fs::exists("exchanges")) << "a temporary file was made";
  const auto boxes = test::boxes_in(test::read_lines("listing.txt"));
  EXPECT_EQ(status, 1);
  ASSERT_EQ(boxes.size(), 1u) << test::read_file("listing.txt");
  EXPECT_EQ(boxes[0].severity, "FATAL ERROR");
  EXPECT_NE(test::flat(boxes[0].text).find("TMDMOD.TMD (the run needs /proc to write it)"), std::string::npos)
      << boxes[0].text;
  EXPECT_FALSE(fs::exists("TMDMOD.TMD"));
}

}  // namespace
}  // namespace tnet
