/*
 * Turns a test Network into a one-submodel model named MAIN, runs it through load_sequences, then
 * writes into the store the letters, values and listing of a started run. undefined_controls
 * resets the real and integer control arrays and then sets the constants that solver tests read.
 */
#include "network.hpp"

#include <gtest/gtest.h>

#include "diagnostics/undefined.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/seq_walk.hpp"
#include "support/tree_fixture.hpp"

namespace tnet::test {

// Conductor k of each list gets value index k+1 in GLIN, GRAD or GFLO, so list order fixes
// conductor numbers.
void load_network(const Network& net) {
  ModelData model;
  SubmodelData m;
  m.name = "MAIN";
  m.nodes = net.nodes;
  for (const Conductor& c : net.gl) m.gl.push_back({c.a, c.b});
  for (const Conductor& c : net.gr) m.gr.push_back({c.a, c.b});
  for (const Conductor& c : net.gf) m.gf.push_back({c.a, c.b});
  model.subs = {m};
  model.list35 = net.list35;
  model.dystor = net.dystor;
  const LoadOutcome r = load_sequences(model);
  // On a load error this returns from load_network only; the stage names where the load failed.
  ASSERT_EQ(r.ierr, 0) << r.stage;
  ModelStore& s = store();
  s.MDIR(1, 1) = 0;  // the main model alone: level 0, a subtree of itself
  s.MDIR(2, 1) = 1;
  s.STATM(1) = 'A';
  for (long long i = 1; i <= s.FLAGS(1); ++i) {
    // Nodes the load marked 'C' keep that letter.
    if (s.STATUS(i) != 'C') s.STATUS(i) = 'D';
    // Relies on FLAGS(1) not exceeding the length of net.nodes.
    s.NUMBR(i) = net.nodes[static_cast<std::size_t>(i - 1)];
  }
  for (std::size_t k = 0; k < net.gl.size(); ++k) {
    s.GLIN(static_cast<long long>(k + 1)) = net.gl[k].value;
    s.GLST(static_cast<long long>(k + 1)) = 'A';
  }
  for (std::size_t k = 0; k < net.gr.size(); ++k) {
    s.GRAD(static_cast<long long>(k + 1)) = net.gr[k].value;
    s.GRST(static_cast<long long>(k + 1)) = 'A';
  }
  for (std::size_t k = 0; k < net.gf.size(); ++k) {
    s.GFLO(static_cast<long long>(k + 1)) = net.gf[k].value;
    s.GFST(static_cast<long long>(k + 1)) = 'A';
  }
  s.FLAGS(29) = 1;
  s.FLAGS(36) = 1;
  cc::STEFAN() = 5.67e-8;
  // Callers needing absolute temperatures set TABS after this call.
  cc::TABS() = 0.0;
  start_listing();
}

void undefined_controls() {
  ModelStore& s = store();
  for (long long i = 1; i <= s.GLOR.size(); ++i) SETUND(s.GLOR(i));
  for (long long i = 1; i <= s.GLOI.size(); ++i) s.GLOI(i) = SKUNDF();
  cc::STEFAN() = 5.67e-8;
  cc::TABS() = 273.15;
  cc::DAMPT() = 1.0;
  cc::ARITH() = 0.0;
  cc::METHOD() = 0;
  cc::TRACE() = 0;
  cc::MLEVEL() = 0;
  cc::MSHORT() = 0;
  cc::WIDTH() = 80;
  cc::LENGTH() = 60;
  cc::STEPCT() = 0;
  cc::PRGFBK() = 0;
  cc::LOOPCT() = 0;
  cc::MODEL() = 1;
  cc::OUTIME() = "ALL";
  cc::SOLVER() = "";
  cc::MODULE() = "";
}

}  // namespace tnet::test
