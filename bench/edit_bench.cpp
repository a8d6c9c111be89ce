// Formatting speed of the edit descriptors that the GFF, CSV and listing
// writers use per value: F10.4, 1PE13.6, G12.6 and a descriptor read at run
// time, each over two million values of mixed magnitude.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "diagnostics/edit.hpp"

namespace {

const std::vector<double>& values() {
  static const std::vector<double> v = [] {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> mant(-10.0, 10.0);
    std::uniform_int_distribution<int> exp10(-6, 6);
    std::vector<double> r(2'000'000);
    for (double& x : r) x = mant(gen) * std::pow(10.0, exp10(gen));
    return r;
  }();
  return v;
}

template <class Fn>
void run(benchmark::State& state, Fn fn) {
  const auto& v = values();
  for (auto _ : state) {
    for (const double x : v) benchmark::DoNotOptimize(fn(x));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(v.size()));
}

void BM_F10_4(benchmark::State& state) {
  run(state, [](double x) { return tnet::edit::F(10, 4, x); });
}
BENCHMARK(BM_F10_4)->Unit(benchmark::kMillisecond);

void BM_1PE13_6(benchmark::State& state) {
  run(state, [](double x) { return tnet::edit::PE(13, 6, x); });
}
BENCHMARK(BM_1PE13_6)->Unit(benchmark::kMillisecond);

void BM_G12_6(benchmark::State& state) {
  run(state, [](double x) { return tnet::edit::G(12, 6, x); });
}
BENCHMARK(BM_G12_6)->Unit(benchmark::kMillisecond);

// A descriptor read at run time, parsed once and used for every value.
void BM_format_runtime_1PE13_6(benchmark::State& state) {
  const auto f = tnet::edit::parse_descriptor("1PE13.6");
  if (!f) {
    state.SkipWithError("descriptor not parsed");
    return;
  }
  run(state, [&f](double x) { return tnet::edit::format(*f, x); });
}
BENCHMARK(BM_format_runtime_1PE13_6)->Unit(benchmark::kMillisecond);

// Items appended to one record, no cell strings in between.
void BM_record_F10_4_and_1PE13_6(benchmark::State& state) {
  const auto& v = values();
  for (auto _ : state) {
    tnet::edit::Record r;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i % 8 == 0) r = tnet::edit::Record();
      r.F(10, 4, v[i]).PE(13, 6, v[i]);
    }
    benchmark::DoNotOptimize(r.str().data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(2 * v.size()));
}
BENCHMARK(BM_record_F10_4_and_1PE13_6)->Unit(benchmark::kMillisecond);

}  // namespace
