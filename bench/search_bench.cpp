// Binary searches over 100,000 entries and the length of listing-sized texts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "diagnostics/search.hpp"
#include "diagnostics/strings.hpp"
#include "store/text.hpp"

namespace {

// Keys in the timed loop run from 0 to 2 × kEntries − 1, so the list covers the whole key range
// with gaps.
constexpr int kEntries = 100'000;

// Even numbers 0, 2, 4, ...: every other key is present.
const std::vector<int>& int_list() {
  static const std::vector<int> list = [] {
    std::vector<int> v(kEntries);
    for (int i = 0; i < kEntries; ++i) v[static_cast<std::size_t>(i)] = 2 * i;
    return v;
  }();
  return list;
}

// Names are "NODE" plus eight zero-padded digits of 2i, so at most 12 characters fit in FStr<18>,
// and the fixed width keeps text order equal to numeric order, which the binary search depends on.
std::vector<tnet::FStr<18>>& name_list() {
  static std::vector<tnet::FStr<18>> list = [] {
    std::vector<tnet::FStr<18>> v(kEntries);
    char buf[32];
    for (int i = 0; i < kEntries; ++i) {
      std::snprintf(buf, sizeof buf, "NODE%08d", 2 * i);
      v[static_cast<std::size_t>(i)] = buf;
    }
    return v;
  }();
  return list;
}

void BM_SOFNDI(benchmark::State& state) {
  const auto& list = int_list();
  int key = 0, error = 0, found = 0, position = 0;
  for (auto _ : state) {
    tnet::SOFNDI(list, kEntries, key, error, found, position);
    benchmark::DoNotOptimize(position);
    // The stride 7919 is odd, so parity alternates: 0 is present, 7919 is absent, 15838 is
    // present, and hits and misses interleave while successive keys land far apart in the list.
    key = (key + 7919) % (2 * kEntries);
  }
}
BENCHMARK(BM_SOFNDI);

void BM_SOFNDZ(benchmark::State& state) {
  auto& list = name_list();
  std::vector<std::string> keys;
  char buf[32];
  // The 1024 keys are formatted before timing so snprintf stays out of the loop; they use the same
  // odd stride, so half of them are present.
  for (int i = 0; i < 1024; ++i) {
    std::snprintf(buf, sizeof buf, "NODE%08d", (i * 7919) % (2 * kEntries));
    keys.emplace_back(buf);
  }
  std::size_t k = 0;
  int error = 0, found = 0, position = 0;
  for (auto _ : state) {
    tnet::SOFNDZ(list, kEntries, keys[k], error, found, position);
    benchmark::DoNotOptimize(position);
    k = (k + 1) % keys.size();
  }
}
BENCHMARK(BM_SOFNDZ);

// A listing record of the given length whose text ends at about a third of it.
void BM_SLNLEN(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  std::string text(length, ' ');
  // For 132 this gives 44 letters followed by 88 blanks; for 256, 85 letters and 171 blanks.
  for (std::size_t i = 0; i < length / 3; ++i) text[i] = static_cast<char>('A' + i % 26);
  int n = 0;
  for (auto _ : state) {
    tnet::SLNLEN(text, n);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_SLNLEN)->Arg(132)->Arg(256);

// The same texts when they are all blank.
void BM_SLNLEN_blank(benchmark::State& state) {
  // The record has no nonblank character at all.
  const std::string text(static_cast<std::size_t>(state.range(0)), ' ');
  int n = 0;
  for (auto _ : state) {
    tnet::SLNLEN(text, n);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_SLNLEN_blank)->Arg(132)->Arg(256);

}  // namespace
