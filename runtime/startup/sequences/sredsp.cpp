// The merged-node table: decoding list 35 of the main model (SREDSP, with
// PNDPOS) and putting its groups in their final order (SUPINV).
#include <algorithm>
#include <limits>
#include <vector>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "startup/sequences/merged.hpp"
#include "startup/sequences/sequences_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

void PNDPOS(int NND1, int FIRST, int COUNT, int NUMBER, int& INDEX, int& IERR) {
  (void)NND1;
  INDEX = 0;
  IERR = 1;
  const ModelStore& s = store();
  if (COUNT < 1 || !window_within(FIRST, COUNT, s.NUMBR.size())) return;
  int error = 0, found = 0, position = 0;
  SRFNDI(std::span<const int>(s.NUMBR.data() + (FIRST - 1), static_cast<std::size_t>(COUNT)), COUNT, NUMBER,
         error, found, position);
  if (error != 0 || found != 1) return;
  INDEX = FIRST + position - 1;
  IERR = 0;
}

void SREDSP(int NROW, int NCOL, int NND1, int LTAB, const Block<int>& W, int BUF, int TAB, int& IERR) {
  IERR = 1;
  ModelStore& s = store();
  const int nsub = NCOL - 1;
  const long long nnd = s.FLAGS(flag::kThermalNodes);
  if (NROW < mdir::kThermalNodes || s.MDIR.rows() < mdir::kThermalNodes || nsub < 1 || NCOL > s.MDIR.cols())
    ERROR("SREDSP");

  // The buffer runs from BUF up to the head tables at the end of the
  // loading area; the table must fit it (2 words per entry) and CSEQ.
  const long long buffer_end = std::min<long long>(
      W.size(), static_cast<long long>(s.FLAGS(flag::kDystor)) - 6 * (nnd + s.FLAGS(flag::kFluidNodes)));
  if (LTAB < 2 || !window_within(BUF, 2LL * LTAB, buffer_end) || !window_within(TAB, LTAB, s.CSEQ.size()))
    return;
  auto buf = [&](long long i) { return W(BUF + i - 1); };
  auto tab = [&](long long i) -> int& { return s.CSEQ(TAB + i - 1); };

  const int groups = buf(3);
  if (groups < 0) return;
  tab(1) = buf(1) / 2;
  tab(2) = groups;

  // master[x]: the master that member x was merged into (0: none).
  std::vector<int> master(static_cast<std::size_t>(std::max(0LL, nnd)) + 1, 0);
  int seen = 0;           // groups met
  long long members = 0;  // members still due in the current group
  int current = 0;        // master of the current group
  bool count_due = false;
  PassGuard guard("SREDSP");
  for (long long k = 3; k <= LTAB; ++k) {
    guard.pass();
    if (count_due) {
      const int m = buf(2 * k - 1);
      if (m < 0) return;
      tab(k) = m;
      members = m;
      count_due = false;
      continue;
    }
    const long long hi = buf(2 * k - 1), lo = buf(2 * k);
    const bool is_master = lo < 0;
    const long long sub = is_master ? 1 - hi : hi + 1;
    const long long number = is_master ? -lo : lo;
    if (is_master != (members == 0)) return;  // a master where a member is due, or the reverse
    if (sub < 1 || sub > nsub || number > std::numeric_limits<int>::max()) return;
    const long long first = s.MDIR(mdir::kThermalNodes, static_cast<int>(sub));
    const long long count = s.MDIR(mdir::kThermalNodes, static_cast<int>(sub) + 1) - first;
    if (first < 0 || count > std::numeric_limits<int>::max()) return;
    int index = 0, ierr = 0;
    PNDPOS(NND1, static_cast<int>(first + 1), static_cast<int>(count), static_cast<int>(number), index, ierr);
    if (ierr != 0 || index < 1 || index > nnd) return;
    tab(k) = index;
    if (is_master) {
      // A master that is a member of an earlier group: that group's members
      // would copy a temperature that its own master overwrites later.
      if (master[static_cast<std::size_t>(index)] != 0) return;
      ++seen;
      current = index;
      count_due = true;
      continue;
    }
    // A node is merged once, never into itself or into a node merged into it.
    if (master[static_cast<std::size_t>(index)] != 0) return;
    for (long long a = current, steps = 0; a != 0; a = master[static_cast<std::size_t>(a)])
      if (a == index || ++steps > nnd) return;
    master[static_cast<std::size_t>(index)] = current;
    s.STATUS(index) = 'C';
    --members;
  }
  if (count_due || members != 0 || seen != groups) return;
  IERR = 0;
}

void SUPINV(int LTAB, int TAB, Block<int>& W, int BUF) {
  ModelStore& s = store();
  if (LTAB < 2 || !window_within(TAB, LTAB, s.CSEQ.size()) || !window_within(BUF, LTAB, W.size()))
    ERROR("SUPINV");
  auto tab = [&](long long i) -> int& { return s.CSEQ(TAB + i - 1); };
  auto buf = [&](long long i) -> int& { return W(BUF + i - 1); };
  const int groups = tab(2);
  long long from = 3;       // next group in the table
  long long to = LTAB - 1;  // last free word of the buffer
  PassGuard guard("SUPINV");
  for (int g = 1; g <= groups; ++g) {
    guard.pass();
    if (from + 1 > LTAB) ERROR("SUPINV");
    const long long length = static_cast<long long>(tab(from + 1)) + 2;
    if (length < 2 || from + length - 1 > LTAB || to - length + 1 < 2) ERROR("SUPINV");
    for (long long i = 0; i < length; ++i) buf(to - length + 1 + i) = tab(from + i);
    from += length;
    to -= length;
  }
  if (from != LTAB + 1 || to != 1) ERROR("SUPINV");
  for (long long i = 2; i <= LTAB - 1; ++i) tab(i + 1) = buf(i);
}

}  // namespace tnet
