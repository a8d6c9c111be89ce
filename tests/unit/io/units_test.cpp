#include "io/units.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/harness.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::read_lines;

class Units : public test::RuntimeTest {
 protected:
  static void put_file(const fs::path& p, const std::string& content) {
    std::ofstream out(p, std::ios::binary);
    out << content;
  }
};

TEST_F(Units, FormattedRecordsAreLinesReadBackInOrder) {
  ASSERT_EQ(io::open(9, "A.MON", io::Form::Formatted, "UNKNOWN"), 0);
  EXPECT_TRUE(io::is_open(9));
  EXPECT_EQ(io::name_of(9), "A.MON");
  EXPECT_EQ(io::write(9, "first"), 0);
  EXPECT_EQ(io::write(9, ""), 0);  // an empty record
  EXPECT_EQ(io::write(9, "  third  "), 0);
  ASSERT_EQ(io::flush(9), 0);
  EXPECT_EQ(read_file("A.MON"), "first\n\n  third  \n");

  ASSERT_EQ(io::rewind(9), 0);
  std::string rec;
  EXPECT_EQ(io::read(9, rec), 0);
  EXPECT_EQ(rec, "first");
  EXPECT_EQ(io::read(9, rec), 0);
  EXPECT_EQ(rec, "");
  EXPECT_EQ(io::read(9, rec), 0);
  EXPECT_EQ(rec, "  third  ");
  EXPECT_EQ(io::read(9, rec), io::kEndOfFile);
}

// A capped read holds no more than it keeps of a long record, drops the
// rest of it, and the next read starts at the next record.
TEST_F(Units, ACappedReadKeepsTheStartOfARecordAndPassesOverTheRest) {
  const std::string longest(2'000'000, 'x');
  put_file("A.PAR", "0123456789" + longest + "\nabc\n0123\n");
  ASSERT_EQ(io::open(3, "A.PAR", io::Form::Formatted, "OLD", io::Access::Read), 0);
  std::string rec;
  bool cut = false;
  EXPECT_EQ(io::read(3, rec, 4, cut), 0);
  EXPECT_EQ(rec, "0123");
  EXPECT_TRUE(cut);
  EXPECT_LE(rec.capacity(), 64u);  // never grown to hold the long record
  EXPECT_EQ(io::read(3, rec, 4, cut), 0);
  EXPECT_EQ(rec, "abc");
  EXPECT_FALSE(cut);
  EXPECT_EQ(io::read(3, rec, 4, cut), 0);  // exactly as long as kept: nothing cut
  EXPECT_EQ(rec, "0123");
  EXPECT_FALSE(cut);
  EXPECT_EQ(io::read(3, rec, 4, cut), io::kEndOfFile);
  EXPECT_FALSE(cut);
}

TEST_F(Units, UnformattedRecordsKeepTheirBytesAndFraming) {
  ASSERT_EQ(io::open(2, "A.COM", io::Form::Unformatted, "UNKNOWN"), 0);
  io::RecordWriter w;
  w.i32(-7).f64(2.5).text("AB", 4);
  ASSERT_EQ(io::write_bytes(2, w.bytes()), 0);
  ASSERT_EQ(io::write_bytes(2, {}), 0);  // an empty record
  ASSERT_EQ(io::flush(2), 0);

  // Framing read independently: count, bytes, count.
  const std::string raw = read_file("A.COM");
  ASSERT_EQ(raw.size(), (4 + 16 + 4) + (4 + 0 + 4));
  EXPECT_EQ(raw.substr(0, 4), std::string("\x10\0\0\0", 4));
  EXPECT_EQ(raw.substr(20, 4), std::string("\x10\0\0\0", 4));
  EXPECT_EQ(raw.substr(16, 4), "AB  ");

  ASSERT_EQ(io::rewind(2), 0);
  std::vector<unsigned char> rec;
  ASSERT_EQ(io::read_bytes(2, rec), 0);
  io::RecordReader r(rec);
  EXPECT_EQ(r.i32(), -7);
  EXPECT_EQ(r.f64(), 2.5);
  EXPECT_EQ(r.text(4), "AB  ");
  EXPECT_FALSE(r.short_read());
  EXPECT_EQ(r.i32(), 0);  // past the end
  EXPECT_TRUE(r.short_read());
  ASSERT_EQ(io::read_bytes(2, rec), 0);
  EXPECT_TRUE(rec.empty());
  EXPECT_EQ(io::read_bytes(2, rec), io::kEndOfFile);
}

TEST_F(Units, BrokenUnformattedRecordIsReportedNotTrusted) {
  put_file("B.COM", std::string("\xff\xff\x00\x00"
                                "abc",
                                7));  // count far beyond the file
  ASSERT_EQ(io::open(2, "B.COM", io::Form::Unformatted, "OLD"), 0);
  std::vector<unsigned char> rec;
  EXPECT_EQ(io::read_bytes(2, rec), io::kBadRecord);
}

TEST_F(Units, UnknownOpenKeepsAnExistingFileUntilTheFirstWrite) {
  put_file("T.TRA", "old 1\nold 2\n");
  ASSERT_EQ(io::open(13, "T.TRA", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::close(13, true), 0);
  EXPECT_EQ(read_file("T.TRA"), "old 1\nold 2\n");

  ASSERT_EQ(io::open(13, "T.TRA", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::write(13, "new"), 0);
  ASSERT_EQ(io::close(13, true), 0);
  EXPECT_EQ(read_file("T.TRA"), "new\n");
}

TEST_F(Units, UnknownOpenCreatesAMissingFile) {
  ASSERT_FALSE(fs::exists("N.DMP"));
  ASSERT_EQ(io::open(4, "N.DMP", io::Form::Unformatted, "UNKNOWN"), 0);
  EXPECT_TRUE(fs::exists("N.DMP"));
  EXPECT_EQ(fs::file_size("N.DMP"), 0u);
}

TEST_F(Units, AWriteAfterReadingMakesItsRecordTheLastOfTheFile) {
  put_file("R.PAR", "one\ntwo\nthree\n");
  ASSERT_EQ(io::open(3, "R.PAR", io::Form::Formatted, "OLD"), 0);
  std::string rec;
  ASSERT_EQ(io::read(3, rec), 0);
  ASSERT_EQ(io::write(3, "TWO"), 0);
  ASSERT_EQ(io::write(3, "more"), 0);
  ASSERT_EQ(io::close(3, true), 0);
  EXPECT_EQ(read_file("R.PAR"), "one\nTWO\nmore\n");

  // Unformatted: a rewind and one write leave that record alone.
  ASSERT_EQ(io::open(2, "R.COM", io::Form::Unformatted, "UNKNOWN"), 0);
  const unsigned char a[3] = {1, 2, 3};
  ASSERT_EQ(io::write_bytes(2, a), 0);
  ASSERT_EQ(io::write_bytes(2, a), 0);
  ASSERT_EQ(io::rewind(2), 0);
  ASSERT_EQ(io::write_bytes(2, std::span<const unsigned char>(a, 1)), 0);
  ASSERT_EQ(io::close(2, true), 0);
  EXPECT_EQ(fs::file_size("R.COM"), 4u + 1u + 4u);
}

TEST_F(Units, CloseKeepsOrDeletesAndAnUnconnectedUnitIsNoError) {
  ASSERT_EQ(io::open(9, "K.MON", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::open(4, "D.DMP", io::Form::Unformatted, "UNKNOWN"), 0);
  EXPECT_EQ(io::close(9, true), 0);
  EXPECT_EQ(io::close(4, false), 0);
  EXPECT_TRUE(fs::exists("K.MON"));
  EXPECT_FALSE(fs::exists("D.DMP"));
  EXPECT_FALSE(io::is_open(9));
  EXPECT_EQ(io::close(9, false), 0);
  EXPECT_EQ(io::close(17, true), 0);
  EXPECT_TRUE(fs::exists("K.MON"));
}

// The lock of a unit's file: refused while another open of the file holds
// it, and, once taken, held after the unit closes until it is released.
TEST_F(Units, ALockIsRefusedWhileHeldAndOutlivesItsUnit) {
  auto other_lock = [] {
    const int fd = ::open("L.MON", O_RDONLY);
    const bool taken = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return taken;
  };
  ASSERT_EQ(io::open(9, "L.MON", io::Form::Formatted, "UNKNOWN"), 0);
  const int held = ::open("L.MON", O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(io::lock(9), io::kLockHeld);
  ::close(held);
  EXPECT_EQ(io::lock(9), 0);
  EXPECT_FALSE(other_lock());
  EXPECT_EQ(io::close(9, true), 0);
  EXPECT_FALSE(other_lock());
  io::release_lock();
  EXPECT_TRUE(other_lock());
  EXPECT_EQ(io::lock(9), io::kNotConnected);
}

// A file's lock on a descriptor of its own (the scratch files'): taken
// only on a regular file, through its links (nothing created, a FIFO or
// folder never opened but named), refused while another open holds it,
// taken once however often asked, and held after the file's name is
// removed until released.
TEST_F(Units, AFileLockIsTakenOnceOnARegularFileAndHeldUntilReleased) {
  auto other_lock = [](const char* name) {
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK);
    const bool taken = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return taken;
  };
  std::string standing;
  EXPECT_EQ(io::lock_file("S.DMP  ", standing), 0);
  EXPECT_FALSE(fs::exists("S.DMP"));
  fs::create_directory("scratch");
  fs::create_symlink("scratch/none", "D.DMP");
  EXPECT_EQ(io::lock_file("D.DMP", standing), 0);  // a dangling link: nothing made
  EXPECT_FALSE(fs::exists("scratch/none"));
  ASSERT_EQ(mkfifo("scratch/fifo", 0600), 0);
  fs::create_symlink("scratch/fifo", "S.COM");
  EXPECT_EQ(io::lock_file("S.COM", standing), io::kNotRegularFile);  // opened without a writer, it would wait
  EXPECT_EQ(standing, "a FIFO");
  EXPECT_TRUE(other_lock("scratch/fifo"));
  fs::create_symlink("scratch", "F.COM");
  EXPECT_EQ(io::lock_file("F.COM", standing), io::kNotRegularFile);
  EXPECT_EQ(standing, "a directory");

  // Through a link: the lock is its target's.
  put_file("scratch/file", "");
  fs::create_symlink("scratch/file", "L.DMP");
  EXPECT_EQ(io::lock_file("L.DMP", standing), 0);
  EXPECT_FALSE(other_lock("scratch/file"));

  put_file("S.DMP", "");
  const int held = ::open("S.DMP", O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  fs::create_symlink("S.DMP", "H.DMP");
  EXPECT_EQ(io::lock_file("H.DMP", standing), io::kLockHeld);
  EXPECT_EQ(io::lock_file("S.DMP", standing), io::kLockHeld);
  ::close(held);
  EXPECT_EQ(io::lock_file("S.DMP", standing), 0);
  EXPECT_EQ(io::lock_file("S.DMP", standing), 0);  // held already by this process
  EXPECT_EQ(io::lock_file("H.DMP", standing), 0);  // the same file through a link
  EXPECT_FALSE(other_lock("S.DMP"));
  // The lock is the file's, not the name's: a descriptor opened before the
  // name goes still finds it held.
  const int before_removal = ::open("S.DMP", O_RDONLY);
  ASSERT_EQ(::unlink("S.DMP"), 0);
  EXPECT_NE(flock(before_removal, LOCK_EX | LOCK_NB), 0);
  io::release_file_locks();
  EXPECT_EQ(flock(before_removal, LOCK_EX | LOCK_NB), 0);
  ::close(before_removal);
}

// Names are taken in the run folder (start-up takes it), wherever the
// process's current directory goes since.
TEST_F(Units, DeleteRemovesTheOpenedFileEvenAfterTheDirectoryChanged) {
  ASSERT_EQ(io::take_run_folder(), 0);
  ASSERT_EQ(io::open(2, "S.COM", io::Form::Unformatted, "UNKNOWN"), 0);
  const fs::path here = fs::current_path();
  fs::create_directory("sub");
  fs::current_path("sub");
  put_file("S.COM", "x");  // a file of the same name elsewhere
  EXPECT_EQ(io::close(2, false), 0);
  EXPECT_TRUE(fs::exists("S.COM"));
  fs::current_path(here);
  EXPECT_FALSE(fs::exists("S.COM"));
}

TEST_F(Units, OpenStatusesAndTheirFailures) {
  EXPECT_EQ(io::open(10, "MISSING.MDB", io::Form::Unformatted, "OLD"), io::kFileMissing);
  EXPECT_FALSE(io::is_open(10));
  EXPECT_FALSE(fs::exists("MISSING.MDB"));

  put_file("E.DAT", "x\n");
  EXPECT_EQ(io::open(11, "E.DAT", io::Form::Formatted, "NEW"), io::kFileExists);
  EXPECT_EQ(io::open(11, "E.DAT", io::Form::Formatted, "old  "), 0);  // case and blanks ignored

  // An unknown status word leaves the unit connected as it was.
  EXPECT_EQ(io::open(11, "F.DAT", io::Form::Formatted, "SCRATCHY"), io::kBadStatus);
  EXPECT_TRUE(io::is_open(11));
  EXPECT_EQ(io::name_of(11), "E.DAT");

  EXPECT_EQ(io::open(12, "REP.DAT", io::Form::Formatted, "REPLACE"), 0);
  EXPECT_EQ(io::open(0, "Z.DAT", io::Form::Formatted, "UNKNOWN"), io::kBadUnit);
  EXPECT_EQ(io::open(100, "Z.DAT", io::Form::Formatted, "UNKNOWN"), io::kBadUnit);

  // A directory cannot be opened: a platform status, never a start-up code.
  fs::create_directory("dir.MON");
  const int st = io::open(9, "dir.MON", io::Form::Formatted, "UNKNOWN");
  EXPECT_GT(st, io::kPlatformBase);
  EXPECT_FALSE(io::is_open(9));
}

TEST_F(Units, OpeningAConnectedUnitEndsItsConnectionFirst) {
  ASSERT_EQ(io::open(11, "ONE.csv", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::write(11, "a"), 0);
  ASSERT_EQ(io::open(11, "TWO.csv", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::write(11, "b"), 0);
  ASSERT_EQ(io::close(11, true), 0);
  EXPECT_EQ(read_file("ONE.csv"), "a\n");
  EXPECT_EQ(read_file("TWO.csv"), "b\n");
}

TEST_F(Units, AUnitWithoutAFileWritesNothingAndCreatesNoFile) {
  EXPECT_EQ(io::write(9, "lost"), io::kNotConnected);
  const unsigned char b[1] = {0};
  EXPECT_EQ(io::write_bytes(4, b), io::kNotConnected);
  std::string rec;
  EXPECT_EQ(io::read(3, rec), io::kNotConnected);
  EXPECT_EQ(io::rewind(3), io::kNotConnected);
  EXPECT_EQ(io::flush(3), 0);
  EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

TEST_F(Units, UnitSixIsStandardOutputUntilReconnected) {
  EXPECT_TRUE(io::is_open(6));
  ASSERT_EQ(io::write(6, " to the listing"), 0);
  ASSERT_EQ(io::open(6, "CASE.out", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::write(6, " to the case file"), 0);
  ASSERT_EQ(io::close(6, true), 0);
  EXPECT_TRUE(io::is_open(6));  // back on standard output
  ASSERT_EQ(io::write(6, " listing again"), 0);
  // Closing standard output itself keeps it connected.
  ASSERT_EQ(io::close(6, true), 0);
  ASSERT_EQ(io::write(6, " still the listing"), 0);

  EXPECT_EQ(listing_.lines(),
            (std::vector<std::string>{" to the listing", " listing again", " still the listing"}));
  EXPECT_EQ(read_lines("CASE.out"), std::vector<std::string>{" to the case file"});
}

TEST_F(Units, AFailedOpenOfTheListingLeavesItWhereItWas) {
  ASSERT_EQ(io::open(6, "ONE.out", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::write(6, " case one"), 0);
  fs::create_directory("dir.out");
  EXPECT_GT(io::open(6, "dir.out", io::Form::Formatted, "UNKNOWN"), io::kPlatformBase);
  EXPECT_EQ(io::open(6, "missing.out", io::Form::Formatted, "OLD"), io::kFileMissing);
  ASSERT_EQ(io::write(6, " the failure, still on case one's listing"), 0);
  ASSERT_EQ(io::open(6, "TWO.out", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::write(6, " case two"), 0);
  ASSERT_EQ(io::close(6, true), 0);
  EXPECT_EQ(read_file("ONE.out"), " case one\n the failure, still on case one's listing\n");
  EXPECT_EQ(read_file("TWO.out"), " case two\n");
  EXPECT_TRUE(listing_.lines().empty());

  // From standard output too: a failed open keeps standard output.
  EXPECT_GT(io::open(6, "dir.out", io::Form::Formatted, "UNKNOWN"), io::kPlatformBase);
  ASSERT_EQ(io::write(6, " on standard output"), 0);
  EXPECT_EQ(listing_.lines(), std::vector<std::string>{" on standard output"});
}

TEST_F(Units, PiecesMakeOneRecordThatTheNextWriteEnds) {
  ASSERT_EQ(io::open(11, "P.csv", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::write_part(11, "a"), 0);
  ASSERT_EQ(io::write_part(11, ",b"), 0);
  ASSERT_EQ(io::write(11, ""), 0);  // an empty write ends the record
  ASSERT_EQ(io::write(11, ""), 0);  // and alone writes an empty one
  ASSERT_EQ(io::write_part(11, "c"), 0);
  ASSERT_EQ(io::write(11, ",d"), 0);     // a non-empty write ends it too
  ASSERT_EQ(io::write_part(11, ""), 0);  // an empty piece writes nothing
  ASSERT_EQ(io::close(11, true), 0);
  EXPECT_EQ(read_file("P.csv"), "a,b\n\nc,d\n");

  // A piece after a read ends the file there, as a record write does.
  ASSERT_EQ(io::open(11, "P.csv", io::Form::Formatted, "OLD"), 0);
  std::string rec;
  ASSERT_EQ(io::read(11, rec), 0);
  ASSERT_EQ(io::write_part(11, "x"), 0);
  ASSERT_EQ(io::write(11, ""), 0);
  ASSERT_EQ(io::close(11, true), 0);
  EXPECT_EQ(read_file("P.csv"), "a,b\nx\n");

  // Pieces on a unit without a file, and a failing piece.
  EXPECT_EQ(io::write_part(12, "lost"), io::kNotConnected);
  ASSERT_EQ(io::open(11, "Q.csv", io::Form::Formatted, "UNKNOWN"), 0);
  io::fail_nth_write(11, 2, 5028);
  EXPECT_EQ(io::write_part(11, "one"), 0);
  EXPECT_EQ(io::write_part(11, ",two"), 5028);
  EXPECT_EQ(io::write(11, ""), 0);
  ASSERT_EQ(io::close(11, true), 0);
  EXPECT_EQ(read_file("Q.csv"), "one\n");
}

// Records written whole: the pieces stay out of the file until the record
// ends, and then the record is there with its line end at once, without a
// flush, also one longer than the stream's buffer. A failing piece leaves
// the record's other pieces; a record whose end fails is dropped; on a full
// device the record's end fails with the platform's reason.
TEST_F(Units, RecordsWrittenWholeReachTheFileWhenTheyEnd) {
  ASSERT_EQ(io::open(11, "W.csv", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::write_records_whole(11), 0);
  ASSERT_EQ(io::write(11, "head"), 0);
  EXPECT_EQ(read_file("W.csv"), "head\n");
  std::string row;
  for (int k = 0; k < 100; ++k) {
    const std::string cell = "," + std::string(99, static_cast<char>('a' + k % 26));
    ASSERT_EQ(io::write_part(11, cell), 0);
    row += cell;
  }
  EXPECT_EQ(read_file("W.csv"), "head\n");
  ASSERT_EQ(io::write(11, ""), 0);
  std::string expected = "head\n" + row + "\n";
  EXPECT_EQ(read_file("W.csv"), expected);

  io::fail_nth_write(11, 2, 5028);
  EXPECT_EQ(io::write_part(11, "a"), 0);
  EXPECT_EQ(io::write_part(11, ",b"), 5028);
  EXPECT_EQ(io::write(11, ""), 0);
  io::fail_nth_write(11, 2, 5028);
  EXPECT_EQ(io::write_part(11, "lost"), 0);
  EXPECT_EQ(io::write(11, ""), 5028);
  EXPECT_EQ(io::write(11, "c"), 0);
  expected += "a\nc\n";
  EXPECT_EQ(read_file("W.csv"), expected);
  EXPECT_EQ(io::write_failure(11), 5028);
  ASSERT_EQ(io::close(11, true), 0);
  EXPECT_EQ(read_file("W.csv"), expected);
  EXPECT_EQ(io::write_records_whole(11), io::kNotConnected);

  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  ASSERT_EQ(io::open(12, "/dev/full", io::Form::Formatted, "REPLACE"), 0);
  ASSERT_EQ(io::write_records_whole(12), 0);
  EXPECT_EQ(io::write_part(12, "held"), 0);
  EXPECT_EQ(io::write(12, ""), io::kPlatformBase + ENOSPC);
  ASSERT_EQ(io::close(12, true), 0);
}

TEST_F(Units, TheArmedReadFaultStrikesOnceAndReadsNothing) {
  {
    std::ofstream out("R.PAR");
    out << "one\ntwo\nthree\n";
  }
  ASSERT_EQ(io::open(3, "R.PAR", io::Form::Formatted, "OLD", io::Access::Read), 0);
  io::fail_nth_read(3, 2, 5005);
  std::string rec;
  EXPECT_EQ(io::read(3, rec), 0);
  EXPECT_EQ(rec, "one");
  EXPECT_EQ(io::read(3, rec), 5005);
  EXPECT_EQ(rec, "");
  EXPECT_EQ(io::read(3, rec), 0);
  EXPECT_EQ(rec, "two");  // the failed read consumed no record

  ASSERT_EQ(io::open(2, "R.COM", io::Form::Unformatted, "UNKNOWN"), 0);
  const unsigned char b[2] = {1, 2};
  ASSERT_EQ(io::write_bytes(2, b), 0);
  ASSERT_EQ(io::rewind(2), 0);
  io::fail_nth_read(2, 1, 5005);
  std::vector<unsigned char> bytes;
  EXPECT_EQ(io::read_bytes(2, bytes), 5005);
  EXPECT_EQ(io::read_bytes(2, bytes), 0);
  EXPECT_EQ(bytes.size(), 2u);
}

TEST_F(Units, CloseAllKeepsEveryFileAndFlushes) {
  ASSERT_EQ(io::open(9, "C.MON", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::open(6, "C.out", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::write(9, "progress"), 0);
  ASSERT_EQ(io::write(6, " page"), 0);
  io::close_all();
  EXPECT_FALSE(io::is_open(9));
  EXPECT_EQ(read_file("C.MON"), "progress\n");
  EXPECT_EQ(read_file("C.out"), " page\n");
  EXPECT_TRUE(io::is_open(6));
}

TEST_F(Units, TheArmedWriteAndFlushFaultsStrikeOnceOnTheirUnitOnly) {
  ASSERT_EQ(io::open(14, "A.GFF", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::open(11, "A.CSV", io::Form::Formatted, "UNKNOWN"), 0);
  io::fail_nth_write(14, 2, 5028);
  EXPECT_EQ(io::write(11, "other unit"), 0);
  EXPECT_EQ(io::write(14, "one"), 0);
  EXPECT_EQ(io::write(14, "two"), 5028);  // the second write on unit 14
  EXPECT_EQ(io::write(14, "three"), 0);   // the fault is spent
  io::fail_nth_flush(14, 1, 5005);
  EXPECT_EQ(io::flush(11), 0);
  EXPECT_EQ(io::flush(14), 5005);
  EXPECT_EQ(io::flush(14), 0);
  EXPECT_EQ(read_file("A.GFF"), "one\nthree\n");

  io::fail_nth_write(14, 1, 5028);
  io::fail_nth_write(14, 1, 0);  // cleared
  EXPECT_EQ(io::write(14, "four"), 0);
}

// Only regular files and character devices are record files. Anything else
// is refused at once, whatever the status, never waited for: a FIFO without
// a writer would hold a blocking open for ever.
struct SpecialFile {
  const char* name;
  int expected;  // the status of the open, or 0 for a file it opens
};
TNET_PRINT_CASE_AS(SpecialFile, name)

class SpecialFiles : public Units, public ::testing::WithParamInterface<SpecialFile> {
 protected:
  // Makes the kind of file the case names under the name "X"; the path to
  // open.
  static std::string make(const std::string& kind) {
    if (kind == "fifo") {
      EXPECT_EQ(mkfifo("X", 0600), 0);
    }
    if (kind == "directory") fs::create_directory("X");
    if (kind == "socket") {
      const int s = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::strcpy(a.sun_path, "X");
      EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
      close(s);
    }
    return kind == "null device" ? "/dev/null" : "X";
  }
};

TEST_P(SpecialFiles, AreRefusedAtOnceOrOpened) {
  const SpecialFile& c = GetParam();
  const std::string path = make(c.name);
  const struct {
    const char* status;
    io::Access access;
  } opens[] = {{"OLD", io::Access::Read}, {"OLD", io::Access::ReadWrite}, {"UNKNOWN", io::Access::ReadWrite}};
  for (const auto& o : opens) {
    SCOPED_TRACE(o.status);
    EXPECT_EQ(io::open(10, path, io::Form::Unformatted, o.status, o.access), c.expected);
    EXPECT_EQ(io::is_open(10), c.expected == 0);
    EXPECT_EQ(io::close(10, true), 0);
  }
  // What /dev/null holds reads as the end of the file.
  if (c.expected == 0) {
    ASSERT_EQ(io::open(10, path, io::Form::Unformatted, "OLD", io::Access::Read), 0);
    std::vector<unsigned char> bytes;
    EXPECT_EQ(io::read_bytes(10, bytes), io::kEndOfFile);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFiles,
                         ::testing::Values(SpecialFile{"fifo", io::kPlatformBase + ENXIO},
                                           SpecialFile{"socket", io::kPlatformBase + ENXIO},
                                           SpecialFile{"directory", io::kPlatformBase + EISDIR},
                                           SpecialFile{"null device", 0}),
                         test::NameBy<&SpecialFile::name>{});

// write_failure: the first failed write or flush of the unit's connection;
// a new connection starts clean, but for the listing unit what a closed
// listing lost stays.
TEST_F(Units, WriteFailureKeepsTheFirstFailureOfAConnection) {
  ASSERT_EQ(io::open(11, "A.csv", io::Form::Formatted, "UNKNOWN"), 0);
  EXPECT_EQ(io::write_failure(11), 0);
  io::fail_nth_write(11, 1, 5028);
  io::fail_nth_flush(11, 2, 5005);
  EXPECT_EQ(io::write(11, "lost"), 5028);
  EXPECT_EQ(io::flush(11), 0);
  EXPECT_EQ(io::flush(11), 5005);
  EXPECT_EQ(io::write_failure(11), 5028);
  ASSERT_EQ(io::open(11, "B.csv", io::Form::Formatted, "UNKNOWN"), 0);
  EXPECT_EQ(io::write_failure(11), 0);

  ASSERT_EQ(io::open(6, "ONE.out", io::Form::Formatted, "UNKNOWN"), 0);
  io::fail_nth_write(6, 1, 5028);
  (void)io::write(6, " lost");
  ASSERT_EQ(io::open(6, "TWO.out", io::Form::Formatted, "UNKNOWN"), 0);
  ASSERT_EQ(io::close(6, true), 0);
  EXPECT_EQ(io::write_failure(6), 5028);  // back on standard output, still told
}

// Standard output on a full device: the failure shows at the flush with the
// platform's reason, also when the buffer was written out by the stream
// itself (only its error flag tells then).
TEST_F(Units, AFullDeviceBehindStandardOutputIsAWriteFailure) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  io::set_standard_output(full);
  ASSERT_EQ(io::write(6, " a page"), 0);  // held in the stream's buffer
  EXPECT_EQ(io::write_failure(6), io::kPlatformBase + ENOSPC);
  std::clearerr(full);
  io::set_standard_output(full);  // a new connection
  EXPECT_EQ(io::write_failure(6), 0);
  ASSERT_EQ(io::write(6, " another page"), 0);
  std::fflush(full);
  EXPECT_EQ(io::write_failure(6), io::kPlatformBase + EIO);
  io::set_standard_output(nullptr);
  std::fclose(full);
}

}  // namespace
}  // namespace tnet
