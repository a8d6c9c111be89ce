// INTCYC as the orbit heat-load routine calls it: a 29-point orbit time
// array and one orbit table, order 1, the orbit period, offset 0, at times
// that run through many periods.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/interpolation.hpp"
#include "store/store.hpp"
#include "support/arrays_fixture.hpp"

namespace {

void BM_INTCYC_29Points(benchmark::State& state) {
  tnet::reset_store();
  constexpr int kPoints = 29;
  constexpr double kPeriod = 5600.0;
  std::vector<double> x, y;
  for (int i = 0; i < kPoints; ++i) {
    x.push_back(kPeriod * i / (kPoints - 1));
    y.push_back(100.0 + 50.0 * (i % 7));
  }
  tnet::test::install_arrays({tnet::test::real_array({kPoints}, x), tnet::test::real_array({kPoints}, y)});
  double t = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tnet::INTCYC(t, 1, 2, 1, kPeriod, 0.0));
    t += 37.3;  // a step that is no divisor of the period
    if (t > 100.0 * kPeriod) t = 0.0;
  }
}
BENCHMARK(BM_INTCYC_29Points);

}  // namespace
