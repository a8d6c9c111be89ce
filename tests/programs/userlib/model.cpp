// USERLIB: a main model of five thermal nodes (alias HOT for node 3) with a
// submodel PANEL of three, GL conductors (two between nodes 1 and 2), the
// orbit arrays TIME (0, 10, ..., 90) and QSUN, the doublet array POWER and
// the table CURVE, and the real user defined entities T_MIN, TIM_MIN, T_MAX
// and TIM_MAX.
#include "userlib/model.hpp"

#include "mdbwriter/model.hpp"

namespace tnet::test {

void describe_userlib(mdb::Model& m) {
  mdb::Submodel& top = m.main();
  mdb::Submodel& panel = top.add_submodel("PANEL");
  const char* labels[] = {"BASE", "STRUT", "HOT SPOT", "RADIATOR", "SINK"};
  for (int n = 1; n <= 5; ++n) top.node(n, {.T = 10.0 * n, .C = 1.0, .label = labels[n - 1]});
  for (int n = 1; n <= 3; ++n) panel.node(n, {.T = -5.0 * n, .C = 2.0, .label = "PANEL SKIN"});
  top.alias("HOT", 3);
  top.gl(1, 2, 1.0);
  top.gl(1, 2, 2.0);
  top.gl(2, 3, 0.5);
  top.gl(3, 4, 0.25);
  panel.gl(1, 2, 0.1);
  std::vector<double> time, qsun;
  for (int i = 0; i <= 9; ++i) {
    time.push_back(10.0 * i);
    qsun.push_back(i <= 4 ? 100.0 * i : 0.0);
  }
  top.real_array("TIME", {10}, time);
  top.real_array("QSUN", {10}, qsun);
  top.doublet_array("POWER", {{0.0, 0.0}, {10.0, 100.0}, {20.0, 150.0}});
  top.table1("CURVE", {0.0, 1.0, 2.0}, {0.0, 1.0, 4.0});
  m.cc("WIDTH", 132);
  m.cc("LENGTH", 60);
  m.cc("MLEVEL", 0);
  m.cc("MSHORT", 0);
  m.cc("TRACE", 0);
  m.cc("PRGFBK", 0);
}

void write_userlib() {
  mdb::Model m("USERLIB");
  describe_userlib(m);
  m.write("USERLIB.MDB");
}

}  // namespace tnet::test
