// The record-file layer: numbered units connected to sequential files of
// formatted (text line) or unformatted (length-framed binary) records.
//
// Unit 6, the listing, is connected to standard output until it is
// reconnected to a file; closing it connects it to standard output again. A
// failed open of unit 6 leaves it connected where it was (the old file is let
// go only once the new one is open), so that the failure can still be
// reported on the listing.
// Opening with "UNKNOWN" connects an existing file as it is (its contents stay
// until the first write) or creates a missing one, positioned at its start. A
// write makes the record written the last of the file. Writes and reads on a
// unit without a file return kNotConnected and do nothing.
//
// Unformatted records are framed as a 4-byte little-endian byte count, the
// bytes, and the count again.
//
// I/O statuses: 0 success, kEndOfFile at the end of a file, a positive value
// for an error (kPlatformBase + errno, or one of the codes below). Every
// positive status is above 4, so it never reads as a start-up code.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/state/unit_table.hpp"

namespace tnet::io {

// Input files (the model data file, the parameters file) are opened for
// reading only, so that they open on a read-only file system too.
enum class Access { ReadWrite, Read };

inline constexpr int kEndOfFile = -1;
inline constexpr int kPlatformBase = 5000;  // + errno
inline constexpr int kNotConnected = 5901;  // read/write/rewind on a unit without a file
inline constexpr int kBadRecord = 5902;     // broken record framing or truncated record
inline constexpr int kBadStatus = 5903;     // an open status word that is not known
inline constexpr int kFileExists = 5904;    // status "NEW" on an existing file
inline constexpr int kFileMissing = 5905;   // status "OLD" on a missing file
inline constexpr int kBadUnit = 5906;       // unit number outside 1..99
inline constexpr int kBadForm = 5907;       // a form word that is neither FORMATTED nor UNFORMATTED
inline constexpr int kReadOnly =
    5908;  // a write on a unit opened for reading; Read with another status than "OLD"
inline constexpr int kFormatError = 5909;     // a write into a text field through a format that is not valid
inline constexpr int kFieldOverflow = 5910;   // a write into a text field that the written text exceeds
inline constexpr int kBadName = 5911;         // a file name refused before any open (a case title's "/")
inline constexpr int kLockHeld = 5912;        // lock(): another process holds the file's lock
inline constexpr int kNotRegularFile = 5913;  // lock_file(): the name stands for no regular file
// A symbolic link on the way to the file belongs to another user than the
// run's and the owner of the folder that holds it: nothing is opened or
// made through it (folders.hpp: place_of).
inline constexpr int kForeignLink = 5914;

// The status of the system call that just failed: kPlatformBase + errno.
inline int platform_error() { return kPlatformBase + (errno > 0 ? errno : 1); }
// The system's text for a status kPlatformBase + errno ("Permission
// denied"); for kForeignLink, that the link belongs to another user, named
// (its user name, or its number where the system has none); empty for any
// other status (the runtime's own codes).
std::string system_text(int status);

// Opens name on unit. status: "OLD", "NEW", "UNKNOWN", "REPLACE" (case and
// trailing blanks ignored; any other word returns kBadStatus and leaves the
// unit as it was). The unit is first disconnected from any file (unit 6:
// only once the new file is open, and flushed first). Access Read
// takes status "OLD" only (else kReadOnly) and connects the file for reading.
// Only a regular file or a character device is opened, and never waited
// for: a directory returns kPlatformBase + EISDIR, a FIFO, socket or block
// device kPlatformBase + ENXIO. The name is looked up as place_of
// (folders.hpp) walks it, the last step never following a link (one put
// there since the look is looked at again): a symbolic link of another user
// on the way returns kForeignLink, nothing opened or made.
int open(int unit, std::string_view name, Form form, std::string_view status,
         Access access = Access::ReadWrite);

// Closes unit, deleting its file when keep is false; a name of the run
// folder that is a symbolic link stays, and the file it leads to is emptied
// (cut to 0 bytes) instead. A unit without a file returns 0.
int close(int unit, bool keep);

int rewind(int unit);
int flush(int unit);
// Flushes unit and returns the status of the first write, flush or close on
// it that failed, 0 when all it was given reached its file. For the listing
// unit this covers every connection it had since the run began (the case
// listing files closed since, standard output left for one), so that a
// listing written in part is never taken for a whole one.
int write_failure(int unit);
bool is_open(int unit);
Form form_of(int unit);

// Takes the exclusive lock of the file connected to unit without waiting
// (flock). It is held until the process ends, also after the unit is
// closed, or until release_lock (a reset of the units releases it too).
// 0 locked; kLockHeld when another open of the file holds it; another
// status when the file system takes no lock.
int lock(int unit);
void release_lock();

// Takes the exclusive lock of the file NAME of the run folder without
// waiting (flock), on a descriptor of its own, its symbolic links followed
// as place_of follows them (kForeignLink, nothing opened, for another
// user's), when it is a regular file that this process does not hold
// already: it is looked at, opened (never waited for) and locked only when
// the open file is the one looked at. Nothing is created. The lock is held until
// release_file_locks (a reset of the units releases it too). 0 locked, held
// already, or nothing there to lock; kLockHeld when another open of the
// file holds it; kNotRegularFile, never opened, when something else stands
// there (STANDING says what: "a FIFO", "a directory" ...); another status
// when the file system takes no lock.
int lock_file(std::string_view name, std::string& standing);
void release_file_locks();

// Takes the current directory as the run folder: names given to open are
// opened and deleted relative to it from now on, wherever the folder is
// moved. 0, or the status of the failed open (names stay relative to the
// current directory). release_run_folder lets it go (a reset does too).
int take_run_folder();
void release_run_folder();

// The name of the file connected to the unit; empty when none.
std::string name_of(int unit);

// One formatted record (a text line without its line end). After pieces
// written by write_part, the record is ended: write(unit, "") ends a record
// made of pieces alone.
int write(int unit, std::string_view record);
// A piece of a formatted record, written without ending the record; the next
// write_part continues it and the next write ends it.
int write_part(int unit, std::string_view piece);
// From now on until the unit is closed, every formatted record on unit is
// made whole in memory (its pieces kept in order) and handed to the file,
// with its line end, in one system write when it ends (what the stream held
// before it first): a process killed between system calls leaves each
// record either entirely in the file or not at all, and a record is in the
// file once the write that ends it returns 0. (A kill inside the write of a
// record longer than a memory page may still cut it: the kernel ends a
// write early for a fatal signal.) A record whose write failed is dropped,
// what of it reached the file staying. kNotConnected without a file.
int write_records_whole(int unit);
int read(int unit, std::string& record);
// As read, holding no more than `keep` characters of the record: the rest
// is read and dropped, and `cut` tells that some was.
int read(int unit, std::string& record, std::size_t keep, bool& cut);

// One unformatted record.
int write_bytes(int unit, std::span<const unsigned char> bytes);
int read_bytes(int unit, std::vector<unsigned char>& bytes);

// Flushes every unit (at process exit and after ERROR).
void flush_all();
// Closes every unit, keeping the files (process exit).
void close_all();

// Where "standard output" goes (tests capture the listing this way).
void set_standard_output(std::FILE* f);

// Test seam: the n-th record write (formatted or unformatted) on unit from
// now on (n = 1: the next one) fails with status and writes nothing;
// fail_nth_flush likewise for flush and fail_nth_read for a record read
// (formatted or unformatted; nothing is read). Pieces of write_part count as
// writes. A status of 0 or n < 1 clears the fault. A reset of the run state
// clears them all.
void fail_nth_write(int unit, long long n, int status);
void fail_nth_flush(int unit, long long n, int status);
void fail_nth_read(int unit, long long n, int status);

// Closes every unit connected to a file (keeping the file) and reconnects
// unit 6 to standard output. For tests.
void reset_units();

// Builds one unformatted record from items in order.
class RecordWriter {
 public:
  RecordWriter& i32(int32_t v);
  RecordWriter& f64(double v);
  RecordWriter& text(std::string_view s, std::size_t len);  // padded or cut to len
  RecordWriter& raw(const void* p, std::size_t n);
  std::span<const unsigned char> bytes() const { return buf_; }
  void clear() { buf_.clear(); }

 private:
  std::vector<unsigned char> buf_;
};

// Reads items in order from one unformatted record; a read past its end sets
// short_read() and yields zero/blanks.
class RecordReader {
 public:
  explicit RecordReader(std::span<const unsigned char> bytes) : b_(bytes) {}
  int32_t i32();
  double f64();
  std::string text(std::size_t len);
  bool raw(void* p, std::size_t n);
  std::size_t remaining() const { return b_.size() - pos_; }
  bool short_read() const { return short_; }

 private:
  std::span<const unsigned char> b_;
  std::size_t pos_ = 0;
  bool short_ = false;
};

}  // namespace tnet::io
