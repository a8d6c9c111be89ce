// Fixture of the fluid-node scheme and time-lag tests: a small water model
// with a held inlet, a pipe, a node without storage, a held-temperature node
// and an isolated node, plus the work vectors of one step in plain vectors.
//
//   thermal 1 ('B', 80 C)
//   fluid 10 'R' 60 C --W--> 11 'F' 20 C --W--> 12 'H' 30 C --W--> 13 'K' 40 C
//   fluid 14 'F' 25 C, no coupling at all
//   GL 1-11 of 5 W/K, GL 1-12 of 2 W/K, GR 1-12 of 1E-4 m2 switched off
//   pipes: diameter 0.05 m, length 2 m (m about 3.9 kg of water)
#pragma once

#include <limits>
#include <vector>

#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "fluids/solvers/single_phase/fluid_schemes_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/fluid_harness.hpp"

namespace tnet::test {

class SchemeTest : public FluidLoopTest {
 protected:
  static constexpr double kTabs = 273.15, kFlow = 0.1, kTb = 80.0, kDiameter = 0.05, kLength = 2.0;

  void SetUp() override {
    mdb::Model m("SCHEME");
    mdb::Submodel& top = m.main();
    top.node(1, {.T = kTb, .type = 'B'});
    top.fnode(10, pipe_node("WATER", 0.0, 60.0, kDiameter, kLength, 'R'));
    top.fnode(11, pipe_node("WATER", 0.0, 20.0, kDiameter, kLength));
    top.fnode(12, pipe_node("WATER", 0.0, 30.0, kDiameter, kLength, 'H'));
    top.fnode(13, pipe_node("WATER", 0.0, 40.0, kDiameter, kLength, 'K'));
    top.fnode(14, pipe_node("WATER", 0.0, 25.0, kDiameter, kLength));
    top.link(10, 11, kFlow);
    top.link(11, 12, kFlow);
    top.link(12, 13, kFlow);
    top.gl(1, 11, 5.0);
    top.gl(1, 12, 2.0);
    top.gr(1, 12, 1e-4).status = 'I';
    m.cc("TABS", kTabs);
    load_fluid(m);
    const int nfn = store().FLAGS(flag::kFluidNodes);
    f0_.assign(nfn, 0.0);
    fn_.assign(nfn, 0.0);
    n0_.assign(nfn, kUnset);
    cpf_.assign(nfn, 0.0);
    rhof_.assign(nfn, 0.0);
    volc_.assign(nfn, 0.0);
    x_.assign(nfn, 0.0);
    t0_ = {kTb};
    tp_ = {kTb};
    cc::DTIMEU() = 2.0;
    cc::DAMPT() = 1.0;
    cc::FRLXCA() = 1e-9;
    cc::NLOOPT() = 20;
    cc::METHOD() = 0;
    cc::FCSGMN() = 1e38;
    cc::CSGMIN() = 1e38;
    cc::FNCSGM() = 0;
    cc::NCSGMN() = 0;
    cc::TIMELA() = "NO";
    start_step();
  }

  // The step starts from the store: f0 = fn = FTEMP, CPF and RHOF from
  // SCPRHO, FGM from them (SGMCIM).
  void start_step() {
    const ModelStore& s = store();
    for (std::size_t i = 0; i < f0_.size(); ++i) f0_[i] = fn_[i] = s.FTEMP(static_cast<int>(i) + 1);
    SCPRHO(span(cpf_), span(rhof_));
    SGMCIM(span(cpf_), s.FLAGS(flag::kLinks));
  }
  // The step is accepted: FTEMP = fn.
  void accept_step() {
    for (std::size_t i = 0; i < fn_.size(); ++i) store().FTEMP(static_cast<int>(i) + 1) = fn_[i];
  }

  static Span1<double> span(std::vector<double>& v) { return {v.data(), static_cast<long long>(v.size())}; }
  fluid::FluidSchemeVectors vectors() {
    return {.f0 = span(f0_),
            .fn = span(fn_),
            .n0 = span(n0_),
            .t0 = span(t0_),
            .tp = span(tp_),
            .cpf = span(cpf_),
            .rhof = span(rhof_),
            .volc = span(volc_)};
  }

  // Values by user number.
  double& fn(int number) { return fn_[static_cast<std::size_t>(fluid(number) - 1)]; }
  double& n0(int number) { return n0_[static_cast<std::size_t>(fluid(number) - 1)]; }
  double cp(int number) { return cpf_[static_cast<std::size_t>(fluid(number) - 1)]; }
  double rho(int number) { return rhof_[static_cast<std::size_t>(fluid(number) - 1)]; }
  static double mass_of(double density) {
    return density * 3.1415927 * kDiameter * kDiameter / 4.0 * kLength;
  }
  double fgm(int a, int b) { return store().FGM(link(a, b)); }

  static constexpr double kUnset = -12345.0;
  std::vector<double> f0_, fn_, n0_, cpf_, rhof_, volc_, x_, t0_, tp_;
};

}  // namespace tnet::test
