#include "io/units.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "io/folders.hpp"
#include "store/run_state.hpp"
#include "store/text.hpp"

namespace tnet::io {

namespace {

using Unit = Connection;

UnitTable& table() { return run_state().units; }
Unit& unit_at(int unit) { return table().units[static_cast<std::size_t>(unit)]; }

bool valid(int unit) { return unit >= 1 && unit <= kMaxUnit; }

void connect_listing_to_stdout() { table().connect_listing(); }

// Keeps the first failure of a write, flush or close on the connection;
// returns the status.
int note(Unit& u, int status) {
  if (status != 0 && u.failure == 0) u.failure = status;
  return status;
}

// Writes out the stream's buffer and keeps any failure of it, also one of a
// write that the stream's error flag alone records.
void flush_and_test(Unit& u) {
  if (std::fflush(u.f) != 0)
    note(u, platform_error());
  else if (std::ferror(u.f))
    note(u, kPlatformBase + EIO);
}

// Opens NAME of FOLDER as the C stream mode asks (create: also a missing
// file, never cutting one that exists), without blocking: a FIFO would hold
// the open until a writer appears. A link at the name is never followed
// (ELOOP: one was put there since the look). Only regular files and
// character devices (/dev/null, a terminal) are record files; a directory
// is refused as the platform refuses it (EISDIR), anything else as a device
// without a reader (ENXIO). 0 or the status of the refusal.
int open_stream(int folder, const std::string& name, std::string_view mode, bool create, std::FILE*& f) {
  f = nullptr;
  int flags = O_RDWR;
  if (mode == "rb") flags = O_RDONLY;
  if (mode == "w+b") flags |= O_CREAT | O_TRUNC;
  if (create) flags |= O_CREAT;
  const int fd = ::openat(folder, name.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return platform_error();
  struct stat st {};
  int status = 0;
  if (fstat(fd, &st) != 0)
    status = platform_error();  // NOLINT(bugprone-branch-clone): the checks go in order
  else if (S_ISDIR(st.st_mode))
    status = kPlatformBase + EISDIR;
  else if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode))
    status = kPlatformBase + ENXIO;
  else if (const int fl = fcntl(fd, F_GETFL); fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
    status = platform_error();
  else if ((f = fdopen(fd, std::string(mode).c_str())) == nullptr)
    status = platform_error();
  if (status != 0) ::close(fd);
  return status;
}

// Looks a name up again at most this often when a link was put at it
// between the look and the open.
constexpr int kLooks = 3;

std::string upper_trim(std::string_view s) {
  std::string r(text::rtrim(s));
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// Before a write: C streams need a seek between a read and a write, and a
// sequential write ends the file after the record.
int prepare_write(Unit& u) {
  if (u.is_std) return 0;
  if (u.read_only) return kReadOnly;
  if (u.last_was_read) {
    if (std::fseek(u.f, 0, SEEK_CUR) != 0) return platform_error();
    u.last_was_read = false;
  }
  if (u.truncate_on_write) {
    if (std::fflush(u.f) != 0) return platform_error();
    const long pos = std::ftell(u.f);
    if (pos < 0 || ftruncate(fileno(u.f), pos) != 0) return platform_error();
    u.truncate_on_write = false;
  }
  return 0;
}

int prepare_read(Unit& u) {
  if (!u.last_was_read) {
    if (std::fseek(u.f, 0, SEEK_CUR) != 0) return platform_error();
    u.last_was_read = true;
  }
  // A write after reading cuts the file at the current position.
  u.truncate_on_write = true;
  return 0;
}

void put_u32(std::FILE* f, uint32_t v) {
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

bool get_u32(std::FILE* f, uint32_t& v, bool& eof_at_start) {
  unsigned char b[4];
  const std::size_t n = std::fread(b, 1, 4, f);
  eof_at_start = (n == 0);
  if (n != 4) return false;
  v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}

// The status of the armed fault when it strikes this operation on unit
// (once), else 0.
int fault_status(UnitFault& fault, int unit) {
  if (fault.unit != unit || fault.countdown <= 0) return 0;
  if (--fault.countdown > 0) return 0;
  const int status = fault.status;
  fault = UnitFault{};
  return status;
}

// The name of the user of id UID, its number where the system has none.
std::string user_name(long long uid) {
  passwd entry{};
  passwd* found = nullptr;
  std::array<char, 4096> buffer{};
  if (uid >= 0 && getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr)
    return entry.pw_name;
  return std::to_string(uid);
}

void arm(UnitFault& fault, int unit, long long n, int status) {
  fault = UnitFault{};
  if (status != 0 && n >= 1) fault = UnitFault{unit, n, status};
}

}  // namespace

void fail_nth_write(int unit, long long n, int status) { arm(table().write_fault, unit, n, status); }
void fail_nth_flush(int unit, long long n, int status) { arm(table().flush_fault, unit, n, status); }
void fail_nth_read(int unit, long long n, int status) { arm(table().read_fault, unit, n, status); }

int open(int unit, std::string_view name, Form form, std::string_view status, Access access) {
  if (!valid(unit)) return kBadUnit;
  const std::string st = upper_trim(status);
  if (st != "OLD" && st != "NEW" && st != "UNKNOWN" && st != "REPLACE") return kBadStatus;
  if (access == Access::Read && st != "OLD") return kReadOnly;
  // The listing keeps its connection until the new file is open.
  const bool switch_on_success = unit == unit::kListing;
  if (!switch_on_success) close(unit, true);
  const std::string path(text::rtrim(name));
  std::string_view mode;
  if (st == "OLD")
    mode = access == Access::Read ? "rb" : "r+b";
  else if (st == "UNKNOWN")
    // Never truncated at the open, also when another process creates the
    // file meanwhile: only the first write cuts it (a locked progress file
    // is cut once its lock is taken).
    mode = "r+b";
  else  // NEW, REPLACE
    mode = "w+b";
  std::FILE* f = nullptr;
  int opened = kPlatformBase + ELOOP;
  // The name looked up again when a link was put at it since the look.
  for (int look = 0; look < kLooks && opened == kPlatformBase + ELOOP; ++look) {
    Place place;
    opened = place_of(path, place);
    struct stat info {};
    const bool exists =
        opened == 0 && fstatat(place.folder, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (st == "OLD" && !exists && opened != kForeignLink)
      opened = kFileMissing;
    else if (st == "NEW" && exists)
      opened = kFileExists;
    else if (opened == 0)
      opened = open_stream(place.folder, place.name, mode, st == "UNKNOWN", f);
    close_folder(place.folder);
  }
  if (opened != 0) return opened;
  if (switch_on_success) close(unit, true);
  Unit& u = unit_at(unit);
  u = Unit{};
  u.f = f;
  u.form = form;
  u.name = path;
  u.truncate_on_write = st == "OLD" || st == "UNKNOWN";
  u.read_only = access == Access::Read;
  return 0;
}

int close(int unit, bool keep) {
  if (!valid(unit)) return kBadUnit;
  Unit& u = unit_at(unit);
  if (u.f == nullptr) return 0;
  int status = 0;
  if (u.is_std) {
    flush_and_test(u);
  } else {
    // A file reached through a symbolic link (a scratch file on a scratch
    // disk) is emptied in place of being deleted: the user's link stays for
    // the next run, and the disk space is given back all the same.
    struct stat named {};
    const bool linked = !keep && fstatat(run_folder(), u.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISLNK(named.st_mode);
    // Cut after the close, through a descriptor of its own, so that nothing
    // the stream still buffered reaches the file afterwards.
    const int emptied = linked ? fcntl(fileno(u.f), F_DUPFD_CLOEXEC, 0) : -1;
    if (linked && emptied < 0) status = note(u, platform_error());
    if (std::fclose(u.f) != 0 && status == 0) status = note(u, platform_error());
    if (emptied >= 0) {
      if (ftruncate(emptied, 0) != 0 && status == 0) status = platform_error();
      ::close(emptied);
    }
    // By name in the run folder: never a file of another folder that now
    // stands at the path the run started in.
    if (!keep && !linked && unlinkat(run_folder(), u.name.c_str(), 0) != 0 && status == 0)
      status = platform_error();
  }
  // What a listing connection lost is still told at the run end.
  if (unit == unit::kListing && table().listing_failure == 0) table().listing_failure = u.failure;
  u = Unit{};
  if (unit == unit::kListing) connect_listing_to_stdout();
  return status;
}

int rewind(int unit) {
  if (!valid(unit)) return kBadUnit;
  Unit& u = unit_at(unit);
  if (u.f == nullptr) return kNotConnected;
  if (u.is_std) return 0;
  if (std::fseek(u.f, 0, SEEK_SET) != 0) return platform_error();
  u.last_was_read = false;
  u.truncate_on_write = true;
  return 0;
}

int flush(int unit) {
  if (!valid(unit)) return kBadUnit;
  Unit& u = unit_at(unit);
  if (u.f == nullptr) return 0;
  if (const int s = fault_status(table().flush_fault, unit)) return note(u, s);
  return std::fflush(u.f) == 0 ? 0 : note(u, platform_error());
}

int write_failure(int unit) {
  if (!valid(unit)) return kBadUnit;
  Unit& u = unit_at(unit);
  if (u.f != nullptr) flush_and_test(u);
  if (unit == unit::kListing && table().listing_failure != 0) return table().listing_failure;
  return u.failure;
}

bool is_open(int unit) { return valid(unit) && unit_at(unit).f != nullptr; }

int lock(int unit) {
  if (!valid(unit)) return kBadUnit;
  Unit& u = unit_at(unit);
  if (u.f == nullptr || u.is_std) return kNotConnected;
  if (flock(fileno(u.f), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? kLockHeld : platform_error();
  // A second descriptor of the same open file keeps the lock after the unit
  // closes, until the process ends: the run end deletes run files after it
  // has closed the progress file.
  release_lock();
  table().lock = fcntl(fileno(u.f), F_DUPFD_CLOEXEC, 3);
  return 0;
}

void release_lock() {
  if (table().lock >= 0) ::close(table().lock);
  table().lock = -1;
}

int lock_file(std::string_view name, std::string& standing) {
  standing.clear();
  const std::string file(text::rtrim(name));
  // Open for writing where that is allowed (over NFS an exclusive lock is
  // refused on a descriptor open for reading only), else for reading (a
  // file of another user's run is still found locked). Never waited for.
  constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
  for (int look = 0; look < kLooks; ++look) {
    // Its links followed where their owners allow: a scratch file on
    // another disk is locked through its link. Nothing there (also a link
    // whose target is still to be made): nothing to lock yet.
    Place place;
    if (const int found = place_of(file, place); found != 0) return found == kForeignLink ? found : 0;
    struct stat seen {};
    const bool there = fstatat(place.folder, place.name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0;
    // Anything else is never opened (opening a FIFO without a writer waits,
    // a device may act on an open); a link put at the name since the walk
    // is looked at again.
    int fd = -1;
    int failure = ENOENT;
    if (there && S_ISREG(seen.st_mode)) {
      fd = ::openat(place.folder, place.name.c_str(), O_RDWR | kFlags);
      if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::openat(place.folder, place.name.c_str(), O_RDONLY | kFlags);
      failure = fd < 0 ? errno : 0;
    }
    close_folder(place.folder);
    if (there && (S_ISLNK(seen.st_mode) || failure == ELOOP)) continue;
    if (there && !S_ISREG(seen.st_mode)) {
      standing = kind_of(seen.st_mode);
      return kNotRegularFile;
    }
    if (fd < 0) return 0;  // nothing there, or gone meanwhile: nothing to lock
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      const int status = platform_error();
      ::close(fd);
      return status;
    }
    if (st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) {
      // Replaced between the look and the open: look again.
      ::close(fd);
      continue;
    }
    for (const int held : table().file_locks) {
      struct stat other {};
      if (::fstat(held, &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino) {
        ::close(fd);
        return 0;
      }
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int status = errno == EWOULDBLOCK ? kLockHeld : platform_error();
      ::close(fd);
      return status;
    }
    table().file_locks.push_back(fd);
    return 0;
  }
  return kPlatformBase + EAGAIN;
}

void release_file_locks() {
  for (const int fd : table().file_locks) ::close(fd);
  table().file_locks.clear();
}

int take_run_folder() {
  release_run_folder();
  const int fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return platform_error();
  table().folder = fd;
  return 0;
}

void release_run_folder() {
  if (table().folder >= 0) ::close(table().folder);
  table().folder = -1;
}

Form form_of(int unit) { return valid(unit) ? unit_at(unit).form : Form::Formatted; }

std::string name_of(int unit) { return valid(unit) ? unit_at(unit).name : std::string(); }

namespace {

// Hands BYTES to descriptor FD, again after a partial write or a signal,
// until all are written; 0 or the status of the failure.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return platform_error();
    if (n == 0) return kPlatformBase + EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The record made whole on U ended: the stream's buffer first, then the
// record with its line end in one write.
int write_record(Unit& u) {
  u.record += '\n';
  return std::fflush(u.f) != 0 ? platform_error() : write_all(fileno(u.f), u.record);
}

int write_text(int unit, std::string_view text, bool end_record) {
  if (!valid(unit)) return kBadUnit;
  Unit& u = unit_at(unit);
  if (u.f == nullptr) return kNotConnected;
  int status = fault_status(table().write_fault, unit);
  if (status == 0) status = prepare_write(u);
  if (u.whole_records) {
    if (status == 0) u.record += text;
    if (end_record) {
      if (status == 0) status = write_record(u);
      u.record.clear();
    }
    return note(u, status);
  }
  if (status != 0) return note(u, status);
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), u.f) != text.size())
    return note(u, platform_error());
  if (end_record && std::fputc('\n', u.f) == EOF) return note(u, platform_error());
  return 0;
}

}  // namespace

int write(int unit, std::string_view record) { return write_text(unit, record, true); }

int write_records_whole(int unit) {
  if (!valid(unit)) return kBadUnit;
  Unit& u = unit_at(unit);
  if (u.f == nullptr) return kNotConnected;
  u.whole_records = true;
  return 0;
}

int write_part(int unit, std::string_view piece) { return write_text(unit, piece, false); }

int read(int unit, std::string& record) {
  bool cut = false;
  return read(unit, record, std::string::npos, cut);
}

int read(int unit, std::string& record, std::size_t keep, bool& cut) {
  record.clear();
  cut = false;
  if (!valid(unit)) return kBadUnit;
  Unit& u = unit_at(unit);
  if (u.f == nullptr || u.is_std) return kNotConnected;
  if (const int s = fault_status(table().read_fault, unit)) return s;
  if (int s = prepare_read(u)) return s;
  int c;
  bool any = false;
  while ((c = std::fgetc(u.f)) != EOF) {
    any = true;
    if (c == '\n') return 0;
    if (record.size() < keep)
      record.push_back(static_cast<char>(c));
    else
      cut = true;
  }
  if (std::ferror(u.f)) return platform_error();
  return any ? 0 : kEndOfFile;
}

int write_bytes(int unit, std::span<const unsigned char> bytes) {
  if (!valid(unit)) return kBadUnit;
  Unit& u = unit_at(unit);
  if (u.f == nullptr || u.is_std) return kNotConnected;
  if (const int s = fault_status(table().write_fault, unit)) return note(u, s);
  if (int s = prepare_write(u)) return note(u, s);
  const auto n = static_cast<uint32_t>(bytes.size());
  put_u32(u.f, n);
  if (n > 0 && std::fwrite(bytes.data(), 1, n, u.f) != n) return note(u, platform_error());
  put_u32(u.f, n);
  return std::ferror(u.f) ? note(u, platform_error()) : 0;
}

int read_bytes(int unit, std::vector<unsigned char>& bytes) {
  bytes.clear();
  if (!valid(unit)) return kBadUnit;
  Unit& u = unit_at(unit);
  if (u.f == nullptr || u.is_std) return kNotConnected;
  if (const int s = fault_status(table().read_fault, unit)) return s;
  if (int s = prepare_read(u)) return s;
  uint32_t n = 0, n2 = 0;
  bool eof_at_start = false;
  if (!get_u32(u.f, n, eof_at_start)) return eof_at_start && !std::ferror(u.f) ? kEndOfFile : kBadRecord;
  // Never trust a length beyond what the file can still hold.
  const long here = std::ftell(u.f);
  if (here >= 0 && std::fseek(u.f, 0, SEEK_END) == 0) {
    const long end = std::ftell(u.f);
    std::fseek(u.f, here, SEEK_SET);
    if (end >= 0 && static_cast<unsigned long>(end - here) < static_cast<unsigned long>(n) + 4u)
      return kBadRecord;
  }
  bytes.resize(n);
  if (n > 0 && std::fread(bytes.data(), 1, n, u.f) != n) return kBadRecord;
  if (!get_u32(u.f, n2, eof_at_start) || n2 != n) return kBadRecord;
  return 0;
}

void flush_all() {
  for (Unit& u : table().units)
    if (u.f != nullptr) std::fflush(u.f);
}

void close_all() {
  for (int i = 1; i <= kMaxUnit; ++i)
    if (unit_at(i).f != nullptr && !unit_at(i).is_std) close(i, true);
  flush_all();
}

void set_standard_output(std::FILE* f) {
  table().standard_output = f != nullptr ? f : stdout;
  if (unit_at(unit::kListing).is_std || unit_at(unit::kListing).f == nullptr) connect_listing_to_stdout();
}

void reset_units() {
  for (int i = 1; i <= kMaxUnit; ++i)
    if (unit_at(i).f != nullptr && !unit_at(i).is_std) close(i, true);
  for (Unit& u : table().units) u = Unit{};
  release_run_folder();
  release_lock();
  release_file_locks();
  connect_listing_to_stdout();
}

RecordWriter& RecordWriter::i32(int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) buf_.push_back(static_cast<unsigned char>(u >> (8 * k)));
  return *this;
}

RecordWriter& RecordWriter::f64(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int k = 0; k < 8; ++k) buf_.push_back(static_cast<unsigned char>(u >> (8 * k)));
  return *this;
}

RecordWriter& RecordWriter::text(std::string_view s, std::size_t len) {
  for (std::size_t i = 0; i < len; ++i) buf_.push_back(static_cast<unsigned char>(i < s.size() ? s[i] : ' '));
  return *this;
}

RecordWriter& RecordWriter::raw(const void* p, std::size_t n) {
  const auto* c = static_cast<const unsigned char*>(p);
  buf_.insert(buf_.end(), c, c + n);
  return *this;
}

bool RecordReader::raw(void* p, std::size_t n) {
  if (remaining() < n) {
    short_ = true;
    std::memset(p, 0, n);
    pos_ = b_.size();
    return false;
  }
  std::memcpy(p, b_.data() + pos_, n);
  pos_ += n;
  return true;
}

int32_t RecordReader::i32() {
  unsigned char b[4];
  if (!raw(b, 4)) return 0;
  return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                              uint32_t(b[3]) << 24);
}

double RecordReader::f64() {
  unsigned char b[8];
  if (!raw(b, 8)) return 0.0;
  uint64_t u = 0;
  for (int k = 7; k >= 0; --k) u = (u << 8) | b[k];
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

std::string RecordReader::text(std::size_t len) {
  std::string s(len, ' ');
  if (!raw(s.data(), len)) s.assign(len, ' ');
  return s;
}

std::string system_text(int status) {
  if (status == kForeignLink)
    return "the link belongs to another user, " + user_name(table().foreign_link_owner);
  if (status <= kPlatformBase || status >= kNotConnected) return {};
  return std::strerror(status - kPlatformBase);
}

}  // namespace tnet::io
