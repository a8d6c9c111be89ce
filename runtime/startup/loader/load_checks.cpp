// Checks of the model data file's contents once they are in the store.
#include "startup/loader/load_checks.hpp"

#include <algorithm>
#include <vector>

#include "diagnostics/guard.hpp"
#include "store/layout.hpp"
#include "store/text.hpp"

namespace tnet::load_checks {

bool letters_known(const Block<char>& LETTERS, long long FIRST, long long COUNT, std::string_view allowed) {
  if (COUNT <= 0) return true;
  if (FIRST < 0 || FIRST + COUNT > LETTERS.size()) return false;
  for (long long k = FIRST + 1; k <= FIRST + COUNT; ++k)
    if (allowed.find(LETTERS(k)) == std::string_view::npos) return false;
  return true;
}

bool names_ascending(const Block<Name18>& NAMES, long long FIRST, long long COUNT) {
  if (COUNT <= 1) return true;
  if (FIRST < 0 || FIRST + COUNT > NAMES.size()) return false;
  for (long long k = FIRST + 2; k <= FIRST + COUNT; ++k)
    if (text::compare(NAMES(k - 1).view(), NAMES(k).view()) > 0) return false;
  return true;
}

bool pairs_match_values(int I, const std::array<int, 3>& NG, int L69, int L70, int L71) {
  const Block2<int>& dir = store().MDIR;
  // MDIR rows of GL, GR, GF and the integers read from their pair lists.
  const int rows[3] = {mdir::kGL, mdir::kGR, mdir::kGF};
  const long long read[3] = {L69, L70, L71};
  for (std::size_t k = 0; k < 3; ++k) {
    const long long own = static_cast<long long>(dir(rows[k], I + 1)) - dir(rows[k], I) - NG[k];
    if (read[k] != 2 * own) return false;
  }
  return true;
}

bool texts_within_records(int I) {
  const ModelStore& s = store();
  const long long first = s.MDIR(mdir::kUserTextOffsets, I);
  const long long count = s.MDIR(mdir::kUserTextOffsets, I + 1) - first;
  const long long record = s.MDIR(mdir::kUserTextRecords, I);
  const long long records = s.MDIR(mdir::kUserTextRecords, I + 1) - record;
  if (count <= 0) return true;
  const auto length = static_cast<long long>(Rec133{}.size());
  const long long end = records * length;  // last character of the submodel's texts
  // Character c (1-based among the submodel's texts).
  auto at = [&](long long c) {
    return s.UCNC(record + (c - 1) / length + 1).view()[static_cast<std::size_t>((c - 1) % length)];
  };
  for (long long k = first + 1; k <= first + count; ++k) {
    const long long start = s.UCPT(k);
    if (start < 1 || start > end) return false;
    long long c = start;
    while (c <= end && at(c) != '\0') ++c;
    if (c > end) return false;
  }
  return true;
}

int stray_merged_letter(int TAB) {
  const ModelStore& s = store();
  const long long nnd = std::min<long long>(flag_value(flag::kThermalNodes), s.STATUS.size());
  std::vector<bool> member(static_cast<std::size_t>(std::max(0LL, nnd)) + 1, false);
  // The table: length, groups, then per group master, count and members (the
  // loader has decoded and checked it before this runs).
  const long long groups = s.CSEQ(TAB + 1);
  long long at = TAB + 2;
  for (long long g = 1; g <= groups; ++g) {
    const long long m = s.CSEQ(at + 1);
    for (long long j = 1; j <= m; ++j) {
      const long long x = s.CSEQ(at + 1 + j);
      if (x >= 1 && x <= nnd) member[static_cast<std::size_t>(x)] = true;
    }
    at += m + 2;
  }
  for (long long n = 1; n <= nnd; ++n)
    if (s.STATUS(n) == 'C' && !member[static_cast<std::size_t>(n)]) return static_cast<int>(n);
  return 0;
}

int program_count_mismatch(int NSUB) {
  const ModelStore& s = store();
  // FLAGS word and the MDIR row that holds the file's total in column
  // NSUB + 1.
  static constexpr std::array<std::array<int, 2>, 14> kCounts = {{
      {flag::kThermalNodes, mdir::kThermalNodes},
      {flag::kGL, mdir::kGL},
      {flag::kGF, mdir::kGF},
      {flag::kGR, mdir::kGR},
      {flag::kGV, mdir::kGV},
      {flag::kUserReals, mdir::kUserReals},
      {flag::kUserInts, mdir::kUserInts},
      {flag::kUserTextRecords, mdir::kUserTextRecords},
      {flag::kUserTexts, mdir::kUserTextOffsets},
      {flag::kUserConstantNames, mdir::kRealNames},  // every name ends in the totals column
      {flag::kArrays, mdir::kArrays},
      {flag::kFluidNodes, mdir::kFluidNodes},
      {flag::kLinks, mdir::kLinks},
      {flag::kAliases, mdir::kAliases},
  }};
  for (const auto& [word, row] : kCounts)
    if (flag_value(word) != s.MDIR(row, NSUB + 1)) return word;
  return 0;
}

}  // namespace tnet::load_checks
