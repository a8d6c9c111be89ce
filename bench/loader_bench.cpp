// Loading a model the size of the largest deliverable (about 1,000 nodes,
// 2,400 GL and 97,000 GR conductors, 2,944 real arrays of 29 points) and one
// twice that size. The files are written once; each iteration loads one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "diagnostics/messages.hpp"
#include "io/units.hpp"
#include "mdbwriter/model.hpp"
#include "startup/loader/loader.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/program_flags.hpp"

namespace {

namespace fs = std::filesystem;

struct Prepared {
  std::string model;
  std::array<int, 41> flags{};
};

// Writes the model of `scale` times the deliverable's size into the
// benchmark's directory.
Prepared prepare(int scale) {
  static std::map<int, Prepared> done;
  if (auto it = done.find(scale); it != done.end()) return it->second;
  const std::string name = "BENCH" + std::to_string(scale);
  tnet::mdb::Model m(name);
  tnet::mdb::Submodel& s = m.main();
  const int nodes = 1000 * scale;
  for (int n = 1; n <= nodes; ++n) s.node(n, {.T = 20.0 + n, .C = 1.0, .label = "N" + std::to_string(n)});
  for (int k = 0; k < 2400 * scale; ++k) s.gl(k % nodes + 1, (k + 1 + k / nodes) % nodes + 1, 1.0);
  // GR pairs: node a with the next 97 nodes (wrapping), distinct pairs.
  int gr = 0;
  for (int a = 1; a <= nodes && gr < 97000 * scale; ++a)
    for (int d = 1; d <= 97 && gr < 97000 * scale; ++d, ++gr) s.gr(a, (a - 1 + d) % nodes + 1, 1e-3);
  std::vector<std::pair<double, double>> points;
  for (int p = 0; p < 29; ++p) points.push_back({p * 10.0, p * 0.5});
  for (int k = 0; k < 2944 * scale; ++k) s.doublet_array("Q" + std::to_string(k), points);
  m.dystor_base = 200000;
  m.write(name.substr(0, 8) + ".MDB");
  Prepared p{name, m.flags()};
  done[scale] = p;
  return p;
}

void BM_SCOMLD(benchmark::State& state) {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "tnet-loader-bench";
    fs::create_directories(d);
    return d;
  }();
  fs::current_path(dir);
  const Prepared p = prepare(static_cast<int>(state.range(0)));
  tnet::reset_store();
  tnet::test::set_flags(p.flags);
  tnet::store().allocate();
  for (auto _ : state) {
    tnet::store().JOBINF.model = p.model;
    int ierr = 0;
    tnet::SCOMLD(10, ierr);
    if (ierr != 0) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(tnet::store().TEMP(1));
  }
  // What was loaded: the last node's temperature and the last array's last
  // value, as a check that the whole file was read.
  const tnet::ModelStore& s = tnet::store();
  if (s.TEMP(s.FLAGS(tnet::flag::kThermalNodes)) != 20.0 + s.FLAGS(tnet::flag::kThermalNodes) ||
      s.ARRR(s.FLAGS(tnet::flag::kArrrLength)) != 14.0)
    state.SkipWithError("wrong data");
  state.counters["GR"] = s.FLAGS(tnet::flag::kGR);
  state.counters["MB"] = static_cast<double>(fs::file_size(p.model.substr(0, 8) + ".MDB")) / 1e6;
}
BENCHMARK(BM_SCOMLD)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
