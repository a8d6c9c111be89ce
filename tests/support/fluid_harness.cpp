/*
 * Builds fluid nodes and the radiator model for the fluid-loop tests and counts property-wrapper
 * calls. It loads a model and presets the control constants it leaves undefined. It also maps user
 * node and link numbers to the store's internal indices for the main model.
 */
#include "support/fluid_harness.hpp"

#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "store/control_constants.hpp"

namespace tnet::test {

mdb::FluidNode fluid_node(std::string_view fluid, double P, double T, double VQ, char status) {
  mdb::FluidNode n;
  n.fluid = std::string(fluid);
  n.P = P;
  n.T = T;
  n.VQ = VQ;
  n.status = status;
  n.FST = "P&T";
  return n;
}

mdb::FluidNode pipe_node(std::string_view fluid, double P, double T, double D, double L, char status) {
  mdb::FluidNode n = fluid_node(fluid, P, T, 0.0, status);
  n.FD = D;
  n.FL = L;
  // For D 0.02 m the flow area is about 3.1416E-4 m2, and the volume for L 0.5 m is about
  // 1.5708E-4 m3.
  n.FLA = 3.1415927 * D * D / 4.0;
  n.VOL = n.FLA * L;
  return n;
}

void add_radiator(mdb::Model& m, char inlet, double pipe_start, double source) {
  mdb::FluidNode in = pipe_node("WATER", 0.0, 60.0, 0.02, 0.5, inlet);
  // With no source the inlet has no mass source, and its flow then comes only from what the test
  // sets.
  if (source > 0.0) {
    in.FM = source;
    in.FR = 60.0;
  }
  m.main().fnode(101, in);
  for (int n = 102; n <= 105; ++n) m.main().fnode(n, pipe_node("WATER", 0.0, pipe_start, 0.02, 0.5));
  m.main().fnode(106, pipe_node("WATER", 0.0, pipe_start, 0.02, 0.5, 'J'));
  // Five links of the chain 101 to 102, up to 105 to 106, one direction each.
  for (int n = 101; n <= 105; ++n) m.main().link(n, n + 1).gp = 1.0e-2;
  // -273.15 C is 0 K, the space sink that every panel radiates to.
  m.main().node(99, {.T = -273.15, .type = 'B'});
  // Panel 60+k is tied by GL to pipe node 101+k, so panels 61 to 64 cool nodes 102 to 105.
  for (int k = 1; k <= 4; ++k) {
    m.main().node(60 + k, {.T = -50.0, .C = 2000.0});
    m.main().gl(60 + k, 101 + k, 5.0);
    m.main().gr(60 + k, 99, 0.5);
  }
}

PropertyCalls::PropertyCalls() {
  // The wrapper's arguments are ignored; only the number of calls matters.
  set_wrapper_observer([this](int, int, double, double, double, double, int, int) { ++count_; });
}

// The observer is cleared so that later wrapper calls do not touch a destroyed counter.
PropertyCalls::~PropertyCalls() { set_wrapper_observer({}); }

void FluidLoopTest::load_fluid(mdb::Model& m) {
  // A DYSTOR of exactly 1,000,000 is replaced, even if the model set it on purpose.
  if (m.dystor_base == 1'000'000) m.dystor_base = 10'000;
  // ASSERT returns only from load_fluid, and the calling test goes on after the failure is
  // recorded.
  ASSERT_EQ(load(m), 0) << listing_.text();
  ModelStore& s = store();
  s.PRTINF(1) = 60;
  s.PRTINF(2) = 0;
  s.PRTINF(3) = 6;
  s.PRTINF(4) = 1;
  // Only undefined values are set, so a constant the model defined is kept.
  auto preset = [](double& x, double v) {
    if (SDUNDF(x)) x = v;
  };
  preset(cc::TABS(), 273.15);
  preset(cc::PABS(), 101325.0);
  preset(cc::STEFAN(), 5.67e-8);
  preset(cc::GRAVX(), 0.0);
  preset(cc::GRAVY(), 0.0);
  preset(cc::GRAVZ(), 0.0);
  cc::OUTIME() = "ALL";
  cc::SOLVER() = "";
  cc::SOLTYP() = "";
}

int FluidLoopTest::fluid(int number) {
  const ModelStore& s = store();
  // MDIR's second word bounds the search to the main model's fluid nodes, so numbers in submodels
  // are not found.
  const int last = s.MDIR(mdir::kFluidNodes, 2);
  for (int j = 1; j <= last; ++j)
    if (s.FNUMB(j) == number) return j;
  ADD_FAILURE() << "no fluid node " << number << " in the main model";
  return 0;
}

int FluidLoopTest::thermal(int number) {
  const ModelStore& s = store();
  const int last = s.MDIR(mdir::kThermalNodes, 2);
  for (int n = 1; n <= last; ++n)
    if (s.NUMBR(n) == number) return n;
  ADD_FAILURE() << "no thermal node " << number << " in the main model";
  return 0;
}

int FluidLoopTest::link(int a, int b) {
  const ModelStore& s = store();
  const int fa = fluid(a), fb = fluid(b);
  // The search is directional, so link(2, 1) does not find the link written from 1 to 2.
  for (int k = 1; k <= s.FLAGS(flag::kLinks); ++k)
    if (s.FNPAIR(1, k) == fa && s.FNPAIR(2, k) == fb) return k;
  ADD_FAILURE() << "no link from fluid node " << a << " to " << b;
  return 0;
}

}  // namespace tnet::test
