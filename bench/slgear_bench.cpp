// The Gear solvers on networks shaped like the largest deliverable's: N
// nodes (one a boundary), 2.4 N GL conductors and up to 97 GR conductors
// per node (97,000 at 1,000 nodes: the deliverable's size), capacitances of
// 200 to 1,100, written with our writer and loaded by the loader; RELXCA
// 0.01, loads constant. VARIABLES1 only sets constant loads here: the
// deliverables' VARIABLES1 (orbit tables) is timed by slcrnc_bench's
// BM_Variables1 and adds to every iteration.
//   GearStep/N:    one SLGEAR call of one step of 10 s (start, the
//                  corrector's iterations, each building and factorising
//                  the dense Jacobian of N - 1 diffusion nodes, the output at
//                  the end), with its corrector iterations.
//   CroutFactor/N: the factorisation of one Jacobian alone.
//   GrdjStep:      one SLGRDJ call of one step of 10 s on the deliverable's
//                  network, with its corrector iterations (all attempts).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "mdbwriter/model.hpp"
#include "model_program.hpp"
#include "solvers/numeric/dense_lu.hpp"
#include "solvers/solvers.hpp"
#include "startup/loader/loader.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

namespace fs = std::filesystem;

// VARIABLES1 calls: once at the start, once per corrector iteration, once
// before the output at the end.
long long g_variables1 = 0;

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
      top.node(k, {.T = 20.0 + k % 17, .C = 200.0 + 100.0 * (k % 10), .QI = 5.0, .label = "N" + std::to_string(k)});
    top.node(n, {.T = -270.0, .label = "SPACE", .type = 'B'});
    const int gl = 24 * n / 10;
    for (int k = 0; k < gl; ++k) top.gl(k % n + 1, (k + 1 + k / n) % n + 1, 1.0);
    const int per_node = std::min(97, (n - 1) / 2);
    for (int a = 1; a <= n; ++a)
      for (int d = 1; d <= per_node; ++d) top.gr(a, (a - 1 + d) % n + 1, 1.0e-3);
    m.write(w.name + ".MDB");
    w.flags = m.flags();
  }
  reset_store();
  for (int k = 1; k <= 41; ++k) store().FLAGS(k) = w.flags[static_cast<std::size_t>(k - 1)];
  store().allocate();
  store().JOBINF.model = w.name;
  store().PRTINF(1) = 60;
  store().PRTINF(3) = 6;
  int ierr = 0;
  SCOMLD(10, ierr);
  if (ierr != 0) std::abort();
  ModelStore& s = store();
  for (long long i = 1; i <= s.GLOR.size(); ++i) SETUND(s.GLOR(i));
  cc::STEFAN() = 5.67e-8;
  cc::TABS() = 273.15;
  cc::MLEVEL() = 3;  // no message boxes on the benchmark's output
  cc::NLOOP() = 100;
  cc::RELXCA() = 0.01;
  cc::OUTIME() = "NONE";
  cc::SOLVER() = "";
  cc::STEPCT() = 0;
}

// One call of a step of 10 s from the loaded state.
void one_step_settings() {
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 10.0;
  cc::OUTINT() = 10.0;
  cc::DTIMEI() = 10.0;
}

void BM_GearStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  long long iterations = 0, runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    load_model(n);
    one_step_settings();
    g_variables1 = 0;
    state.ResumeTiming();
    SLGEAR();
    iterations += g_variables1 - 2;
    ++runs;
  }
  state.counters["iterations"] = static_cast<double>(iterations) / static_cast<double>(runs);
  state.counters["diffusion_nodes"] = n - 1;
}
BENCHMARK(BM_GearStep)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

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

void BM_GrdjStep(benchmark::State& state) {
  long long iterations = 0, runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    load_model(1000);
    one_step_settings();
    g_variables1 = 0;
    state.ResumeTiming();
    SLGRDJ();
    iterations += g_variables1 - 2;
    ++runs;
  }
  state.counters["iterations"] = static_cast<double>(iterations) / static_cast<double>(runs);
}
BENCHMARK(BM_GrdjStep)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// The operation blocks of the benchmark's model: the loads are those of the
// model data.
void IN0001() {}
void EXECTN() {}
void V10001() { ++g_variables1; }
void V20001() {}
void OUTPUT() {}

}  // namespace tnet
