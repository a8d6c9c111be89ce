// A model of a main model and nested submodels with labels and aliases, for
// the tests of node selection and of the routines built on it.
//
//   1 MAIN  (level 0) thermal users 1-10       internal 1-10
//   2 PANEL (1)       thermal 1-5, fluid 51-52 internal 11-15, fluid 28-29
//   3 A     (2)       thermal 1-3              internal 16-18
//   4 B     (3)       thermal 1-4              internal 19-22
//   5 RAD   (1)       thermal 1-2              internal 23-24
//   6 A     (2)       thermal 1-2              internal 25-26
//   7 A     (1)       thermal 1                internal 27
//
// Labels: MAIN 1 "PANEL1", 2 "SPAN", 3 "PAN   X", the rest "NODE"; fluid
// node 28 "PANFLUID". Aliases: MAIN COLD = 7, HOT = 3; PANEL EDGE = 5.
#pragma once

#include <string>
#include <vector>

#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/tree_fixture.hpp"

namespace tnet::test {

inline void build_selection_model() {
  build_tree({
      {"MAIN", 0, 10, 0, {}, 1, 1},
      {"PANEL", 1, 5, 2, {}, 1, 51},
      {"A", 2, 3, 0, {}, 1, 1},
      {"B", 3, 4, 0, {}, 1, 1},
      {"RAD", 1, 2, 0, {}, 1, 1},
      {"A", 2, 2, 0, {}, 1, 1},
      {"A", 1, 1, 0, {}, 1, 1},
  });
  ModelStore& s = store();
  for (int n = 1; n <= s.FLAGS(flag::kThermalNodes); ++n) s.LABEL(n) = "NODE";
  s.LABEL(1) = "PANEL1";
  s.LABEL(2) = "SPAN";
  s.LABEL(3) = "PAN   X";
  s.FLABEL(1) = "PANFLUID";
  s.FLABEL(2) = "PIPE";
  s.STATUS.fill('D');
  s.STAT2.fill('D');
  s.FLSTT.fill('F');
  s.ALINAM.allocate(3);
  s.ALIVAL.allocate(3);
  s.ALINAM(1) = "COLD";
  s.ALIVAL(1) = 7;
  s.ALINAM(2) = "HOT";
  s.ALIVAL(2) = 3;
  s.ALINAM(3) = "EDGE";
  s.ALIVAL(3) = 5;
  s.MDIR(mdir::kAliases, 1) = 0;
  s.MDIR(mdir::kAliases, 2) = 2;
  for (int m = 3; m <= 8; ++m) s.MDIR(mdir::kAliases, m) = 3;
}

}  // namespace tnet::test
