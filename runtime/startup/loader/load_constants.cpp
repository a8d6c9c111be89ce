// User constants (LOADL, lists 45-51), the ID card list (LOADP, list 66) and
// the control constants (LOADQ, list 68).
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "startup/loader/list_loaders.hpp"
#include "startup/loader/list_reading.hpp"
#include "startup/loader/load_checks.hpp"
#include "startup/loading/loading_area.hpp"
#include "store/layout.hpp"

namespace tnet {

using lists::present;

namespace {

// A control-constant value held as a double, truncated toward zero; values
// outside the integer range give its nearest end, not-a-number the undefined
// integer.
int to_int_toward_zero(double x) {
  if (std::isnan(x)) return kUndefinedInt;
  if (x >= 2147483647.0) return INT_MAX;
  if (x <= -2147483648.0) return INT_MIN;
  return static_cast<int>(x);
}

}  // namespace

void LOADL(const Block2<int>& DIR, int I, int IUNIT, int& IERR) {
  ModelStore& s = store();
  Block2<int>& mdir = s.MDIR;
  IERR = 0;
  // Capacity of NAMU: the real, integer and character constants of all
  // submodels.
  const int nn =
      static_cast<int>(std::min<long long>(static_cast<long long>(flag_value(flag::kUserReals)) +
                                               flag_value(flag::kUserInts) + flag_value(flag::kUserTexts),
                                           s.NAMU.size()));
  const int b = mdir(mdir::kRealNames, I);
  int ignored = 0;

  // 1. Integer-constant names, parked at the end of NAMU.
  int a = 0;
  if (present(DIR, 45)) lists::texts(s.NAMU, b, nn, 45, IUNIT, a, IERR);
  if (IERR == 0 && a > 0) DBCOPZ(nn, a, b + 1, nn - a + 1, s.NAMU.all(), ignored);

  // 2. Integer-constant values.
  int count = 0;
  if (IERR == 0 && present(DIR, 46))
    lists::ints(s.UCNI, mdir(mdir::kUserInts, I), flag_value(flag::kUserInts), 46, IUNIT, count, IERR);
  mdir(mdir::kUserInts, I + 1) = mdir(mdir::kUserInts, I) + count;
  if (IERR == 0 && count != a) IERR = 1;
  if (IERR != 0) return;

  // 3. Real-constant names first; the parked names follow them. The real
  // names must leave the parked ones alone.
  int r = 0;
  if (present(DIR, 47)) lists::texts(s.NAMU, b, nn - a, 47, IUNIT, r, IERR);
  if (IERR != 0) return;
  mdir(mdir::kIntNames, I) = b + r;
  if (a > 0) DBCOPZ(nn, a, nn - a + 1, b + r + 1, s.NAMU.all(), ignored);
  mdir(mdir::kTextNames, I) = b + r + a;

  // 4. Real-constant values.
  count = 0;
  if (present(DIR, 48))
    lists::reals(s.UCNR, mdir(mdir::kUserReals, I), flag_value(flag::kUserReals), 48, IUNIT, count, IERR);
  mdir(mdir::kUserReals, I + 1) = mdir(mdir::kUserReals, I) + count;
  if (IERR == 0 && count != r) IERR = 1;
  if (IERR != 0) return;

  // 5. Character-constant names after the integer ones.
  int c = 0;
  if (present(DIR, 49)) lists::texts(s.NAMU, b + r + a, nn, 49, IUNIT, c, IERR);
  if (IERR != 0) return;
  for (int row : {mdir::kRealNames, mdir::kIntNames, mdir::kTextNames}) mdir(row, I + 1) = b + r + a + c;

  // 6. Their offsets in the submodel's texts.
  count = 0;
  if (present(DIR, 50))
    lists::ints(s.UCPT, mdir(mdir::kUserTextOffsets, I), flag_value(flag::kUserTexts), 50, IUNIT, count,
                IERR);
  mdir(mdir::kUserTextOffsets, I + 1) = mdir(mdir::kUserTextOffsets, I) + count;
  if (IERR == 0 && count != c) IERR = 1;
  if (IERR != 0) return;

  // 7. The texts, in records of FLAGS(flag::kTextRecordLength) characters.
  count = 0;
  if (present(DIR, 51))
    SCOMZZ(mdir(mdir::kUserTextRecords, I), flag_value(flag::kUserTextRecords), 51, IUNIT,
           flag_value(flag::kTextRecordLength), as_chars(s.UCNC.all()), count, IERR);
  mdir(mdir::kUserTextRecords, I + 1) = mdir(mdir::kUserTextRecords, I) + count;
  if (IERR == 0 && ((count == 0 && c > 0) || (count > 0 && c == 0))) IERR = 1;

  // Lookups bisect the names of each kind: they must ascend. Every text
  // starts within the submodel's records and ends (NUL) before they do.
  if (IERR == 0 &&
      !(load_checks::names_ascending(s.NAMU, b, r) && load_checks::names_ascending(s.NAMU, b + r, a) &&
        load_checks::names_ascending(s.NAMU, b + r + a, c)))
    IERR = 1;
  if (IERR == 0 && !load_checks::texts_within_records(I)) IERR = 3;
}

void LOADP(const Block2<int>& DIR, int /*I*/, int IUNIT, Block<int>& W, int /*DYSTOR*/,
           std::array<int, 3>& TFC, std::array<int, 129>& TRAIL, int& IERR) {
  IERR = 0;
  if (!present(DIR, 66)) {
    IERR = 1;
    return;
  }
  // The list has its own room from header word 7 up to the fluid link
  // region (word 9).
  const int at = W(loading::kIdCard);
  int count = 0;
  SCOMII(at - 1, W(loading::kFluidStart) - 1, 66, IUNIT, W.all(), count, IERR);
  if (IERR == 0 && count != 205) IERR = 1;
  if (IERR != 0) {
    IERR = 1;
    return;
  }
  for (int k = 0; k < 3; ++k) TFC[static_cast<std::size_t>(k)] = W(at + 69 + k);
  for (int k = 0; k < 129; ++k) TRAIL[static_cast<std::size_t>(k)] = W(at + 76 + k);
}

void LOADQ(const Block2<int>& DIR, int I, int IUNIT, int& IERR) {
  ModelStore& s = store();
  IERR = 0;
  if (!present(DIR, 68)) {
    IERR = 1;
    return;
  }
  const int f11 = flag_value(flag::kLocalInts), f10 = flag_value(flag::kLocalReals),
            f14 = flag_value(flag::kGlobalInts), f13 = flag_value(flag::kGlobalReals);
  const int nq = f11 + f10 + f14 + f13;  // 76, as the program check made sure
  std::vector<double> v(static_cast<std::size_t>(std::max(nq, 1)), 0.0);
  int count = 0;
  SCOMDD(0, nq, 68, IUNIT, v, count, IERR);
  if (IERR != 0) return;
  // The main model must give every control constant.
  if (I == 1 && count < nq) {
    IERR = 1;
    return;
  }
  if (!((I == 1 && count == nq) || (I != 1 && count >= f11 + f10))) return;
  int p = 0;
  for (int k = 1; k <= f11; ++k) s.LOCI(k, I) = to_int_toward_zero(v[static_cast<std::size_t>(p++)]);
  for (int k = 1; k <= f10; ++k) s.LOCR(k, I) = v[static_cast<std::size_t>(p++)];
  if (I != 1) return;
  for (int k = 1; k <= f14; ++k) s.GLOI(k) = to_int_toward_zero(v[static_cast<std::size_t>(p++)]);
  for (int k = 1; k <= f13; ++k) s.GLOR(k) = v[static_cast<std::size_t>(p++)];
}

}  // namespace tnet
