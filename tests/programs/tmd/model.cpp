// TMDMOD, the model of the TMD file checks (tests/e2e/check_tmd.py knows it
// too: keep both in step).
#include "tmd/model.hpp"

namespace tnet::test {

// Both the model file and FLAGS come from this one description, so a change here changes both
// together.
void describe_tmd(mdb::Model& m, const TmdRun& run) {
  mdb::Submodel& top = m.main();
  // The panel submodel's name comes from run, so a test can vary it while the node and conductor
  // numbers stay the same.
  mdb::Submodel& panel = top.add_submodel(run.panel_name);
  mdb::Submodel& cell = panel.add_submodel("CELL");
  top.node(1, {.T = 20.0, .C = 100.0, .label = "one"});
  top.node(2, {.T = 30.0, .C = 50.0, .label = "two"});
  top.node(3, {.T = 40.0, .C = 25.0, .label = "three"});
  top.node(4, {.T = 0.0, .label = "sink", .type = 'B'});
  top.gl(1, 2, 0.5);
  // A second GL between nodes 1 and 2, so the model holds two conductors on the same node pair.
  top.gl(1, 2, 0.25);
  top.gl(2, 3, 1.0);
  top.gf(1, 3, 0.125);  // first node 1, the lower internal number
  top.gf(4, 2, 0.375);  // first node 4, the higher
  top.gr(3, 4, 0.001);
  top.gl({top, 3}, {panel, 10}, 0.3);
  panel.node(10, {.T = 50.0, .C = 10.0, .label = "panel-a"});
  panel.node(11, {.T = 60.0, .C = 10.0, .label = "panel-b"});
  panel.gl(10, 11, 2.0);
  cell.node(20, {.T = 60.0, .label = "merged"});
  cell.node(21, {.T = 80.0, .C = 5.0, .label = "wall"});
  cell.fnode(1, {.P = 1e5, .T = 15.0, .fluid = "WATER", .label = "f-in", .FRG = "ABC", .FST = "LIQ"});
  cell.fnode(2, {.P = 1e5, .T = 16.0, .fluid = "WATER", .label = "f-mid"});
  cell.fnode(3, {.P = 1e5, .T = 17.0, .fluid = "WATER", .label = "f-out"});
  cell.link(1, 2, 0.01);
  cell.link(2, 3, 0.02);
  cell.gl(21, 2, 5.0);
  // Panel node 11 is merged with cell node 20, which is why node 20 has no capacity and is
  // labelled "merged".
  m.merge({panel, 11}, {{cell, 20}});

  // blocks.cpp reads these constants by position 1 to 5 (FAILAT, MODE, NOUT, RESTART, SUBOUT), so
  // a new name or a renamed one must keep that order.
  top.int_const("FAILAT", run.fail_at);
  top.int_const("MODE", run.mode);
  top.int_const("NOUT", run.outputs);
  top.int_const("RESTART", run.restart);
  top.int_const("SUBOUT", run.sub_output);
  m.cc("WIDTH", 132);
  m.cc("LENGTH", 60);
  m.cc("MLEVEL", 0);
  m.cc("MSHORT", 0);
  m.cc("TRACE", 0);
  m.cc("PRGFBK", 0);
}

// main.cpp calls this with a default TmdRun, and tests can pass other values.
void write_tmd(const TmdRun& run) {
  mdb::Model m("TMDMOD");
  describe_tmd(m, run);
  m.write("TMDMOD.MDB");
}

}  // namespace tnet::test
