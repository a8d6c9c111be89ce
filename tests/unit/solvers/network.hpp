// Small thermal networks for the solver tests: nodes and conductors given by
// user numbers, loaded through the sequence builders as the loader does, with
// every letter active, every node a diffusion node and the listing of a
// started run.
#pragma once

#include <vector>

namespace tnet::test {

struct Conductor {
  int a = 0, b = 0;  // user numbers; for GF, b < 0 marks the one-way end as the builders expect
  double value = 0.0;
};

struct Network {
  std::vector<int> nodes;  // user numbers of the main model, ascending
  std::vector<Conductor> gl, gr, gf;
  std::vector<int> list35;  // merged nodes (empty: none)
  int dystor = 100000;      // work space; -1: what the load needs
};

// Loads the network (FLAGS, store, sequences), sets STATUS "D", the letters
// "A", the conductor values, STEFAN, TABS 0, and starts the listing. Node k
// of the list has internal number k.
void load_network(const Network& net);

// The control constants a solver reads, all undefined, then the ones every
// test wants: STEFAN 5.67E-8, TABS 273.15, DAMPT 1, ARITH 0, METHOD 0,
// OUTIME "ALL", SOLVER blank.
void undefined_controls();

}  // namespace tnet::test
