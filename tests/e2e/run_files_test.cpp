// The run files under faults, with the test program TMDMOD run as a user
// runs it: input files that are no files, a file-size limit that only the
// TMD file reaches, a listing that cannot be written, a run killed between
// two output times. Every run is a child process that an alarm ends should
// it hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "tmd/model.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kAlarmSeconds = 60;

struct Child {
  int status = -1;  // exit status; -1 when ended by a signal
  int signal = 0;   // the signal that ended it
  std::string out;  // standard output (the listing)
  std::string err;  // standard error
};

// Runs TMD_PROGRAM in the current directory. limit: the largest file it may
// write (RLIMIT_FSIZE, SIGXFSZ ignored, so that a write beyond it fails
// with EFBIG), 0 for none; stdout_path: where standard output goes, empty
// for a pipe read here.
Child run_tmdmod(rlim_t limit = 0, const std::string& stdout_path = "") {
  Child c;
  int out[2];
  if (pipe(out) != 0) return c;
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(kAlarmSeconds);
    signal(SIGXFSZ, SIG_IGN);
    if (limit != 0) {
      const rlimit r{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(126);
    }
    const int o = stdout_path.empty() ? out[1] : ::open(stdout_path.c_str(), O_WRONLY);
    const int e = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0) _exit(126);
    dup2(o, 1);
    dup2(e, 2);
    close(out[0]);
    close(out[1]);
    execl(TMD_PROGRAM, TMD_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) c.out.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  if (WIFEXITED(st)) c.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) c.signal = WTERMSIG(st);
  c.err = test::read_file("stderr.txt");
  return c;
}

// The last line of the progress file.
std::string end_line() {
  const auto mon = test::read_lines("TMDMOD.MON");
  return mon.empty() ? "" : mon.back();
}

const std::regex kEndFailure("^\\d\\d:\\d\\d:\\d\\d,END-FAILURE$");

class RunFiles : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

// An input file that is a FIFO or a directory is refused at its open: the
// run ends at once with the SYSTEM ERROR box naming the file and its status
// (EISDIR, ENXIO), then the file's own failure line.
struct InputFault {
  const char* name;
  const char* file;  // made a FIFO or a directory
  bool fifo;
  const char* line;  // what start-up prints after the box, between " *** " and " ***"
};
TNET_PRINT_CASE_AS(InputFault, name)

class InputFaults : public RunFiles, public ::testing::WithParamInterface<InputFault> {};

TEST_P(InputFaults, EndTheRunAtOnceWithTheBoxNamingTheFile) {
  const InputFault& c = GetParam();
  if (std::string(c.file) == "TMDMOD.PAR") test::write_tmd({});
  if (c.fifo) {
    ASSERT_EQ(mkfifo(c.file, 0600), 0);
  } else {
    fs::create_directory(c.file);
  }
  const Child r = run_tmdmod();
  ASSERT_EQ(r.signal, 0) << "the run did not end by itself";
  EXPECT_EQ(r.status, 1) << r.out;
  std::ofstream("listing.txt") << r.out;
  const auto boxes = test::boxes_in(test::read_lines("listing.txt"));
  ASSERT_EQ(boxes.size(), 1u) << r.out;
  EXPECT_EQ(boxes[0].severity, "SYSTEM ERROR");
  EXPECT_EQ(boxes[0].routine, "SOPSQ");
  const std::string iostat = "IOSTAT =" + std::to_string(5000 + (c.fifo ? ENXIO : EISDIR));
  EXPECT_EQ(
      test::flat(boxes[0].text).rfind("Error opening fileFile name = \"" + std::string(c.file) + "\"", 0), 0u)
      << boxes[0].text;
  EXPECT_NE(test::flat(boxes[0].text).find(iostat), std::string::npos) << boxes[0].text;
  EXPECT_NE(r.out.find("\n *** " + std::string(c.line) + " ***\n"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, InputFaults,
    ::testing::Values(
        InputFault{"ModelDataFifo", "TMDMOD.MDB", true, "PROGRAM FAILS TO FIND OR LOAD FROM DATABASE"},
        InputFault{"ModelDataDirectory", "TMDMOD.MDB", false, "PROGRAM FAILS TO FIND OR LOAD FROM DATABASE"},
        InputFault{"ParametersFifo", "TMDMOD.PAR", true, "PROGRAM FAILS TO FIND PARAMETERS FILE"},
        InputFault{"ParametersDirectory", "TMDMOD.PAR", false, "PROGRAM FAILS TO FIND PARAMETERS FILE"}),
    test::NameBy<&InputFault::name>{});

// The size of the TMD file that an unlimited run of `outputs` output times
// leaves, in a directory of its own.
std::uintmax_t tmd_size(int outputs) {
  const fs::path here = fs::current_path();
  const fs::path sub = here / ("size" + std::to_string(outputs));
  fs::create_directory(sub);
  fs::current_path(sub);
  test::write_tmd({.outputs = outputs});
  const Child r = run_tmdmod();
  const std::uintmax_t size = r.status == 0 ? fs::file_size("TMDMOD.TMD") : 0;
  fs::current_path(here);
  return size;
}

// Under a file-size limit that only the TMD file reaches (the other run
// files stay below it), a write or close of the TMD file fails: the run ends
// with a FATAL box of DMPTMD naming the file, "END-FAILURE" last in the
// progress file and exit status 1, never a signal. Row 1: a limit between
// the file's size after its first output time and its final size; row 2: a
// limit below what the file's creation and first datasets take.
struct SizeLimit {
  const char* name;
  bool below_creation;
};
TNET_PRINT_CASE_AS(SizeLimit, name)

class SizeLimits : public RunFiles, public ::testing::WithParamInterface<SizeLimit> {};

TEST_P(SizeLimits, EndTheRunAsFailedWithTheTmdFileNamed) {
  rlim_t limit = 1024;
  if (!GetParam().below_creation) {
    const std::uintmax_t one = tmd_size(1), three = tmd_size(3);
    ASSERT_GT(one, 0u);
    ASSERT_GT(three, one + 2);
    limit = static_cast<rlim_t>((one + three) / 2);
  }
  test::write_tmd({});
  const Child r = run_tmdmod(limit);
  ASSERT_EQ(r.signal, 0) << r.err;
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(std::regex_match(end_line(), kEndFailure)) << end_line();
  std::ofstream("listing.txt") << r.out;
  const auto boxes = test::boxes_in(test::read_lines("listing.txt"));
  ASSERT_FALSE(boxes.empty()) << r.out;
  EXPECT_EQ(boxes[0].severity, "FATAL ERROR");
  EXPECT_EQ(boxes[0].routine, "DmptmdReal");
  EXPECT_NE(test::flat(boxes[0].text).find("TMDMOD.TMD"), std::string::npos) << boxes[0].text;
  // Only the TMD file reached the limit: the other run files stay below it
  // (the model data file is only read).
  for (const char* name : {"TMDMOD.MON", "TMDMOD.TRA"}) EXPECT_LT(fs::file_size(name), limit) << name;
}

INSTANTIATE_TEST_SUITE_P(Limits, SizeLimits,
                         ::testing::Values(SizeLimit{"BelowTheFinalSize", false},
                                           SizeLimit{"BelowTheFirstDatasets", true}),
                         test::NameBy<&SizeLimit::name>{});

// A listing that cannot be written (standard output on a full device) ends
// the run as failed, and says so on standard error.
TEST_F(RunFiles, AListingThatCannotBeWrittenEndsTheRunAsFailed) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  test::write_tmd({});
  const Child r = run_tmdmod(0, "/dev/full");
  ASSERT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(std::regex_match(end_line(), kEndFailure)) << end_line();
  EXPECT_NE(r.err.find(" *** Listing could not be written: No space left on device ***\n"), std::string::npos)
      << r.err;
}

// A run killed right after its second output time leaves a TMD file that
// h5py reads with both output times: the same datasets and values as the
// file of a whole run of two output times.
TEST_F(RunFiles, AKilledRunKeepsTheOutputTimesWritten) {
  fs::create_directory("whole");
  fs::current_path("whole");
  test::write_tmd({.outputs = 2});
  ASSERT_EQ(run_tmdmod().status, 0);
  fs::current_path("..");
  test::write_tmd({.mode = 4});
  const Child r = run_tmdmod();
  ASSERT_EQ(r.signal, SIGKILL) << r.out;
  const auto check = test::shell("/usr/bin/python3 " + test::quoted(SAME_TMD_DATA_SCRIPT) +
                                 " TMDMOD.TMD whole/TMDMOD.TMD 0 10");
  EXPECT_EQ(check.status, 0) << check.out;
}

}  // namespace
}  // namespace tnet
