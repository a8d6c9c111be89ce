#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/dates.hpp"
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
  RunEnd() { set_clock([] { return LocalTime{2011, 5, 5, 9, 3, 7}; }); }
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

  static int ended(void (*end)()) {
    try {
      end();
    } catch (const test::RunEnded& e) {
      return e.status;
    }
    return -1;
  }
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
  try {
    SETERX("Boom", 4, 1, "R");
    FAIL();
  } catch (const test::RunEnded& e) {
    EXPECT_EQ(e.status, 1);
  }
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
  try {
    ERROR("SFLXST");
    FAIL();
  } catch (const test::RunEnded& e) {
    EXPECT_EQ(e.status, 1);
  }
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
  try {
    ERROR("LOADB ");
  } catch (const test::RunEnded&) {
  }
  const Lines got = listing_.lines();
  ASSERT_GT(got.size(), 11u);
  EXPECT_EQ(got[3], " @@@@ Unrecoverable error condition in module LOADB  @@@@");
  EXPECT_EQ(got[11 + 5], "@     Problem............: File closing error has occurred");
  EXPECT_EQ(got[11 + 10], "@     Reference..........: (SCLFIL,   1)");
}

// The closers that subsystems register run on every road, in the order of
// their first registration, after the end line and while the units are
// still open.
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
        // The trace file is still open and the progress file has its end line.
        EXPECT_EQ(io::write(13, who), 0);
        EXPECT_FALSE(io::is_open(9));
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

// A closer that ends the run again does not start the closers over.
TEST_F(RunEnd, ACloserThatEndsTheRunRunsOnce) {
  int first = 0, second = 0;
  at_run_end("A", [&] {
    ++first;
    FAILUR();
  });
  at_run_end("B", [&] { ++second; });
  EXPECT_EQ(ended(SUCCES), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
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
