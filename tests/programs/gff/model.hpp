#pragma once

#include "mdbwriter/model.hpp"

namespace tnet::test {

// GFFMOD, the model of the GFF file tests (its main model is named MAIN).
//
// Submodels, depth-first: 1 MAIN (level 0), 2 A (1), 3 A1 (2), 4 B (1).
// Thermal nodes (internal number: submodel, user number, status, label, T):
//   1 MAIN 1 D "ABCDEFGHIJKLMNOPQRSTUVWX" (24 characters) 20
//   2 MAIN 2 B (blank label) -270
//   3 MAIN 3 X "x node" 30
//   4 A 10  D "a ten" 40         5 A 11  D "a eleven" 41
//   6 A1 20 C "merged" (merged into A 10)
//   7 B 30  D "b thirty" 60      8 B 31  D "b thirty-one" 61
// Fluid nodes (fluid number: MAIN user number, status, label):
//   1 MAIN 7 K "inlet" (T 15, P 1e5, WATER)   2 MAIN 8 H "tank" (T 16, P 2e5, WATER)
// Conductors of MAIN (index: nodes, value, status):
//   GL 1: 1-2 0.5;  GL 2: 1-2 0.25 switched off (I);  GL 3: 1-7 0.7 (fluid);
//   GL 4: 2-3 undefined;  GL 5: MAIN 3 - A 10 0.3 (inter-model, held by MAIN)
//   GR 1: 1-2 1.0E-3
//   GF 1: 1 -> 3 0.1;  GF 2: 3 -> 1 0.2;  GF 3: 7 -> 1 0.8 (fluid to thermal);
//   GF 4: 1 -> 8 0.9 (thermal to fluid)
//   links: 1: 7 -> 8 flow 0.5, GP 2;  2: 8 -> 7 flow 0.25, GP 3, switched off
// A: GV 1: 10-11 0.12 (and the GR pair 10-11, value 0, that a GV brings)
// B: GV 2: 30-31 0.13 (and the GR pair 30-31, value 0)
// User constants:
//   MAIN integer N 7, UNDEFI undefined; real K 1.5, U undefined, Z 0.0;
//        character E "", S "  padded text  "
//   B    integer M -3; character T "b text"  (no real constants)
// User defined entities (the program sets them): real HEATFLUX, integer
// ICOUNT, character NOTE.
void describe_gff(mdb::Model& m);
void write_gff();

}  // namespace tnet::test
