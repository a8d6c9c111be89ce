// PARMOD, the model of the parameter-case tests: written with the model-data
// writer and loaded in-process, as its program would load it. Header only, so
// that the tests and the fuzz target take it without the test library; a
// target that uses it links tnet_mdbwriter.
//
// Submodels (depth-first): 1 PARMOD (main), 2 SUB (child of PARMOD), 3 A
// (child of SUB; named like the entity code A), 4 EMPTY (child of PARMOD;
// no nodes, conductors, constants or arrays).
//
// Thermal nodes (internal number: submodel, user number, label, values):
//    1  PARMOD 1  "inner panel"      D  T 20   C 100  QI 5
//    2  PARMOD 2  "outer panel"      D  T 30   C 50   QI undefined
//    3  PARMOD 3  "radiator panels"  D  T 40   C 25   QI 7, FX undefined
//    4  PARMOD 4  "strut"            D  T 10   C 10   QI undefined
//    5  PARMOD 5  "space sink"       B  T -270
//    6  PARMOD 6  "merged strut"     C  (merged into PARMOD 4; no conductors)
//    7  SUB 1     "sub plate one"    D  T 50   C 5
//    8  SUB 11    "sub plate two"    D  T 60   C 5
//    9  SUB 12    "sub plate three"  D  T 70   C 5
// Fluid nodes (internal number, fluid number: submodel, user number, label,
// status; all WATER at P 1e5):
//   10  1  PARMOD 7   "loop inlet"   F  T 15  FRG "ABC" FST "LIQ"
//   11  2  PARMOD 8   "loop pipe"    J  T 16  FX undefined
//   12  3  PARMOD 9   "loop outlet"  U  T 17
//   13  4  A 31       "branch in"    F  T 18
//   14  5  A 32       "branch out"   F  T 19
// Every other node value is 0. A has fluid nodes only.
//
// Conductors (index: nodes as submodel user numbers, value, letter):
//   GL 1 PARMOD 1-2 0.5;  2 PARMOD 1-2 0.25 (two GL between the same nodes);
//      3 PARMOD 2-3 1.0;  4 PARMOD 3 - PARMOD fluid 8 2.0;
//      5 PARMOD 3 - SUB 11 0.6 (between submodels, held by PARMOD);
//      6 SUB 1-11 1.1, switched off (I);  7 SUB 11-12 1.5
//   GR 1 PARMOD 1-5 0.01;  2 PARMOD 3-5 0.02;  3 PARMOD 5 - SUB 12 0.03
//      (between submodels); 4-6 SUB 1-11, 1-12, 11-12, value 0: the pairs
//      that the GV conductors of SUB bring into its GR list
//   GF (first node -> second node, the node it acts on)
//      1 PARMOD 1->2 0.1;  2 PARMOD 2->1 0.2;  3 PARMOD 4->3 0.3;
//      4 PARMOD fluid 9 -> 4 0.4;  5 PARMOD 4 -> SUB 1 0.7 (between
//      submodels);  6 SUB 11<->12 0.9 (two-way);  7 SUB 12 -> PARMOD 2 0.8
//      (between submodels, held by SUB)
//   GV 1 SUB 1-11 0.11;  2 SUB 1-12 0.12;  3 SUB 11-12 0.13;  4 SUB 11-12 0.14
//   M (mass flow links, GP beside each; FNPAIR in fluid numbers)
//      1 PARMOD 7->8 0.01, GP 10;  2 PARMOD 8->9 0.02, GP 20;
//      3 PARMOD 9 -> A 31 0.03, GP 30 (between submodels, held by PARMOD);
//      4 A 31->32 0.04, GP 40
//
// User constants (names ascending within each kind, as the loader keeps them):
//   PARMOD real    K 1.5, TIMEND 100 (named like the control constant),
//                  UNDEFR undefined
//          integer N 7, UNDEFI 2147483647 (undefined)
//          char    COLOUR "green", HOTSET "#1-3", LONGSET (300 characters:
//                  "#1" and ",1" 149 times), PANELS "panel", RADIATOR "#4,5"
//                  (RADIATOR is also an alias)
//   SUB    real    K 2.5;  char SUBSET "#11-12"
//   A      none
// Aliases: PARMOD GHOST -> 99 (no such node), INLET -> 7 (fluid), PANEL -> 1,
//   RADIATOR -> 3;  SUB EDGE -> 11.
// Arrays (number: submodel, name, kind, extents, values in storage order):
//   1 PARMOD IVEC  integer (3)     10, 20, 30
//   2 PARMOD VEC   real (4)        1, 2, 3, 4
//   3 PARMOD MAT   real (3, 2)     11, 21, 31, 12, 22, 32
//   4 PARMOD NAMES char (4)        "abc", 60 x "m", 70 x "c", "xy": the third
//                                  text runs from column 66 of the first ARRC
//                                  record to column 2 of the second
//   5 PARMOD CPTAB table           x 0, 100; y 900, 1000
//   6 SUB    SVEC  real (2)        5, 6
// Control constants: WIDTH 132, LENGTH 60, MLEVEL 0, MSHORT 0, TRACE 0,
//   PRGFBK 0, TIMEND 3600, OUTINT 100; NODES: PARMOD 9, SUB 3 (NODESM 1), A
//   and EMPTY undefined; the rest undefined.
// User defined entities (SPRSIZ 2, 3, 1, 1, 2): real HEATFLUX (code 101)
//   and TMAX (102), integer ICOUNT (201), character NOTE (301). Values set
//   after loading: HEATFLUX of thermal node i = 10 i (node 2 undefined), of
//   fluid node k = 20 k (fluid node 2 undefined); TMAX 100 + i and 200 + k;
//   ICOUNT i and k; NOTE blank.
#pragma once

#include <string>

#include "mdbwriter/model.hpp"
#include "startup/loader/loader.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/text.hpp"
#include "support/program_flags.hpp"
#include "support/user_entities.hpp"

namespace tnet::test {

namespace parmod {
inline constexpr const char* kName = "PARMOD";
inline constexpr int kMain = 1, kSub = 2, kA = 3, kEmpty = 4;
inline constexpr int kThermal = 9, kFluid = 5;
// Internal numbers of the nodes named in the tests.
inline constexpr int kMerged = 6;  // PARMOD 6, status C
inline constexpr int kSub1 = 7, kSub11 = 8, kSub12 = 9;
inline constexpr int kInlet = 10, kPipe = 11, kOutlet = 12;  // PARMOD 7, 8, 9
inline constexpr int kBranchIn = 13, kBranchOut = 14;        // A 31, 32
// The text of LONGSET.
inline std::string long_set() {
  std::string t = "#1";
  for (int k = 0; k < 149; ++k) t += ",1";
  return t;
}
}  // namespace parmod

inline void describe_param_model(mdb::Model& m) {
  m.dystor_base = 2000;
  mdb::Submodel& top = m.main();
  mdb::Submodel& sub = top.add_submodel("SUB");
  mdb::Submodel& a = sub.add_submodel("A");
  top.add_submodel("EMPTY");
  const double u = mdb::undefined();

  top.node(1, {.T = 20, .C = 100, .QI = 5, .label = "inner panel"});
  top.node(2, {.T = 30, .C = 50, .QI = u, .label = "outer panel"});
  top.node(3, {.T = 40, .C = 25, .QI = 7, .FX = u, .label = "radiator panels"});
  top.node(4, {.T = 10, .C = 10, .QI = u, .label = "strut"});
  top.node(5, {.T = -270, .label = "space sink", .type = 'B'});
  top.node(6, {.T = 10, .label = "merged strut"});
  top.fnode(7, {.P = 1e5, .T = 15, .fluid = "WATER", .label = "loop inlet", .FRG = "ABC", .FST = "LIQ"});
  top.fnode(8, {.P = 1e5, .T = 16, .FX = u, .fluid = "WATER", .label = "loop pipe", .status = 'J'});
  top.fnode(9, {.P = 1e5, .T = 17, .fluid = "WATER", .label = "loop outlet", .status = 'U'});
  m.merge({top, 4}, {{top, 6}});

  top.gl(1, 2, 0.5);
  top.gl(1, 2, 0.25);
  top.gl(2, 3, 1.0);
  top.gl(3, 8, 2.0);
  top.gl({top, 3}, {sub, 11}, 0.6);
  top.gr(1, 5, 0.01);
  top.gr(3, 5, 0.02);
  top.gr({top, 5}, {sub, 12}, 0.03);
  top.gf(1, 2, 0.1);
  top.gf(2, 1, 0.2);
  top.gf(4, 3, 0.3);
  top.gf(9, 4, 0.4);
  top.gf({top, 4}, {sub, 1}, 0.7);
  top.link(7, 8, 0.01).gp = 10;
  top.link(8, 9, 0.02).gp = 20;
  top.link({top, 9}, {a, 31}, 0.03).gp = 30;

  top.real_const("K", 1.5);
  top.real_const("TIMEND", 100);
  top.real_const("UNDEFR", u);
  top.int_const("N", 7);
  top.int_const("UNDEFI", mdb::kUndefinedInt);
  top.char_const("COLOUR", "green");
  top.char_const("HOTSET", "#1-3");
  top.char_const("LONGSET", parmod::long_set());
  top.char_const("PANELS", "panel");
  top.char_const("RADIATOR", "#4,5");
  top.alias("GHOST", 99);
  top.alias("INLET", 7);
  top.alias("PANEL", 1);
  top.alias("RADIATOR", 3);
  top.int_array("IVEC", {3}, {10, 20, 30});
  top.real_array("VEC", {4}, {1, 2, 3, 4});
  top.real_array("MAT", {3, 2}, {11, 21, 31, 12, 22, 32});
  top.char_array("NAMES", {4}, {"abc", std::string(60, 'm'), std::string(70, 'c'), "xy"});
  top.table1("CPTAB", {0, 100}, {900, 1000}, {"temperature"});

  sub.node(1, {.T = 50, .C = 5, .label = "sub plate one"});
  sub.node(11, {.T = 60, .C = 5, .label = "sub plate two"});
  sub.node(12, {.T = 70, .C = 5, .label = "sub plate three"});
  sub.gl(1, 11, 1.1).status = 'I';
  sub.gl(11, 12, 1.5);
  sub.gf2(11, 12, 0.9);
  sub.gf({sub, 12}, {top, 2}, 0.8);
  sub.gv(1, 11, 0.11);
  sub.gv(1, 12, 0.12);
  sub.gv(11, 12, 0.13);
  sub.gv(11, 12, 0.14);
  sub.real_const("K", 2.5);
  sub.char_const("SUBSET", "#11-12");
  sub.alias("EDGE", 11);
  sub.real_array("SVEC", {2}, {5, 6});
  sub.cc("NODES", 3);
  sub.cc("NODESM", 1);

  a.fnode(31, {.P = 1e5, .T = 18, .fluid = "WATER", .label = "branch in"});
  a.fnode(32, {.P = 1e5, .T = 19, .fluid = "WATER", .label = "branch out"});
  a.link(31, 32, 0.04).gp = 40;

  m.cc("NODES", 9);
  m.cc("WIDTH", 132);
  m.cc("LENGTH", 60);
  m.cc("MLEVEL", 0);
  m.cc("MSHORT", 0);
  m.cc("TRACE", 0);
  m.cc("PRGFBK", 0);
  m.cc("TIMEND", 3600);
  m.cc("OUTINT", 100);
}

// Writes PARMOD.MDB in the working directory and loads it as its program
// would (FLAGS from the description, the user defined entities of the
// header comment), then sets the entity values, MODEL = 1 and the listing
// state of a started run. Returns SCOMLD's status (0 when loaded).
inline int load_param_model() {
  mdb::Model m(parmod::kName);
  describe_param_model(m);
  m.write(std::string(parmod::kName) + ".MDB");
  set_flags(m.flags());
  set_user_entities({.real = {"HEATFLUX", "TMAX"}, .integer = {"ICOUNT"}, .text = {"NOTE"}});
  ModelStore& s = store();
  s.allocate();
  s.JOBINF.model = parmod::kName;
  s.JOBINF.date = "01-JAN-2000 00:00";
  s.JOBINF.time = "12:00:00";
  int ierr = -1;
  SCOMLD(10, ierr);
  if (ierr != 0) return ierr;

  const int nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  for (int i = 1; i <= nnt; ++i) {
    s.SPRNR(i) = 10.0 * i;
    s.SPRNR(nnt + i) = 100.0 + i;
    s.SPRNI(i) = i;
  }
  for (int k = 1; k <= nnf; ++k) {
    s.FSPRNR(k) = 20.0 * k;
    s.FSPRNR(nnf + k) = 200.0 + k;
    s.FSPRNI(k) = k;
  }
  s.SPRNR(2) = mdb::undefined();
  s.FSPRNR(2) = mdb::undefined();

  cc::MODEL() = 1;
  s.PRTINF(1) = cc::LENGTH();
  s.PRTINF(2) = 0;
  s.PRTINF(3) = 6;
  s.PRTINF(4) = 1;
  return 0;
}

}  // namespace tnet::test
