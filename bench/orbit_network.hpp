// The network of the largest transient deliverable's size for the transient
// solvers' benchmarks: 1,000 nodes (one of them a boundary at -270), 2,400 GL
// and 97,000 GR conductors, capacitances of 200 to 1,100 (node time
// constants about 30 to 190 s), and 2,940 orbit tables of 29 points (solar,
// albedo and earth loads of 980 nodes over a period of 5402 s). Written once
// per process with our writer and loaded by the loader; the settings a
// solution needs are then set as the deliverables set them (ARITH 0 and DAMPT
// 1, so that every diffusion node is a transient node).
#pragma once

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "mdbwriter/model.hpp"
#include "model/interpolation.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "written_model.hpp"

namespace tnet::bench {

constexpr double kPeriod = 5402.084449;
constexpr int kNodes = 1000;
constexpr int kTables = 2940;
constexpr int kPoints = 29;

struct OrbitTables {
  int time_array = 0, first_table = 0;
};
inline OrbitTables g_orbit;

// The solar, albedo and earth loads of nodes 1 to 980 from their orbit tables
// at TIMEM, as the deliverables' VARIABLES1 interpolates them.
inline void orbit_loads() {
  ModelStore& s = store();
  const double t = cc::TIMEM();
  for (int k = 0; k < kTables; ++k) {
    const double q = INTCYC(t, g_orbit.time_array, g_orbit.first_table + k, 1, kPeriod, 0.0);
    const int node = k / 3 + 1;
    if (k % 3 == 0) s.QSOL(node) = q;
    if (k % 3 == 1) s.QALB(node) = q;
    if (k % 3 == 2) s.QEAR(node) = q;
  }
}

// A fresh store holding the network, in the directory `dir` under the
// temporary directory; the control constants of one orbit period in steps
// of 10 s, messages off. Without `radiating`, the same network without its
// GR conductors (for the solvers' costs on a network without radiation).
inline void load_orbit_network(const std::string& dir, bool radiating = true) {
  namespace fs = std::filesystem;
  static std::array<std::array<int, 41>, 2> written_flags{};
  static std::array<bool, 2> written_once{};
  std::array<int, 41>& flags = written_flags[radiating ? 1 : 0];
  bool& written = written_once[radiating ? 1 : 0];
  const std::string name = radiating ? "ORBNET" : "ORBNETL";
  const fs::path where = fs::temp_directory_path() / dir;
  fs::create_directories(where);
  fs::current_path(where);
  if (!written) {
    mdb::Model m(name);
    mdb::Submodel& top = m.main();
    for (int n = 1; n < kNodes; ++n)
      top.node(n, {.T = 20.0 + n % 17, .C = 200.0 + 100.0 * (n % 10), .label = "N" + std::to_string(n)});
    top.node(kNodes, {.T = -270.0, .label = "SPACE", .type = 'B'});
    for (int k = 0; k < 2400; ++k) top.gl(k % kNodes + 1, (k + 1 + k / kNodes) % kNodes + 1, 1.0);
    int gr = 0;
    for (int a = 1; radiating && a <= kNodes && gr < 97000; ++a)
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
    g_orbit.time_array = m.array_number(top, "TIME");
    g_orbit.first_table = m.array_number(top, "Q0");
    m.dystor_base = 200000;
    m.write(name + ".MDB");
    flags = m.flags();
    written = true;
  }
  load_written_model(name, flags);
  cc::DAMPT() = 1.0;
  cc::ARITH() = 0.0;
  cc::METHOD() = 0;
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

}  // namespace tnet::bench
