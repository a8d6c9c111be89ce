/*
 * Reads the model data file's records through io::read_bytes as bytes and unpacks their integers
 * (four bytes, least significant first) and doubles (eight bytes). SCOMII and SCOMDD share one
 * loop: it reads a list header, then either the list's data record or, for kind 7, a block count
 * and that many block lists. SCOMZZ reads one character list, and SCOMSK skips lists found present
 * in a directory. A read error or a short record goes to read_failure, which reports and ends the
 * run, so callers see only the list-level IERR values.
 */
#include "startup/loader/mdbread.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "io/units.hpp"

namespace tnet {

namespace {

// The SYSTEM ERROR box of a failed read, then the run ends.
[[noreturn]] void read_failure(std::string_view routine, int unit, int status, bool doubles) {
  std::string name = io::name_of(unit);
  // Only the part of the unit's name before the first blank is shown in the box.
  name = name.substr(0, name.find(' '));
  std::string t = "File input error has occurred";
  if (doubles) t += "@Reading double precision data from the model data file@Try pre-processing again";
  t += "@File name = \"" + name + "\" Unit no.=" + edit::I(3, unit) + " I/O status =" + edit::I(4, status);
  t += doubles ? "<NL>" : "@";
  t += "See the manual of the I/O library for the meaning of the I/O status";
  // The double reader's text is longer, so it is padded to 300 characters rather than 200.
  const std::string box = text::padded(t, doubles ? 300 : 200);
  int cls = 1;
  ERRNEW(box, cls, 1, routine);
  ERROR(routine);
}

// One record of at least need bytes, else the failure box of routine.
std::vector<unsigned char> read_record(std::string_view routine, int unit, std::size_t need,
                                       bool doubles = false) {
  std::vector<unsigned char> rec;
  const int status = io::read_bytes(unit, rec);
  if (status != 0) read_failure(routine, unit, status, doubles);
  // A record shorter than need would make the unpacking read past its end, so it fails with
  // io::kBadRecord.
  if (rec.size() < need) read_failure(routine, unit, io::kBadRecord, doubles);
  return rec;
}

// Word k of the record, bytes 4k to 4k+3, least significant first; the caller's record must hold
// them.
int32_t int_at(const std::vector<unsigned char>& r, std::size_t k) {
  return static_cast<int32_t>(uint32_t(r[4 * k]) | uint32_t(r[4 * k + 1]) << 8 |
                              uint32_t(r[4 * k + 2]) << 16 | uint32_t(r[4 * k + 3]) << 24);
}

// The four words of a list or block header.
std::array<int, 4> list_header(int unit) {
  std::array<int, 4> h{};
  int ierr = 0;
  // ierr is not looked at, because a failed read never returns from DBQRII.
  DBQRII(4, unit, h, ierr);
  return h;
}

// Whether items p .. p + s - 1 fit both the dimension and the array.
bool fits(long long p, long long s, int ndim, std::size_t have) {
  // With s = 0 the last position is p - 1, so an array already filled to NDIM still accepts an
  // empty list.
  return p + s - 1 <= ndim && p + s - 1 <= static_cast<long long>(have);
}

// SCOMII and SCOMDD: the list, its blocks, and where the items go.
template <class T, class ReadData>
void read_numeric_list(int ISTART, int NDIM, int LISTNO, int IUNIT, std::span<T> ARR, int& NREAD, int& IERR,
                       bool words_per_item_2, ReadData read_data, std::optional<PassGuard> guard) {
  IERR = 0;
  NREAD = 0;
  // expected is the list number the next header must carry; blocks and done count the data lists
  // owed and read (one list unless a kind 7 header sets the count).
  int expected = LISTNO, blocks = 1, done = 0;
  long long p = static_cast<long long>(ISTART) + 1;
  for (;;) {
    // The guard is passed before the exit test, so once more than the number of headers read.
    if (guard) guard->pass();
    if (!(done < blocks && IERR == 0)) break;
    const std::array<int, 4> h = list_header(IUNIT);
    if (h[0] != expected || h[1] < 0) {
      IERR = 1;
    } else if (h[1] == 7) {
      // Kind 7: the next record holds the block count, and the blocks follow as lists numbered 1,
      // 2, ...; a count of 0 or less ends the loop with nothing read.
      std::array<int, 1> b{};
      DBQRII(1, IUNIT, b, IERR);
      blocks = b[0];
      expected = 1;
    } else {
      // A size of 0 or less holds no items.
      const int s = std::max(0, words_per_item_2 ? h[2] / 2 : h[2]);
      // p < 1 catches a negative ISTART. With ISTART 0, NDIM 10 and s 4, positions 1..4 fit,
      // ARR[0..3] is filled and p becomes 5.
      if (p < 1 || !fits(p, s, NDIM, ARR.size())) {
        IERR = 2;
      } else {
        if (s == 0) {
          // An empty list still has its data record, which is skipped so the file stays in step.
          DBQRSK(1, IUNIT, IERR);
        } else {
          read_data(s, ARR.subspan(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(s)));
        }
        p += s;
        NREAD += s;
        ++done;
        ++expected;
      }
    }
  }
}

}  // namespace

void SCOMII(int ISTART, int NDIM, int LISTNO, int IUNIT, std::span<int> IARR, int& NREAD, int& IERR) {
  read_numeric_list(
      ISTART, NDIM, LISTNO, IUNIT, IARR, NREAD, IERR, false,
      [&](int s, std::span<int> dst) { DBQRII(s, IUNIT, dst, IERR); }, PassGuard("SCOMII"));
}

void SCOMDD(int ISTART, int NDIM, int LISTNO, int IUNIT, std::span<double> DARR, int& NREAD, int& IERR) {
  read_numeric_list(
      ISTART, NDIM, LISTNO, IUNIT, DARR, NREAD, IERR, true,
      [&](int s, std::span<double> dst) { DBQRDD(s, IUNIT, dst, IERR); }, std::nullopt);
}

void SCOMZZ(int ISTART, int NDIM, int LISTNO, int IUNIT, int LENITM, std::span<char> ZARR, int& NREAD,
            int& IERR) {
  IERR = 0;
  NREAD = 0;
  const std::array<int, 4> h = list_header(IUNIT);
  // Character lists take only kinds 0 or less; a LENITM below 1 would divide by zero below.
  if (h[0] != LISTNO || h[1] > 0 || LENITM < 1) {
    IERR = 1;
    return;
  }
  // A size of 0 or less holds no items.
  const long long n = h[2] <= 0 ? 0 : (static_cast<long long>(h[2]) + LENITM - 1) / LENITM;
  // ISTART counts the items before the first one filled, so the characters start at ISTART *
  // LENITM.
  if (ISTART < 0 || ISTART + n > NDIM || (ISTART + n) * LENITM > static_cast<long long>(ZARR.size())) {
    IERR = 2;
    return;
  }
  NREAD = static_cast<int>(n);
  if (n == 0) {
    DBQRSK(1, IUNIT, IERR);
  } else {
    // DBQRZZ takes its length from the span, so the record must hold at least n * LENITM
    // characters.
    DBQRZZ(NREAD, IUNIT,
           ZARR.subspan(static_cast<std::size_t>(ISTART) * static_cast<std::size_t>(LENITM),
                        static_cast<std::size_t>(n * LENITM)),
           IERR);
  }
}

void SCOMSK(std::span<const int> DIR, int NROW, int NCOL, int LFIRST, int LLAST, int IUNIT, int& IERR) {
  IERR = 0;
  PassGuard guard("SCOMSK");
  int records = 0;
  // Each present list counts two records; a k outside 1..NCOL, or an NROW below 2, counts nothing.
  for (int k = LFIRST;; ++k) {
    guard.pass();
    if (k > LLAST) break;
    // (k - 1) * NROW is the 0-based start of column k: with NROW 3 and k 2 this gives index 4.
    const long long at = static_cast<long long>(k - 1) * NROW + 1;  // row 2 of column k
    if (k >= 1 && k <= NCOL && NROW >= 2 && at < static_cast<long long>(DIR.size()) &&
        DIR[static_cast<std::size_t>(at)] != 0)
      records += 2;
  }
  // All the counted records are skipped in one call, after the whole range has been checked.
  DBQRSK(records, IUNIT, IERR);
}

void DBQRII(int N, int IUNIT, std::span<int> IARR, int& IERR) {
  IERR = 0;
  const std::size_t n = N > 0 ? static_cast<std::size_t>(N) : 0;
  const auto rec = read_record("DBQRII", IUNIT, 4 * n);
  // Values in the record beyond N are ignored, and IARR takes at most its own size.
  for (std::size_t k = 0; k < n && k < IARR.size(); ++k) IARR[k] = int_at(rec, k);
}

void DBQRDD(int N, int IUNIT, std::span<double> DARR, int& IERR) {
  IERR = 0;
  const std::size_t n = N > 0 ? static_cast<std::size_t>(N) : 0;
  const auto rec = read_record("Dbqrdd", IUNIT, 8 * n, true);
  for (std::size_t k = 0; k < n && k < DARR.size(); ++k) {
    uint64_t u = 0;
    // Bytes 8k+7 down to 8k are shifted in, so the first byte ends up least significant; the bits
    // go into the double unchanged.
    for (int b = 7; b >= 0; --b) u = (u << 8) | rec[8 * k + static_cast<std::size_t>(b)];
    std::memcpy(&DARR[k], &u, sizeof u);
  }
}

void DBQRZZ(int /*N*/, int IUNIT, std::span<char> ZARR, int& IERR) {
  IERR = 0;
  // N is unused: the span's length is the number of characters read.
  const auto rec = read_record("DBQRZZ", IUNIT, ZARR.size());
  std::copy_n(rec.begin(), ZARR.size(), ZARR.begin());
}

void DBQRSK(int N, int IUNIT, int& IERR) {
  IERR = 0;
  PassGuard guard("DBQRSK");
  for (int k = 1;; ++k) {
    guard.pass();
    if (k > N) break;
    // Records of any length are skipped; an N of 0 or less skips none.
    read_record("DBQRSK", IUNIT, 0);
  }
}

void DBQRMK(int IUNIT, int& MARKER, int& IERR) {
  IERR = 0;
  const auto rec = read_record("DBQRMK", IUNIT, 16);
  const int w[4] = {int_at(rec, 0), int_at(rec, 1), int_at(rec, 2), int_at(rec, 3)};
  // Any other four words are not a marker, and the first of them is handed back in IERR.
  MARKER = (w[0] == -1 && w[1] == 0 && w[2] == 0 && w[3] == 0) ? 1 : 0;
  if (MARKER == 0) IERR = w[0];
}

}  // namespace tnet
