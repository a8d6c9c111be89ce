// The TMD writer on a model of the largest deliverable's size (about 1,000
// nodes, 2,400 GL and 97,000 GR conductors): the first DMPTMD call of a
// solution (file and datasets, conductor walk, one write), the conductor
// walk alone, a later write, a file of 12 output times written and closed,
// and the close of such a file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "mdbwriter/model.hpp"
#include "results/results.hpp"
#include "results/tmd_writer.hpp"
#include "startup/loader/loader.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace {

namespace fs = std::filesystem;
namespace file = tnet::results::TmdThermalModelDataFile;

// Loads the model once into the store, in the benchmark's own directory.
void load_model() {
  static bool done = false;
  if (done) return;
  const fs::path dir = fs::temp_directory_path() / "tnet-tmd-bench";
  fs::create_directories(dir);
  fs::current_path(dir);
  tnet::mdb::Model m("TMDBENCH");
  tnet::mdb::Submodel& s = m.main();
  const int nodes = 999;
  for (int n = 1; n <= nodes; ++n) s.node(n, {.T = 20.0 + n, .C = 1.0, .label = "N" + std::to_string(n)});
  for (int k = 0; k < 2400; ++k) s.gl(k % nodes + 1, (k + 1 + k / nodes) % nodes + 1, 1.0);
  int gr = 0;
  for (int a = 1; a <= nodes && gr < 97000; ++a)
    for (int d = 1; d <= 98 && gr < 97000; ++d, ++gr)
      s.gr(a, (a - 1 + d) % nodes + 1, 1e-3 * (1.0 + (gr % 1009) / 1009.0));
  m.dystor_base = 200000;
  m.write("TMDBENCH.MDB");
  const auto flags = m.flags();
  tnet::reset_store();
  for (int k = 1; k <= 41; ++k) tnet::store().FLAGS(k) = flags[static_cast<std::size_t>(k - 1)];
  tnet::store().SPRSIZ(1) = 1;
  tnet::store().SPRSIZ(2) = 3;
  tnet::store().allocate();
  tnet::store().JOBINF.model = "TMDBENCH";
  int ierr = 0;
  tnet::SCOMLD(10, ierr);
  tnet::cc::MODEL() = 1;
  done = true;
}

// Temperatures of output K that differ from node to node and from output
// to output, as an orbit's do, so that the data compress as a run's.
void orbit_temperatures(int k) {
  tnet::ModelStore& s = tnet::store();
  for (int n = 1; n <= s.FLAGS(tnet::flag::kThermalNodes); ++n)
    s.TEMP(n) = 20.0 + 30.0 * std::sin(0.5 * k + 0.1 * n);
}

void write_at(double time) {
  tnet::cc::TIMEN() = time;
  tnet::DMPTMD(" ", "NODES, CONDUCTORS", 1, " ");
}

// A new solution at every iteration: the previous file (one output time)
// is closed, the next one created and written once.
void BM_FirstCall(benchmark::State& state) {
  load_model();
  for (auto _ : state) write_at(0.0);
  const auto& f = file::file_state(1);
  state.counters["GR rows"] = f.countgr;
  state.counters["GL rows"] = f.countgl;
  file::tmdcloseall();
}
BENCHMARK(BM_FirstCall)->Unit(benchmark::kMillisecond);

void BM_ConductorWalk(benchmark::State& state) {
  load_model();
  write_at(0.0);
  for (auto _ : state) {
    int status = 0;
    file::GetConductorInfo(status);
    benchmark::DoNotOptimize(status);
  }
  file::tmdcloseall();
}
BENCHMARK(BM_ConductorWalk)->Unit(benchmark::kMillisecond);

void BM_LaterWrite(benchmark::State& state) {
  load_model();
  double t = 0.0;
  write_at(t);
  for (auto _ : state) write_at(t += 10.0);
  file::tmdcloseall();
}
BENCHMARK(BM_LaterWrite)->Unit(benchmark::kMillisecond);

// A file's whole life as ashvel's run writes it: created at the first of 12
// output times (each flushed to disk), then closed. The flush's cost shows
// here, against a run that writes once at the close.
void BM_FileOf12(benchmark::State& state) {
  load_model();
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    for (int k = 0; k < 12; ++k) {
      state.PauseTiming();
      orbit_temperatures(k);
      state.ResumeTiming();
      write_at(10.0 * k);
    }
    int status = 0;
    file::tmdclosefile(1, status);
    state.PauseTiming();
    // Each iteration is a new solution (TMDBENCH.TMD2, .TMD3 ...).
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().filename().string().rfind("TMDBENCH.TMD", 0) == 0) {
        bytes = e.file_size();
        fs::remove(e.path());
      }
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FileOf12)->Unit(benchmark::kMillisecond);

// The close of a file of 12 output times (the writes are not timed).
void BM_CloseAfter12(benchmark::State& state) {
  load_model();
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 0; k < 12; ++k) write_at(10.0 * k);
    state.ResumeTiming();
    int status = 0;
    file::tmdclosefile(1, status);
  }
}
BENCHMARK(BM_CloseAfter12)->Unit(benchmark::kMillisecond);

}  // namespace
