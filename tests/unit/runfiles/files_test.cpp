/*
 * Tests the run-file routines: SFLNAM builds file names from a model stem, SFLXST and SMODCH check
 * for files, SOPSQ and SOPEXT open units, SCLFIL closes them with KEEP or DELETE, SFLDEP copies a
 * system name and LFIN closes the run's units. The checks read the io unit table (`is_open`,
 * `name_of`, `form_of`), the files on disk and `listing_`. A failure prints a message box of fixed
 * layout into `listing_`, and a success prints nothing.
 */
#include "runfiles/files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/units.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Prefix of a box's continuation lines: "@" and 26 blanks, 27 characters in all, so the text of
// such a line starts at column 27, as the later `substr(27, ...)` checks use.
const std::string B = "@" + std::string(26, ' ');

class Files : public test::RuntimeTest {
 protected:
  // Writes in binary so the file holds exactly `content`. The stream closes at the end of the
  // call, before the code under test looks at the file.
  static void put_file(const fs::path& p, const std::string& content) {
    std::ofstream out(p, std::ios::binary);
    out << content;
  }
};

// Index k of `names` gets the stem plus the extension of the k-th run file. The stem's trailing
// blanks are dropped and the result is padded to the 40-character field: "ABC.TRA" is 7 characters
// followed by 33 blanks.
TEST_F(Files, RunFileNamesFromTheStem) {
  std::array<FStr<40>, 22> names;
  int ierr = 99;
  SFLNAM("ABC                     ", 22, names, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(names[0].trim(), "ABC.MDB");
  EXPECT_EQ(names[1].trim(), "ABC.log");
  EXPECT_EQ(names[9].trim(), "ABC.DMP");
  EXPECT_EQ(names[11].trim(), "ABC.PAR");
  EXPECT_EQ(names[12].trim(), "ABC.COM");
  EXPECT_EQ(names[14].trim(), "ABC.D0");
  EXPECT_EQ(names[19].trim(), "ABC.MON");
  EXPECT_EQ(names[21].trim(), "ABC.TRA");
  EXPECT_EQ(names[21].view(), "ABC.TRA" + std::string(33, ' '));

  // A stem with no blank is cut to its first 8 characters, so "LONGMODELNAMEWITHOUTBLNK" gives
  // "LONGMODE.MDB".
  SFLNAM("LONGMODELNAMEWITHOUTBLNK", 1, names, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(names[0].trim(), "LONGMODE.MDB");
}

TEST_F(Files, RefusedNamesAndCounts) {
  struct Case {
    const char* what;
    std::string model;
    int nfiles;
    int ierr;
  };
  // A name must start with a non-blank and have no blank in its first 8 characters. A count of 24
  // gives 1 even with a refused name, so the count is checked first. A zero or negative count
  // returns 0.
  const Case cases[] = {
      {"blank name", "        ", 3, -1},
      {"empty name", "", 3, -1},
      {"leading blank", " ABC", 3, -1},
      {"embedded blank in the first 8", "AB CD", 3, -1},
      {"blank after the first 8 is fine", "ABCDEFGH IJ", 3, 0},
      {"24 files", "ABC", 24, 1},
      {"24 files with a refused name", " ABC", 24, 1},
      {"no files", "ABC", 0, 0},
      {"negative count", "ABC", -2, 0},
  };
  for (const Case& c : cases) {
    std::array<FStr<40>, 23> names;
    names[0] = "untouched";
    int ierr = 99;
    SFLNAM(c.model, c.nfiles, names, ierr);
    EXPECT_EQ(ierr, c.ierr) << c.what;
    // On any error, and when there are no files to name, `names` is left as it was.
    if (c.ierr != 0 || c.nfiles <= 0) {
      EXPECT_EQ(names[0].trim(), "untouched") << c.what;
    }
  }
}

// An 8-character stem plus ".MDB" needs 12 characters: an 11-character field refuses "ABCDEFGH"
// with -1 but takes the 7-character "ABCDEFG".
TEST_F(Files, NamesMustHoldTheStemAndFourCharacters) {
  std::array<FStr<12>, 1> fits;
  std::array<FStr<11>, 1> too_short;
  int ierr = 0;
  SFLNAM("ABCDEFGH", 1, fits, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(fits[0].view(), "ABCDEFGH.MDB");
  SFLNAM("ABCDEFGH", 1, too_short, ierr);
  EXPECT_EQ(ierr, -1);
  SFLNAM("ABCDEFG", 1, too_short, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(too_short[0].view(), "ABCDEFG.MDB");
}

TEST_F(Files, ExistenceTests) {
  put_file("M.PAR", "$PARAMETERS\n");
  bool exists = true;
  int ierr = 99;
  SFLXST("M.PAR", exists, ierr);
  EXPECT_TRUE(exists);
  EXPECT_EQ(ierr, 0);
  SFLXST("M.MDB", exists, ierr);
  EXPECT_FALSE(exists);
  EXPECT_EQ(ierr, 0);
  SFLXST("    ", exists, ierr);  // blank names are skipped
  EXPECT_FALSE(exists);

  // The list form reports true when any of the first n names exists. Only the third entry exists
  // here, so n = 3 gives true and n = 2 gives false; the empty entry counts as absent.
  std::array<FStr<20>, 3> list{FStr<20>("NONE.X"), FStr<20>(""), FStr<20>("M.PAR")};
  SFLXST(list, 3, exists, ierr);
  EXPECT_TRUE(exists);
  SFLXST(list, 2, exists, ierr);
  EXPECT_FALSE(exists);
  EXPECT_EQ(ierr, 0);
}

TEST_F(Files, ModelDataFileCheck) {
  bool exists = true;
  int ierr = 99;
  SMODCH("MODEL", exists, ierr);
  EXPECT_FALSE(exists);
  EXPECT_EQ(ierr, 0);
  put_file("MODEL.MDB", "");
  SMODCH("MODEL", exists, ierr);
  EXPECT_TRUE(exists);
  EXPECT_EQ(ierr, 0);
  // SMODCH appends ".MDB" to the stem. A leading blank gives ierr 1, not the -1 of SFLNAM, and
  // reports the file as absent.
  SMODCH(" MODEL", exists, ierr);
  EXPECT_FALSE(exists);
  EXPECT_EQ(ierr, 1);
}

TEST_F(Files, OpenAndRewind) {
  int ierr = 99;
  SOPSQ("T.MON                  ", "FORMATTED", "UNKNOWN", 9, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_TRUE(io::is_open(9));
  EXPECT_EQ(io::form_of(9), io::Form::Formatted);
  SOPSQ("T.DMP", "UNFORMATTED", "UNKNOWN", 4, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(io::form_of(4), io::Form::Unformatted);
  EXPECT_TRUE(listing_.lines().empty());
}

// A blank name returns 1 before anything touches the unit, and prints no box.
TEST_F(Files, BlankNameOpensNothingAndPrintsNothing) {
  ASSERT_EQ(io::open(9, "KEEP.MON", io::Form::Formatted, "UNKNOWN"), 0);
  int ierr = 0;
  SOPSQ("     ", "FORMATTED", "UNKNOWN", 9, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(io::name_of(9), "KEEP.MON");  // the unit stays as it was
  EXPECT_TRUE(listing_.lines().empty());
}

// An UNKNOWN open of an existing file followed by a KEEP close leaves its contents alone. Writing
// after such an open replaces the old text instead of appending to it.
TEST_F(Files, UnknownOpenOfAnExistingTraceFile) {
  put_file("OLD.TRA", "earlier run\n");
  int ierr = 0;
  SOPSQ("OLD.TRA", "FORMATTED", "UNKNOWN", 13, ierr);
  ASSERT_EQ(ierr, 0);
  SCLFIL("KEEP", 13, ierr);
  EXPECT_EQ(test::read_file("OLD.TRA"), "earlier run\n");

  SOPSQ("OLD.TRA", "FORMATTED", "UNKNOWN", 13, ierr);
  ASSERT_EQ(ierr, 0);
  ASSERT_EQ(io::write(13, "this run"), 0);
  SCLFIL("KEEP", 13, ierr);
  EXPECT_EQ(test::read_file("OLD.TRA"), "this run\n");
}

// Expected layout of the box: rule lines with the message number, the SYSTEM ERROR header, the
// problem, then name, unit and IOSTAT on one continuation line, then the reference routine. It is
// 14 lines in all, with blank "@" lines between entries.
TEST_F(Files, FailedOpenPrintsASystemErrorBox) {
  cc::TRACE() = 1;
  cc::MSHORT() = 1;
  int ierr = 0;
  SOPSQ("NOPE.MDB", "UNFORMATTED", "OLD", 10, ierr);
  EXPECT_EQ(ierr, io::kFileMissing);
  EXPECT_GT(ierr, 4);  // never one of the start-up codes
  EXPECT_FALSE(io::is_open(10));
  const Lines expected = {
      B,
      "@------------------------------------------------------------ | MESSAGE    1 |-",
      B,
      "@@@@  SYSTEM ERROR         ",
      B,
      "@     Problem............: Error opening file",
      B + "File name = \"NOPE.MDB\",  Unit no.= 10,  IOSTAT =5905 ",
      B + "            See the I/O status codes of the runtime ",
      B + "documentation.",
      B,
      "@     Reference..........: (SOPSQ,   1)",
      B,
      "@------------------------------------------------------------------------------",
      B,
  };
  EXPECT_EQ(listing_.lines(), expected);
}

TEST_F(Files, OtherOpenFailures) {
  int ierr = 0;
  // An unknown form is refused with kBadForm before any file is made.
  SOPSQ("X.DAT", "BINARY", "UNKNOWN", 11, ierr);
  EXPECT_EQ(ierr, io::kBadForm);
  EXPECT_FALSE(fs::exists("X.DAT"));

  fs::create_directory("ADIR.MON");
  SOPSQ("ADIR.MON", "FORMATTED", "UNKNOWN", 9, ierr);
  EXPECT_GT(ierr, io::kPlatformBase);
  const Lines got = listing_.lines();
  ASSERT_EQ(got.size(), 28u);  // two boxes
  EXPECT_EQ(got[14 + 6].substr(27, 25), "File name = \"ADIR.MON\",  ");
}

// A file's name is shown as it stands: its "@" and "<NL>" are no field
// separator and no line break of the box.
TEST_F(Files, AFileNameIsShownAsItStands) {
  // A folder is used so the open fails and its box shows the name.
  fs::create_directory("A@B<NL>.MON");
  int ierr = 0;
  SOPSQ("A@B<NL>.MON", "FORMATTED", "UNKNOWN", 9, ierr);
  EXPECT_GT(ierr, io::kPlatformBase);
  ASSERT_GE(listing_.lines().size(), 7u);
  EXPECT_EQ(listing_.lines()[5], "@     Problem............: Error opening file");
  EXPECT_EQ(listing_.lines()[6].substr(0, B.size() + 40), B + "File name = \"A@B<NL>.MON\",  Unit no.=  9");
}

// SOPEXT refuses a bad stem with -1 and prints no box. A missing file gives kFileMissing and a
// box. An existing one is opened unformatted under the trimmed stem plus ".MDB".
TEST_F(Files, ModelDataFileOpen) {
  int ierr = 0;
  SOPEXT(" BAD", 10, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_TRUE(listing_.lines().empty());

  SOPEXT("MISSING", 10, ierr);
  EXPECT_EQ(ierr, io::kFileMissing);
  ASSERT_GE(listing_.lines().size(), 7u);
  EXPECT_EQ(listing_.lines()[6].substr(27, 24), "File name = \"MISSING.MDB");

  put_file("THERE.MDB", "");
  SOPEXT("THERE   ", 10, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(io::name_of(10), "THERE.MDB");
  EXPECT_EQ(io::form_of(10), io::Form::Unformatted);
}

TEST_F(Files, CloseKeepDeleteAndUnconnected) {
  int ierr = 99;
  // A close of a unit that was never opened returns 0 and prints nothing.
  SCLFIL("DELETE", 4, ierr);  // never opened
  EXPECT_EQ(ierr, 0);
  SOPSQ("K.MON", "FORMATTED", "UNKNOWN", 9, ierr);
  SOPSQ("D.DMP", "UNFORMATTED", "UNKNOWN", 4, ierr);
  SCLFIL("KEEP", 9, ierr);
  EXPECT_EQ(ierr, 0);
  SCLFIL("DELETE", 4, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(fs::exists("K.MON"));
  EXPECT_FALSE(fs::exists("D.DMP"));
  EXPECT_TRUE(listing_.lines().empty());
}

TEST_F(Files, FailedClosePrintsItsBoxWithTheFileName) {
  int ierr = 0;
  SOPSQ("GONE.DMP", "UNFORMATTED", "UNKNOWN", 4, ierr);
  ASSERT_EQ(ierr, 0);
  // The file is removed while its unit is open, so the deleting close fails with ENOENT on top of
  // kPlatformBase, yet the unit still ends up closed.
  fs::remove("GONE.DMP");
  SCLFIL("DELETE", 4, ierr);
  EXPECT_EQ(ierr, io::kPlatformBase + ENOENT);
  EXPECT_FALSE(io::is_open(4));
  const Lines got = listing_.lines();
  ASSERT_EQ(got.size(), 14u);
  EXPECT_EQ(got[5], "@     Problem............: File closing error has occurred");
  EXPECT_EQ(got[6], B + "File name = \"GONE.DMP\",  Unit no.=  4,  IOSTAT =5002 ");
  EXPECT_EQ(got[10], "@     Reference..........: (SCLFIL,   1)");
}

// A failed open of a long name (in a folder that is not there) keeps the
// name, the unit, the status and the system's reason whole: the box's text
// grows past its 220 characters only when they need it, cutting the
// closing sentence; a short name's box holds the whole sentence.
TEST_F(Files, AFailedOpenOfALongNameKeepsTheSystemsReason) {
  const std::string reason =
      "IOSTAT =" + std::to_string(io::kPlatformBase + ENOENT) + " (No such file or directory)";
  const std::string sentence = "See the I/O status codes of the runtime documentation.";
  // 129 characters are the most that end the reason within 220; 254 the
  // most a name of no blank can show (the name field holds 255).
  std::size_t count = 0;
  for (const std::size_t length : {14, 100, 129, 130, 160, 254}) {
    SCOPED_TRACE(length);
    // "NOFOLDER/" is 9 characters and ".MON" is 4, so the run of 'x' fills the name to exactly
    // `length`.
    const std::string name = "NOFOLDER/" + std::string(length - 9 - 4, 'x') + ".MON";
    ASSERT_EQ(name.size(), length);
    int ierr = 0;
    SOPSQ(name, "FORMATTED", "UNKNOWN", 9, ierr);
    EXPECT_EQ(ierr, io::kPlatformBase + ENOENT);
    const auto boxes = test::boxes_in(listing_.lines());
    // `count` follows the boxes printed so far: each failed open adds exactly one.
    ASSERT_EQ(boxes.size(), ++count);
    const std::string text = test::flat(boxes.back().text);
    const std::string head = "Error opening file@File name = \"" + name + "\",  Unit no.=  9,  " + reason;
    const std::string whole = head + std::string(13, ' ') + sentence;
    // The box text is the head, 13 blanks and the sentence, cut at 220 characters or at the head's
    // end when that is later. So a head past 220 keeps all of its text and shows no sentence at
    // all.
    EXPECT_EQ(text, test::flat(whole.substr(0, std::max<std::size_t>(220, head.size()))));
    EXPECT_NE(text.find(reason), std::string::npos) << text;
    EXPECT_EQ(text.find(sentence) != std::string::npos, length == 14) << text;
  }
  // The close's box the same way: a file of a long name gone before its
  // deleting close.
  const std::string folder(220, 'y');
  // A 220-character folder makes the name alone pass 220, so the close box holds only its head,
  // with no closing sentence.
  fs::create_directory(folder);
  const std::string name = folder + "/GONE.DMP";
  int ierr = 0;
  SOPSQ(name, "UNFORMATTED", "UNKNOWN", 4, ierr);
  ASSERT_EQ(ierr, 0);
  fs::remove(name);
  SCLFIL("DELETE", 4, ierr);
  EXPECT_EQ(ierr, io::kPlatformBase + ENOENT);
  const auto boxes = test::boxes_in(listing_.lines());
  ASSERT_EQ(boxes.size(), count + 1);
  EXPECT_EQ(test::flat(boxes.back().text), test::flat("File closing error has occurred@File name = \"" +
                                                      name + "\",  Unit no.=  4,  " + reason));
}

TEST_F(Files, CloseWithAnUnknownWordLeavesTheFileOpen) {
  int ierr = 0;
  SOPSQ("W.MON", "FORMATTED", "UNKNOWN", 9, ierr);
  // An unknown close word gives kBadStatus and a 14-line box, and leaves the unit open.
  SCLFIL("PURGE", 9, ierr);
  EXPECT_EQ(ierr, io::kBadStatus);
  EXPECT_TRUE(io::is_open(9));
  EXPECT_EQ(listing_.lines().size(), 14u);
}

TEST_F(Files, SystemNameIsPaddedOrCut) {
  std::string buf(10, '?');
  // SFLDEP copies the name into the whole buffer: blanks fill a longer buffer, and a shorter one
  // cuts the name to its size.
  SFLDEP("A.MON", buf);
  EXPECT_EQ(buf, "A.MON     ");
  std::string small(3, '?');
  SFLDEP("A.MON", small);
  EXPECT_EQ(small, "A.M");
}

TEST_F(Files, RunEndClosesFourUnitsDeletingTwo) {
  int ierr = 0;
  SOPSQ("R.DMP", "UNFORMATTED", "UNKNOWN", 4, ierr);
  SOPSQ("R.COM", "UNFORMATTED", "UNKNOWN", 2, ierr);
  SOPSQ("R.PAR", "FORMATTED", "UNKNOWN", 3, ierr);
  SOPSQ("R.MON", "FORMATTED", "UNKNOWN", 9, ierr);
  SOPSQ("R.TRA", "FORMATTED", "UNKNOWN", 13, ierr);
  // LFIN deletes the files of its first two units, keeps those of the last two and leaves any
  // other unit open.
  LFIN(4, 2, 3, 9);
  EXPECT_FALSE(fs::exists("R.DMP"));
  EXPECT_FALSE(fs::exists("R.COM"));
  EXPECT_TRUE(fs::exists("R.PAR"));
  EXPECT_TRUE(fs::exists("R.MON"));
  for (int u : {2, 3, 4, 9}) EXPECT_FALSE(io::is_open(u)) << u;
  EXPECT_TRUE(io::is_open(13));  // the trace file closes at the exit

  // Without a parameters file, units 2 and 3 were never opened: no error.
  SOPSQ("S.DMP", "UNFORMATTED", "UNKNOWN", 4, ierr);
  LFIN(4, 2, 3, 9);
  EXPECT_FALSE(fs::exists("S.DMP"));
  EXPECT_TRUE(listing_.lines().empty());
}

TEST_F(Files, RunEndGoesOnAfterAFailedClose) {
  int ierr = 0;
  SOPSQ("F.DMP", "UNFORMATTED", "UNKNOWN", 4, ierr);
  SOPSQ("F.COM", "UNFORMATTED", "UNKNOWN", 2, ierr);
  fs::remove("F.DMP");
  // The failed close of unit 4 prints one box, and LFIN still goes on to close and delete unit 2's
  // file.
  LFIN(4, 2, 3, 9);
  EXPECT_FALSE(fs::exists("F.COM"));
  EXPECT_FALSE(io::is_open(2));
  EXPECT_EQ(listing_.lines().size(), 14u);  // one box, for F.DMP
}

}  // namespace
}  // namespace tnet
