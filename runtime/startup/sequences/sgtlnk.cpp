// Reading the inter-model node pairs into link records (SGTLNK, SLKMOD,
// SGTFLN) and turning node numbers into node indices (SGVNOD).
#include <algorithm>

#include "diagnostics/guard.hpp"
#include "startup/sequences/links.hpp"
#include "startup/sequences/sequences_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// S + r as a submodel index; -1 (never a submodel, never "resolved") when
// it leads outside 1..NSUB.
int submodel_of(int S, int r) {
  const long long m = static_cast<long long>(S) + r;
  return (m >= 1 && m <= store().FLAGS(flag::kSubmodels)) ? static_cast<int>(m) : -1;
}

}  // namespace

void SLKMOD(int CAP, int N, Block<int>& W, int AREA, int& IERR, int ONEWAY, int FIRST, int S) {
  IERR = 0;
  const long long words = 5LL * N;
  if (N < 0 || words > CAP || !window_within(AREA, words, W.size())) {
    IERR = 1;
    return;
  }
  const long long a = AREA - 1;
  for (long long k = 1; k <= N; ++k) {
    // Item k lies at N + 4k - 3 ... N + 4k, at or after record k's place.
    const long long item = a + N + 4 * k - 3;
    int w1 = submodel_of(S, W(item)), w2 = W(item + 1);
    int w3 = submodel_of(S, W(item + 2)), w4 = W(item + 3);
    long long w5 = static_cast<long long>(FIRST) + k - 1;
    if (w3 < w1 || (w3 == w1 && w4 < w2)) {
      std::swap(w1, w3);
      std::swap(w2, w4);
      if (ONEWAY == 1) w5 = -w5;
    }
    const long long r = a + 5 * k - 4;
    W(r) = w1;
    W(r + 1) = w2;
    W(r + 2) = w3;
    W(r + 3) = w4;
    W(r + 4) = static_cast<int>(w5);
  }
}

void SGTLNK(int CAP, int N, Block<int>& W, int AREA, int& IERR, int ONEWAY, int FIRST, int S, int LIST,
            int UNIT, const ListReader& read) {
  IERR = 0;
  if (N < 0 || CAP < 1 || !window_within(AREA, CAP, W.size()) || !read) {
    IERR = 1;
    return;
  }
  int nread = 0, ierr = 0;
  read(N, CAP, LIST, UNIT, W.window(AREA, CAP), nread, ierr);
  if (ierr != 0 || nread != 4LL * N) {
    IERR = 1;
    return;
  }
  SLKMOD(CAP, N, W, AREA, IERR, ONEWAY, FIRST, S);
}

void SGTFLN(int SIZE, int CAP, int N, Block<int>& W, int AREA, int& IERR, int FIRST, int S) {
  IERR = 0;
  ModelStore& s = store();
  const long long links = std::min<long long>(s.FLAGS(flag::kLinks), s.FNPAIR.cols());
  if (N < 0 || SIZE != 4LL * N || 5LL * N > CAP || !window_within(AREA, 5LL * N, W.size()) ||
      (N > 0 && !window_within(FIRST, N, links))) {
    IERR = 1;
    return;
  }
  // An end naming a submodel outside the model is reported at once. An end
  // in an earlier submodel is never resolved (the ends are resolved as each
  // submodel is loaded): its record stays in the region and the loader fails
  // the load when the last submodel is done.
  PassGuard guard("SGTFLN", 2'000'000'000);
  const int nsub = s.FLAGS(flag::kSubmodels);
  for (long long k = 1; k <= N; ++k) {
    guard.pass();
    const long long item = AREA + 4 * k - 4;
    const long long r1 = W(item), n1 = W(item + 1), r2 = W(item + 2), n2 = W(item + 3);
    if (S + r1 < 1 || S + r2 < 1 || S + r1 > nsub || S + r2 > nsub) {
      IERR = 1;
      detail::report_link_failure(S);
    }
    s.FNPAIR(1, FIRST + k - 1) = (r1 < r2 || (r1 == r2 && n2 >= n1)) ? 1 : -1;
  }
  detail::move_words(W, AREA, AREA + N, 4LL * N);
  SLKMOD(CAP, N, W, AREA, IERR, 0, FIRST, S);
}

void SGVNOD(int NW, int N, std::span<const int> NUMS, int BASE, std::span<int> WORDS, int& IERR) {
  IERR = 0;
  if (NW <= 0) return;
  if (N < 0 || static_cast<std::size_t>(NW) > WORDS.size() || static_cast<std::size_t>(N) > NUMS.size()) {
    IERR = 1;
    return;
  }
  const std::span<const int> nums = NUMS.first(static_cast<std::size_t>(N));
  PassGuard guard("SGVNOD", 2'000'000'000);
  for (std::size_t i = 0; i < static_cast<std::size_t>(NW); ++i) {
    guard.pass();
    const int p = detail::find_number(nums, WORDS[i]);
    if (p == 0) {
      IERR = 1;
      return;
    }
    WORDS[i] = BASE + p;
  }
}

}  // namespace tnet
