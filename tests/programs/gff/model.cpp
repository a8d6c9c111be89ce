/*
 * Builds GFFMOD: a MAIN submodel holding A (with A1 inside A) and B, thermal and fluid nodes,
 * every kind of conductor, two links, and user and control constants. describe_gff fills a Model
 * that the caller has already named, and write_gff names it MAIN and writes MAIN.MDB.
 */
#include "gff/model.hpp"

namespace tnet::test {

void describe_gff(mdb::Model& m) {
  mdb::Submodel& main = m.main();
  mdb::Submodel& a = main.add_submodel("A");
  mdb::Submodel& a1 = a.add_submodel("A1");
  mdb::Submodel& b = main.add_submodel("B");

  main.node(1, {.T = 20, .label = "ABCDEFGHIJKLMNOPQRSTUVWX"});
  main.node(2, {.T = -270, .type = 'B'});
  main.node(3, {.T = 30, .label = "x node", .type = 'X'});
  a.node(10, {.T = 40, .label = "a ten"});
  a.node(11, {.T = 41, .label = "a eleven"});
  a1.node(20, {.T = 50, .label = "merged"});
  b.node(30, {.T = 60, .label = "b thirty"});
  b.node(31, {.T = 61, .label = "b thirty-one"});
  // Node 20 of A1 is merged into node 10 of A after both exist.
  m.merge({a, 10}, {{a1, 20}});

  main.fnode(7, {.P = 1e5, .T = 15, .fluid = "WATER", .label = "inlet", .status = 'K'});
  main.fnode(8, {.P = 2e5, .T = 16, .fluid = "WATER", .label = "tank", .status = 'H'});

  main.gl(1, 2, 0.5);
  // A second GL on the same pair 1-2, switched off, so duplicate pairs are covered.
  main.gl(1, 2, 0.25).status = 'I';
  main.gl(1, 7, 0.7);
  main.gl(2, 3, mdb::undefined());
  // NodeRef gives MAIN a conductor to a node of submodel A.
  main.gl(mdb::NodeRef(main, 3), mdb::NodeRef(a, 10), 0.3);
  main.gr(1, 2, 1.0e-3);
  main.gf(1, 3, 0.1);
  main.gf(3, 1, 0.2);
  main.gf(7, 1, 0.8);
  main.gf(1, 8, 0.9);
  main.link(7, 8, 0.5).gp = 2.0;
  mdb::Link& back = main.link(8, 7, 0.25);
  back.gp = 3.0;
  back.status = 'I';
  a.gv(10, 11, 0.12);
  b.gv(30, 31, 0.13);

  main.int_const("N", 7);
  // Undefined integer and real constants cover the undefined-value paths.
  main.int_const("UNDEFI", mdb::kUndefinedInt);
  main.real_const("K", 1.5);
  main.real_const("U", mdb::undefined());
  main.real_const("Z", 0.0);
  main.char_const("E", "");
  main.char_const("S", "  padded text  ");
  b.int_const("M", -3);
  b.char_const("T", "b text");

  m.cc("WIDTH", 132);
  m.cc("LENGTH", 60);
  m.cc("MLEVEL", 0);
  m.cc("MSHORT", 0);
  m.cc("TRACE", 0);
  m.cc("PRGFBK", 0);
}

void write_gff() {
  mdb::Model m("MAIN");
  describe_gff(m);
  m.write("MAIN.MDB");
}

}  // namespace tnet::test
