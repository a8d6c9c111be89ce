// convergence_sweep: the convergence check of test_convergence over more
// models. Each model is run under every transient solver at its three
// settings and compared with the reference; one line per run on standard
// output:
//   <model> <solver> <setting index 0..2> <setting> <error in K | inf> [<FATAL text>]
// The models are the test's table (--table, or only those named by
// --models A,B,...) or the models generated from the seeds FROM to TO
// (--seeds FROM TO). scripts/convergence_sweep.py runs it in parallel and
// sums up.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "models.hpp"
#include "reference.hpp"
#include "solver_runs.hpp"
#include "support/harness.hpp"

namespace {

using namespace tnet::test::convergence;

int usage() {
  std::fprintf(stderr, "usage: convergence_sweep --table [--models A,B,...] | --seeds FROM TO\n");
  return 2;
}

void sweep(const Model& m) {
  std::vector<std::vector<double>> ref;
  try {
    ref = reference(m);
  } catch (const std::exception& e) {
    std::printf("%s reference - - inf %s\n", m.name.c_str(), e.what());
    return;
  }
  for (const SolverRow& row : solver_rows())
    for (int k = 0; k < 3 && applies(m, row); ++k) {
      const double setting = row.settings[static_cast<std::size_t>(k)];
      const Outcome out = run(m, row, setting);
      const double e = error(m, out, ref);
      std::printf("%s %s %d %s %.6g%s%s\n", m.name.c_str(), row.name.c_str(), k,
                  setting_text(setting).c_str(), e, out.fatal.empty() ? "" : " ", out.fatal.c_str());
      std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<Model> models;
  if (!args.empty() && args[0] == "--table") {
    std::vector<std::string> names;
    if (args.size() == 3 && args[1] == "--models") {
      std::stringstream list(args[2]);
      for (std::string name; std::getline(list, name, ',');) names.push_back(name);
    } else if (args.size() != 1) {
      return usage();
    }
    for (const Model& m : table())
      if (names.empty() || std::find(names.begin(), names.end(), m.name) != names.end()) models.push_back(m);
  } else if (args.size() == 3 && args[0] == "--seeds") {
    const std::uint64_t from = std::strtoull(args[1].c_str(), nullptr, 10);
    const std::uint64_t to = std::strtoull(args[2].c_str(), nullptr, 10);
    for (std::uint64_t s = from; s <= to; ++s) models.push_back(generated(s));
  } else {
    return usage();
  }
  // The solvers' listing goes to a temporary file (one per model), their
  // files to a temporary folder.
  const tnet::test::TempDir dir;
  for (const Model& m : models) {
    const tnet::test::ListingCapture listing;
    sweep(m);
  }
  return 0;
}
