// modelgen: writes the deliverables' model data files and the tables of their
// generated routines, after checking the model.
//
//   modelgen [--mdb DIR] [--sources ROOT] NAME...
//
// NAME is ashvel, brimot, cordane, dulmar or all. --mdb writes DIR/<NAME>.MDB
// (upper case), --sources the tables under ROOT/models/<name>/. The checks
// run in every case; a model that fails one is reported and nothing of it is
// written (exit status 1).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "modelgen/checks.hpp"
#include "modelgen/deliverable.hpp"
#include "modelgen/model_file.hpp"
#include "modelgen/sources.hpp"

namespace fs = std::filesystem;
using namespace tnet::modelgen;

namespace {

int usage() {
  std::cerr
      << "usage: modelgen [--mdb DIR] [--sources ROOT] NAME...   (NAME: ashvel, brimot, cordane, dulmar, all)\n";
  return 2;
}

bool run(const Description& d, const std::string& mdb_dir, const std::string& source_root) {
  const Deliverable m = generate(d);
  const auto file = model_file(m);
  const CheckReport r = check(m, file->flags());
  std::printf(
      "%-8s nodes %d, GL %zu, GR %zu, loaded %zu; slowest mode 1/lambda = %.1f s (bounds %.4f .. %.4f, %d iterations); radiation between diffusion nodes up to %.3f of a node's conductance; orbit-mean T of loaded external nodes alone %.1f .. %.1f C (%d outside -60 .. +60)\n",
      d.name.c_str(), m.n(), m.gl.size(), m.gr.size(), m.loaded.size(), r.slow.upper, r.slow.lower,
      r.slow.upper, r.slow.iterations, r.largest_radiation_share, r.alone_T_min - kTabs,
      r.alone_T_max - kTabs, r.alone_outside);
  for (const std::string& f : r.failures) std::printf("  FAILED: %s\n", f.c_str());
  if (!r.ok()) return false;
  if (!mdb_dir.empty()) {
    fs::create_directories(mdb_dir);
    file->write(fs::path(mdb_dir) / (d.name + ".MDB"));
  }
  if (!source_root.empty())
    for (const SourceFile& s : table_sources(m)) {
      const fs::path p = fs::path(source_root) / s.path;
      fs::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary) << s.text;
    }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mdb_dir, source_root;
  std::vector<const Description*> chosen;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      if ((a == "--mdb" || a == "--sources") && i + 1 < argc) {
        (a == "--mdb" ? mdb_dir : source_root) = argv[++i];
      } else if (a == "all") {
        for (const Description& d : deliverables()) chosen.push_back(&d);
      } else if (!a.empty() && a[0] != '-') {
        chosen.push_back(&deliverable(a));
      } else {
        return usage();
      }
    }
    if (chosen.empty()) return usage();
    bool ok = true;
    for (const Description* d : chosen) ok = run(*d, mdb_dir, source_root) && ok;
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "modelgen: " << e.what() << "\n";
    return 1;
  }
}
