// The modal solver at 100, 300 and 900 matrix nodes. Each network has n
// capacitive nodes (capacitances 200 to 1,100) and one boundary node at
// -270, 2n GL conductors and 21 GR conductors per node (20 to other nodes
// and one to the boundary), written with our writer and loaded by the
// loader, with DYSTOR set to cover the 3N(N + 1) + 2 words a call reserves.
// A run of 1 + kSteps steps of 10 s is timed by VARIABLES2:
//   SetUp/n: from the call to the end of the first step, less one step:
//            the matrices, the eigen solution and the first modal loads.
//   Step/n:  the mean time between two VARIABLES2 calls: one modal step, the
//            back-transformation, the balance test, the stability search
//            and the new modal loads (rows formed again, product with V^T).
//   StepLinear/n: Step/n on the network without its GR conductors.
//   Eigen/n: the eigen solution alone on the network's matrix (part of
//            SetUp).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "mdbwriter/model.hpp"
#include "model_program.hpp"
#include "solvers/numeric/eigen.hpp"
#include "solvers/slmode_impl.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "written_model.hpp"

namespace tnet {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSteps = 40;

// Times of the VARIABLES2 calls of the run being timed.
std::vector<Clock::time_point> g_v2;

// n < 0: the network of -n nodes without its GR conductors.
void load_model(int n) {
  static std::map<int, std::array<int, 41>> written;
  const bool radiating = n > 0;
  const int key = n;
  n = std::abs(n);
  const fs::path dir = fs::temp_directory_path() / "tnet-slmode-bench";
  fs::create_directories(dir);
  fs::current_path(dir);
  const std::string name = (radiating ? "MODE" : "MODEL") + std::to_string(n);
  const int nodes = n + 1;
  if (!written.count(key)) {
    mdb::Model m(name);
    mdb::Submodel& top = m.main();
    for (int i = 1; i <= n; ++i)
      top.node(i, {.T = 20.0 + i % 17,
                   .C = 200.0 + 100.0 * (i % 10),
                   .QI = 5.0 * (i % 3),
                   .label = "N" + std::to_string(i)});
    top.node(nodes, {.T = -270.0, .label = "SPACE", .type = 'B'});
    for (int k = 0; k < 2 * n; ++k) {
      const int a = k % n + 1, b = (k + 1 + k / n) % n + 1;
      if (a != b) top.gl(a, b, 1.0);
    }
    for (int a = 1; radiating && a <= n; ++a) {
      for (int d = 1; d <= 20; ++d) top.gr(a, (a - 1 + d) % n + 1, 1.0e-3);
      top.gr(a, nodes, 2.0e-2);
    }
    m.dystor_base = 3LL * nodes * (nodes + 1) + 2;
    m.write(name + ".MDB");
    written[key] = m.flags();
  }
  bench::load_written_model(name, written[key]);
  cc::NLOOP() = 100;
  cc::RELXCA() = 0.01;
  cc::DTIMEI() = 10.0;
  cc::DTMIN() = 10.0;
  cc::DTMAX() = 10.0;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 10.0 * (1 + kSteps);
  cc::OUTINT() = cc::TIMEND();
  cc::OUTIME() = "NONE";
  cc::SOLVER() = "";
}

struct Run {
  double set_up, step;
};

Run timed_run(int n) {
  load_model(n);
  g_v2.clear();
  g_v2.reserve(kSteps + 2);
  const Clock::time_point start = Clock::now();
  SLMODE();
  if (g_v2.size() != kSteps + 1) std::abort();
  const double step = std::chrono::duration<double>(g_v2.back() - g_v2.front()).count() / kSteps;
  const double first = std::chrono::duration<double>(g_v2.front() - start).count();
  return {first - step, step};
}

void BM_SetUp(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(timed_run(static_cast<int>(state.range(0))).set_up);
}
BENCHMARK(BM_SetUp)
    ->Arg(100)
    ->Arg(300)
    ->Arg(900)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_Step(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(timed_run(static_cast<int>(state.range(0))).step);
}
BENCHMARK(BM_Step)
    ->Arg(100)
    ->Arg(300)
    ->Arg(900)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2);

// Step/n on the network without its GR conductors.
void BM_StepLinear(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(timed_run(-static_cast<int>(state.range(0))).step);
}
BENCHMARK(BM_StepLinear)->Arg(100)->Arg(300)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2);

// The network's G (radiation linearised at the start temperatures) and C,
// formed as the solver forms them, then the eigen solution on a copy.
void BM_Eigen(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  load_model(n);
  ModelStore& s = store();
  const int nodes = s.FLAGS(flag::kThermalNodes);
  std::vector<int> index(static_cast<std::size_t>(nodes), 0);
  for (int i = 1; i <= n; ++i) index[static_cast<std::size_t>(i - 1)] = i;
  const std::size_t m = static_cast<std::size_t>(n);
  std::vector<double> g(m * m, 0.0), c(m), a, v(m * m), lambda(m);
  for (int i = 1; i <= n; ++i) {
    c[static_cast<std::size_t>(i - 1)] = s.CAP(i);
    (void)modal::S8RCLC(i, Span1<const int>(index.data(), nodes),
                        Span1<double>(g.data() + static_cast<std::size_t>(i - 1) * m, n));
  }
  for (auto _ : state) {
    a = g;
    if (numeric::LEIGEN(n, a, c, v, lambda) != numeric::EigenStatus::kSolved) std::abort();
  }
}
BENCHMARK(BM_Eigen)->Arg(100)->Arg(300)->Arg(900)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

// The operation blocks of the benchmark's model.
void IN0001() {}
void EXECTN() {}
void V10001() {}
void V20001() { g_v2.push_back(Clock::now()); }
void OUTPUT() {}

}  // namespace tnet
