// The steady-state solution on the network of the steady-state deliverable
// (997 nodes, 2,421 GL in a panel-and-structure mesh, 90,503 GR), written by
// the deliverables' generator with our writer and loaded as a run loads it;
// the cold interface is a boundary node and the constant loads and INITIAL's
// internal loads are set, as the model's INITIAL and VARIABLES1 blocks do.
//
// BM_S3PNTR: the node ordering and profile. BM_Iteration: one assembly,
// factorisation and substitution (the VARIABLES1 call left out), and each of
// the three alone. BM_SOLVFM: a whole solution from the file's temperatures.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "model_program.hpp"
#include "modelgen/deliverable.hpp"
#include "modelgen/description.hpp"
#include "modelgen/model_file.hpp"
#include "solvers/solvers.hpp"
#include "solvers/steady_impl.hpp"
#include "startup/loader/loader.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

// The solver calls the model's blocks; the benchmark's do nothing.
namespace tnet {
void IN0001() {}
void EXECTN() {}
void V10001() {}
void V20001() {}
void OUTPUT() {}
}  // namespace tnet

namespace {

namespace fs = std::filesystem;
using namespace tnet;

std::vector<double> g_start;  // the temperatures after loading

// Loads the network once per process and restores its temperatures.
void prepare() {
  static bool done = false;
  if (done) {
    std::copy(g_start.begin(), g_start.end(), store().TEMP.data());
    return;
  }
  const fs::path dir = fs::temp_directory_path() / "tnet-steady-bench";
  fs::create_directories(dir);
  fs::current_path(dir);
  const modelgen::Description& d = modelgen::deliverable("dulmar");
  const modelgen::Deliverable net = modelgen::generate(d);
  const auto m = modelgen::model_file(net);
  m->write("DULMAR.MDB");
  const auto flags = m->flags();
  for (int k = 1; k <= 41; ++k) store().FLAGS(k) = flags[static_cast<std::size_t>(k - 1)];
  store().allocate();
  store().JOBINF.model = "DULMAR";
  int ierr = 0;
  SCOMLD(10, ierr);
  if (ierr != 0) return;
  ModelStore& s = store();
  const int cold = d.cold_interface();
  s.STATUS(cold) = 'B';
  s.TEMP(cold) = d.cold_interface_T;
  for (auto [p, q] : d.initial_qint) s.QINT(p) = q;
  for (std::size_t j = 0; j < net.load_table.size(); ++j) {
    const int n = static_cast<int>(j) + 1;
    s.QSOL(n) = net.load_table[j][0];
    s.QALB(n) = net.load_table[j][1];
    s.QEAR(n) = net.load_table[j][2];
  }
  cc::NLOOP() = 100;
  cc::RELXCA() = 0.00999999977648258209228515625;
  s.PRTINF(1) = 60;
  s.PRTINF(3) = 6;
  g_start.assign(s.TEMP.data(), s.TEMP.data() + s.FLAGS(flag::kThermalNodes));
  done = true;
}

// The integer arrays of one solution, in vectors.
struct Arrays {
  std::vector<int> idiag, icol, ipos, inode, front, lowest, state, score, lgf, lgl, lgr, lnode;
  std::vector<double> a, b;
  std::int64_t p = 0;
  explicit Arrays(int n) : idiag(n), icol(n), ipos(n), inode(n), front(n), lowest(n), state(n), score(n) {}
  void order(int n) {
    S3PNTR(n, Span1<int>(idiag), Span1<int>(icol), Span1<int>(ipos), Span1<int>(inode), Span1<int>(front),
           Span1<int>(lowest), Span1<int>(state), Span1<int>(score), p);
  }
};

void BM_S3PNTR(benchmark::State& state) {
  prepare();
  const int n = store().FLAGS(flag::kThermalNodes);
  Arrays x(n);
  for (auto _ : state) {
    x.order(n);
    benchmark::DoNotOptimize(x.p);
  }
  state.counters["N"] = n;
  state.counters["P"] = static_cast<double>(x.p);
}
BENCHMARK(BM_S3PNTR)->Unit(benchmark::kMicrosecond);

// The arrays of one iteration with the flags set and the network assembled.
struct Iteration {
  int n;
  Arrays x;
  SteadyIntArrays w;
  Iteration() : n(store().FLAGS(flag::kThermalNodes)), x(n) {
    ModelStore& s = store();
    x.order(n);
    const auto dims = steady::conductor_dimensions();
    x.lgf.resize(static_cast<std::size_t>(dims.gf));
    x.lgl.resize(static_cast<std::size_t>(dims.gl));
    x.lgr.resize(static_cast<std::size_t>(dims.gr));
    x.lnode.resize(static_cast<std::size_t>(n));
    SLOGST(s.GFST.all(), s.GLST.all(), s.GRST.all(), dims.gf, dims.gl, dims.gr, s.FLAGS(flag::kGF),
           s.FLAGS(flag::kGL), s.FLAGS(flag::kGR), n, s.STATUS.all(), x.lgf, x.lgl, x.lgr, x.lnode);
    x.a.resize(static_cast<std::size_t>(x.p));
    x.b.resize(static_cast<std::size_t>(n));
    auto v = [](std::vector<int>& a) { return Span1<int>(a); };
    w = {v(x.idiag), v(x.icol), v(x.ipos), v(x.inode), v(x.lgf), v(x.lgl), v(x.lgr), v(x.lnode)};
    assemble();
  }
  void assemble() { S3COND(n, x.p, w, Span1<double>(x.a), Span1<double>(x.b)); }
  int factorise() {
    int ierr = 0;
    S3SFCT(w.IDIAG, w.ICOL, n, x.p, Span1<double>(x.a), ierr);
    return ierr;
  }
  void substitute() { S3SSUB(w.ICOL, w.IDIAG, Span1<double>(x.a), n, x.p, Span1<double>(x.b)); }
};

void BM_Iteration(benchmark::State& state) {
  prepare();
  Iteration it;
  int ierr = 0;
  for (auto _ : state) {
    it.assemble();
    ierr = it.factorise();
    it.substitute();
    benchmark::DoNotOptimize(it.x.b.data());
  }
  if (ierr != 0) state.SkipWithError("singular");
  state.counters["P"] = static_cast<double>(it.x.p);
}
BENCHMARK(BM_Iteration)->Unit(benchmark::kMicrosecond);

// The three parts of an iteration one by one: the assembly, the
// factorisation (of a copy of the assembled matrix) and the substitutions.
void BM_Assembly(benchmark::State& state) {
  prepare();
  Iteration it;
  for (auto _ : state) {
    it.assemble();
    benchmark::DoNotOptimize(it.x.b.data());
  }
}
BENCHMARK(BM_Assembly)->Unit(benchmark::kMicrosecond);

void BM_Factorisation(benchmark::State& state) {
  prepare();
  Iteration it;
  const std::vector<double> assembled = it.x.a;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(assembled.begin(), assembled.end(), it.x.a.begin());
    state.ResumeTiming();
    benchmark::DoNotOptimize(it.factorise());
  }
}
BENCHMARK(BM_Factorisation)->Unit(benchmark::kMicrosecond);

void BM_Substitution(benchmark::State& state) {
  prepare();
  Iteration it;
  if (it.factorise() != 0) state.SkipWithError("singular");
  const std::vector<double> rhs = it.x.b;
  for (auto _ : state) {
    std::copy(rhs.begin(), rhs.end(), it.x.b.begin());
    it.substitute();
    benchmark::DoNotOptimize(it.x.b.data());
  }
}
BENCHMARK(BM_Substitution)->Unit(benchmark::kMicrosecond);

void BM_SOLVFM(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
    SOLVFM();
  }
  state.counters["LOOPCT"] = cc::LOOPCT();
  state.counters["RELXCC"] = cc::RELXCC();
  state.counters["ENBALA"] = cc::ENBALA();
  state.counters["ENBALR"] = cc::ENBALR();
}
BENCHMARK(BM_SOLVFM)->Unit(benchmark::kMillisecond);

}  // namespace
