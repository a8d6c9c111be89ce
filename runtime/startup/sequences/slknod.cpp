// The inter-model mass flow links while the submodels are loaded: resolving
// the ends of a submodel (SLKNOD), setting FNPAIR once both ends are known
// (SFCUPD), and giving each end its link entry as its submodel's FCSEQ is
// relocated (SADFLN, which keeps the region ordered with SOMSRT).
#include <algorithm>
#include <array>
#include <cstdlib>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "startup/loading/loading_area.hpp"
#include "startup/sequences/links.hpp"
#include "startup/sequences/sequences_impl.hpp"
#include "startup/sequences/ssmsrt.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

long long magnitude(int v) { return v < 0 ? -static_cast<long long>(v) : v; }

}  // namespace

void SLKNOD(int NW, int NREC, int S, int NFDIM, int NF, int NT, int NTB, int NTDIM, int FBNUM, int FB,
            Block<int>& W, int TABLE, int& IERR) {
  (void)NFDIM, (void)NT, (void)NTB, (void)NTDIM;
  IERR = 0;
  const ModelStore& s = store();
  if (NW != loading::kRecordWords || NREC < 0 || !window_within(TABLE, 5LL * NREC, W.size()) || NF < 0 ||
      (NF > 0 && !window_within(FBNUM + 1LL, NF, s.FNUMB.size()))) {
    IERR = 1;
    return;
  }
  const std::span<const int> nums(s.FNUMB.data() + (NF > 0 ? FBNUM : 0), static_cast<std::size_t>(NF));
  bool resolved = false;
  PassGuard guard("SLKNOD");
  for (long long j = 1; j <= NREC; ++j) {
    const long long r = TABLE + 5 * (j - 1);
    for (int e = 1; e <= 2; ++e) {
      guard.pass();
      if (W(r + 2 * e - 2) != S) continue;
      const int p = detail::find_number(nums, W(r + 2 * e - 1));
      if (p == 0) {
        IERR = 1;
        detail::report_link_failure(detail::holder_of(mdir::kLinks, magnitude(W(r + 4)), S));
      }
      W(r + 2 * e - 2) = 0;
      W(r + 2 * e - 1) = FB + p;
      resolved = true;
    }
  }
  if (!resolved || NREC < 2) return;
  // The records are distinct (each holds its own link index), so the sort
  // gives one table whatever it does with records that compare equal.
  int status = 0, dup = 0;
  SSMSRT(NW, NREC, W.window(TABLE, 5LL * NREC), status, dup);
}

void SFCUPD(Block<int>& W, int START, int LENGTH, int& IERR) {
  ModelStore& s = store();
  const long long count = LENGTH / 5;
  if (count <= 0) return;
  if (!window_within(START, 5 * count, W.size())) {
    IERR = 1;
    return;
  }
  const long long links = std::min<long long>(s.FLAGS(flag::kLinks), s.FNPAIR.cols());
  PassGuard guard("SFCUPD");
  for (long long j = 1; j <= count; ++j) {
    guard.pass();
    const long long r = START + 5 * (j - 1);
    if (W(r) != 0) break;
    const int l = W(r + 4);
    if (l <= 0 || W(r + 2) > 0) continue;
    if (l > links) {
      IERR = 1;
      return;
    }
    if (s.FNPAIR(1, l) == 1) {
      s.FNPAIR(1, l) = W(r + 1);
      s.FNPAIR(2, l) = W(r + 3);
    } else {
      s.FNPAIR(1, l) = W(r + 3);
      s.FNPAIR(2, l) = W(r + 1);
    }
    W(r + 4) = -l;
  }
}

void SADFLN(int DYSTOR, int LFCSEQ, int G, Block<int>& W, int KEY, int& FFILL, int& IERR) {
  (void)DYSTOR;
  IERR = 0;
  if (KEY != G || W.size() < loading::kHeaderWords) return;
  ModelStore& s = store();
  const long long lf = std::min<long long>(LFCSEQ, s.FCSEQ.size());
  const long long links = std::min<long long>(s.FLAGS(flag::kLinks), s.FNPAIR.cols());
  PassGuard guard("SADFLN", 2'000'000'000);
  for (;;) {
    guard.pass();
    const long long r = W(loading::kFluidStart);
    const long long used = W(loading::kFluidUsed);
    if (used < 5 || !window_within(r, used, W.size()) || W(r) != 0 || W(r + 1) != G) return;
    const int l = static_cast<int>(magnitude(W(r + 4)));
    if (l < 1 || l > links || FFILL < 0 || FFILL + 2LL > lf) {
      IERR = 11;
      return;
    }
    if (W(r + 2) < 0) {
      // The other end has its entry already: complete it and drop the record.
      const long long q = -static_cast<long long>(W(r + 2));
      if (q > lf) ERROR("SADFLN");
      s.FCSEQ(q) = G;
      s.FCSEQ(FFILL + 1) = W(r + 3);
      s.FCSEQ(FFILL + 2) = l;
      W(loading::kFluidStart) += 5;
      W(loading::kFluidUsed) -= 5;
    } else {
      // The neighbour word waits for the other end; the record is keyed on
      // that end from now on.
      const int q = FFILL + 1;
      s.FCSEQ(q) = -1;
      s.FCSEQ(q + 1) = l;
      if (W(r + 4) > 0) s.FNPAIR(1, l) = -s.FNPAIR(1, l);
      const int w3 = W(r + 2), w4 = W(r + 3);
      W(r) = w3;
      W(r + 1) = w4;
      W(r + 2) = -q;
      W(r + 3) = G;
      if (used / 5 > 1) {
        int ierr = 0;
        SOMSRT(5, static_cast<int>(used / 5), W.window(r, used / 5 * 5), ierr);
      }
    }
    FFILL += 2;
  }
}

void SOMSRT(int NW, int N, std::span<int> TABLE, int& IERR) {
  IERR = 0;
  if (NW < 1) {
    IERR = 1;
    return;
  }
  if (N < 2) return;
  const std::size_t nw = static_cast<std::size_t>(NW);
  if (nw > 100 || TABLE.size() < nw * static_cast<std::size_t>(N)) {
    IERR = 1;
    return;
  }
  std::array<int, 100> saved{};
  std::copy_n(TABLE.begin(), nw, saved.begin());
  const std::span<const int> key(saved.data(), nw);
  PassGuard guard("SOMSRT");
  std::size_t k = 1;  // 0-based record index
  for (; k < static_cast<std::size_t>(N); ++k) {
    guard.pass();
    int order = 0, error = 0;
    SCOMPI(TABLE.subspan(k * nw, nw), key, NW, order, error);
    if (order >= 0) break;
    std::copy_n(TABLE.begin() + static_cast<std::ptrdiff_t>(k * nw), nw,
                TABLE.begin() + static_cast<std::ptrdiff_t>((k - 1) * nw));
  }
  std::copy_n(saved.begin(), nw, TABLE.begin() + static_cast<std::ptrdiff_t>((k - 1) * nw));
}

}  // namespace tnet
