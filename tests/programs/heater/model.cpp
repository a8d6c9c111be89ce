// A plate of 1000 J/K joined by one GL conductor to a sink held at 20 C; a
// heater of POWER watts on the plate from TSWITCH seconds on.
#include "model.hpp"

namespace heater {

void describe(tnet::mdb::Model& m) {
  tnet::mdb::Submodel& top = m.main();
  top.node(1, {.T = 20.0, .C = 1000.0, .label = "plate"});
  top.node(2, {.T = 20.0, .label = "sink", .type = 'B'});
  top.gl(1, 2, 1.0);                 // INITIAL sets it to G
  top.real_const("G", 2.0);          // W/K
  top.real_const("POWER", 50.0);     // W
  top.real_const("TSWITCH", 300.0);  // s
  // What SLCRNC reads (ARITH 0: no node is taken as quasi-steady), steps
  // of 10 s at most, an output every 100 s.
  m.cc("NLOOP", 100);
  m.cc("RELXCA", 1e-6);
  m.cc("DTIMEI", 10);
  m.cc("DTMAX", 10);
  m.cc("ARITH", 0);
  m.cc("METHOD", 0);
  m.cc("DAMPT", 1);
  m.cc("TABS", 273.15);
  m.cc("STEFAN", 5.67e-8);
  m.cc("TIMEND", 1500);
  m.cc("OUTINT", 100);
  m.cc("WIDTH", 132);
}

}  // namespace heater
