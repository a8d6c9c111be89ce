// INTCYC as the orbit heat-load routine calls it: a 29-point orbit time
// array and orbit tables, order 1, the orbit period, offset 0, at times
// that run through many periods. One table alone; then the 2,940 tables of
// one heat-load call (as many as ashvel's), called one by one and through
// intcyc_tables.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/interpolation.hpp"
#include "store/store.hpp"
#include "support/arrays_fixture.hpp"

namespace {

constexpr int kPoints = 29;
constexpr double kPeriod = 5600.0;
constexpr int kTables = 2940;

// The orbit time array as array 1, then `tables` orbit tables.
void install_orbit_arrays(int tables) {
  tnet::reset_store();
  std::vector<tnet::test::ArraySpec> arrays;
  std::vector<double> x;
  for (int i = 0; i < kPoints; ++i) x.push_back(kPeriod * i / (kPoints - 1));
  arrays.push_back(tnet::test::real_array({kPoints}, x));
  for (int k = 0; k < tables; ++k) {
    std::vector<double> y;
    for (int i = 0; i < kPoints; ++i) y.push_back(100.0 + 50.0 * ((i + k) % 7));
    arrays.push_back(tnet::test::real_array({kPoints}, y));
  }
  tnet::test::install_arrays(arrays);
}

// The next time: a step that is no divisor of the period.
double next(double t) { return t + 37.3 > 100.0 * kPeriod ? 0.0 : t + 37.3; }

void BM_INTCYC_29Points(benchmark::State& state) {
  install_orbit_arrays(1);
  double t = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tnet::INTCYC(t, 1, 2, 1, kPeriod, 0.0));
    t = next(t);
  }
}
BENCHMARK(BM_INTCYC_29Points);

void BM_INTCYC_OneByOne_2940Tables(benchmark::State& state) {
  install_orbit_arrays(kTables);
  std::vector<double> out(kTables);
  double t = 0.0;
  for (auto _ : state) {
    for (int k = 0; k < kTables; ++k)
      out[static_cast<std::size_t>(k)] = tnet::INTCYC(t, 1, 2 + k, 1, kPeriod, 0.0);
    benchmark::DoNotOptimize(out.data());
    t = next(t);
  }
  state.SetItemsProcessed(state.iterations() * kTables);
}
BENCHMARK(BM_INTCYC_OneByOne_2940Tables);

void BM_intcyc_tables_2940Tables(benchmark::State& state) {
  install_orbit_arrays(kTables);
  std::vector<double> out(kTables);
  std::vector<tnet::CyclicTable> tables;
  for (int k = 0; k < kTables; ++k) tables.push_back({2 + k, &out[static_cast<std::size_t>(k)]});
  double t = 0.0;
  for (auto _ : state) {
    tnet::intcyc_tables(t, 1, tables, 1, kPeriod, 0.0);
    benchmark::DoNotOptimize(out.data());
    t = next(t);
  }
  state.SetItemsProcessed(state.iterations() * kTables);
}
BENCHMARK(BM_intcyc_tables_2940Tables);

}  // namespace
