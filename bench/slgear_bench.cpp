// The Gear solvers. SLGEAR on networks shaped like the largest
// deliverable's: N nodes (one a boundary), 2.4 N GL conductors and up to 97
// GR conductors per node, capacitances of 200 to 1,100, constant loads,
// written with our writer and loaded by the loader (DYSTOR covers the dense
// Jacobian); RELXCA 0.01. SLGRDJ on the deliverable-sized network of
// bench/orbit_network.hpp, whose VARIABLES1 interpolates 2,940 orbit tables
// in every corrector iteration.
//   GearStep/N:    one SLGEAR step of at most 10 s (DTMAX): the
//                  corrector's iterations, each building and factorising the
//                  dense Jacobian of N - 1 diffusion nodes; measured as the
//                  difference of solutions of 3 and 1 steps, with the
//                  corrector iterations per step.
//   CroutFactor/N: the factorisation of one Jacobian alone.
//   GrdjStep:      one SLGRDJ step of at most 10 s (DTMAX) with the
//                  deliverables' NLOOP and RELXCA, measured as the
//                  difference of solutions of 11 and 1 steps (so without the
//                  set-up), with the corrector iterations per step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "mdbwriter/model.hpp"
#include "model_program.hpp"
#include "orbit_network.hpp"
#include "solvers/numeric/dense_lu.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "written_model.hpp"

namespace tnet {

namespace {

namespace fs = std::filesystem;

// VARIABLES1 calls: once at the start, once per corrector iteration, once
// before each output. The orbit network's VARIABLES1 reads its tables.
long long g_variables1 = 0, g_steps = 0;
bool g_orbit = false;

struct Written {
  std::string name;
  std::array<int, 41> flags{};
};

// Writes the model of n nodes once; every call loads it afresh.
void load_model(int n) {
  static std::map<int, Written> written;
  const fs::path dir = fs::temp_directory_path() / "tnet-slgear-bench";
  fs::create_directories(dir);
  fs::current_path(dir);
  Written& w = written[n];
  if (w.name.empty()) {
    w.name = "GEAR" + std::to_string(n);
    mdb::Model m(w.name);
    mdb::Submodel& top = m.main();
    for (int k = 1; k < n; ++k)
      top.node(
          k,
          {.T = 20.0 + k % 17, .C = 200.0 + 100.0 * (k % 10), .QI = 5.0, .label = "N" + std::to_string(k)});
    top.node(n, {.T = -270.0, .label = "SPACE", .type = 'B'});
    const int gl = 24 * n / 10;
    for (int k = 0; k < gl; ++k) top.gl(k % n + 1, (k + 1 + k / n) % n + 1, 1.0);
    const int per_node = std::min(97, (n - 1) / 2);
    for (int a = 1; a <= n; ++a)
      for (int d = 1; d <= per_node; ++d) top.gr(a, (a - 1 + d) % n + 1, 1.0e-3);
    m.write(w.name + ".MDB");
    w.flags = m.flags();
  }
  g_orbit = false;
  bench::load_written_model(w.name, w.flags);
  cc::NLOOP() = 100;
  cc::RELXCA() = 0.01;
  cc::OUTIME() = "NONE";
  cc::SOLVER() = "";
  cc::STEPCT() = 0;
}

// Seconds of one SLGEAR solution of `steps` steps of at most 10 s on the
// network of n nodes.
double gear_seconds(int n, int steps) {
  load_model(n);
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 10.0 * steps;
  cc::OUTINT() = cc::TIMEND();
  cc::DTIMEI() = 10.0;
  cc::DTMAX() = 10.0;
  g_variables1 = g_steps = 0;
  const auto t0 = std::chrono::steady_clock::now();
  SLGEAR();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

void BM_GearStep(benchmark::State& state) {
  constexpr int kSteps = 3;
  const int n = static_cast<int>(state.range(0));
  long long iterations = 0, steps = 0;
  for (auto _ : state) {
    const double one = gear_seconds(n, 1);
    const long long one_iterations = g_variables1 - 2, one_steps = g_steps;
    const double many = gear_seconds(n, kSteps);
    iterations += g_variables1 - 2 - one_iterations;
    steps += g_steps - one_steps;
    state.SetIterationTime(std::max(0.0, (many - one) / static_cast<double>(g_steps - one_steps)));
  }
  state.counters["iterations_per_step"] = static_cast<double>(iterations) / static_cast<double>(steps);
  state.counters["diffusion_nodes"] = n - 1;
}
BENCHMARK(BM_GearStep)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A Jacobian of the same shape: a strong diagonal, off-diagonal entries in
// the rows of the conductors.
void BM_CroutFactor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::size_t un = static_cast<std::size_t>(n);
  std::vector<double> jacobian(un * un, 0.0), a;
  for (int r = 0; r < n; ++r) {
    double sum = 0.0;
    for (int d = 1; d <= std::min(97, (n - 1) / 2); ++d) {
      for (int c : {(r + d) % n, (r - d + n) % n}) {
        jacobian[static_cast<std::size_t>(r) * un + static_cast<std::size_t>(c)] -= 6.0e-3;
        sum += 6.0e-3;
      }
    }
    jacobian[static_cast<std::size_t>(r) * un + static_cast<std::size_t>(r)] = sum + 20.0 + r % 10 * 10.0;
  }
  for (auto _ : state) {
    state.PauseTiming();
    a = jacobian;
    state.ResumeTiming();
    benchmark::DoNotOptimize(numeric::crout_factor(a, n));
  }
}
BENCHMARK(BM_CroutFactor)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// Seconds of one SLGRDJ solution of `steps` steps of at most 10 s.
double grdj_seconds(int steps) {
  bench::load_orbit_network("tnet-slgear-bench");
  g_orbit = true;
  cc::TIMEND() = 10.0 * steps;
  cc::OUTINT() = cc::TIMEND();
  cc::DTMAX() = 10.0;
  g_variables1 = g_steps = 0;
  const auto t0 = std::chrono::steady_clock::now();
  SLGRDJ();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

void BM_GrdjStep(benchmark::State& state) {
  constexpr int kSteps = 11;
  long long iterations = 0, steps = 0;
  for (auto _ : state) {
    const double one = grdj_seconds(1);
    const long long one_iterations = g_variables1 - 2, one_steps = g_steps;
    const double many = grdj_seconds(kSteps);
    iterations += g_variables1 - 2 - one_iterations;
    steps += g_steps - one_steps;
    state.SetIterationTime(std::max(0.0, (many - one) / static_cast<double>(g_steps - one_steps)));
  }
  state.counters["iterations_per_step"] = static_cast<double>(iterations) / static_cast<double>(steps);
  state.counters["steps"] = static_cast<double>(g_steps);
}
BENCHMARK(BM_GrdjStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// The operation blocks of the benchmark's models.
void IN0001() {}
void EXECTN() {}
void V10001() {
  ++g_variables1;
  if (g_orbit) bench::orbit_loads();
}
void V20001() { ++g_steps; }
void OUTPUT() {}

}  // namespace tnet
