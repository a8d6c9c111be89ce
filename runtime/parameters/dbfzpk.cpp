// DBFZPK: a text of the packed character store; SCANDX, SCVNDX: searches;
// SCVUCA, SMOVAV: copies.
#include <algorithm>

#include "diagnostics/guard.hpp"
#include "parameters/packed_text.hpp"

namespace tnet {

namespace {

// Characters in the first N records; 0 when N is not a count of records of
// the store.
long long extent(const TextList& store, int N) {
  // The characters in N whole records: with records of length 8, N = 3 gives 24.
  if (N < 1 || N > store.size()) return 0;
  return static_cast<long long>(N) * static_cast<long long>(store.length());
}

// The character at position k (1 <= k <= extent).
char at(const TextList& store, long long k) {
  // Positions run on from record to record: with length 8, k = 10 is record 2, index 1 (its second
  // character).
  const auto a = static_cast<long long>(store.length());
  return store((k - 1) / a + 1)[static_cast<std::size_t>((k - 1) % a)];
}

}  // namespace

// Copies up to COUNT characters from column ICOL of record IREC into TEXT, moving on to column 1
// of the next record after the last column. ICOL, IREC and COUNT are left where the copy stopped.
// It stops when TEXT is full or when it passes record N or the store's last record.
void SMOVAV(TextList STORE, int N, int& ICOL, int& IREC, int& COUNT, TextRef TEXT) {
  text::blank(TEXT.span());
  const int a = static_cast<int>(STORE.length());
  const long long records = std::min<long long>(N, STORE.size());
  PassGuard guard("SMOVAV", 1'000'000);
  std::size_t k = 0;
  while (COUNT > 0 && k < TEXT.size()) {
    guard.pass();
    if (ICOL > a) {
      ICOL = 1;
      ++IREC;
    }
    if (IREC < 1 || IREC > records || ICOL < 1) break;
    TEXT[k++] = STORE(IREC)[static_cast<std::size_t>(ICOL - 1)];
    ++ICOL;
    --COUNT;
  }
}

void SCVUCA(TextList STORE, int N, int R, int FIRST, int LAST, TextRef TEXT, int& ISTAT) {
  const int a = static_cast<int>(STORE.length());
  if (N <= 0 || a <= 0 || TEXT.size() == 0 || R <= 0 || FIRST <= 0 || LAST < FIRST) {
    ISTAT = -2;
    return;
  }
  if (LAST > R || R > extent(STORE, N)) {
    ISTAT = -1;
    return;
  }
  int count = LAST - FIRST + 1;
  // 1 when TEXT is shorter than the range; SMOVAV then copies only as much as fits.
  ISTAT = static_cast<std::size_t>(count) > TEXT.size() ? 1 : 0;
  // A flat position turned into column and record: with length 8, FIRST = 10 gives column 2 of
  // record 2.
  int col = (FIRST - 1) % a + 1, rec = (FIRST - 1) / a + 1;
  SMOVAV(STORE, N, col, rec, count, TEXT);
}

void SCVNDX(int N, TextList STORE, int R, int LP, int I, int LR, std::string_view PATTERN, int& ICOL,
            int& IFOUND) {
  IFOUND = 0;
  const int b = std::clamp<int>(LP, 0, static_cast<int>(PATTERN.size()));
  const long long last = std::min<long long>(R, extent(STORE, N));
  PassGuard columns("SCVNDX");
  if (b > 0) {
    // Only starts in the last b-1 columns of record I, from ICOL on, are tried. With LR = 8 and b
    // = 3, these are columns 7 and 8, so each match found runs on into the next record.
    for (int col = std::max(ICOL, LR - b + 2); col <= LR; ++col) {
      columns.pass();
      const long long start = static_cast<long long>(I - 1) * LR + col;
      if (start < 1 || start + b - 1 > last) break;
      if (at(STORE, start) != PATTERN[0]) continue;
      PassGuard characters("SCVNDX");
      int k = 1;
      for (; k < b; ++k) {
        characters.pass();
        if (at(STORE, start + k) != PATTERN[static_cast<std::size_t>(k)]) break;
      }
      if (k == b) {
        ICOL = static_cast<int>(start);
        IFOUND = 1;
        return;
      }
    }
  }
  // Resetting to 1 lets SCANDX search the next record from its first column.
  ICOL = 1;
}

void SCANDX(TextList STORE, int N, int R, int S, std::string_view PATTERN, int& POSITION, int& IERR) {
  POSITION = 0;
  IERR = 0;
  if (S <= 0 || R < S || R > extent(STORE, N)) {
    IERR = 1;
    return;
  }
  const int a = static_cast<int>(STORE.length());
  const int b = static_cast<int>(PATTERN.size());
  const int last_record = (R - 1) / a + 1;
  int col = (S - 1) % a + 1;
  PassGuard guard("SCANDX");
  // Each record before R's record is searched on its own first, then across its end into the next
  // record.
  for (int rec = (S - 1) / a + 1; rec < last_record; ++rec) {
    guard.pass();
    const std::size_t p = STORE(rec).view().find(PATTERN, static_cast<std::size_t>(col - 1));
    if (p != std::string_view::npos) {
      POSITION = (rec - 1) * a + static_cast<int>(p) + 1;
      return;
    }
    int found = 0;
    SCVNDX(N, STORE, R, b, rec, a, PATTERN, col, found);
    if (found == 1) {
      POSITION = col;
      return;
    }
  }
  // The last record is searched only from col up to R's column; the tail is empty when col lies
  // past it.
  const int last_col = (R - 1) % a + 1;
  const std::string_view tail = STORE(last_record)
                                    .view()
                                    .substr(static_cast<std::size_t>(col - 1),
                                            static_cast<std::size_t>(std::max(last_col - col + 1, 0)));
  const std::size_t p = tail.find(PATTERN);
  if (p != std::string_view::npos) POSITION = (last_record - 1) * a + col + static_cast<int>(p);
}

void DBFZPK(TextList STORE, int N, int R, int S, int& LENGTH, TextRef TEXT, int& ISTAT) {
  text::blank(TEXT.span());
  LENGTH = 0;
  ISTAT = -1;
  if (S <= 0 || R < S || R > extent(STORE, N)) return;
  int p = 0, error = 0;
  SCANDX(STORE, N, R, S, std::string_view("\0", 1), p, error);
  if (error != 0 || p == 0) return;
  // A NUL at S itself gives LENGTH 0. SCVUCA then sees LAST < FIRST, so ISTAT becomes -1. With S =
  // 5 and the NUL at 9, LENGTH is 4 and positions 5 to 8 are copied.
  LENGTH = p - S;
  int status = 0;
  SCVUCA(STORE, N, R, S, p - 1, TEXT, status);
  ISTAT = status == 0 || status == 1 ? status : -1;
}

}  // namespace tnet
