// SLMODE's cost per step on a chain of N capacitive nodes, each followed by
// a massless node: c1 - GL 10 - m1 - GL 1 - c2 - ... - mN - GL 1 - boundary
// at 0 C (c_k 500 to 560 J/K, every third loaded by 1 W; all from 20 C), at
// N = 100, 200 and 400, DTMAX 5 s. The cost per step is (the run to 24000 s
// - the run to 12000 s) / the difference of their steps, so that the modes
// formed at each call's start drop out. Rows:
//   Massless/N:    the chain as above (the massless nodes eliminated);
//   Capacitive/N:  the same chain with the massless nodes given 100 J/K
//                  (2N matrix nodes, no elimination): the yardstick;
//   Radiating/N:   Massless with each massless node radiating through GR
//                  0.01 to a space node at -270 C;
//   OneWay/N:      Massless with a one-way GF 0.5 from each massless node
//                  to the next capacitive node;
//   LoadedTie/N:   Massless with the first tie at 1E5 and VARIABLES1
//                  setting the QI of m1 to 10 + 5 sin(t / 500) at every call.
// Counters: steps (of the longer run), the cost per step in ms, and what a
// call spends outside its steps (the modes formed at its start) in ms.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "diagnostics/undefined.hpp"
#include "mdbwriter/model.hpp"
#include "model_program.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "written_model.hpp"

namespace tnet {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum Row : int { kMassless, kCapacitive, kRadiating, kOneWay, kLoadedTie };
const char* const kNames[] = {"MASSLESS", "CAPACITIVE", "RADIATING", "ONEWAY", "LOADEDTIE"};

// The steps of the run under way, and the QI of m1 that VARIABLES1 sets
// (0: none).
int g_steps = 0;
int g_loaded = 0;
Clock::time_point g_first_step;  // the end of the run's first step

void load_chain(Row row, int n) {
  static std::map<std::pair<int, int>, std::array<int, 41>> written;
  const fs::path dir = fs::temp_directory_path() / "tnet-slmode-chain-bench";
  fs::create_directories(dir);
  fs::current_path(dir);
  const std::string name = std::string(kNames[row]).substr(0, 4) + std::to_string(n);
  const int boundary = 2 * n + 1, space = 2 * n + 2;
  const int nodes = row == kRadiating ? space : boundary;
  const auto key = std::make_pair(static_cast<int>(row), n);
  if (!written.count(key)) {
    mdb::Model m(name);
    mdb::Submodel& top = m.main();
    for (int k = 1; k <= n; ++k)
      top.node(k, {.T = 20.0, .C = 500.0 + 10.0 * (k % 7), .QI = k % 3 == 0 ? 1.0 : 0.0});
    for (int k = 1; k <= n; ++k) top.node(n + k, {.T = 20.0, .C = row == kCapacitive ? 100.0 : 0.0});
    top.node(boundary, {.T = 0.0, .type = 'B'});
    if (row == kRadiating) top.node(space, {.T = -270.0, .type = 'B'});
    for (int k = 1; k <= n; ++k) {
      top.gl(k, n + k, row == kLoadedTie && k == 1 ? 1.0e5 : 10.0);
      top.gl(n + k, k < n ? k + 1 : boundary, 1.0);
      if (row == kRadiating) top.gr(n + k, space, 0.01);
      if (row == kOneWay && k < n) top.gf(n + k, k + 1, 0.5);
    }
    m.dystor_base = 3LL * nodes * (nodes + 1) + 2;
    m.write(name + ".MDB");
    written[key] = m.flags();
  }
  bench::load_written_model(name, written[key]);
  cc::NLOOP() = 500;
  cc::RELXCA() = 1.0e-3;
  cc::DTIMEI() = 5.0;
  cc::DTMAX() = 5.0;
  cc::TIMEO() = 0.0;
  cc::OUTIME() = "NONE";
  cc::SOLVER() = "";
  g_loaded = row == kLoadedTie ? n + 1 : 0;
}

// The time and the steps of a run to `end`.
struct Run {
  double seconds, first;  // the run, and its start to the end of its first step
  int steps;
};

Run timed_run(Row row, int n, double end) {
  load_chain(row, n);
  cc::TIMEND() = end;
  cc::OUTINT() = end;
  g_steps = 0;
  const Clock::time_point start = Clock::now();
  SLMODE();
  const Clock::time_point end_time = Clock::now();
  return {std::chrono::duration<double>(end_time - start).count(),
          std::chrono::duration<double>(g_first_step - start).count(), g_steps};
}

void per_step(benchmark::State& state, Row row) {
  const int n = static_cast<int>(state.range(0));
  double best = 0.0, forming = 0.0;
  int steps = 0;
  for (auto _ : state) {
    const Run half = timed_run(row, n, 12000.0);
    const Run full = timed_run(row, n, 24000.0);
    const double cost = (full.seconds - half.seconds) / (full.steps - half.steps);
    best = best == 0.0 ? cost : std::min(best, cost);
    // The call's start less a step: the modes formed once.
    const double outside = half.first - cost;
    forming = forming == 0.0 ? outside : std::min(forming, outside);
    steps = full.steps;
    state.SetIterationTime(cost);
  }
  state.counters["steps"] = steps;
  state.counters["ms_per_step_min"] = 1.0e3 * best;
  state.counters["ms_forming_min"] = 1.0e3 * forming;
}

void BM_Massless(benchmark::State& state) { per_step(state, kMassless); }
void BM_Capacitive(benchmark::State& state) { per_step(state, kCapacitive); }
void BM_Radiating(benchmark::State& state) { per_step(state, kRadiating); }
void BM_OneWay(benchmark::State& state) { per_step(state, kOneWay); }
void BM_LoadedTie(benchmark::State& state) { per_step(state, kLoadedTie); }

#define TNET_CHAIN_ROWS(f) \
  BENCHMARK(f)->Arg(100)->Arg(200)->Arg(400)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)
TNET_CHAIN_ROWS(BM_Massless);
TNET_CHAIN_ROWS(BM_Capacitive);
TNET_CHAIN_ROWS(BM_Radiating);
TNET_CHAIN_ROWS(BM_OneWay);
TNET_CHAIN_ROWS(BM_LoadedTie);
#undef TNET_CHAIN_ROWS

}  // namespace

// The operation blocks of the benchmark's model.
void IN0001() {}
void EXECTN() {}
void V10001() {
  if (g_loaded > 0) store().QINT(g_loaded) = 10.0 + 5.0 * std::sin(cc::TIMEN() / 500.0);
}
void V20001() {
  if (++g_steps == 1) g_first_step = Clock::now();
}
void OUTPUT() {}

}  // namespace tnet
