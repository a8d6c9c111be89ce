// TABLES: a main model of five thermal nodes and two fluid nodes with a
// submodel PANEL of three thermal nodes, joined by GL, GR and GF conductors
// (some across the submodel boundary) and one mass flow link, for the node
// tables and group summaries. Pages of 30 lines.
#include "tables/model.hpp"

#include "mdbwriter/model.hpp"

namespace tnet::test {

void describe_tables(mdb::Model& m) {
  mdb::Submodel& top = m.main();
  mdb::Submodel& panel = top.add_submodel("PANEL");
  top.node(1, {.T = 20.0, .C = 5.0, .QS = 1.5, .label = "BASE"});
  top.node(2, {.T = 30.0, .C = 2.5, .label = "STRUT"});
  top.node(3, {.T = 80.0, .C = 1.0, .QS = 12.25, .label = "HOT SPOT"});
  top.node(4, {.T = -10.0, .label = "SINK", .type = 'B'});
  top.node(5, {.T = 45.0, .C = 0.5, .label = "SPARE"});
  top.fnode(10, {.P = 1.5e5,
                 .FE = 6.3e4,
                 .T = 15.0,
                 .fluid = "WATER",
                 .label = "PIPE IN",
                 .FRG = "BUBL",
                 .FST = "LIQ"});
  top.fnode(11, {.P = 1.2e5,
                 .FE = 1.05e5,
                 .T = 25.0,
                 .fluid = "WATER",
                 .label = "PIPE OUT",
                 .FRG = "SLUG",
                 .FST = "TWO"});
  panel.node(1, {.T = 5.0, .C = 3.0, .QA = 0.5, .label = "PANEL A"});
  panel.node(2, {.T = -5.0, .C = 3.0, .QA = 0.25, .label = "PANEL B"});
  panel.node(3, {.T = 0.0, .C = 3.0, .label = "PANEL C"});
  top.gl(1, 2, 2.0);
  top.gl(2, 3, 0.5);
  top.gr(3, 4, 0.01);
  top.gf(1, 3, 0.1);
  top.gl(1, 10, 0.75);
  top.link(10, 11, 0.2);
  top.gl({top, 3}, {panel, 1}, 0.25);
  top.gl({top, 5}, {panel, 2}, 4.0);
  top.gr({top, 3}, {panel, 3}, 0.02);
  top.gf({top, 2}, {panel, 3}, 0.05);
  top.gf({panel, 2}, {top, 1}, 0.03);
  panel.gl(1, 2, 1.0);
  panel.gl(2, 3, 1.0);
  m.cc("WIDTH", 132);
  m.cc("LENGTH", 30);
  m.cc("MLEVEL", 0);
  m.cc("MSHORT", 0);
  m.cc("TRACE", 0);
  m.cc("PRGFBK", 0);
  m.cc("TIMEN", 0.0);
  m.cc("STEFAN", 5.67e-8);
  m.cc("TABS", 273.15);
}

void write_tables() {
  mdb::Model m("TABLES");
  describe_tables(m);
  m.write("TABLES.MDB");
}

}  // namespace tnet::test
