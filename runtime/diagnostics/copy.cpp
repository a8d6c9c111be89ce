// Fills, copies and the packing of characters into records.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "diagnostics/guard.hpp"
#include "diagnostics/search.hpp"

namespace tnet {

namespace {

[[maybe_unused]] bool fits(int N, std::size_t size) { return static_cast<std::size_t>(N) <= size; }

}  // namespace

void SZEROD(int N, std::span<double> A, int& error) {
  error = N <= 0 ? 1 : 0;
  if (error != 0) return;
  TNET_BOUNDS(fits(N, A.size()));
  std::fill_n(A.begin(), N, 0.0);
}

void SZEROI(int N, std::span<int> A, int& error) {
  error = N <= 0 ? 1 : 0;
  if (error != 0) return;
  TNET_BOUNDS(fits(N, A.size()));
  std::fill_n(A.begin(), N, 0);
}

void SZEROZ(int N, TextList A, int& error) {
  error = N <= 0 ? 1 : 0;
  if (error != 0) return;
  TNET_BOUNDS(N <= A.size());
  for (int i = 1; i <= N; ++i) text::blank(A(i).span());
}

void SICOPY(std::span<const int> A, int N, int& error, std::span<int> B) {
  error = N <= 0 ? 1 : 0;
  if (error != 0) return;
  TNET_BOUNDS(fits(N, A.size()) && fits(N, B.size()));
  std::copy_n(A.begin(), N, B.begin());
}

// One element per pass; the pass after the last only finds the end, so 999,998
// elements complete and 999,999 or more end the run after the first 999,999.
void SCOPYD(std::span<const double> A, int N, int& error, std::span<double> B) {
  error = N <= 0 ? 1 : 0;
  if (error != 0) return;
  TNET_BOUNDS(fits(N, A.size()) && fits(N, B.size()));
  PassGuard guard("SCOPYD");
  for (std::size_t i = 0;; ++i) {
    guard.pass();
    if (i >= static_cast<std::size_t>(N)) break;
    // The bits as they are: an undefined double stays undefined.
    std::memcpy(&B[i], &A[i], sizeof(double));
  }
}

void SMOVVA(std::string_view text, int n, int& p, int& r, TextList store, int DIM) {
  const long long L = static_cast<long long>(store.length());
  const long long records = std::min<long long>(DIM, store.size());
  PassGuard guard("SMOVVA");
  for (long long i = 1;; ++i) {
    guard.pass();
    if (i > n) break;
    const char c = i <= static_cast<long long>(text.size()) ? text[static_cast<std::size_t>(i - 1)] : ' ';
    if (p > L) {
      ++r;
      p = 1;
    }
    if (r >= 1 && r <= records && p >= 1) store(r)[static_cast<std::size_t>(p - 1)] = c;
    ++p;
  }
}

}  // namespace tnet
