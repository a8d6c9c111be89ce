// The Crank-Nicolson solver on a network the size of the largest deliverable:
// 1,000 nodes (one of them a boundary), 2,400 GL and 97,000 GR conductors,
// written with our writer and loaded by the loader; capacitances of 200 to
// 1,100 (node time constants about 30 to 190 s), ARITH 0 and DAMPT 1, so that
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

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "mdbwriter/model.hpp"
#include "model/interpolation.hpp"
#include "model_program.hpp"
#include "solvers/neighbours.hpp"
#include "solvers/solvers.hpp"
#include "startup/loader/loader.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

namespace fs = std::filesystem;
constexpr double kPeriod = 5402.084449;
constexpr int kNodes = 1000;

constexpr int kTables = 2940;
constexpr int kPoints = 29;
int g_time_array = 0, g_first_table = 0;

// Per VARIABLES1 call: the solar, albedo and earth loads of nodes 1 to 980
// from their orbit tables at TIMEM.
void orbit_loads() {
  ModelStore& s = store();
  const double t = cc::TIMEM();
  for (int k = 0; k < kTables; ++k) {
    const double q = INTCYC(t, g_time_array, g_first_table + k, 1, kPeriod, 0.0);
    const int node = k / 3 + 1;
    if (k % 3 == 0) s.QSOL(node) = q;
    if (k % 3 == 1) s.QALB(node) = q;
    if (k % 3 == 2) s.QEAR(node) = q;
  }
}

long long g_steps = 0, g_iterations = 0;

void load_model() {
  static bool done = false;
  const fs::path dir = fs::temp_directory_path() / "tnet-slcrnc-bench";
  fs::create_directories(dir);
  fs::current_path(dir);
  static std::array<int, 41> flags{};
  if (!done) {
    mdb::Model m("CNBENCH");
    mdb::Submodel& top = m.main();
    for (int n = 1; n < kNodes; ++n)
      top.node(n, {.T = 20.0 + n % 17, .C = 200.0 + 100.0 * (n % 10), .label = "N" + std::to_string(n)});
    top.node(kNodes, {.T = -270.0, .label = "SPACE", .type = 'B'});
    for (int k = 0; k < 2400; ++k) top.gl(k % kNodes + 1, (k + 1 + k / kNodes) % kNodes + 1, 1.0);
    int gr = 0;
    for (int a = 1; a <= kNodes && gr < 97000; ++a)
      for (int d = 1; d <= 97 && gr < 97000; ++d, ++gr) top.gr(a, (a - 1 + d) % kNodes + 1, 1.0e-3);
    std::vector<double> times;
    for (int p = 0; p < kPoints; ++p) times.push_back(kPeriod * p / (kPoints - 1));
    top.real_array("TIME", {kPoints}, times);
    for (int k = 0; k < kTables; ++k) {
      std::vector<double> q;
      for (int p = 0; p < kPoints; ++p)
        q.push_back(p < kPoints / 2 ? 60.0 + 10.0 * std::sin(0.3 * p + 0.001 * k) : 5.0 * (k % 3));
      top.real_array("Q" + std::to_string(k), {kPoints}, q);
    }
    g_time_array = m.array_number(top, "TIME");
    g_first_table = m.array_number(top, "Q0");
    m.dystor_base = 200000;
    m.write("CNBENCH.MDB");
    flags = m.flags();
    done = true;
  }
  reset_store();
  for (int k = 1; k <= 41; ++k) store().FLAGS(k) = flags[static_cast<std::size_t>(k - 1)];
  store().allocate();
  store().JOBINF.model = "CNBENCH";
  store().PRTINF(1) = 60;
  store().PRTINF(3) = 6;
  int ierr = 0;
  SCOMLD(10, ierr);
  if (ierr != 0) std::abort();
  ModelStore& s = store();
  for (long long i = 1; i <= s.GLOR.size(); ++i) SETUND(s.GLOR(i));
  cc::STEFAN() = 5.67e-8;
  cc::TABS() = 273.15;
  cc::DAMPT() = 1.0;
  cc::ARITH() = 0.0;
  cc::METHOD() = 0;
  cc::MLEVEL() = 3;  // no message boxes on the benchmark's output
  cc::NLOOP() = 100;
  cc::RELXCA() = 0.00999999977648258209228515625;
  cc::DTIMEI() = 10.0;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = kPeriod;
  cc::OUTINT() = kPeriod / 10.0;
  cc::OUTIME() = "NONE";
  cc::SOLVER() = "";
  cc::STEPCT() = 0;
}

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
  state.counters["tables"] = kTables;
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
void V10001() { orbit_loads(); }
void V20001() {
  ++g_steps;
  g_iterations += cc::LOOPCT() - 1;  // iterations of the accepted attempt
}
void OUTPUT() {}

}  // namespace tnet
