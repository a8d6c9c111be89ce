// Values the runtime quotes in a message box (message_value,
// message_record): their "@" and "<NL>" print as text inside one field,
// never as a field separator or a line break, and their control characters
// print as "?". Also the in-use box of a run whose folder is named with "@",
// through LSETUP, and the boxes and lines of a run whose folder is named
// with control characters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diagnostics/messages.hpp"
#include "mdbwriter/model.hpp"
#include "support/harness.hpp"
#include "support/program_flags.hpp"
#include "support/stub_model.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string B = "@" + std::string(26, ' ');  // blank label
const std::string P = "@     Problem............: ";
const std::string A = "@     Current action.....: ";
const std::string I = "@     Info...............: ";

class MessageValues : public test::RuntimeTest {
 protected:
  // The field lines of the only box on the listing.
  Lines body() {
    const Lines all = listing_.lines();
    if (all.size() < 10) return {"<no box>"};
    return Lines(all.begin() + 5, all.end() - 5);
  }
};

struct ValueCase {
  const char* name;
  std::string text;  // the message, values placed
  Lines body;
};

TEST_F(MessageValues, KeepTheirAtAndNewLineAsTextInOneField) {
  const std::string a44(44, 'a');
  const std::vector<ValueCase> cases = {
      // One "@" of the message's own: the value is a remark under the blank
      // label, its "@" not counted as a second separator.
      {"at in a value", "Problem@" + message_value("run@folder"), {P + "Problem", B + "run@folder"}},
      {"new line in a value", "Problem@" + message_value("a<NL>b"), {P + "Problem", B + "a<NL>b"}},
      {"both, at the start of the field",
       "Problem@" + message_value("@<NL>x"),
       {P + "Problem", B + "@<NL>x"}},
      // A value ending in part of a "<NL>" forms none with the text after it.
      {"new line across the end of a value",
       "Problem@" + message_value("a<N") + "L>b",
       {P + "Problem", B + "a<NL>b"}},
      // Each stand-in is one character of the width: the 45th character of
      // a word without blanks is the value's "@".
      {"width counts the printed characters",
       "P@" + message_value(a44 + "@bb"),
       {P + "P", B + a44 + "@", B + "bb"}},
      // The message's own separators around a value still separate.
      {"fields around a value", "P1@" + message_value("x@y") + "@I1", {P + "P1", A + "x@y", I + "I1"}},
      // A value's own bytes that stand in for "@" and "<" print as "?".
      {"stand-in bytes of a value",
       "P@" + message_value("a\x1E"
                            "b\x1F"
                            "c"),
       {P + "P", B + "a?b?c"}},
      // A value's control characters print as "?", one each.
      {"control characters of a value",
       "P@" + message_value(std::string("a\0b\x1B"
                                        "c\bd\x7F"
                                        "e\nf\tg",
                                        13)),
       {P + "P", B + "a?b?c?d?e?f?g"}},
      // A model's own text keeps the protocol.
      {"model text", "P1@A1<NL>more@I1", {P + "P1", A + "A1", B + "more", I + "I1"}},
  };
  for (const ValueCase& c : cases) {
    test::reset_all();
    test::ListingCapture listing;
    SETERX(c.text, 2, 1, "ROUT");
    const Lines all = listing.lines();
    ASSERT_GE(all.size(), 10u) << c.name;
    EXPECT_EQ(Lines(all.begin() + 5, all.end() - 5), c.body) << c.name;
  }
}

TEST_F(MessageValues, FileErrorBoxesPrintValuesTheSameWay) {
  int cls = 1;
  ERRNEW("Error opening file@" + message_value("a@b<NL>c.TMD"), cls, 1, "SOPSQ");
  EXPECT_EQ(body(), (Lines{P + "Error opening file", B + "a@b<NL>c.TMD"}));
}

// A refused record is quoted by its first 150 characters, then each control
// character shown as "?": a record of NUL bytes prints as question marks.
TEST_F(MessageValues, ARecordShowsItsControlCharactersAsQuestionMarks) {
  EXPECT_EQ(message_record(std::string(400, '\0'), 150), std::string(150, '?'));
  EXPECT_EQ(message_record("a\tb\rc\x7f"
                           "d\x1B",
                           150),
            "a?b?c?d?");
  EXPECT_EQ(message_record("abcdef", 3), "abc");
  SETERX("Record@" + message_record("x@y\n<NL>\x01", 150), 3, 1, "ROUT");
  EXPECT_EQ(body(), (Lines{P + "Record", B + "x@y?<NL>?"}));
}

// The box of a run that stops before it owns its run files names the run
// folder after its first "@": the folder's whole name is one field.
TEST_F(MessageValues, FatalBoxShowsItsValueWhole) {
  fatal_box("Results file A.TMD is in use@/runs/x@y<NL>z", 2, "LSETUP");
  EXPECT_EQ(body(), (Lines{P + "Results file A.TMD is in use", B + "/runs/x@y<NL>z"}));
  EXPECT_EQ(listing_.lines()[3], "@@@@  FATAL ERROR          ");
}

// A run in a folder named with "@" and "<NL>", its main model's TMD file
// held by another process: the in-use box shows the problem and then the
// folder's whole name, wrapped at the width, in the one field under the
// blank label.
TEST_F(MessageValues, InUseBoxOfARunFolderNamedWithAt) {
  const fs::path folder = dir_.path() / "run@folder<NL>two@";
  fs::create_directory(folder);
  fs::current_path(folder);
  mdb::Model m("ABC");
  m.dystor_base = 1000;
  m.main().node(1);
  m.write("ABC.MDB");
  test::set_flags(m.flags());
  bool ran = false;
  test::stub_model().initial = [&] { ran = true; };
  std::ofstream("ABC.TMD") << "held";
  const int other = ::open("ABC.TMD", O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(test::run_main("ABC"), 1);
  ::close(other);
  EXPECT_FALSE(ran);

  // The field lines: the problem's two lines and the lines under the blank
  // label that follow them up to the box's blank line.
  const Lines all = listing_.lines();
  const auto problem = std::find(all.begin(), all.end(), P + "Results file ABC.TMD is in use by another ");
  ASSERT_NE(problem, all.end()) << listing_.text();
  ASSERT_NE(problem + 1, all.end());
  EXPECT_EQ(problem[1], B + "process");
  std::string shown;
  for (auto k = problem + 2; k != all.end() && *k != B; ++k) {
    ASSERT_EQ(k->substr(0, B.size()), B) << *k;
    shown += k->substr(B.size());
  }
  EXPECT_EQ(shown, fs::current_path().string());
  EXPECT_NE(shown.find("run@folder<NL>two@"), std::string::npos);
}

// A run in a folder whose name holds ESC, BS, DEL and a newline (no name
// can hold a NUL): the LSETUP box of run files in use shows each as "?",
// and so does the line that names the folder when the model data file is
// missing; nothing below 0x20 but the line ends reaches the listing.
class ControlCharacterFolder : public MessageValues {
 protected:
  ControlCharacterFolder() {
    fs::create_directory(folder_);
    fs::current_path(folder_);
  }
  const std::string name_ =
      "run\x1B"
      "a\bb\x7F"
      "c\nd";
  const fs::path folder_ = dir_.path() / name_;
  // The folder's path as the listing shows it.
  std::string shown() const {
    std::string p = fs::current_path().string();
    const std::size_t at = p.size() - name_.size();
    return p.substr(0, at) + "run?a?b?c?d";
  }
  void expect_no_control_characters() {
    const std::string text = listing_.text();
    EXPECT_EQ(std::count_if(text.begin(), text.end(),
                            [](char ch) {
                              return ch != '\n' && (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F);
                            }),
              0)
        << text;
  }
};

TEST_F(ControlCharacterFolder, InUseBoxShowsThemAsQuestionMarks) {
  mdb::Model m("ABC");
  m.dystor_base = 1000;
  m.main().node(1);
  m.write("ABC.MDB");
  test::set_flags(m.flags());
  std::ofstream("ABC.MON") << "held";
  const int other = ::open("ABC.MON", O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(test::run_main("ABC"), 1);
  ::close(other);
  const Lines all = listing_.lines();
  const auto problem = std::find_if(all.begin(), all.end(), [](const std::string& l) {
    return l.rfind(P + "Run files of ABC are in use by another run", 0) == 0;
  });
  ASSERT_NE(problem, all.end()) << listing_.text();
  std::string folder;
  for (auto k = problem + 1; k != all.end() && *k != B; ++k) folder += k->substr(B.size());
  EXPECT_EQ(folder, shown());
  expect_no_control_characters();
}

TEST_F(ControlCharacterFolder, MissingModelLineShowsThemAsQuestionMarks) {
  EXPECT_EQ(test::run_main("ABC"), 1);
  const Lines all = listing_.lines();
  EXPECT_NE(std::find(all.begin(), all.end(),
                      "       *** Model data file ABC.MDB in " + shown() + ": No such file or directory ***"),
            all.end())
      << listing_.text();
  expect_no_control_characters();
}

}  // namespace
}  // namespace tnet
