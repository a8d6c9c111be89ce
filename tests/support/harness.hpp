// Test harness: a fresh store and run state for every test, the run end
// turned into an exception and caught (expect_fatal), the listing captured,
// and a temporary working directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/messages.hpp"

namespace tnet::test {

// Thrown by the exit hook in place of the process exit.
struct RunEnded {
  int status;
};

// Fresh store, run state and units; EEXIT throws RunEnded.
void reset_all();

// A call that may end the run: the exit status it ended with (-1 when it
// returned) and the messages SETERX received meanwhile, in order.
struct RunEnd {
  int status = -1;
  std::vector<Message> messages;

  // The last message, which must be a FATAL ERROR (severity 4): the one that
  // ended the run. An empty message, and a test failure, when there is none.
  Message fatal() const;
};

// Runs f and catches the run end, if any.
template <class F>
RunEnd run_end(F&& f) {
  MessageRecorder recorder;
  RunEnd end;
  try {
    std::forward<F>(f)();
  } catch (const RunEnded& e) {
    end.status = e.status;
  }
  end.messages = recorder.messages();
  return end;
}

// Runs f, which must end the run as a failure does (status 1: a FATAL ERROR,
// ERROR or FAILUR). What the listing shows is the caller's to check.
template <class F>
RunEnd expect_fatal(F&& f) {
  RunEnd end = run_end(std::forward<F>(f));
  if (end.status == -1)
    ADD_FAILURE() << "the run did not end";
  else
    EXPECT_EQ(end.status, 1) << "the run ended, but not as a failure";
  return end;
}

// Captures everything written to standard output (unit 6) while alive.
class ListingCapture {
 public:
  ListingCapture();
  ~ListingCapture();
  ListingCapture(const ListingCapture&) = delete;
  ListingCapture& operator=(const ListingCapture&) = delete;
  std::string text();                // everything so far
  std::vector<std::string> lines();  // records, without line ends

 private:
  std::FILE* f_;
};

// A temporary directory that becomes the working directory while alive.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path old_;
};

// Reads a text file into records.
std::vector<std::string> read_lines(const std::filesystem::path& p);
std::string read_file(const std::filesystem::path& p);

// Runs a program as a child process in dir; returns its exit status and
// captures its standard output.
struct ChildResult {
  int status = -1;
  std::string out;
};
ChildResult run_child(const std::filesystem::path& program, const std::filesystem::path& dir);

// Runs a shell command; its exit status and what it printed (standard output
// and error).
ChildResult shell(const std::string& command);

// A path in single quotes, for a shell command.
std::string quoted(const std::filesystem::path& p);

// Runs MAINA and then SUCCES, as a model's main program does, with the run
// end caught: the exit status, or -1 when the run did not end.
int run_main(std::string_view model);

// Base fixture: reset_all() before each test, a captured listing, and a
// temporary working directory.
class RuntimeTest : public ::testing::Test {
 protected:
  RuntimeTest();
  ~RuntimeTest() override;

  // f must end the run through ERROR naming routine (as passed, blanks kept).
  template <class F>
  void expect_error(F&& f, const std::string& routine) {
    SCOPED_TRACE("ERROR of " + routine);
    expect_fatal(std::forward<F>(f));
    EXPECT_NE(listing_.text().find("module " + routine + " @@@@"), std::string::npos) << listing_.text();
  }

  TempDir dir_;
  ListingCapture listing_;
};

}  // namespace tnet::test
