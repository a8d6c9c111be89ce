// User arrays (LOADM, lists 52-61), tables (LOADN, lists 64-65) and the
// relocation of their descriptors (SAPTUP).
#include <algorithm>
#include <array>

#include "diagnostics/guard.hpp"
#include "startup/loader/list_loaders.hpp"
#include "startup/loader/list_reading.hpp"
#include "store/layout.hpp"

namespace tnet {

using lists::present;

namespace {

// Ranks that the interpolation and table routines take.
constexpr long long kMaxRank = 3;

// The descriptor of an array (not a table) at AINF(p): a rank of 1 to 3
// whose dimensions lie within the descriptors (up to `last`), each at least 1,
// their product not above the size.
bool dimensions_fit(const Block<int>& AINF, long long p, long long last) {
  const long long size = AINF(p + 1), rank = AINF(p + 3);
  if (rank < 1 || rank > kMaxRank || p + 3 + rank > last) return false;
  long long elements = 1;
  for (long long j = p + 4; j <= p + 3 + rank; ++j) {
    if (AINF(j) < 1) return false;
    elements *= AINF(j);  // both factors below 2^31
    if (elements > size) return false;
  }
  return true;
}

// The table described at AINF(p): a rank (word 6, which also counts its
// texts) of 1 to 3, and at least one structure word and one data value.
bool table_fits(const Block<int>& AINF, long long p) {
  const long long words = AINF(p + 1), values = AINF(p + 3), rank = AINF(p + 5);
  return rank >= 1 && rank <= kMaxRank && words >= 1 && values >= 1;
}

}  // namespace

void LOADM(const Block2<int>& DIR, int I, int IUNIT, std::array<int, 8>& BASES, int& IERR) {
  ModelStore& s = store();
  Block2<int>& mdir = s.MDIR;
  auto base = [&BASES](int k) -> int& { return BASES[static_cast<std::size_t>(k - 1)]; };
  IERR = 0;
  bool missing = false;  // names without their descriptors or data

  // 1. Names of the integer, real and character arrays.
  const int b = mdir(mdir::kArrays, I);
  std::array<int, 3> names{};
  for (int k = 0; k < 3 && IERR == 0; ++k)
    if (present(DIR, 52 + k))
      lists::texts(s.NAMA, b + names[0] + names[1] + names[2], flag_value(flag::kArrays), 52 + k, IUNIT,
                   names[static_cast<std::size_t>(k)], IERR);
  const int named = names[0] + names[1] + names[2];
  mdir(mdir::kArrays, I + 1) = b + named;
  if (IERR != 0) return;

  // 2. Descriptors.
  int count = 0;
  if (present(DIR, 55))
    lists::ints(s.AINF.block(), base(1), flag_value(flag::kAinfLength), 55, IUNIT, count, IERR);
  else
    missing = missing || named > 0;
  base(5) = base(1) + count;
  if (IERR != 0) return;

  // 3. Descriptor positions, as many as names of each kind.
  int at = b;
  for (int k = 0; k < 3 && IERR == 0; ++k) {
    count = 0;
    if (present(DIR, 56 + k))
      lists::ints(s.ARPT.block(), at, flag_value(flag::kArrays), 56 + k, IUNIT, count, IERR);
    at += count;
    missing = missing || count != names[static_cast<std::size_t>(k)];
  }
  if (IERR != 0) return;

  // 4. Data.
  count = 0;
  if (present(DIR, 59))
    lists::ints(s.ARRI, base(2), flag_value(flag::kArriLength), 59, IUNIT, count, IERR);
  else
    missing = missing || names[0] > 0;
  base(6) = base(2) + count;
  count = 0;
  if (IERR == 0 && present(DIR, 60))
    lists::reals(s.ARRR, base(3), flag_value(flag::kArrrLength), 60, IUNIT, count, IERR);
  else
    missing = missing || names[1] > 0;
  base(7) = base(3) + count;
  count = 0;
  if (IERR == 0 && present(DIR, 61))
    SCOMZZ(base(4), flag_value(flag::kArrcLength), 61, IUNIT, flag_value(flag::kTextRecordLength),
           as_chars(s.ARRC.all()), count, IERR);
  else
    missing = missing || names[2] > 0;
  base(8) = base(4) + count;

  // 5, 6.
  if (IERR == 0 && missing) IERR = 2;
  if (IERR == 0 && named > 0)
    SAPTUP(BASES, 8, flag_value(flag::kTextRecordLength), flag_value(flag::kAinfLength),
           flag_value(flag::kArrays), b, mdir(mdir::kArrays, I + 1), s.AINF.block(), s.ARPT.block(), IERR);
}

void LOADN(const Block2<int>& DIR, int I, int IUNIT, std::array<int, 8>& BASES, int& IERR) {
  ModelStore& s = store();
  Block2<int>& mdir = s.MDIR;
  auto base = [&BASES](int k) -> int& { return BASES[static_cast<std::size_t>(k - 1)]; };
  IERR = 0;
  // 1. Tables need items in each of the four data areas.
  const bool room = base(1) < base(5) && base(2) < base(6) && base(3) < base(7) && base(4) < base(8);

  // 2, 3. Names and descriptor positions.
  const int t0 = mdir(mdir::kArrays, I + 1);
  int t = 0, positions = 0;
  if (present(DIR, 64)) lists::texts(s.NAMA, t0, flag_value(flag::kArrays), 64, IUNIT, t, IERR);
  mdir(mdir::kArrays, I + 1) = t0 + t;
  if (IERR == 0 && present(DIR, 65))
    lists::ints(s.ARPT.block(), t0, flag_value(flag::kArrays), 65, IUNIT, positions, IERR);

  // 4, 5.
  if (IERR == 0 && (t != positions || (t > 0 && !room))) IERR = 1;
  if (IERR == 0 && t > 0)
    SAPTUP(BASES, 8, flag_value(flag::kTextRecordLength), flag_value(flag::kAinfLength),
           flag_value(flag::kArrays), t0, t0 + t, s.AINF.block(), s.ARPT.block(), IERR);

  // 6. The next submodel's data follow this one's.
  for (int k = 1; k <= 4; ++k) base(k) = base(k + 4);
}

void SAPTUP(std::array<int, 8>& BASES, int /*NBASE*/, int LENREC, int /*LAINF*/, int /*LARPT*/, int FIRST,
            int LAST, Block<int>& AINF, Block<int>& ARPT, int& IERR) {
  IERR = 0;
  // Bases 4 and 8 counted in characters for the duration.
  auto base = [&](int k) -> long long {
    const long long v = BASES[static_cast<std::size_t>(k - 1)];
    return (k == 4 || k == 8) ? v * LENREC : v;
  };
  // Relocates the start at AINF(pos) by `add`; it must lie in the
  // submodel's own data, at most `limit` after relocation.
  auto relocate = [&](long long pos, long long add, long long limit) {
    const long long rel = AINF(pos);
    if (rel < 1 || rel + add > limit) {
      IERR = 3;
      return;
    }
    AINF(pos) = static_cast<int>(rel + add);
  };
  const long long first_desc = base(1), end_desc = std::min(base(5), AINF.size());

  PassGuard guard("SAPTUP");
  for (long long k = static_cast<long long>(FIRST) + 1;; ++k) {
    guard.pass();
    if (k > LAST || IERR != 0) break;
    if (k < 1 || k > ARPT.size()) {
      IERR = 3;
      break;
    }
    const long long rel = ARPT(k);
    const long long p = rel + first_desc;
    if (rel < 1 || p > end_desc || p > AINF.size()) {
      IERR = 3;
      break;
    }
    ARPT(k) = static_cast<int>(p);
    int type = AINF(p);
    if (type == 5 || type == 6) type = 2;
    if (type < 1 || type > 4) {
      IERR = 3;
      break;
    }
    if (type == 4) {
      // Table: structure words in ARRI, data in ARRR, m text positions.
      if (p + 5 > end_desc) {
        IERR = 3;
        break;
      }
      relocate(p + 2, base(2), base(6) - AINF(p + 1) + 1);
      if (IERR == 0) relocate(p + 4, base(3), base(7) - AINF(p + 3) + 1);
      if (IERR == 0 && !table_fits(AINF, p)) IERR = 3;
      if (IERR != 0) break;
      const long long m = AINF(p + 5);
      if (m < 0 || p + 5 + m > end_desc) {
        IERR = 3;
        break;
      }
      for (long long j = p + 6;; ++j) {
        guard.pass();
        if (j > p + 5 + m || IERR != 0) break;
        relocate(j, base(4), base(8));
      }
    } else {
      // Kind, size, data start, rank d and d dimensions whose product the
      // size holds; the last element lies in the submodel's data.
      if (p + 3 > end_desc || !dimensions_fit(AINF, p, end_desc)) {
        IERR = 3;
        break;
      }
      relocate(p + 2, base(type + 1), base(type + 5) - AINF(p + 1) + 1);
    }
  }
}

}  // namespace tnet
