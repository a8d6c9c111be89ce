// A model of N thermal nodes (a GL and a GR from each node to the next)
// through K output times, each output setting the time and the
// temperatures, and, with DMPTMD on, writing the output time to the model's
// TMD file as a run's OUTPUTS block does. bench/tmd_output_cost.py times it
// with and without DMPTMD: the difference is what the TMD writer costs.
//
//   tmd_outputs NODES OUTPUTS DMPTMD(0|1)
//
// It works in the current directory (the model data file and the TMD file
// are written there) and prints nothing.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mdbwriter/model.hpp"
#include "results/results.hpp"
#include "results/tmd_writer.hpp"
#include "startup/loader/loader.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace {

void load_model(int nodes) {
  tnet::mdb::Model m("TMDOUT");
  tnet::mdb::Submodel& s = m.main();
  for (int n = 1; n <= nodes; ++n) s.node(n, {.T = 20.0 + n, .C = 1.0, .label = "N" + std::to_string(n)});
  for (int n = 1; n < nodes; ++n) {
    s.gl(n, n + 1, 1.0);
    s.gr(n, n + 1, 1e-3);
  }
  m.write("TMDOUT.MDB");
  const auto flags = m.flags();
  tnet::reset_store();
  for (int k = 1; k <= 41; ++k) tnet::store().FLAGS(k) = flags[static_cast<std::size_t>(k - 1)];
  tnet::store().SPRSIZ(1) = 1;
  tnet::store().SPRSIZ(2) = 3;
  tnet::store().allocate();
  tnet::store().JOBINF.model = "TMDOUT";
  int ierr = 0;
  tnet::SCOMLD(10, ierr);
  tnet::cc::MODEL() = 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tmd_outputs NODES OUTPUTS DMPTMD(0|1)\n");
    return 2;
  }
  const int nodes = std::atoi(argv[1]);
  const int outputs = std::atoi(argv[2]);
  const bool dmptmd = std::atoi(argv[3]) != 0;
  load_model(nodes);
  tnet::ModelStore& s = tnet::store();
  for (int k = 0; k < outputs; ++k) {
    tnet::cc::TIMEN() = 10.0 * k;
    for (int n = 1; n <= nodes; ++n) s.TEMP(n) = 20.0 + 30.0 * std::sin(0.5 * k + 0.1 * n);
    if (dmptmd) tnet::DMPTMD(" ", "NODES, CONDUCTORS", 1, " ");
  }
  tnet::results::TmdThermalModelDataFile::tmdcloseall();
  return 0;
}
