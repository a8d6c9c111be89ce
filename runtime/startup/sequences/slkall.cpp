// Resolving the ends of the conductor link records to node indices (SLKALL,
// with SLKUPD per region and SLKNDT per end) and chaining the records to
// their nodes (SLKPTS, with SLKNDS per kind and end).
#include <algorithm>

#include "diagnostics/guard.hpp"
#include "startup/loading/loading_area.hpp"
#include "startup/sequences/links.hpp"
#include "startup/sequences/sequences_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// MDIR row of each conductor kind's global indices.
constexpr int kIndexRow[4] = {0, mdir::kGL, mdir::kGR, mdir::kGF};

// The records of conductor kind k: first word and count; false when the
// region does not lie inside W.
bool region(const Block<int>& W, int kind, long long& first, long long& count) {
  if (W.size() < loading::kHeaderWords) return false;
  first = W(loading::start_word(kind));
  const long long used = W(loading::used_word(kind));
  count = used / loading::kRecordWords;
  return used >= 0 && (count == 0 || window_within(first, 5 * count, W.size()));
}

// Node index of user number x in submodel m (thermal numbers first, then
// fluid numbers as NND + fluid index); 0 when m has no such node.
int node_index(int m, long long x, int NND) {
  const ModelStore& s = store();
  const long long b = s.MDIR(mdir::kThermalNodes, m), n = s.MDIR(mdir::kThermalNodes, m + 1) - b;
  const long long fb = s.MDIR(mdir::kFluidNodes, m), nf = s.MDIR(mdir::kFluidNodes, m + 1) - fb;
  if (window_within(b + 1, n, s.NUMBR.size()) && n > 0) {
    const int p = detail::find_number({s.NUMBR.data() + b, static_cast<std::size_t>(n)}, x);
    if (p != 0) return static_cast<int>(b + p);
  }
  if (window_within(fb + 1, nf, s.FNUMB.size()) && nf > 0) {
    const int p = detail::find_number({s.FNUMB.data() + fb, static_cast<std::size_t>(nf)}, x);
    if (p != 0) return static_cast<int>(NND + fb + p);
  }
  return 0;
}

// SLKNDT: resolves end e of the record at r; false when it names a submodel
// outside the model or a node its submodel does not have.
bool SLKNDT(Block<int>& W, long long r, int e, int NSUB, int NND) {
  const int m = W(r + 2 * e - 2);
  if (m == 0) return true;  // resolved already
  if (m < 1 || m > NSUB) return false;
  const int index = node_index(m, W(r + 2 * e - 1), NND);
  if (index == 0) return false;
  W(r + 2 * e - 2) = 0;
  W(r + 2 * e - 1) = index;
  return true;
}

// SLKUPD: resolves every record of kind k; on failure returns the submodel
// whose list held the failing record, else 0.
int SLKUPD(Block<int>& W, int kind, long long first, long long count, int NSUB, int NND) {
  for (long long j = 1; j <= count; ++j) {
    const long long r = first + 5 * (j - 1);
    for (int e = 1; e <= 2; ++e)
      if (!SLKNDT(W, r, e, NSUB, NND)) {
        const long long c = W(r + 4) < 0 ? -static_cast<long long>(W(r + 4)) : W(r + 4);
        return detail::holder_of(kIndexRow[kind], c, 1);
      }
  }
  return 0;
}

}  // namespace

void SLKALL(int DYSTOR, int NROW, int NSUB, int NFN, int NFN1, int NND, int NND1, Block<int>& W, int& IERR,
            int NAMLEN) {
  (void)DYSTOR, (void)NFN, (void)NFN1, (void)NND1, (void)NAMLEN;
  IERR = 0;
  const ModelStore& s = store();
  if (NROW < 17 || s.MDIR.rows() < 17 || NSUB + 1 > s.MDIR.cols()) ERROR("SLKALL");
  PassGuard regions("SLKUPD");
  for (int kind = 1; kind <= 3; ++kind) {
    regions.pass();
    long long first = 0, count = 0;
    if (!region(W, kind, first, count)) ERROR("SLKALL");
    const int holder = SLKUPD(W, kind, first, count, NSUB, NND);
    if (holder != 0) {
      IERR = 1;
      detail::report_link_failure(holder);
    }
  }
}

void SLKPTS(int DYSTOR, int NFN, int NND, Block<int>& W, int& IERR) {
  IERR = 0;
  const long long N = static_cast<long long>(NND) + NFN;
  const long long heads = loading::head_table(DYSTOR, N, 1, 1);
  if (N < 0 || DYSTOR > W.size() || !window_within(heads, 6 * N, W.size())) {
    IERR = 1;
    return;
  }
  // The head tables start empty, whatever lay in the loading area before.
  std::fill(W.data() + (heads - 1), W.data() + (heads - 1) + 6 * N, 0);
  PassGuard guard("SLKPTS");
  for (int kind = 1; kind <= 3; ++kind) {
    long long first = 0, count = 0;
    if (!region(W, kind, first, count)) {
      IERR = 1;
      return;
    }
    // SLKNDS: each end's chain lists its records in ascending order.
    for (int e = 1; e <= 2; ++e) {
      const long long head = loading::head_table(DYSTOR, N, kind, e);
      for (long long j = count; j >= 1; --j) {
        guard.pass();
        const long long r = first + 5 * (j - 1);
        const int t = W(r + 2 * e - 1);
        if (W(r + 2 * e - 2) != 0 || t < 1 || t > N) {
          IERR = 1;
          return;
        }
        int& h = W(head + t - 1);
        if (h != 0) W(r + 2 * e - 2) = h;
        h = static_cast<int>(j);
      }
    }
  }
}

}  // namespace tnet
