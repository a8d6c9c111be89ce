// The Crank-Nicolson solver on the network of the largest transient
// deliverable's size (bench/orbit_network.hpp): ARITH 0 and DAMPT 1, so that
// every diffusion node is a transient node and the work per step is known.
//   NodeSums:  one pass of the node sums form 1 over the compact sequences,
//              each conductor seen from both ends: the floor for an iteration.
//   Iteration: one SLCRNC iteration from the third of a step on (no
//              VARIABLES1 call, no SLOGST), measured as the difference of two
//              one-step solutions whose NLOOP differs by 40.
//   Variables1: one VARIABLES1 call that interpolates the 2,940 orbit tables
//              (29 points each; solar, albedo and earth loads of 980 nodes)
//              with INTCYC, as the deliverables' blocks do.
//   Orbit:     one orbit period of 5402 s in steps of 10 s with that
//              VARIABLES1, with the mean iterations per step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "model_program.hpp"
#include "orbit_network.hpp"
#include "solvers/neighbours.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

long long g_steps = 0, g_iterations = 0;

void load_model() { bench::load_orbit_network("tnet-slcrnc-bench"); }

void BM_NodeSums(benchmark::State& state) {
  load_model();
  ModelStore& s = store();
  solver::Neighbours net;
  net.build();
  const int n = s.FLAGS(flag::kThermalNodes);
  std::vector<int> lgf(std::max(1, s.FLAGS(flag::kGF))), lgl(std::max(1, s.FLAGS(flag::kGL))),
      lgr(std::max(1, s.FLAGS(flag::kGR))), lnode(std::max(1, n));
  SLOGST(s.GFST.all(), s.GLST.all(), s.GRST.all(), 1, 1, 1, s.FLAGS(flag::kGF), s.FLAGS(flag::kGL),
         s.FLAGS(flag::kGR), n, s.STATUS.all(), lgf, lgl, lgr, lnode);
  const solver::Flags flags{lgf, lgl, lgr, lnode};
  net.flags_refreshed(flags);
  const double stefan = cc::STEFAN();
  for (auto _ : state) {
    double sink = 0.0;
    for (int i = 1; i <= n; ++i) {
      const solver::NodeSums1 x = net.form1(i, flags, stefan);
      sink += x.g + x.h + x.r + x.s;
    }
    benchmark::DoNotOptimize(sink);
  }
  state.counters["entries"] = static_cast<double>(net.entries());
}
BENCHMARK(BM_NodeSums)->Unit(benchmark::kMicrosecond);

// One step of 10 s from the same start with the given NLOOP and a criterion
// no iteration meets, so that NLOOP - 1 iterations are made.
double one_step_seconds(int nloop) {
  load_model();
  cc::TIMEND() = 10.0;
  cc::OUTINT() = 10.0;
  cc::RELXCA() = 0.0;
  cc::NLOOP() = nloop;
  cc::MLEVEL() = 3;
  const auto t0 = std::chrono::steady_clock::now();
  SLCRNC();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

void BM_Iteration(benchmark::State& state) {
  constexpr int kExtra = 40;
  for (auto _ : state) {
    const double shorter = one_step_seconds(3);
    const double longer = one_step_seconds(3 + kExtra);
    state.SetIterationTime(std::max(0.0, (longer - shorter) / kExtra));
  }
}
BENCHMARK(BM_Iteration)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10);

void BM_Variables1(benchmark::State& state) {
  load_model();
  double t = 0.0;
  for (auto _ : state) {
    cc::TIMEM() = t;
    V10001();
    t += 10.0;
    benchmark::DoNotOptimize(store().QSOL(1));
  }
  state.counters["tables"] = bench::kTables;
}
BENCHMARK(BM_Variables1)->Unit(benchmark::kMicrosecond);

void BM_Orbit(benchmark::State& state) {
  long long steps = 0, iterations = 0, runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    load_model();
    g_steps = g_iterations = 0;
    state.ResumeTiming();
    SLCRNC();
    steps += g_steps;
    iterations += g_iterations;
    ++runs;
  }
  state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(runs);
  state.counters["iterations_per_step"] = static_cast<double>(iterations) / static_cast<double>(steps);
}
BENCHMARK(BM_Orbit)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The operation blocks of the benchmark's model.
void IN0001() {}
void EXECTN() {}
void V10001() { bench::orbit_loads(); }
void V20001() {
  ++g_steps;
  g_iterations += cc::LOOPCT() - 1;  // iterations of the accepted attempt
}
void OUTPUT() {}

}  // namespace tnet
