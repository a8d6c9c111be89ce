// Building the thermal conductor sequences of one submodel (SPCSA, SIMPCS,
// LPCSCN) for a radiation-heavy model: ~1,000 nodes with 2,400 GL and
// 97,000 GR conductors, and the same model twice as large. The time per
// build should double with the model.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <utility>
#include <vector>

#include "startup/loading/loading_area.hpp"
#include "startup/sequences/sequences.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace {

using namespace tnet;

// l69 and l70 hold the lengths of the GL and GR pair lists, two numbers per conductor, as set at
// the end of setup.
struct Model {
  int l69 = 0, l70 = 0;
  Block<int> W;
  Block2<int> dir;
};

// Pairs (a, b), a < b, sorted by first number, as the model data file has them.
std::vector<std::pair<int, int>> pairs(std::mt19937& rng, int nodes, int count) {
  std::uniform_int_distribution<int> pick(1, nodes);
  std::vector<std::pair<int, int>> v;
  v.reserve(static_cast<std::size_t>(count));
  while (static_cast<int>(v.size()) < count) {
    int a = pick(rng), b = pick(rng);
    // Equal ends are redrawn, so no conductor joins a node to itself; repeated pairs are not
    // removed.
    if (a == b) continue;
    if (a > b) std::swap(a, b);
    // Doubling matches the user numbers that setup gives each node through NUMBR(i) = 2i.
    v.push_back({2 * a, 2 * b});  // user numbers 2, 4, 6, ...
  }
  // Only the first number is compared, so pairs sharing a first number keep the order in which
  // they were drawn.
  std::stable_sort(v.begin(), v.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  return v;
}

// The static model is rebuilt only when the scale changes, so the Arg(1) and Arg(2) runs each pay
// for the store set-up once and outside timing.
Model& setup(int scale) {
  static Model m;
  static int current = 0;
  if (current == scale) return m;
  current = scale;
  reset_store();
  ModelStore& s = store();
  const int nodes = 1000 * scale, gl = 2400 * scale, gr = 97000 * scale;
  s.FLAGS(flag::kThermalNodes) = nodes;
  s.FLAGS(flag::kGL) = gl;
  s.FLAGS(flag::kGR) = gr;
  s.FLAGS(flag::kControlNames) = 92;
  // At scale 1 this is 6 × 1000 + 4 × (2400 + 97000) + 22 = 403,622.
  s.FLAGS(flag::kCseqLength) = 6 * nodes + 4 * (gl + gr) + 22;
  s.FLAGS(flag::kMergedTableLength) = 2;
  s.FLAGS(flag::kSubmodels) = 1;
  // At scale 1 this comes to 108,727 entries.
  s.FLAGS(flag::kDystor) = 12 + 205 + 3 * nodes + gl + gr + 6 + 4 + 6 * nodes + 100;
  s.allocate();
  for (int i = 1; i <= nodes; ++i) {
    s.NUMBR(i) = 2 * i;
    s.STATUS(i) = 'D';
  }
  s.MDIR(mdir::kThermalNodes, 2) = nodes;
  s.MDIR(mdir::kGL, 2) = gl;
  s.MDIR(mdir::kGR, 2) = gr;
  std::mt19937 rng(7);
  const auto g1 = pairs(rng, nodes, gl), g2 = pairs(rng, nodes, gr);
  for (std::size_t k = 0; k < g1.size(); ++k) {
    // Pair k takes the 1-based positions 2k+1 and 2k+2, with the index computed in long long.
    s.CLST69(2 * static_cast<long long>(k) + 1) = g1[k].first;
    s.CLST69(2 * static_cast<long long>(k) + 2) = g1[k].second;
  }
  for (std::size_t k = 0; k < g2.size(); ++k) {
    s.CLST70(2 * static_cast<long long>(k) + 1) = g2[k].first;
    s.CLST70(2 * static_cast<long long>(k) + 2) = g2[k].second;
  }
  m.l69 = 2 * gl;
  m.l70 = 2 * gr;
  // The build cannot run without the loading area, so the process stops instead of timing nothing.
  if (!init_loading_area(m.W)) std::abort();
  m.dir.allocate(2, 290, 0);
  return m;
}

void BM_ThermalSequences(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  Model& m = setup(scale);
  ModelStore& s = store();
  const std::array<int, 3> tfc{0, 0, 0};
  for (auto _ : state) {
    int fill = 0, ffill = 0, built = 0, built2 = 0, used = 0, ierr = 0;
    // The three calls share ierr, and fill, built, built2 and used pass from SPCSA into SIMPCS, so
    // their order is fixed.
    SPCSA(m.dir, 2, 290, s.FLAGS(flag::kDystor), m.l69, m.l70, 0, 18, 1, 1, tfc, m.W, fill, built, built2,
          used, ierr);
    SIMPCS(s.FLAGS(flag::kDystor), 0, built, built2, used, 0, 18, 1, 1, m.W, s.FLAGS(flag::kFcseqLength),
           s.FLAGS(flag::kCseqLength), ffill, fill, ierr, s.FLAGS(flag::kThermalNodes));
    LPCSCN(s.FLAGS(flag::kCseqLength), 4 * (s.FLAGS(flag::kGL) + s.FLAGS(flag::kGF) + s.FLAGS(flag::kGR)),
           s.FLAGS(flag::kThermalNodes), ierr);
    if (ierr != 0) state.SkipWithError("build failed");
    benchmark::DoNotOptimize(s.NCSEQ.data());
  }
  // 99,400 is the 2,400 GL plus the 97,000 GR conductors of one scale unit.
  state.counters["conductors"] = 99400.0 * scale;
}
BENCHMARK(BM_ThermalSequences)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
