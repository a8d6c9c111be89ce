// One step of the forward-backward solver SLFWBK and of the forward-
// difference solver SLFRWD on the network of the largest transient
// deliverable's size (bench/orbit_network.hpp), with the VARIABLES1 call
// that interpolates its 2,940 orbit tables, as a step of a real run makes it.
//   FwbkStep:  one step of 10 s with the deliverables' NLOOP and RELXCA,
//              measured as the difference of solutions of 11 and 1 steps
//              (so without the solver's set-up), with the mean iterations
//              per step.
//   FwbkIteration: one SLFWBK iteration (no VARIABLES1 call), from the
//              difference of one-step solutions whose NLOOP differs by 40.
//   FrwdStep:  one step of SLFRWD, bounded to 10 s by DTMAX (its own step,
//              0.95 x CSGMIN, is reported), the same difference.
//   FrwdStepLinear: FrwdStep on the network without its GR conductors.
//   SetUp:     what a solution costs besides its steps (the neighbour
//              table, the stability search, the start's VARIABLES1): a
//              one-step solution minus one step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "model_program.hpp"
#include "orbit_network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"

namespace tnet {

namespace {

long long g_steps = 0, g_iterations = 0;

// Seconds of one solution of `steps` steps of 10 s by `solver`.
double solution_seconds(void (*solver)(), int steps, int nloop = 100, double relxca = -1.0,
                        bool radiating = true) {
  bench::load_orbit_network("tnet-fwbk-frwd-bench", radiating);
  cc::TIMEND() = 10.0 * steps;
  cc::OUTINT() = cc::TIMEND();
  cc::DTMAX() = 10.0;
  cc::NLOOP() = nloop;
  if (relxca >= 0.0) cc::RELXCA() = relxca;
  g_steps = g_iterations = 0;
  const auto t0 = std::chrono::steady_clock::now();
  solver();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

constexpr int kSteps = 11;

void step_benchmark(benchmark::State& state, void (*solver)(), bool radiating = true) {
  long long steps = 0, iterations = 0;
  for (auto _ : state) {
    const double one = solution_seconds(solver, 1, 100, -1.0, radiating);
    const double many = solution_seconds(solver, kSteps, 100, -1.0, radiating);
    steps += g_steps;
    iterations += g_iterations;
    state.SetIterationTime(std::max(0.0, (many - one) / (kSteps - 1)));
  }
  state.counters["iterations_per_step"] = static_cast<double>(iterations) / static_cast<double>(steps);
  state.counters["steps"] = static_cast<double>(g_steps);
}

void BM_FwbkStep(benchmark::State& state) { step_benchmark(state, &SLFWBK); }
BENCHMARK(BM_FwbkStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

void BM_FwbkIteration(benchmark::State& state) {
  constexpr int kExtra = 40;
  for (auto _ : state) {
    // A criterion no iteration meets: NLOOP - 1 iterations.
    const double shorter = solution_seconds(&SLFWBK, 1, 3, 0.0);
    const double longer = solution_seconds(&SLFWBK, 1, 3 + kExtra, 0.0);
    state.SetIterationTime(std::max(0.0, (longer - shorter) / kExtra));
  }
}
BENCHMARK(BM_FwbkIteration)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

void BM_FrwdStep(benchmark::State& state) {
  step_benchmark(state, &SLFRWD);
  state.counters["own_step_s"] = cc::DTIMEI();
}
BENCHMARK(BM_FrwdStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

void BM_FrwdStepLinear(benchmark::State& state) { step_benchmark(state, &SLFRWD, false); }
BENCHMARK(BM_FrwdStepLinear)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

void set_up_benchmark(benchmark::State& state, void (*solver)()) {
  for (auto _ : state) {
    const double one = solution_seconds(solver, 1);
    const double two = solution_seconds(solver, 2);
    state.SetIterationTime(std::max(0.0, 2.0 * one - two));
  }
}
void BM_FwbkSetUp(benchmark::State& state) { set_up_benchmark(state, &SLFWBK); }
BENCHMARK(BM_FwbkSetUp)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);
void BM_FrwdSetUp(benchmark::State& state) { set_up_benchmark(state, &SLFRWD); }
BENCHMARK(BM_FrwdSetUp)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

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
