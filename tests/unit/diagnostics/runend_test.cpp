#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/dates.hpp"
#include "diagnostics/interrupt.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/progress.hpp"
#include "io/units.hpp"
#include "store/control_constants.hpp"
#include "store/run_state.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A run whose files are open as start-up leaves them, with a parameters file.
class RunEnd : public test::RuntimeTest {
 protected:
  RunEnd() {
    set_clock([] { return LocalTime{2011, 5, 5, 9, 3, 7}; });
  }
  ~RunEnd() override { set_clock({}); }

  static void open_run_files() {
    ASSERT_EQ(io::open(4, "RUN.DMP", io::Form::Unformatted, "UNKNOWN"), 0);
    ASSERT_EQ(io::open(9, "RUN.MON", io::Form::Formatted, "UNKNOWN"), 0);
    PROGHD(0);
    ASSERT_EQ(io::open(13, "RUN.TRA", io::Form::Formatted, "UNKNOWN"), 0);
    ASSERT_EQ(io::open(3, "RUN.PAR", io::Form::Formatted, "UNKNOWN"), 0);
    ASSERT_EQ(io::write(3, "$PARAMETERS"), 0);
    ASSERT_EQ(io::open(2, "RUN.COM", io::Form::Unformatted, "UNKNOWN"), 0);
    const unsigned char dump[2] = {1, 2};
    ASSERT_EQ(io::write_bytes(2, dump), 0);
  }

  static void expect_run_files_closed(const char* end_line) {
    EXPECT_FALSE(fs::exists("RUN.DMP"));
    EXPECT_FALSE(fs::exists("RUN.COM"));
    EXPECT_EQ(test::read_lines("RUN.PAR"), Lines{"$PARAMETERS"});
    const Lines mon = test::read_lines("RUN.MON");
    ASSERT_FALSE(mon.empty());
    EXPECT_EQ(mon.front().substr(0, 9), "Realtime,");
    EXPECT_EQ(mon.back(), end_line);
  }

  static int ended(void (*end)()) { return test::run_end(end).status; }
};

TEST_F(RunEnd, SuccessWritesTheEndLineClosesTheRunFilesAndEndsWithZero) {
  open_run_files();
  EXPECT_EQ(ended(SUCCES), 0);
  expect_run_files_closed("09:03:07,END-SUCCESS");
  EXPECT_TRUE(fs::exists("RUN.TRA"));
  EXPECT_FALSE(io::is_open(13));  // every unit closed at the exit
}

TEST_F(RunEnd, FailureEndsWithOne) {
  open_run_files();
  EXPECT_EQ(ended(FAILUR), 1);
  expect_run_files_closed("09:03:07,END-FAILURE");
}

TEST_F(RunEnd, FatalMessageAfterStartUp) {
  open_run_files();
  cc::PRGFBK() = 1;
  PROGRS(0);
  test::expect_fatal([] { SETERX("Boom", 4, 1, "R"); });
  const Lines mon = test::read_lines("RUN.MON");
  ASSERT_EQ(mon.size(), 3u);
  EXPECT_EQ(mon[1].substr(0, 16), "09:03:07,      ,");
  EXPECT_EQ(mon[2], "09:03:07,END-FAILURE");
}

TEST_F(RunEnd, WithoutRunFilesNothingIsCreated) {
  EXPECT_EQ(ended(SUCCES), 0);
  EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

TEST_F(RunEnd, UnrecoverableErrorLines) {
  open_run_files();
  cc::TRACE() = 1;  // ERROR writes to the listing whatever TRACE says
  ASSERT_EQ(io::open(1, "UNIT1.DAT", io::Form::Formatted, "UNKNOWN"), 0);
  test::expect_fatal([] { ERROR("SFLXST"); });
  const Lines expected = {
      "",
      "",
      "",
      " @@@@ Unrecoverable error condition in module SFLXST @@@@",
      "",
      "             @@@@ Program will terminate @@@@",
      "",
      "",
      "    @@@@ Check log file for further messages and @@@@",
      "",
      "  @@@@ Consult Korvel Program Central Support if required @@@@ ",
  };
  EXPECT_EQ(listing_.lines(), expected);
  EXPECT_FALSE(io::is_open(1));
  EXPECT_TRUE(fs::exists("UNIT1.DAT"));
  expect_run_files_closed("09:03:07,END-FAILURE");
  EXPECT_TRUE(test::read_file("RUN.TRA").empty());
}

TEST_F(RunEnd, BoxesWrittenWhileTheRunFilesCloseStillReachTheListing) {
  open_run_files();
  fs::remove("RUN.COM");  // its delete at the close now fails
  test::expect_fatal([] { ERROR("LOADB "); });
  const Lines got = listing_.lines();
  ASSERT_GT(got.size(), 11u);
  EXPECT_EQ(got[3], " @@@@ Unrecoverable error condition in module LOADB  @@@@");
  EXPECT_EQ(got[11 + 5], "@     Problem............: File closing error has occurred");
  EXPECT_EQ(got[11 + 10], "@     Reference..........: (SCLFIL,   1)");
}

// The closers that subsystems register run on every road, in the order of
// their first registration, before the end line, while the units are open.
TEST_F(RunEnd, ClosersRunInOrderOnEveryRoad) {
  const struct {
    const char* road;
    void (*end)();
    int status;
  } roads[] = {{"SUCCES", SUCCES, 0}, {"FAILUR", FAILUR, 1}, {"ERROR", [] { ERROR("SFLXST"); }, 1}};
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    open_run_files();
    Lines calls;
    auto note = [&calls](const char* who) {
      return [&calls, who] {
        calls.push_back(who);
        // The trace file is open, and the progress file has no end line yet.
        EXPECT_EQ(io::write(13, who), 0);
        EXPECT_TRUE(io::is_open(9));
        EXPECT_EQ(test::read_lines("RUN.MON").size(), 1u);
      };
    };
    at_run_end("TMD", note("first TMD"));
    at_run_end("GFF", note("GFF"));
    at_run_end("TMD", note("TMD"));  // replaced, keeps its place
    EXPECT_EQ(ended(r.end), r.status);
    EXPECT_EQ(calls, (Lines{"TMD", "GFF"}));
    EXPECT_EQ(test::read_lines("RUN.TRA"), (Lines{"TMD", "GFF"}));
    EXPECT_TRUE(run_state().closers.empty());
  }
}

// A closer whose close fails ends the run again, with its FATAL message:
// the run ends as failed, the closers after it still run, none twice, and
// the end line is written once, last.
TEST_F(RunEnd, ACloserThatFailsEndsTheRunAsFailedOnce) {
  for (void (*end)() : {SUCCES, FAILUR}) {
    open_run_files();
    int first = 0, second = 0;
    at_run_end("A", [&] {
      ++first;
      SETERX("Failed to close file A.TMD", 4, 3, "A");
    });
    at_run_end("B", [&] { ++second; });
    EXPECT_EQ(ended(end), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(test::read_lines("RUN.MON"),
              (Lines{test::read_lines("RUN.MON").front(), "09:03:07,END-FAILURE"}));
    EXPECT_NE(listing_.text().find("@     Problem............: Failed to close file A.TMD"),
              std::string::npos);
  }
}

// Standard output that cannot be written (a full device): the run ends as
// failed on both roads, the reason on standard error, and the end line last
// in the progress file.
TEST_F(RunEnd, AListingThatCannotBeWrittenEndsTheRunAsFailed) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  for (void (*end)() : {SUCCES, FAILUR}) {
    open_run_files();
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    io::set_standard_output(full);
    run_state().listing_loss_told = false;
    testing::internal::CaptureStderr();  // flushes every stream: before the record
    (void)io::write(6, " a listing record");
    const int status = ended(end);
    const std::string err = testing::internal::GetCapturedStderr();
    io::set_standard_output(nullptr);
    std::fclose(full);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, " *** Listing could not be written: No space left on device ***\n");
    EXPECT_EQ(test::read_lines("RUN.MON").back(), "09:03:07,END-FAILURE");
  }
}

// What a case's listing file lost still counts once the listing has moved
// on (to the next case's file, or back to standard output); told once.
TEST_F(RunEnd, ALostCaseListingIsToldOnceAfterTheListingMovedOn) {
  open_run_files();
  ASSERT_EQ(io::open(6, "CASE1.out", io::Form::Formatted, "UNKNOWN"), 0);
  io::fail_nth_write(6, 1, io::kPlatformBase + EIO);
  (void)io::write(6, " lost");
  ASSERT_EQ(io::open(6, "CASE2.out", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::write(6, " case two"), 0);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(listing_lost());
  EXPECT_TRUE(listing_lost());
  EXPECT_EQ(ended(SUCCES), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " *** Listing could not be written: Input/output error ***\n");
  EXPECT_EQ(test::read_lines("RUN.MON").back(), "09:03:07,END-FAILURE");
}

TEST_F(RunEnd, FlushWritesOutOneUnit) {
  ASSERT_EQ(io::open(9, "F.MON", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::write(9, "buffered"), 0);
  EFLUSH(9);
  EXPECT_EQ(test::read_file("F.MON"), "buffered\n");
  EFLUSH(42);  // nothing connected: nothing happens
}

// The real exit path: the process ends with the status, files closed.
TEST_F(RunEnd, RealExitStatusAndFiles) {
  GTEST_FLAG_SET(death_test_style, "fast");
  open_run_files();
  io::flush_all();  // the child must not repeat what the parent buffered
  EXPECT_EXIT(
      {
        set_exit_hook({});
        SUCCES();
      },
      ::testing::ExitedWithCode(0), "");
  expect_run_files_closed("09:03:07,END-SUCCESS");
}

// A signal at the run end, on the real exit path. One received before the
// run end and not yet acted on is acted on there: the normal end becomes an
// interrupted one (its FATAL ERROR of INTRPT), and either end dies by the
// signal after the end line. One received while the run end closes its
// files, after its last boundary, is recorded only: the end line and the
// exit status stay.
TEST_F(RunEnd, ASignalAtTheEndActsOnlyWhenItCameBeforeIt) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const struct {
    const char* name;
    void (*end)();
    bool waiting;  // received before the end (else raised by a closer)
    int killed_by;
    int status;  // when it lives
    const char* end_line;
    bool intrpt_box;
  } cases[] = {
      {"NormalEndWithASignalWaiting", SUCCES, true, SIGTERM, 0, "09:03:07,END-FAILURE", true},
      {"FailedEndWithASignalWaiting", FAILUR, true, SIGTERM, 0, "09:03:07,END-FAILURE", false},
      {"SignalWhileTheNormalEndCloses", SUCCES, false, 0, 0, "09:03:07,END-SUCCESS", false},
      {"SignalWhileTheFailedEndCloses", FAILUR, false, 0, 1, "09:03:07,END-FAILURE", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open_run_files();
    io::flush_all();
    const std::size_t listed = listing_.text().size();
    EXPECT_EXIT(
        {
          set_exit_hook({});
          install_interrupt_handlers();
          if (c.waiting) {
            raise(SIGTERM);
          } else {
            at_run_end("signals", [] { raise(SIGINT); });
          }
          c.end();
        },
        [&c](int st) {
          return c.killed_by != 0 ? WIFSIGNALED(st) && WTERMSIG(st) == c.killed_by
                                  : WIFEXITED(st) && WEXITSTATUS(st) == c.status;
        },
        "");
    expect_run_files_closed(c.end_line);
    EXPECT_EQ(listing_.text().find("(INTRPT,   1)", listed) != std::string::npos, c.intrpt_box);
  }
}

TEST_F(RunEnd, RealExitAfterAFatalMessage) {
  GTEST_FLAG_SET(death_test_style, "fast");
  open_run_files();
  io::flush_all();
  EXPECT_EXIT(
      {
        set_exit_hook({});
        SETERX("Fatal in the child", 4, 1, "CHILD");
      },
      ::testing::ExitedWithCode(1), "");
  expect_run_files_closed("09:03:07,END-FAILURE");
  // The child's box reached the listing before the exit.
  const Lines got = listing_.lines();
  ASSERT_GE(got.size(), 6u);
  EXPECT_EQ(got[5], "@     Problem............: Fatal in the child");
}

}  // namespace
}  // namespace tnet
