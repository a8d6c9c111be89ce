// The run files under faults, with the test program TMDMOD run as a user
// runs it: input files that are no files, a file-size limit that only the
// TMD file reaches, a listing that cannot be written, a run killed between
// two output times. Every run is a child process that an alarm ends should
// it hang.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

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

// How TMD_PROGRAM (or program) is started. limit: the largest file it may write
// (RLIMIT_FSIZE, SIGXFSZ ignored, so that a write beyond it fails with
// EFBIG), 0 for none; stdout_path: where standard output goes, empty for a
// pipe read here; stderr_path: where standard error goes; args: its
// arguments; closed: the standard descriptors it starts with closed;
// killed_at_limit: SIGXFSZ left at its default action, so that a write
// beyond the limit kills the program there (no core file); program: the
// test program run; planted: when set, a symbolic link to it is made at
// the temporary name of the run's TMDMOD.TMD (TMDMOD.TMD.<pid>.new) before
// the program starts; user: when not 0 and the tests run as root, the
// program runs as this user, of the group of the same number; umask: the
// umask it starts with, -1 to keep the test's.
struct Launch {
  rlim_t limit = 0;
  std::string stdout_path{};
  std::string stderr_path = "stderr.txt";
  std::vector<const char*> args{};
  std::vector<int> closed{};
  bool killed_at_limit = false;
  const char* program = TMD_PROGRAM;
  const char* planted = nullptr;
  uid_t user = 0;
  int umask = -1;
};

// Starts TMD_PROGRAM in the current directory, standard output going to
// out_fd (unless launch names a file); the child's process id.
pid_t start_tmdmod(const Launch& launch, int out_fd, int unused_fd) {
  const std::string err = fs::absolute(launch.stderr_path);
  std::vector<const char*> argv = {launch.program};
  argv.insert(argv.end(), launch.args.begin(), launch.args.end());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  alarm(kAlarmSeconds);
  if (launch.planted != nullptr) {
    char link[64];
    std::snprintf(link, sizeof link, "TMDMOD.TMD.%ld.new", static_cast<long>(getpid()));
    if (symlink(launch.planted, link) != 0) _exit(126);
  }
  signal(SIGXFSZ, launch.killed_at_limit ? SIG_DFL : SIG_IGN);
  if (launch.killed_at_limit) {
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_CORE, &none) != 0) _exit(126);
  }
  if (launch.limit != 0) {
    const rlimit r{launch.limit, launch.limit};
    if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(126);
  }
  const int o = launch.stdout_path.empty() ? out_fd : ::open(launch.stdout_path.c_str(), O_WRONLY);
  const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (o < 0 || e < 0) _exit(126);
  dup2(o, 1);
  dup2(e, 2);
  for (const int fd : {o, e, out_fd, unused_fd})
    if (fd > 2) close(fd);
  for (const int fd : launch.closed) close(fd);
  if (launch.umask >= 0) ::umask(static_cast<mode_t>(launch.umask));
  if (launch.user != 0 && geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(launch.user) != 0 || setuid(launch.user) != 0))
    _exit(126);
  execv(launch.program, const_cast<char* const*>(argv.data()));
  _exit(127);
}

// The child that ended with wait status ST.
Child ended(int st, const Launch& launch, std::string out) {
  Child c;
  c.out = std::move(out);
  if (WIFEXITED(st)) c.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) c.signal = WTERMSIG(st);
  if (!launch.stdout_path.empty() && launch.stdout_path.rfind("/dev/", 0) != 0)
    c.out = test::read_file(launch.stdout_path);
  c.err = test::read_file(launch.stderr_path);
  return c;
}

// Waits for the child to end.
Child end_of(pid_t pid, const Launch& launch, std::string out = "") {
  int st = 0;
  waitpid(pid, &st, 0);
  return ended(st, launch, std::move(out));
}

// Continues the stopped child, and again each time it stops itself, until
// it ends.
Child continue_to_end(pid_t pid, const Launch& launch) {
  int st = 0;
  do {
    kill(pid, SIGCONT);
    if (waitpid(pid, &st, WUNTRACED) != pid) return Child{};
  } while (WIFSTOPPED(st));
  return ended(st, launch, "");
}

// Runs TMD_PROGRAM in the current directory to its end.
Child run_tmdmod(const Launch& launch = {}) {
  int out[2];
  if (pipe(out) != 0) return Child{};
  const pid_t pid = start_tmdmod(launch, out[1], out[0]);
  close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  return end_of(pid, launch, std::move(text));
}

// The last line of the progress file.
std::string end_line() {
  const auto mon = test::read_lines("TMDMOD.MON");
  return mon.empty() ? "" : mon.back();
}

const std::regex kEndFailure("^\\d\\d:\\d\\d:\\d\\d,END-FAILURE$");

// The names of the temporary TMD files ("*.new") in a folder.
std::vector<std::string> temporary_files(const fs::path& folder = ".") {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".new") names.push_back(e.path().filename().string());
  return names;
}

// Checks with h5py that `file` opens and holds the output times `times`
// (as "0 10 20"), every dataset equal to the first rows of `reference`.
void expect_tmd(const std::string& file, const std::string& reference, const std::string& times) {
  const auto check = test::shell("/usr/bin/python3 " + test::quoted(SAME_TMD_DATA_SCRIPT) + " " +
                                 test::quoted(file) + " " + test::quoted(reference) + " " + times);
  EXPECT_EQ(check.status, 0) << file << ": " << check.out;
}

// Every file of the current folder: its bytes and modification time.
struct FileState {
  std::string bytes;
  timespec mtime;
};
std::map<std::string, FileState> snapshot() {
  std::map<std::string, FileState> files;
  for (const auto& e : fs::directory_iterator(".")) {
    struct stat st {};
    ::stat(e.path().c_str(), &st);
    files[e.path().filename().string()] = FileState{test::read_file(e.path()), st.st_mtim};
  }
  return files;
}

void expect_unchanged(const std::map<std::string, FileState>& before,
                      const std::map<std::string, FileState>& after) {
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [name, file] : before) {
    ASSERT_EQ(after.count(name), 1u) << name;
    EXPECT_EQ(after.at(name).bytes, file.bytes) << name;
    EXPECT_EQ(after.at(name).mtime.tv_sec, file.mtime.tv_sec) << name;
    EXPECT_EQ(after.at(name).mtime.tv_nsec, file.mtime.tv_nsec) << name;
  }
}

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
  const Child r = run_tmdmod({.limit = limit});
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
  // A file whose creation failed never took its name, and its temporary
  // file is gone.
  EXPECT_EQ(fs::exists("TMDMOD.TMD"), !GetParam().below_creation);
  EXPECT_EQ(temporary_files(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Limits, SizeLimits,
                         ::testing::Values(SizeLimit{"BelowTheFinalSize", false},
                                           SizeLimit{"BelowTheFirstDatasets", true}),
                         test::NameBy<&SizeLimit::name>{});

// A TMD file on a full file system (a small tmpfs its link leads to, made
// here as root): the write that fails ends the run with the FATAL box of
// DMPTMD naming the file and the system's reason HDF5's error stack holds.
TEST_F(RunFiles, AFullDiskAtATmdWriteNamesTheSystemsReason) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  constexpr int kOutputs = 40;
  const std::uintmax_t one = tmd_size(1), all = tmd_size(kOutputs);
  ASSERT_GT(all, one + 8192);
  fs::create_directory("small");
  const std::string options = "size=" + std::to_string((one + all) / 2);
  if (::mount("tmpfs", "small", "tmpfs", 0, options.c_str()) != 0) GTEST_SKIP() << "no tmpfs to mount here";
  fs::create_symlink("small/TMDMOD.TMD", "TMDMOD.TMD");
  test::write_tmd({.outputs = kOutputs});
  const Child r = run_tmdmod();
  ::umount("small");
  ASSERT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1) << r.out;
  std::ofstream("listing.txt") << r.out;
  const auto boxes = test::boxes_in(test::read_lines("listing.txt"));
  ASSERT_FALSE(boxes.empty()) << r.out;
  EXPECT_EQ(boxes[0].routine, "DmptmdReal");
  EXPECT_NE(test::flat(boxes[0].text).find("TMDMOD.TMD"), std::string::npos) << boxes[0].text;
  EXPECT_NE(test::flat(boxes[0].text).find("No space left on device"), std::string::npos) << boxes[0].text;
}

// A listing that cannot be written (standard output on a full device) ends
// the run as failed, and says so on standard error.
TEST_F(RunFiles, AListingThatCannotBeWrittenEndsTheRunAsFailed) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  test::write_tmd({});
  const Child r = run_tmdmod({.stdout_path = "/dev/full"});
  ASSERT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(std::regex_match(end_line(), kEndFailure)) << end_line();
  EXPECT_NE(r.err.find(" *** Listing could not be written: No space left on device ***\n"), std::string::npos)
      << r.err;
}

// A killed run leaves a TMD file that h5py reads with the output times
// written before the kill, each equal to the same output of a whole run:
// killed once the file takes its name (its first output time in it), and
// right after its second output time.
struct Kill {
  const char* name;
  int mode;           // TMDMOD's MODE: where the program kills itself
  const char* times;  // the output times the file holds
};
TNET_PRINT_CASE_AS(Kill, name)

class KilledRuns : public RunFiles, public ::testing::WithParamInterface<Kill> {};

TEST_P(KilledRuns, KeepTheOutputTimesFlushed) {
  fs::create_directory("whole");
  fs::current_path("whole");
  test::write_tmd({});
  ASSERT_EQ(run_tmdmod().status, 0);
  fs::current_path("..");
  test::write_tmd({.mode = GetParam().mode});
  const Child r = run_tmdmod();
  ASSERT_EQ(r.signal, SIGKILL) << r.out;
  const auto check = test::shell("/usr/bin/python3 " + test::quoted(SAME_TMD_DATA_SCRIPT) +
                                 " TMDMOD.TMD whole/TMDMOD.TMD " + GetParam().times);
  EXPECT_EQ(check.status, 0) << check.out;
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledRuns,
                         ::testing::Values(Kill{"OnceTheFileTakesItsName", 5, "0"},
                                           Kill{"AfterTheSecondOutputTime", 4, "0 10"}),
                         test::NameBy<&Kill::name>{});

// The size of the TMD file of a run killed once its file is created (MODE
// 5), before its first output time: what the creation writes.
std::uintmax_t created_size() {
  const fs::path here = fs::current_path();
  fs::create_directory("created");
  fs::current_path("created");
  test::write_tmd({.mode = 5});
  const Child r = run_tmdmod();
  const std::uintmax_t size =
      r.signal == SIGKILL && fs::exists("TMDMOD.TMD") ? fs::file_size("TMDMOD.TMD") : 0;
  fs::current_path(here);
  return size;
}

// A run killed while its TMD file is being created (a file-size limit that
// the creation crosses, SIGXFSZ at its default action, as a full disk or a
// kill may stop it there) leaves NAME.TMD as it was: absent when there was
// none, else the previous run's file, byte for byte, which reads whole.
// Limits: 1 KB, half what the creation writes, one byte less than that.
struct CreationKill {
  const char* name;
  int share;  // the limit in percent of the created file's size; 0: 1 KB; -1: that size less one byte
  bool previous;
};
TNET_PRINT_CASE_AS(CreationKill, name)

class CreationKills : public RunFiles, public ::testing::WithParamInterface<CreationKill> {};

TEST_P(CreationKills, LeaveTheTmdFileAsItWas) {
  const CreationKill& c = GetParam();
  const std::uintmax_t created = created_size();
  ASSERT_GT(created, 2048u);
  fs::create_directory("whole");
  fs::current_path("whole");
  test::write_tmd({});
  ASSERT_EQ(run_tmdmod().status, 0);
  fs::current_path("..");
  test::write_tmd({});
  if (c.previous) fs::copy_file("whole/TMDMOD.TMD", "TMDMOD.TMD");
  const rlim_t limit = c.share == 0    ? 1024
                       : c.share == -1 ? static_cast<rlim_t>(created - 1)
                                       : static_cast<rlim_t>(created * static_cast<unsigned>(c.share) / 100);
  const Child r = run_tmdmod({.limit = limit, .killed_at_limit = true});
  ASSERT_EQ(r.signal, SIGXFSZ) << "exit status " << r.status << "\n" << r.out;
  if (!c.previous) {
    EXPECT_FALSE(fs::exists("TMDMOD.TMD"));
    return;
  }
  EXPECT_EQ(test::read_file("TMDMOD.TMD"), test::read_file("whole/TMDMOD.TMD"));
  expect_tmd("TMDMOD.TMD", "whole/TMDMOD.TMD", "0 10 20");
}

INSTANTIATE_TEST_SUITE_P(Limits, CreationKills,
                         ::testing::Values(CreationKill{"OneKilobyte", 0, false},
                                           CreationKill{"OneKilobyteOverAPreviousFile", 0, true},
                                           CreationKill{"HalfTheCreation", 50, false},
                                           CreationKill{"HalfTheCreationOverAPreviousFile", 50, true},
                                           CreationKill{"JustBelowTheCreation", -1, false},
                                           CreationKill{"JustBelowTheCreationOverAPreviousFile", -1, true}),
                         test::NameBy<&CreationKill::name>{});

// Starts TMD_PROGRAM in MODE 6 (standard output to a file) and waits
// until it has stopped itself, its TMD file created; 0 when it did not.
pid_t start_stopped(const Launch& launch) {
  std::ofstream(launch.stdout_path).flush();
  const pid_t pid = start_tmdmod(launch, -1, -1);
  int st = 0;
  if (pid <= 0 || waitpid(pid, &st, WUNTRACED) != pid || !WIFSTOPPED(st)) return 0;
  return pid;
}

// The lines of a progress file that holds one run's header and end line
// alone.
void expect_own_lines_only(const std::vector<std::string>& mon, bool success) {
  ASSERT_EQ(mon.size(), 2u) << ::testing::PrintToString(mon);
  EXPECT_EQ(mon[0].rfind("Realtime,SOLVER,", 0), 0u) << mon[0];
  EXPECT_TRUE(std::regex_match(
      mon[1], std::regex(std::string("^\\d\\d:\\d\\d:\\d\\d,END-") + (success ? "SUCCESS$" : "FAILURE$"))))
      << mon[1];
}

// Two runs of TMDMOD in one folder: the second starts while the first
// runs (stopped where it creates a TMD file). The second stops at once with
// one FATAL box naming what is in use and the folder, and status 1; the
// first goes on to TMD files equal to an undisturbed run's. Row 1: the
// first holds its progress file's lock (the first's progress file holds its
// own lines alone). Row 2: that progress file was removed before the second
// start, so that the second locks one of its own: the first's .DMP file,
// which the first holds locked, refuses the second, which removes the
// progress file it made. Row 3: the same with a parameters file of two
// "!INITIAL" cases, the first stopped where its first case's file is
// created, the base case's file closed: the first's scratch files refuse
// the second before it opens them, so that the first restores its own
// dump for its second case. Row 4: row 2 with the scratch files as links
// into a sibling folder (a scratch disk), whose targets the first run makes
// through them and locks.
struct TwoRun {
  const char* name;
  bool remove_progress_file;
  bool parameters;   // a parameters file of two "!INITIAL" cases
  int number;        // LSETUP's message
  const char* text;  // its text before the folder
  bool linked_scratch = false;
};
TNET_PRINT_CASE_AS(TwoRun, name)

class TwoRuns : public RunFiles, public ::testing::WithParamInterface<TwoRun> {};

TEST_P(TwoRuns, TheSecondStopsAndLeavesTheFirstWhole) {
  const TwoRun& c = GetParam();
  const char* parameters = "$PARAMETERS\n!INITIAL='ONE'\n!INITIAL='TWO'\n";
  // The files of the first run's solutions: the base case's, then one per case.
  const std::vector<std::string> tmd_files =
      c.parameters ? std::vector<std::string>{"TMDMOD.TMD", "TMDMOD.TMD2", "TMDMOD.TMD3"}
                   : std::vector<std::string>{"TMDMOD.TMD"};
  fs::create_directory("whole");
  fs::current_path("whole");
  test::write_tmd({});
  if (c.parameters) std::ofstream("TMDMOD.PAR") << parameters;
  ASSERT_EQ(run_tmdmod().status, 0);
  fs::current_path("..");
  fs::create_directory("run");
  fs::current_path("run");
  test::write_tmd({.mode = 6});
  if (c.parameters) std::ofstream("TMDMOD.PAR") << parameters;
  if (c.linked_scratch) {
    fs::create_directory("../scratch");
    for (const char* name : {"TMDMOD.DMP", "TMDMOD.COM"})
      fs::create_symlink(std::string("../scratch/") + name, name);
  }
  const Launch first{.stdout_path = "../first.txt", .stderr_path = "../first-err.txt"};
  const pid_t pid = start_stopped(first);
  ASSERT_GT(pid, 0);
  if (c.parameters) {
    // On to the first case's file: the base case's is closed by then.
    int st = 0;
    kill(pid, SIGCONT);
    ASSERT_EQ(waitpid(pid, &st, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(st));
    ASSERT_TRUE(fs::exists("TMDMOD.TMD2"));
  }
  if (c.remove_progress_file) fs::remove("TMDMOD.MON");
  const auto before = snapshot();
  const Child second = run_tmdmod({.stderr_path = "../second-err.txt"});
  const auto after = snapshot();
  const Child r = continue_to_end(pid, first);

  EXPECT_EQ(second.signal, 0);
  EXPECT_EQ(second.status, 1) << second.out;
  std::ofstream("../second.txt") << second.out;
  const auto boxes = test::boxes_in(test::read_lines("../second.txt"));
  ASSERT_EQ(boxes.size(), 1u) << second.out;
  EXPECT_EQ(boxes[0].severity, "FATAL ERROR");
  EXPECT_EQ(boxes[0].routine, "LSETUP");
  EXPECT_EQ(boxes[0].number, c.number);
  EXPECT_EQ(test::flat(boxes[0].text), test::flat(c.text + fs::current_path().string())) << boxes[0].text;
  // The second touched no file of the first.
  expect_unchanged(before, after);

  ASSERT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("PROGRAM FAILS"), std::string::npos) << r.out;
  for (const std::string& file : tmd_files) expect_tmd(file, "../whole/" + file, "0 10 20");
  if (c.remove_progress_file)
    EXPECT_FALSE(fs::exists("TMDMOD.MON"));
  else
    expect_own_lines_only(test::read_lines("TMDMOD.MON"), true);
  if (c.linked_scratch) {
    // The links stay; the .DMP file made through its link is emptied, the
    // .COM file (no parameters file) was never made.
    for (const char* name : {"TMDMOD.DMP", "TMDMOD.COM"}) EXPECT_TRUE(fs::is_symlink(name)) << name;
    EXPECT_EQ(fs::file_size("../scratch/TMDMOD.DMP"), 0u);
    EXPECT_FALSE(fs::exists("../scratch/TMDMOD.COM"));
  } else {
    EXPECT_FALSE(fs::exists("TMDMOD.DMP"));
    EXPECT_FALSE(fs::exists("TMDMOD.COM"));
  }
  EXPECT_EQ(temporary_files(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Runs, TwoRuns,
                         ::testing::Values(TwoRun{"TheFirstHoldsItsProgressFile", false, false, 1,
                                                  "Run files of TMDMOD are in use by another run@"},
                                           TwoRun{"ProgressFileRemovedBeforeTheSecondStart", true, false, 1,
                                                  "Run files of TMDMOD are in use by another run@"},
                                           TwoRun{"ProgressFileRemovedBeforeTheSecondStartWithTwoCases", true,
                                                  true, 1, "Run files of TMDMOD are in use by another run@"},
                                           TwoRun{"LinkedScratchFilesProgressFileRemoved", true, false, 1,
                                                  "Run files of TMDMOD are in use by another run@", true}),
                         test::NameBy<&TwoRun::name>{});

// Scratch files linked into a scratch folder (a scratch disk): every run
// writes them through the user's links, and its end keeps the links and
// empties their targets to 0 bytes, so the disk is given back and the next
// run writes there again. The .DMP link's target is missing at the first
// run (a purged scratch disk): the run makes it through the link. Each run
// is stopped where it creates its first TMD file, its dump then on the
// scratch disk and nothing in the run folder but the links.
TEST_F(RunFiles, LinkedScratchFilesKeepTheirLinksAndAreEmptiedAtTheEnd) {
  fs::create_directory("scratch");
  fs::create_directory("run");
  fs::current_path("run");
  std::ofstream("../scratch/TMDMOD.COM") << "an earlier run's dump";
  for (const char* name : {"TMDMOD.DMP", "TMDMOD.COM"})
    fs::create_symlink(std::string("../scratch/") + name, name);
  test::write_tmd({.mode = 6});
  std::ofstream("TMDMOD.PAR") << "$PARAMETERS\n!INITIAL='ONE'\n";
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const Launch launch{.stdout_path = "../listing.txt", .stderr_path = "../stderr.txt"};
    const pid_t pid = start_stopped(launch);
    ASSERT_GT(pid, 0);
    EXPECT_GT(fs::file_size("../scratch/TMDMOD.COM"), 100u);
    EXPECT_TRUE(fs::exists("../scratch/TMDMOD.DMP"));
    for (const char* name : {"TMDMOD.DMP", "TMDMOD.COM"}) EXPECT_TRUE(fs::is_symlink(name)) << name;
    const Child r = continue_to_end(pid, launch);
    ASSERT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0) << r.out;
    for (const char* name : {"TMDMOD.DMP", "TMDMOD.COM"}) {
      ASSERT_TRUE(fs::is_symlink(name)) << name;
      EXPECT_EQ(fs::read_symlink(name), fs::path("../scratch") / name);
      EXPECT_EQ(fs::file_size(fs::path("../scratch") / name), 0u) << name;
    }
  }
}

// A scratch file's link whose target's folder is gone (a scratch disk not
// mounted): the run stops at its start with the box of the failed open
// naming the file, and leaves the link as it was: no file is made beside
// it or in its place.
TEST_F(RunFiles, ALinkedScratchFileThatCannotBeMadeStopsTheRun) {
  test::write_tmd({});
  fs::create_symlink("../purged/TMDMOD.DMP", "TMDMOD.DMP");
  std::ofstream("listing.txt").flush();
  const Child r = run_tmdmod({.stdout_path = "listing.txt"});
  ASSERT_EQ(r.signal, 0);
  EXPECT_NE(r.status, 0) << r.out;
  const auto boxes = test::boxes_in(test::read_lines("listing.txt"));
  ASSERT_FALSE(boxes.empty()) << r.out;
  EXPECT_NE(test::flat(boxes[0].text).find("TMDMOD.DMP"), std::string::npos) << boxes[0].text;
  ASSERT_TRUE(fs::is_symlink("TMDMOD.DMP"));
  EXPECT_EQ(fs::read_symlink("TMDMOD.DMP"), fs::path("../purged/TMDMOD.DMP"));
  EXPECT_FALSE(fs::exists("../purged"));
}

// A TMD file that another process writes (its exclusive lock held, as HDF5
// holds it) refuses a run at its start, before it writes any file: one FATAL
// box naming the file and the folder, status 1, and every file of the
// folder as it was (bytes and times): the progress, .DMP and scratch files
// of the other process's run among them.
TEST_F(RunFiles, ATmdFileWrittenByAnotherProcessRefusesTheRunAtItsStart) {
  fs::create_directory("run");
  fs::current_path("run");
  test::write_tmd({});
  std::ofstream("TMDMOD.PAR") << "$PARAMETERS\n!FINAL='ONE'\n";
  for (const char* name : {"TMDMOD.MON", "TMDMOD.DMP", "TMDMOD.COM", "TMDMOD.TMD"})
    std::ofstream(name) << "the other run's " << name << "\n";
  const int held = ::open("TMDMOD.TMD", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const auto before = snapshot();
  const Child r = run_tmdmod({.stderr_path = "../stderr.txt"});
  ::close(held);
  const auto after = snapshot();
  ASSERT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1) << r.out;
  std::ofstream("../listing.txt") << r.out;
  const auto boxes = test::boxes_in(test::read_lines("../listing.txt"));
  ASSERT_EQ(boxes.size(), 1u) << r.out;
  EXPECT_EQ(boxes[0].severity, "FATAL ERROR");
  EXPECT_EQ(boxes[0].routine, "LSETUP");
  EXPECT_EQ(boxes[0].number, 2);
  EXPECT_EQ(test::flat(boxes[0].text),
            test::flat("Results file TMDMOD.TMD is in use by another process@" + fs::current_path().string()))
      << boxes[0].text;
  expect_unchanged(before, after);
}

// Starts /usr/bin/python3 with ARGS, its standard input and output on
// pipes (to_child, from_child); the child's process id.
pid_t start_python(const std::vector<std::string>& args, int& to_child, int& from_child) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return -1;
  std::vector<const char*> argv = {"/usr/bin/python3"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(kAlarmSeconds);
    dup2(in[0], 0);
    dup2(out[1], 1);
    for (const int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    execv(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  to_child = in[1];
  from_child = out[0];
  return pid;
}

// What is left to read from FD, up to its end.
std::string read_all(int fd) {
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  return text;
}

// A reader that holds a TMD file open (h5py, HDF5's shared lock) while a
// new run replaces it reads the old file whole afterwards: its three output
// times, every dataset as written. The new run ends as usual, its file
// standing under the name with its own two output times.
TEST_F(RunFiles, AReaderOfTheOldTmdFileReadsItWholeWhileANewRunReplacesIt) {
  test::write_tmd({.outputs = 3});
  ASSERT_EQ(run_tmdmod().status, 0);
  fs::copy_file("TMDMOD.TMD", "old.TMD");
  int to_reader = -1, from_reader = -1;
  const pid_t reader = start_python(
      {SAME_TMD_DATA_SCRIPT, "--hold", "TMDMOD.TMD", "old.TMD", "0", "10", "20"}, to_reader, from_reader);
  ASSERT_GT(reader, 0);
  std::string seen;
  char ch = 0;
  while (seen.find('\n') == std::string::npos && ::read(from_reader, &ch, 1) == 1) seen.push_back(ch);
  ASSERT_EQ(seen, "open\n");

  test::write_tmd({.outputs = 2});
  const Child r = run_tmdmod();
  ASSERT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0) << r.out;

  ASSERT_EQ(::write(to_reader, "\n", 1), 1);
  close(to_reader);
  const std::string said = read_all(from_reader);
  close(from_reader);
  int st = 0;
  waitpid(reader, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << said;
  expect_tmd("TMDMOD.TMD", "old.TMD", "0 10");
  EXPECT_EQ(temporary_files(), std::vector<std::string>{});
}

// A TMD file name that is a symbolic link keeps its link: the new file is
// made in the target's folder under the target's name, whether a file
// stood there or not, and no temporary file stays in either folder. A link
// to what is no regular file (a FIFO, a folder) refuses the creation: the
// FATAL box of DMPTMD naming the file and what its target is, status 1, the
// target as it was. A link planted at the run's own temporary name (by the
// child, before the program starts) is not the run's to remove: the
// creation is refused with the FATAL box saying so, status 1, the link left
// as it was and its target keeping its bytes.
struct Linked {
  const char* name;
  const char* target;   // what TMDMOD.TMD links to: "file" (an old file), "none" (nothing yet), "fifo",
                        // "folder"; "planted": no link at TMDMOD.TMD, one at the temporary name
  const char* refusal;  // what the refusal says the target is; "" when the run succeeds
};
TNET_PRINT_CASE_AS(Linked, name)

class LinkedTmdFiles : public RunFiles, public ::testing::WithParamInterface<Linked> {};

TEST_P(LinkedTmdFiles, KeepTheLinkAndReplaceOnlyARegularTarget) {
  const Linked& c = GetParam();
  const std::string target = c.target;
  fs::create_directory("whole");
  fs::current_path("whole");
  test::write_tmd({});
  ASSERT_EQ(run_tmdmod().status, 0);
  fs::current_path("..");
  fs::create_directory("elsewhere");
  const std::string planted_bytes = "a file outside the run folder\n";
  if (target == "file") std::ofstream("elsewhere/result.h5") << "an old file\n";
  if (target == "fifo") {
    ASSERT_EQ(mkfifo("elsewhere/result.h5", 0600), 0);
  }
  if (target == "folder") fs::create_directory("elsewhere/result.h5");
  if (target == "planted")
    std::ofstream("elsewhere/planted.txt") << planted_bytes;
  else
    fs::create_symlink("elsewhere/result.h5", "TMDMOD.TMD");
  test::write_tmd({});
  const Child r = run_tmdmod({.planted = target == "planted" ? "elsewhere/planted.txt" : nullptr});
  ASSERT_EQ(r.signal, 0);
  if (target == "planted") {
    EXPECT_EQ(r.status, 1) << r.out;
    std::ofstream("listing.txt") << r.out;
    const auto boxes = test::boxes_in(test::read_lines("listing.txt"));
    ASSERT_EQ(boxes.size(), 1u) << r.out;
    EXPECT_EQ(
        test::flat(boxes[0].text),
        test::flat("Failed to open file TMDMOD.TMD (another file stands at its temporary name)@Writing TMD "
                   "output@DMPTMD called in TMDMOD"));
    EXPECT_EQ(test::read_file("elsewhere/planted.txt"), planted_bytes);
    const std::vector<std::string> left = temporary_files();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(fs::is_symlink(left[0]));
    EXPECT_FALSE(fs::exists(fs::symlink_status("TMDMOD.TMD")));
    return;
  }
  EXPECT_EQ(temporary_files(), std::vector<std::string>{});
  EXPECT_EQ(temporary_files("elsewhere"), std::vector<std::string>{});

  if (*c.refusal != '\0') {
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(std::regex_match(end_line(), kEndFailure)) << end_line();
    std::ofstream("listing.txt") << r.out;
    const auto boxes = test::boxes_in(test::read_lines("listing.txt"));
    ASSERT_EQ(boxes.size(), 1u) << r.out;
    EXPECT_EQ(boxes[0].severity, "FATAL ERROR");
    EXPECT_EQ(boxes[0].routine, "DmptmdReal");
    EXPECT_EQ(boxes[0].number, 4);
    EXPECT_EQ(test::flat(boxes[0].text),
              test::flat("Failed to open file TMDMOD.TMD (" + std::string(c.refusal) +
                         ", not a regular file)@Writing TMD output@DMPTMD called in TMDMOD"))
        << boxes[0].text;
    struct stat st {};
    ASSERT_EQ(::lstat("elsewhere/result.h5", &st), 0);
    EXPECT_TRUE(target == "fifo" ? S_ISFIFO(st.st_mode)
                                 : S_ISDIR(st.st_mode) && fs::is_empty("elsewhere/result.h5"));
    EXPECT_TRUE(fs::is_symlink("TMDMOD.TMD"));
    return;
  }
  EXPECT_EQ(r.status, 0) << r.out;
  ASSERT_TRUE(fs::is_symlink("TMDMOD.TMD"));
  EXPECT_EQ(fs::read_symlink("TMDMOD.TMD"), fs::path("elsewhere/result.h5"));
  expect_tmd("elsewhere/result.h5", "whole/TMDMOD.TMD", "0 10 20");
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedTmdFiles,
                         ::testing::Values(Linked{"ToAnOldFile", "file", ""},
                                           Linked{"ToNoFileYet", "none", ""},
                                           Linked{"ToAFifo", "fifo", "a FIFO"},
                                           Linked{"ToAFolder", "folder", "a directory"},
                                           Linked{"PlantedAtTheTemporaryName", "planted", ""}),
                         test::NameBy<&Linked::name>{});

// An earlier results file is replaced only where the running user could
// write it. The tests run as root here and in CI, and a file's mode does
// not stop root: each run is made by a child that runs as nobody (65534)
// in a folder of its own; run by another user the tests run as that user,
// and skip the rows that need a file of another owner. Refused (the
// earlier file write-protected against the runner, also as a link's
// target, or of another user in a sticky folder): status 1, the creation
// failure of the writer naming why (the rename refused by the sticky
// folder, or the temporary file by a folder the runner may not write:
// "permission denied"), no "HDF error" line, every target as it
// was (bytes and mode), no temporary file left. A file the runner may
// write is replaced as ever.
struct Protected {
  const char* name;
  const char* file;  // the earlier file, in the run folder ("../elsewhere/..." a link's target)
  mode_t mode;
  bool other_owner;        // owned by another user than the runner, the run folder sticky (1777)
  test::TmdRun run;        // restart = 1: a second solution, TMDMOD.TMD2
  const char* parameters;  // the parameters file; "" for none
  const char* routine;     // the failure's routine; "" when the run succeeds
  int number;
  const char* text;               // its text
  bool elsewhere_closed = false;  // the folder of the link's target is not the runner's to write
};
TNET_PRINT_CASE_AS(Protected, name)

class ProtectedTargets : public RunFiles, public ::testing::WithParamInterface<Protected> {};

TEST_P(ProtectedTargets, AreRefusedAndLeftAsTheyWere) {
  const Protected& c = GetParam();
  constexpr uid_t kNobody = 65534, kOther = 65533;
  const bool root = geteuid() == 0;
  if (c.other_owner && !root) GTEST_SKIP() << "a file of another owner needs root to make";
  const uid_t runner = root ? kNobody : geteuid();
  fs::permissions(".", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  for (const char* folder : {"run", "elsewhere"}) {
    fs::create_directory(folder);
    if (c.other_owner) {
      ASSERT_EQ(::chmod(folder, 01777), 0);
    } else if (c.elsewhere_closed && std::string_view(folder) == "elsewhere") {
      continue;  // made writable once its file is there
    } else if (root) {
      ASSERT_EQ(::chown(folder, runner, runner), 0);
    }
  }
  fs::current_path("run");
  test::write_tmd(c.run);
  if (*c.parameters != '\0') std::ofstream("TMDMOD.PAR") << c.parameters;
  const std::string file = c.file;
  const std::string earlier = "an earlier file\n";
  std::ofstream(file) << earlier;
  if (file.starts_with("../")) fs::create_symlink(file, "TMDMOD.TMD");
  if (root) {
    // The runner's own link: one of another user would not be followed.
    if (file.starts_with("../")) {
      ASSERT_EQ(::lchown("TMDMOD.TMD", runner, runner), 0);
    }
    const uid_t owner = c.other_owner ? kOther : runner;
    ASSERT_EQ(::chown(file.c_str(), owner, owner), 0);
  }
  ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
  if (c.elsewhere_closed) {
    ASSERT_EQ(::chmod("../elsewhere", 0555), 0);
  }

  const Child r = run_tmdmod({.stderr_path = "../stderr.txt", .user = runner});
  ASSERT_EQ(r.signal, 0);
  EXPECT_EQ(temporary_files(), std::vector<std::string>{});
  EXPECT_EQ(temporary_files("../elsewhere"), std::vector<std::string>{});
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  if (*c.routine == '\0') {
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(test::read_file(file).substr(0, 8), "\x89HDF\r\n\x1a\n");
    EXPECT_EQ(st.st_uid, runner);
    return;
  }
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  std::ofstream("../listing.txt") << r.out;
  const auto boxes = test::boxes_in(test::read_lines("../listing.txt"));
  ASSERT_EQ(boxes.size(), 1u) << r.out;
  EXPECT_EQ(boxes[0].severity, "FATAL ERROR");
  EXPECT_EQ(boxes[0].routine, c.routine);
  EXPECT_EQ(boxes[0].number, c.number);
  EXPECT_EQ(test::flat(boxes[0].text), test::flat(c.text)) << boxes[0].text;
  EXPECT_EQ(r.out.find("HDF error"), std::string::npos) << r.out;
  EXPECT_EQ(test::read_file(file), earlier);
  EXPECT_EQ(st.st_mode & 07777, c.mode);
  if (file.starts_with("../")) {
    EXPECT_TRUE(fs::is_symlink("TMDMOD.TMD"));
  }
}

const char* const kCaseParameters = "$PARAMETERS,PARMONLY,TMD_ENTITIES='NODES(T)'\n!FINAL='ONE'\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ProtectedTargets,
    ::testing::Values(
        Protected{"ReadOnly",
                  "TMDMOD.TMD",
                  0444,
                  false,
                  {},
                  "",
                  "DmptmdReal",
                  4,
                  "Failed to open file TMDMOD.TMD (not writable)@Writing TMD output@DMPTMD called in TMDMOD"},
        Protected{
            "ReadOnlySecondSolution",
            "TMDMOD.TMD2",
            0444,
            false,
            {.restart = 1},
            "",
            "DmptmdReal",
            4,
            "Failed to open file TMDMOD.TMD2 (not writable)@Writing TMD output@DMPTMD called in TMDMOD"},
        Protected{
            "ReadOnlyCaseFile",
            "TMDMOD_PAR0001_ONE.TMD",
            0444,
            false,
            {},
            kCaseParameters,
            "ParTmdBase",
            2,
            "Failed to open file TMDMOD_PAR0001_ONE.TMD (not writable)@Writing thermal model data (TMD) "
            "for parameter case@Running parameter case 1: ONE"},
        Protected{"LinkToAReadOnlyFile",
                  "../elsewhere/result.h5",
                  0444,
                  false,
                  {},
                  "",
                  "DmptmdReal",
                  4,
                  "Failed to open file TMDMOD.TMD (not writable)@Writing TMD output@DMPTMD called in TMDMOD"},
        Protected{"Writable", "TMDMOD.TMD", 0644, false, {}, "", "", 0, ""},
        // The runner's own writable file, in a folder it may not write: the
        // temporary file cannot be made there.
        Protected{
            .name = "LinkIntoAFolderItMayNotWrite",
            .file = "../elsewhere/result.h5",
            .mode = 0644,
            .other_owner = false,
            .run = {},
            .parameters = "",
            .routine = "DmptmdReal",
            .number = 4,
            .text = "Failed to open file TMDMOD.TMD (permission denied)@Writing TMD output@DMPTMD called in "
                    "TMDMOD",
            .elsewhere_closed = true},
        Protected{"AnotherUsersInAStickyFolder",
                  "TMDMOD.TMD",
                  0644,
                  true,
                  {},
                  "",
                  "DmptmdReal",
                  4,
                  "Failed to open file TMDMOD.TMD (not writable)@Writing TMD output@DMPTMD called in TMDMOD"},
        Protected{
            "AnotherUsersWritableInAStickyFolder",
            "TMDMOD.TMD",
            0666,
            true,
            {},
            "",
            "DmptmdReal",
            4,
            "Failed to open file TMDMOD.TMD (permission denied)@Writing TMD output@DMPTMD called in TMDMOD"}),
    test::NameBy<&Protected::name>{});

// The temporary files that killed runs left beside a TMD file
// (TMDMOD.TMD.<pid>.new) are removed by the next creation of that file
// when their process no longer runs and no process writes them; one that a
// live process holds (its exclusive lock) stays, as does one of a process
// that still runs, a file of another name, and a FIFO or link of a
// leftover's name (no run leaves those).
TEST_F(RunFiles, TheNextCreationRemovesTheLeftoversOfDeadProcesses) {
  // Process ids that no process has now.
  auto dead_pid = [] {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    int st = 0;
    waitpid(pid, &st, 0);
    return pid;
  };
  const std::string dead = "TMDMOD.TMD." + std::to_string(dead_pid()) + ".new";
  const std::string held = "TMDMOD.TMD." + std::to_string(dead_pid()) + ".new";
  const std::string live = "TMDMOD.TMD." + std::to_string(getpid()) + ".new";
  const std::vector<std::string> others = {"OTHER.TMD.1.new", "TMDMOD.TMD.12x.new", "TMDMOD.TMD..new"};
  for (const std::string& name : {dead, held, live}) std::ofstream(name) << "left by a killed run\n";
  for (const std::string& name : others) std::ofstream(name) << "not a leftover\n";
  const std::string fifo = "TMDMOD.TMD." + std::to_string(dead_pid()) + ".new";
  const std::string link = "TMDMOD.TMD." + std::to_string(dead_pid()) + ".new";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("OTHER.TMD.1.new", link);
  const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  test::write_tmd({});
  const Child r = run_tmdmod();
  ::close(holder);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(fs::exists(dead));
  for (const std::string& name : {held, live}) EXPECT_TRUE(fs::exists(name)) << name;
  for (const std::string& name : others) EXPECT_TRUE(fs::exists(name)) << name;
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  EXPECT_TRUE(fs::is_symlink(link));
}

// A run stopped between output times (its TMD file named, holding its
// first): HDF5 has the file closed, the run keeps it locked, so a default
// open is refused; a reader with HDF5's locking off reads the file as it
// is, the first output time; the run then goes on to a file equal to an
// undisturbed run's, with every output time. The same whatever the run's
// own environment says of HDF5's locking: the variable must neither fail
// the run's reopens nor leave the file unclaimed.
TEST_F(RunFiles, AReaderBetweenOutputTimesNeitherFailsTheRunNorLosesAnOutput) {
  fs::create_directory("whole");
  fs::current_path("whole");
  test::write_tmd({});
  ASSERT_EQ(run_tmdmod().status, 0);
  fs::current_path("..");
  for (const char* locking : {"", "TRUE", "FALSE", "BEST_EFFORT"}) {
    SCOPED_TRACE(std::string("HDF5_USE_FILE_LOCKING=") + locking);
    const fs::path folder = fs::absolute(std::string("run") + locking);
    fs::create_directory(folder);
    fs::current_path(folder);
    test::write_tmd({.mode = 6});
    const Launch launch{.stdout_path = "listing.txt", .stderr_path = "stderr.txt"};
    if (*locking != '\0') ::setenv("HDF5_USE_FILE_LOCKING", locking, 1);
    const pid_t pid = start_stopped(launch);
    ::unsetenv("HDF5_USE_FILE_LOCKING");
    ASSERT_GT(pid, 0);
    const auto locked = test::shell("h5dump -H TMDMOD.TMD");
    EXPECT_NE(locked.status, 0) << locked.out;
    const auto read = test::shell("HDF5_USE_FILE_LOCKING=FALSE /usr/bin/python3 " +
                                  test::quoted(SAME_TMD_DATA_SCRIPT) + " TMDMOD.TMD ../whole/TMDMOD.TMD 0");
    EXPECT_EQ(read.status, 0) << read.out;
    const Child r = continue_to_end(pid, launch);
    ASSERT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0) << r.out;
    expect_tmd("TMDMOD.TMD", "../whole/TMDMOD.TMD", "0 10 20");
    fs::current_path("..");
  }
}

// A umask that takes the owner's write bit away (0222), or the read and
// write bits (0444), as a user that is not root (nobody when the tests run
// as root): the run still writes its TMD files, the model's and the
// per-case one, whole, and leaves each with the mode the umask gives.
struct Umask {
  const char* name;
  int umask;
  mode_t mode;
};
TNET_PRINT_CASE_AS(Umask, name)

class Umasks : public RunFiles, public ::testing::WithParamInterface<Umask> {};

TEST_P(Umasks, LeaveTheFilesWholeWithTheUmasksMode) {
  const Umask& c = GetParam();
  constexpr uid_t kNobody = 65534;
  const uid_t runner = geteuid() == 0 ? kNobody : geteuid();
  const char* parameters = "$PARAMETERS,TMD_ENTITIES='NODES(T)'\n!FINAL='ONE'\n";
  fs::create_directory("whole");
  fs::current_path("whole");
  test::write_tmd({});
  std::ofstream("TMDMOD.PAR") << parameters;
  ASSERT_EQ(run_tmdmod().status, 0);
  fs::current_path("..");
  fs::permissions(".", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  fs::create_directory("run");
  if (geteuid() == 0) {
    ASSERT_EQ(::chown("run", runner, runner), 0);
  }
  fs::current_path("run");
  test::write_tmd({});
  std::ofstream("TMDMOD.PAR") << parameters;

  const Child r = run_tmdmod({.stderr_path = "../stderr.txt", .user = runner, .umask = c.umask});
  ASSERT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(temporary_files(), std::vector<std::string>{});
  for (const char* file : {"TMDMOD.TMD", "TMDMOD_PAR0001_ONE.TMD"}) {
    struct stat st {};
    ASSERT_EQ(::stat(file, &st), 0) << file;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << file;
    EXPECT_EQ(st.st_uid, runner) << file;
    // Readable by the test whoever runs it.
    ASSERT_EQ(::chmod(file, 0644), 0);
    expect_tmd(file, std::string("../whole/") + file, "0 10 20");
  }
}

INSTANTIATE_TEST_SUITE_P(WithoutTheOwnersBits, Umasks,
                         ::testing::Values(Umask{"NoWriteBits", 0222, 0444},
                                           Umask{"NoReadOrWriteBits", 0444, 0222}),
                         test::NameBy<&Umask::name>{});

// A TMD file whose write bits are taken off between two output times (as a
// user that is not root: root's writes pass any mode) ends the run at the
// next output with the FATAL box of the write, which names the system's
// reason.
TEST_F(RunFiles, WriteBitsTakenOffBetweenOutputsEndTheRunNamingTheReason) {
  constexpr uid_t kNobody = 65534;
  const uid_t runner = geteuid() == 0 ? kNobody : geteuid();
  fs::permissions(".", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  fs::create_directory("run");
  if (geteuid() == 0) {
    ASSERT_EQ(::chown("run", runner, runner), 0);
  }
  fs::current_path("run");
  test::write_tmd({.mode = 6});
  const Launch launch{.stdout_path = "../listing.txt", .stderr_path = "../stderr.txt", .user = runner};
  const pid_t pid = start_stopped(launch);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::chmod("TMDMOD.TMD", 0444), 0);
  const Child r = continue_to_end(pid, launch);
  ASSERT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1) << r.out;
  const auto boxes = test::boxes_in(test::read_lines("../listing.txt"));
  ASSERT_EQ(boxes.size(), 1u) << r.out;
  EXPECT_EQ(boxes[0].severity, "FATAL ERROR");
  EXPECT_EQ(boxes[0].routine, "DmptmdReal");
  EXPECT_EQ(boxes[0].number, 6);
  EXPECT_NE(test::flat(boxes[0].text).find("Permission denied"), std::string::npos) << boxes[0].text;
  EXPECT_TRUE(std::regex_match(end_line(), kEndFailure)) << end_line();
}

// Two runs in one folder under umask 0222 (as a user that is not root): the
// first leaves its progress file write-protected, so the second stops at
// once with status 1 and the SYSTEM ERROR box of the refused open, which
// gives the system's reason beside the status; the progress file stays as
// the first run left it.
TEST_F(RunFiles, ASecondRunUnderAWriteProtectingUmaskStopsNamingTheReason) {
  constexpr uid_t kNobody = 65534;
  const uid_t runner = geteuid() == 0 ? kNobody : geteuid();
  fs::permissions(".", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  fs::create_directory("run");
  if (geteuid() == 0) {
    ASSERT_EQ(::chown("run", runner, runner), 0);
  }
  fs::current_path("run");
  test::write_tmd({});
  const Launch launch{
      .stdout_path = "../listing.txt", .stderr_path = "../stderr.txt", .user = runner, .umask = 0222};
  std::ofstream("../listing.txt").close();
  ASSERT_EQ(run_tmdmod(launch).status, 0);
  const std::string first_end = test::read_file("TMDMOD.MON");
  ASSERT_TRUE(std::regex_search(first_end, std::regex(",END-SUCCESS\n?$"))) << first_end;

  std::ofstream("../listing.txt").close();
  const Child r = run_tmdmod(launch);
  ASSERT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1) << r.out;
  const auto boxes = test::boxes_in(test::read_lines("../listing.txt"));
  ASSERT_EQ(boxes.size(), 1u) << r.out;
  EXPECT_EQ(boxes[0].severity, "SYSTEM ERROR");
  EXPECT_EQ(boxes[0].routine, "SOPSQ");
  const std::string text = test::flat(boxes[0].text);
  EXPECT_NE(text.find("TMDMOD.MON"), std::string::npos) << text;
  EXPECT_NE(text.find("IOSTAT =" + std::to_string(5000 + EACCES) + " (Permission denied)"), std::string::npos)
      << text;
  EXPECT_EQ(test::read_file("TMDMOD.MON"), first_end);
}

// A run whose folder is renamed while it runs, and a new folder made at the
// old path, deletes its own .DMP file at its end and no file of the new
// folder.
TEST_F(RunFiles, ARunInARenamedFolderDeletesOnlyItsOwnFiles) {
  const fs::path top = fs::current_path();
  fs::create_directory("run");
  fs::current_path("run");
  test::write_tmd({.mode = 6});
  const Launch launch{.stdout_path = (top / "listing.txt").string(),
                      .stderr_path = (top / "stderr.txt").string()};
  const pid_t pid = start_stopped(launch);
  ASSERT_GT(pid, 0);
  fs::current_path(top);
  ASSERT_TRUE(fs::exists("run/TMDMOD.DMP"));
  fs::rename("run", "moved");
  fs::create_directory("run");
  for (const char* name : {"TMDMOD.DMP", "TMDMOD.MON", "TMDMOD.TMD"})
    std::ofstream(top / "run" / name) << name;
  kill(pid, SIGCONT);
  const Child r = end_of(pid, launch);
  ASSERT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* name : {"TMDMOD.DMP", "TMDMOD.MON", "TMDMOD.TMD"})
    EXPECT_EQ(test::read_file(top / "run" / name), name) << name;
  EXPECT_FALSE(fs::exists("moved/TMDMOD.DMP"));
  expect_own_lines_only(test::read_lines("moved/TMDMOD.MON"), true);
}

// A run started with a standard descriptor closed: a closed standard output
// ends it at once (status 1, said on standard error when that is open)
// before any run file exists; a closed input or error descriptor is opened
// on /dev/null, so that no run file takes its number: the progress file
// holds the run's own lines alone, also when HDF5 reports on standard
// error (MODE 1 of the program without user defined entities: datasets
// HDF5 refuses, a FATAL ERROR).
struct Closed {
  const char* name;
  std::vector<int> fds;
  int mode;  // of the program without user defined entities when 1
  int status;
  const char* err;  // what standard error holds
};
TNET_PRINT_CASE_AS(Closed, name)

class ClosedDescriptors : public RunFiles, public ::testing::WithParamInterface<Closed> {};

TEST_P(ClosedDescriptors, LeaveNoForeignTextInTheRunFiles) {
  const Closed& c = GetParam();
  fs::create_directory("run");
  fs::current_path("run");
  test::write_tmd({.mode = c.mode});
  const Child r = run_tmdmod({.stderr_path = "../stderr.txt",
                              .closed = c.fds,
                              .program = c.mode == 1 ? TMD_PLAIN_PROGRAM : TMD_PROGRAM});
  ASSERT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  EXPECT_EQ(r.err, c.err);
  const bool listing_closed = std::count(c.fds.begin(), c.fds.end(), 1) > 0;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  if (listing_closed) {
    EXPECT_EQ(names, std::vector<std::string>{"TMDMOD.MDB"});
  } else {
    expect_own_lines_only(test::read_lines("TMDMOD.MON"), c.status == 0);
    EXPECT_EQ(test::read_lines("TMDMOD.TRA"), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, ClosedDescriptors,
    ::testing::Values(
        Closed{"Output", {1}, 0, 1, " *** Listing could not be written: Bad file descriptor ***\n"},
        Closed{"OutputAndError", {1, 2}, 0, 1, ""}, Closed{"Error", {2}, 1, 1, ""},
        Closed{"Input", {0}, 0, 0, ""}),
    test::NameBy<&Closed::name>{});

// A model program started with an argument prints one usage line on
// standard error and exits with status 2, leaving every file of its folder
// as it was (bytes and times).
TEST_F(RunFiles, AnArgumentIsRefusedAndTouchesNoFile) {
  fs::create_directory("run");
  fs::current_path("run");
  test::write_tmd({});
  ASSERT_EQ(run_tmdmod({.stderr_path = "../stderr.txt"}).status, 0);
  const auto before = snapshot();
  ASSERT_EQ(before.size(), 4u);  // the model data file, the TMD, progress and trace files
  for (const char* arg : {"--help", "TMDMOD", ""}) {
    const Child r = run_tmdmod({.stderr_path = "../stderr.txt", .args = {arg}});
    EXPECT_EQ(r.status, 2) << arg;
    EXPECT_EQ(r.out, "") << arg;
    EXPECT_EQ(r.err, "tmd_program: takes no arguments; run it in the folder of its model data file\n") << arg;
    SCOPED_TRACE(arg);
    expect_unchanged(before, snapshot());
  }
}

// The usage line names the program by its file name with each control
// character shown as "?" (ESC, BS, DEL and a newline here).
TEST_F(RunFiles, TheRefusedProgramIsNamedWithoutItsControlCharacters) {
  const std::string name =
      "tmd\x1B"
      "a\bb\x7F"
      "c\nd";
  fs::create_symlink(TMD_PROGRAM, name);
  const test::ChildResult r = test::shell(test::quoted(fs::current_path() / name) + " x");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "tmd?a?b?c?d: takes no arguments; run it in the folder of its model data file\n");
}

}  // namespace
}  // namespace tnet
