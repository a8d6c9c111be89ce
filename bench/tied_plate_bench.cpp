// A plate of 100 x 100 nodes (C 10 J/K each) whose neighbours are tied by
// 1E5 W/K, 100 W on one corner, each node of the opposite edge by 1 W/K to a
// boundary at 0 C: one tied group of 10,000 nodes, solved at every joint
// step by the sparse LU. Ten steps of 600 s at RELXCA 1E-3 from 20 C under
// SLCRNC (ARITH 0.5) and SLFWBK, with the mean iterations per step and the
// patterns analysed per run (one: the members do not change).
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <string>

#include "mdbwriter/model.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"
#include "written_model.hpp"

namespace tnet {

namespace {

constexpr int kSide = 100;

long long g_steps = 0, g_iterations = 0;

void load_plate() {
  namespace fs = std::filesystem;
  static std::array<int, 41> flags{};
  static bool written = false;
  const fs::path where = fs::temp_directory_path() / "tnet-tied-plate-bench";
  fs::create_directories(where);
  fs::current_path(where);
  if (!written) {
    mdb::Model m("PLATE");
    mdb::Submodel& top = m.main();
    auto node = [](int row, int col) { return row * kSide + col + 1; };
    for (int k = 1; k <= kSide * kSide; ++k) top.node(k, {.T = 20.0, .C = 10.0, .QI = k == 1 ? 100.0 : 0.0});
    constexpr int kSink = 99999;
    top.node(kSink, {.T = 0.0, .type = 'B'});
    for (int row = 0; row < kSide; ++row)
      for (int col = 0; col < kSide; ++col) {
        if (col + 1 < kSide) top.gl(node(row, col), node(row, col + 1), 1.0e5);
        if (row + 1 < kSide) top.gl(node(row, col), node(row + 1, col), 1.0e5);
      }
    for (int col = 0; col < kSide; ++col) top.gl(node(kSide - 1, col), kSink, 1.0);
    m.dystor_base = 40 * kSide * kSide + 100000;
    m.write("PLATE.MDB");
    flags = m.flags();
    written = true;
  }
  bench::load_written_model("PLATE", flags);
  cc::DAMPT() = 1.0;
  cc::ARITH() = 0.5;
  cc::METHOD() = 0;
  cc::NLOOP() = 500;
  cc::RELXCA() = 1.0e-3;
  cc::DTIMEI() = 600.0;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 6000.0;
  cc::OUTINT() = 600.0;
  cc::OUTIME() = "NONE";
  cc::SOLVER() = "";
  cc::STEPCT() = 0;
}

template <void (*Solver)()>
void BM_Plate(benchmark::State& state) {
  long long steps = 0, iterations = 0, analyses = 0, runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    load_plate();
    g_steps = g_iterations = 0;
    const long long before = run_state().joint_pattern_analyses;
    state.ResumeTiming();
    Solver();
    steps += g_steps;
    iterations += g_iterations;
    analyses += run_state().joint_pattern_analyses - before;
    ++runs;
  }
  state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(runs);
  state.counters["iterations_per_step"] = static_cast<double>(iterations) / static_cast<double>(steps);
  state.counters["analyses"] = static_cast<double>(analyses) / static_cast<double>(runs);
}
BENCHMARK(BM_Plate<SLCRNC>)->Name("BM_PlateSlcrnc")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Plate<SLFWBK>)->Name("BM_PlateSlfwbk")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The operation blocks of the benchmark's model.
void IN0001() {}
void EXECTN() {}
void V10001() {}
void V20001() {
  ++g_steps;
  g_iterations += cc::LOOPCT() - 1;  // iterations of the accepted attempt
}
void OUTPUT() {}

}  // namespace tnet
