/*
 * Shared helpers for the conductor-sequence builders: number lookup through SOFNDI, word moves
 * through DBCOPI, finding the submodel whose MDIR range holds an index, and the fatal inter-model
 * link message. take_submodel checks one submodel's MDIR ranges and pair-list sizes and fills
 * SubmodelPairs. node_position then searches the spans it set, so it needs a successful
 * take_submodel first.
 */
#include "startup/sequences/sequences_impl.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "startup/loading/dbcopi.hpp"
#include "startup/loading/load_failure.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet::detail {

int find_number(std::span<const int> nums, long long key) {
  // A key outside the int range cannot be among the numbers, so it is rejected before the
  // narrowing cast.
  if (nums.empty() || key < std::numeric_limits<int>::min() || key > std::numeric_limits<int>::max())
    return 0;
  int error = 0, found = 0, position = 0;
  SOFNDI(nums, static_cast<int>(nums.size()), static_cast<int>(key), error, found, position);
  return (error == 0 && found == 1) ? position : 0;
}

void move_words(Block<int>& b, long long from, long long to, long long n) {
  // The status DBCOPI returns is not looked at.
  if (n <= 0 || from == to) return;
  int ierr = 0;
  DBCOPI(static_cast<int>(b.size()), static_cast<int>(n), static_cast<int>(from), static_cast<int>(to),
         b.all(), ierr);
}

int holder_of(int row, long long index, int fallback) {
  const ModelStore& s = store();
  const int nsub = static_cast<int>(s.MDIR.cols()) - 1;
  for (int m = 1; m <= nsub; ++m)
    if (s.MDIR(row, m) < index && index <= s.MDIR(row, m + 1)) return m;
  return fallback;
}

[[noreturn]] void report_link_failure(int s) {
  const ModelStore& st = store();
  const std::string_view name = (s >= 1 && s <= st.NAMM.size()) ? st.NAMM(s).view() : std::string_view();
  fatal(load_failure_text(name, s, "UPDATE INTER-MODEL LINKS", 1), 1, "SLKALL");
}

}  // namespace tnet::detail

namespace tnet::detail {

bool take_submodel(int NROW, int S, int NSUB, int L69, int L70, int L71, bool list34, SubmodelPairs& sp) {
  const ModelStore& s = store();
  // Resetting first means a false return leaves no fields from an earlier submodel.
  sp = SubmodelPairs{};
  sp.S = S;
  if (NROW < 17 || s.MDIR.rows() < 17 || S < 1 || S > NSUB || S + 1 > s.MDIR.cols()) return false;
  auto range = [&](int row, int& base, int& count, long long size) {
    const long long lo = s.MDIR(row, S), hi = s.MDIR(row, S + 1);
    // Rejects a negative base, a descending range or an upper bound past the smaller of the FLAGS
    // count and the block size.
    if (lo < 0 || hi < lo || hi > size) return false;
    base = static_cast<int>(lo);
    count = static_cast<int>(hi - lo);
    return true;
  };
  if (!range(mdir::kThermalNodes, sp.b, sp.n,
             s.FLAGS(flag::kThermalNodes) < s.NUMBR.size() ? s.FLAGS(flag::kThermalNodes) : s.NUMBR.size()))
    return false;
  if (!range(mdir::kFluidNodes, sp.fb, sp.nf,
             s.FLAGS(flag::kFluidNodes) < s.FNUMB.size() ? s.FLAGS(flag::kFluidNodes) : s.FNUMB.size()))
    return false;
  if (!range(mdir::kLinks, sp.lb, sp.nl,
             s.FLAGS(flag::kLinks) < s.FNPAIR.cols() ? s.FLAGS(flag::kLinks) : s.FNPAIR.cols()))
    return false;
  sp.nums = std::span<const int>(s.NUMBR.data() + sp.b, static_cast<std::size_t>(sp.n));
  sp.fnums = std::span<const int>(s.FNUMB.data() + sp.fb, static_cast<std::size_t>(sp.nf));

  if (L69 < 0 || L70 < 0 || L71 < 0) return false;
  // The L values are words, so the pair counts are halves and an odd trailing word is dropped.
  const long long p69 = L69 / 2, p70 = L70 / 2, p71 = L71 / 2;
  if (2 * p69 > s.CLST69.size() || 2 * p70 > s.CLST70.size() || 2 * p71 > s.CLST71.size()) return false;
  sp.gv_present = list34;
  // The GV pairs follow the GR pairs in CLST70: with n = 4 and p70 = 10, nv = 6, count[2] = 4 and
  // the first GV pair starts at word 9.
  sp.nv = list34 ? static_cast<long long>(sp.n) * (sp.n - 1) / 2 : 0;
  if (sp.nv > p70) return false;
  sp.count[1] = p69;
  sp.count[2] = p70 - sp.nv;
  sp.count[3] = p71;
  sp.gv_first_word = 2 * sp.count[2] + 1;
  return true;
}

int node_position(const SubmodelPairs& sp, long long x, bool fluid) {
  const int p = find_number(sp.nums, x);
  // A thermal match wins, and fluid numbers are tried only when fluid is set.
  if (p != 0) return p;
  if (fluid) {
    const int f = find_number(sp.fnums, x);
    if (f != 0) return sp.n + f;
  }
  return 0;
}

}  // namespace tnet::detail
