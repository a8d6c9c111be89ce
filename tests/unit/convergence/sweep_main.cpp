// convergence_sweep: the convergence check of test_convergence over more
// models. Each model is run under every transient solver at its three
// settings and compared with the reference; one line per run on standard
// output:
//   <model> <solver> <setting index 0..2> <setting> <error in K | inf> <its time> <its node>
//   [<FATAL text>]
// The models are the test's table (--table, or only those named by
// --models A,B,...) or the models generated from the seeds FROM to TO
// (--seeds FROM TO). scripts/convergence_sweep.py runs it in parallel and
// sums up. --describe SEED prints the model of a seed, --list the names of
// the table's models. A last --row NAME runs that solver row alone.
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
  std::fprintf(
      stderr,
      "usage: convergence_sweep (--table [--models A,B,...] | --seeds FROM TO) [--row NAME] | --describe SEED | "
      "--list\n");
  return 2;
}

// The model in words, for a row worth a closer look.
void describe(const Model& m) {
  std::printf("%s: to %g s, OUTINT %g, DTIMEI %s\n", m.name.c_str(), m.end, m.outint,
              setting_text(m.dtimei).c_str());
  for (std::size_t i = 0; i < m.nodes.size(); ++i) {
    const Node& n = m.nodes[i];
    std::printf("  node %zu: C %g, from %g C, load %g W%s\n", i + 1, n.cap, n.t0, n.q,
                n.boundary ? ", boundary" : "");
  }
  for (std::size_t k = 0; k < m.links.size(); ++k) {
    const Link& l = m.links[k];
    std::printf("  link %zu: %s %d-%d %g\n", k + 1, l.radiative ? "GR" : "GL", l.a + 1, l.b + 1, l.g);
  }
  for (const CapLaw& c : m.cap_laws)
    std::printf("  capacitance of node %d: %s %g / %g over %g-%g C\n", c.node + 1,
                c.kind == CapLaw::Kind::Ramp ? "ramp" : "band", c.c1, c.c2, c.t1, c.t2);
  for (const CapStep& c : m.cap_steps)
    std::printf("  capacitance of node %d x %g after %g s\n", c.node + 1, c.factor, c.time);
  for (const CondLaw& c : m.cond_laws)
    std::printf("  link %d following node %d: %g at %g C, %g at %g C\n", c.link + 1, c.node + 1, c.g1, c.t1,
                c.g2, c.t2);
  for (const Switch& w : m.switches)
    std::printf("  link %d switched %s over %g-%g s\n", w.link + 1,
                w.by_letter ? "off by its letter" : "by value", w.from, w.to);
  for (const LoadStep& l : m.load_steps)
    std::printf("  load of node %d %g W after %g s\n", l.node + 1, l.q, l.time);
  for (const Hold& h : m.holds)
    std::printf("  node %d held at %g C until %g s\n", h.node + 1, h.temp, h.until);
  for (const Periodic& p : m.periodic)
    std::printf("  node %d: %s load of %g W every %g s\n", p.node + 1,
                p.kind == Periodic::Kind::Triangle ? "triangle"
                : p.kind == Periodic::Kind::Orbit  ? "orbit"
                                                   : "orbit (stepped into eclipse)",
                p.peak, p.period);
}

void sweep(const Model& m, const std::string& only) {
  std::vector<std::vector<double>> ref;
  try {
    ref = reference(m);
  } catch (const std::exception& e) {
    std::printf("%s reference - - inf 0 0 %s\n", m.name.c_str(), e.what());
    return;
  }
  for (const SolverRow& row : solver_rows())
    for (int k = 0; k < 3 && applies(m, row) && (only.empty() || only == row.name); ++k) {
      const double setting = row.settings[static_cast<std::size_t>(k)];
      const Outcome out = run(m, row, setting);
      Where at;
      const double e = error(m, out, ref, &at);
      std::printf("%s %s %d %s %.6g %g %d%s%s\n", m.name.c_str(), row.name.c_str(), k,
                  setting_text(setting).c_str(), e, at.time, at.node, out.fatal.empty() ? "" : " ",
                  out.fatal.c_str());
      std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string only;
  if (args.size() >= 2 && args[args.size() - 2] == "--row") {
    only = args.back();
    args.resize(args.size() - 2);
  }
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
  } else if (args.size() == 1 && args[0] == "--list") {
    for (const Model& m : table()) std::printf("%s\n", m.name.c_str());
    return 0;
  } else if (args.size() == 2 && args[0] == "--describe") {
    describe(generated(std::strtoull(args[1].c_str(), nullptr, 10)));
    return 0;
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
    sweep(m, only);
  }
  return 0;
}
