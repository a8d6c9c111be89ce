// The model data file of a deliverable, through the model-data-file writer.
#include "modelgen/model_file.hpp"

#include <cmath>
#include <string>

#include "mdbwriter/model.hpp"
#include "modelgen/checks.hpp"
#include "modelgen/deliverable.hpp"

namespace tnet::modelgen {

namespace {

// Emissivity and absorptivity written with the area of external nodes.
struct Surface {
  double eps, alpha;
};
Surface surface(Role r) {
  switch (r) {
    case Role::Radiator:
      return {0.9, 0.15};
    case Role::Appendage:
      return {0.8, 0.9};
    default:
      return {0.85, 0.3};
  }
}

std::string padded(const char* text, int length) {
  std::string s(text);
  s.resize(static_cast<std::size_t>(length), ' ');
  return s;
}

void control_constants(mdb::Model& f, const Deliverable& m) {
  const double n = m.n();
  for (const char* name : {"NODES", "NODESM"}) f.cc(name, n);
  f.cc("WIDTH", 132);
  f.cc("LENGTH", 60);
  f.cc("STEFAN", kStefan);
  f.cc("TABS", kTabs);
  f.cc("DAMPT", 1.0);
  f.cc("ARITH", 0.5);
  f.cc("METHOD", 0);
  f.cc("MLEVEL", 0);
  f.cc("MSHORT", 0);
  f.cc("TRACE", 0);
  f.cc("PRGFBK", m.d->prgfbk);
  f.cc("INBALA", 1.0);
  f.cc("INBALR", 0.001);
  f.cc("MODEL", 1);
  f.cc("PYRO", 0);
  // Times and the values the solvers compute.
  for (const char* name :
       {"TIMEN", "TIMEM", "TIMEO", "CSGMIN", "DTIMEU", "ENBALA", "ENBALR", "RELXCC", "DTROCC", "ENBNDM"})
    f.cc(name, 0.0);
  // Counters.
  for (const char* name : {"LOOPCT", "NCSGMN", "NRLXCC", "FLLPCT", "NRLXMC", "SUMFLL", "SUMTHL", "THLPCT",
                           "NFRLXC", "FSTEPS", "FNCSGM", "NDTROC", "STEPCT"})
    f.cc(name, 0);
  // Left undefined: the step limits DTMIN, DTMAX, DTPMAX and DTROCA (no
  // limit), what the EXECUTION block sets (NLOOP, RELXCA, TIMEND, OUTINT,
  // DTIMEI) and the fluid-only settings.
}

}  // namespace

std::string array_name(const char* prefix, int user) { return prefix + std::to_string(user); }

std::unique_ptr<mdb::Model> model_file(const Deliverable& m) {
  auto file = std::make_unique<mdb::Model>(m.d->name);
  mdb::Submodel& top = file->main();
  for (int p = 1; p <= m.n(); ++p) {
    const Node& x = m.node(p);
    mdb::ThermalNode v;
    v.T = x.T;
    v.C = x.C;
    if (x.loaded) {
      const LoadRow& row = m.load_table[static_cast<std::size_t>(p - 1)];
      v.QS = row[kQS];
      v.QA = row[kQA];
      v.QE = row[kQE];
    }
    if (x.area_eps > 0) {
      const Surface s = surface(x.role);
      v.EPS = s.eps;
      v.ALP = s.alpha;
      v.A = x.area_eps / s.eps;
    }
    v.label = x.label;
    v.type = x.type;
    top.node(x.user, v);
  }
  for (const Conductor& c : m.gl) top.gl(m.node(c.a).user, m.node(c.b).user, c.value);
  for (const Conductor& c : m.gr) top.gr(m.node(c.a).user, m.node(c.b).user, c.value);

  top.real_const("ORBIT_PERIOD", kPeriod);
  top.real_const("SOLAR_CONSTANT", 1361.0);
  for (const NodeGroup& g : kNodeGroups) top.char_const(g.name, padded(g.text, g.length));

  // Arrays in the order the orbit routine numbers them: albedo tables by table
  // position, the orbit time array, earth and solar tables, then the INTRP1
  // arrays.
  const std::size_t n = m.loaded.size();
  std::vector<std::size_t> at(n + 1);
  for (std::size_t i = 0; i < n; ++i) at[static_cast<std::size_t>(m.position[i])] = i;
  const int dims = kTablePoints;
  auto tables = [&](const char* prefix, int column) {
    for (std::size_t k = 1; k <= n; ++k) {
      const std::size_t i = at[k];
      top.real_array(array_name(prefix, m.node(m.loaded[i]).user), {dims},
                     m.orbit[i][static_cast<std::size_t>(column)]);
    }
  };
  tables("QA_", kQA);
  top.real_array("ORBIT_TIME", {dims}, m.orbit_time);
  tables("QE_", kQE);
  tables("QS_", kQS);
  for (std::size_t a = 0; a < m.intrp1.size(); ++a)
    top.doublet_array(array_name("QI_", m.node(m.d->intrp1[a].first).user), m.intrp1[a]);

  control_constants(*file, m);
  return file;
}

}  // namespace tnet::modelgen
