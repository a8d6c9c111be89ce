// ORBIT: a small transient model run the way the cyclic deliverables run:
// two diffusion nodes under a periodic load, one radiating to a boundary
// node; a kind-6 event array adds an output time inside the final period.
#include "orbit/model.hpp"

namespace tnet::test {

void describe_orbit(mdb::Model& m) {
  mdb::Submodel& top = m.main();
  top.node(1, {.T = 20.0, .C = 60.0, .label = "panel"});
  top.node(2, {.T = 10.0, .C = 30.0, .label = "box"});
  top.node(3, {.T = -100.0, .label = "space", .type = 'B'});
  top.gl(1, 2, 1.0);
  top.gl(1, 3, 2.0);
  top.gr(2, 3, 0.01);
  top.event_array("EXTRA", 6, {25.0});
  m.cc("WIDTH", 132);
  m.cc("LENGTH", 1000);
  m.cc("MLEVEL", 0);
  m.cc("MSHORT", 0);
  m.cc("TRACE", 0);
  m.cc("PRGFBK", 0);
  m.cc("STEFAN", 5.67e-8);
  m.cc("TABS", 273.15);
  m.cc("DAMPT", 1.0);
  m.cc("ARITH", 0.0);
  m.cc("METHOD", 0);
  m.cc("STEPCT", 0);
}

void write_orbit() {
  mdb::Model m("ORBIT");
  describe_orbit(m);
  m.write("ORBIT.MDB");
}

}  // namespace tnet::test
