#pragma once

#include "mdbwriter/model.hpp"

namespace tnet::test {

// ORBITER1X, the model of the parameter-case tests (stem ORBITER1: its files
// are ORBITER1.MDB, ORBITER1.PAR and the cases' ORBITER1_PAR...).
//
// Submodels, depth-first: 1 ORBITER1X (level 0), 2 PANEL (1).
// Thermal nodes (internal number: submodel, user number, type, T, C, EPS):
//   1 ORBITER1X 1 D 20 50 0.8      2 ORBITER1X 2 D 10 40 0.8
//   3 ORBITER1X 3 D 0 30 0.8       4 ORBITER1X 12 D 15 20 0.5 ("heater")
//   5 PANEL 5 D 0 10 0.9           6 PANEL 6 D -20 10 0.9
//   7 PANEL 7 B -50 0 0.9 ("space")
// Conductors (index: nodes, value):
//   GL 1: 1-2 2.0;  GL 2: 2-3 1.0;  GL 3: 3-12 0.5 (ORBITER1X);
//   GL 4: PANEL 5-6 1.0
//   GR 1: PANEL 5-7 0.5;  GR 2: PANEL 5 - ORBITER1X 1 0.1 (inter-model,
//   held by PANEL)
//   GV 1: 1-2 0.25 (ORBITER1X, with its GR pair of value 0)
// User constants: ORBITER1X real POWER 10, character HOTSET "#1-3";
//   PANEL real EFF 0.9.
// Arrays: ORBITER1X real HTR(4) = 1, 2, 3, 4.
// Control constants: TIMEO 0, TIMEND 20, OUTINT 10, DTIMEI 5 (a transient
// of four steps with outputs at 0, 10 and 20).
void describe_orbiter(mdb::Model& m);
void write_orbiter();

}  // namespace tnet::test
