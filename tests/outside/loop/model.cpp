// A cold plate cooled by a water pipe: the baseplate (node 1, 20000 J/K)
// and the board (node 10, 500 J/K, 40 W) joined by GL 0.5 W/K; water at
// 0.05 kg/s from the inlet 101 (held at 20 C) through the pipe 102 .. 105,
// each pipe node joined to the baseplate by GL 0.25 W/K, to the outlet
// 106 (held at its pressure). FLTNTS from 0 to 8000 s.
#include "model.hpp"

namespace loop {

namespace {

tnet::mdb::FluidNode pipe(char status, double mass_source = 0.0) {
  tnet::mdb::FluidNode n;
  n.fluid = "WATER";
  n.FST = "P&T";
  n.T = 20.0;
  n.FD = 0.02;
  n.FL = 0.5;
  n.FLA = 3.1415927 * n.FD * n.FD / 4.0;
  n.VOL = n.FLA * n.FL;
  n.FM = mass_source;
  n.status = status;
  return n;
}

}  // namespace

void describe(tnet::mdb::Model& m) {
  tnet::mdb::Submodel& top = m.main();
  top.node(1, {.T = 20.0, .C = 20000.0, .label = "baseplate"});
  top.node(10, {.T = 20.0, .C = 500.0, .QI = 40.0, .label = "board"});
  top.gl(10, 1, 0.5);
  top.fnode(101, pipe('K', 0.05));
  for (int n = 102; n <= 105; ++n) top.fnode(n, pipe('F'));
  top.fnode(106, pipe('J'));
  for (int n = 101; n <= 105; ++n) top.link(n, n + 1).gp = 1.0e-2;
  for (int n = 102; n <= 105; ++n) top.gl(1, n, 0.25);
  m.cc("NLOOP", 100);
  m.cc("RELXCA", 1e-3);
  m.cc("FRLXCA", 1e-6);
  m.cc("RELXMA", 1e-8);
  m.cc("DTIMEI", 600);
  m.cc("TIMEO", 0);
  m.cc("TIMEND", 8000);
  m.cc("OUTINT", 4000);
  m.cc("DAMPT", 1);
  m.cc("DAMPM", 1);
  m.cc("MINFLO", 1e-9);
  m.cc("MINDP", 1e-6);
  m.cc("TABS", 273.15);
  m.cc("PABS", 101325);
  m.cc("STEFAN", 5.67e-8);
  m.cc("GRAVX", 0);
  m.cc("GRAVY", 0);
  m.cc("GRAVZ", 0);
  m.cc("WIDTH", 132);
}

}  // namespace loop
