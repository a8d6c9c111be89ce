/*
 * Builds the ORBITER1X description: a main model and its submodel PANEL, with nodes, GL, GV and GR
 * conductors, user constants, the array HTR and control constants. write_orbiter writes the
 * description into ORBITER1.MDB, and program_flags builds the same description to get FLAGS, so
 * both calls must keep going through describe_orbiter.
 */
#include "orbiter/model.hpp"

namespace tnet::test {

void describe_orbiter(mdb::Model& m) {
  mdb::Submodel& top = m.main();
  // PANEL is the first submodel added, so it becomes submodel 2, which blocks.cpp reads as kPanel.
  mdb::Submodel& panel = top.add_submodel("PANEL");

  top.node(1, {.T = 20.0, .C = 50.0, .EPS = 0.8, .label = "plate"});
  top.node(2, {.T = 10.0, .C = 40.0, .EPS = 0.8, .label = "box"});
  top.node(3, {.T = 0.0, .C = 30.0, .EPS = 0.8, .label = "strut"});
  top.node(12, {.T = 15.0, .C = 20.0, .EPS = 0.5, .label = "heater"});
  panel.node(5, {.T = 0.0, .C = 10.0, .EPS = 0.9, .label = "face"});
  panel.node(6, {.T = -20.0, .C = 10.0, .EPS = 0.9, .label = "back"});
  panel.node(7, {.T = -50.0, .EPS = 0.9, .label = "space", .type = 'B'});

  top.gl(1, 2, 2.0);
  top.gl(2, 3, 1.0);
  top.gl(3, 12, 0.5);
  top.gv(1, 2, 0.25);
  panel.gl(5, 6, 1.0);
  panel.gr(5, 7, 0.5);
  panel.gr(mdb::NodeRef(panel, 5), mdb::NodeRef(top, 1), 0.1);

  // EXECTN in blocks.cpp looks up POWER by name in submodel 1 and EFF in submodel 2, and takes HTR
  // as the main model's first array, so moving these breaks those lookups.
  top.real_const("POWER", 10.0);
  top.char_const("HOTSET", "#1-3");
  top.real_array("HTR", {4}, {1.0, 2.0, 3.0, 4.0});
  panel.real_const("EFF", 0.9);

  m.cc("WIDTH", 132);
  m.cc("LENGTH", 60);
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
  m.cc("NLOOP", 100);
  m.cc("RELXCA", 1.0e-6);
  m.cc("TIMEO", 0.0);
  m.cc("TIMEND", 20.0);
  m.cc("OUTINT", 10.0);
  m.cc("DTIMEI", 5.0);
}

void write_orbiter() {
  mdb::Model m("ORBITER1X");
  describe_orbiter(m);
  m.write("ORBITER1.MDB");
}

}  // namespace tnet::test
