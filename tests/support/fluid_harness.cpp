#include "support/fluid_harness.hpp"

#include <ostream>

#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "store/control_constants.hpp"
#include "support/stub_model.hpp"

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
  n.FLA = 3.1415927 * D * D / 4.0;
  n.VOL = n.FLA * L;
  return n;
}

void PrintTo(const BlockCall& c, std::ostream* os) {
  *os << c.block << "('" << c.soltyp << "', M " << c.timem << ", N " << c.timen << ")";
}

FluidBlocks::FluidBlocks() {
  auto record = [this](char block, std::function<void()>* hook) {
    return [this, block, hook] {
      calls_.push_back({block, std::string(cc::SOLTYP().trim()), cc::TIMEM(), cc::TIMEN()});
      if (*hook) (*hook)();
    };
  };
  stub_model().variables1 = record('1', &on_variables1);
  stub_model().variables2 = record('2', &on_variables2);
  stub_model().outputs = record('O', &on_output);
}

FluidBlocks::~FluidBlocks() {
  stub_model().variables1 = nullptr;
  stub_model().variables2 = nullptr;
  stub_model().outputs = nullptr;
}

std::vector<BlockCall> FluidBlocks::of(char block) const {
  std::vector<BlockCall> r;
  for (const BlockCall& c : calls_)
    if (c.block == block) r.push_back(c);
  return r;
}

std::vector<std::string> FluidBlocks::soltyps() const {
  std::vector<std::string> r;
  for (const BlockCall& c : of('1')) r.push_back(c.soltyp);
  return r;
}

std::vector<double> FluidBlocks::times(char block) const {
  std::vector<double> r;
  for (const BlockCall& c : of(block)) r.push_back(c.timen);
  return r;
}

PropertyCalls::PropertyCalls() {
  set_wrapper_observer([this](int, int, double, double, double, double, int, int) { ++count_; });
}

PropertyCalls::~PropertyCalls() { set_wrapper_observer({}); }

void FluidLoopTest::load_fluid(mdb::Model& m) {
  if (m.dystor_base == 1'000'000) m.dystor_base = 10'000;
  ASSERT_EQ(load(m), 0) << listing_.text();
  ModelStore& s = store();
  s.PRTINF(1) = 60;
  s.PRTINF(2) = 0;
  s.PRTINF(3) = 6;
  s.PRTINF(4) = 1;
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
  for (int k = 1; k <= s.FLAGS(flag::kLinks); ++k)
    if (s.FNPAIR(1, k) == fa && s.FNPAIR(2, k) == fb) return k;
  ADD_FAILURE() << "no link from fluid node " << a << " to " << b;
  return 0;
}

}  // namespace tnet::test
