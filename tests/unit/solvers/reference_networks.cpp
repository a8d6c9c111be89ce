/*
 * Loads small reference networks into the store for solver tests and gives the closed-form answers
 * their runs are checked against. Each loader builds a Network, hands it to load_network, and then
 * sets capacitances, start temperatures and boundary STATUS by internal index, which follows the
 * order of `nodes`. fixed_steps sets the run controls separately, so call it after a loader.
 * radiating_error chains a reset, the radiating node, fixed_steps and a solver run, and returns
 * the solver's error at 2000 s.
 */
#include "reference_networks.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "transient_fixture.hpp"

namespace tnet::test::reference {

void two_nodes() {
  Network n;
  n.nodes = {1, 2};
  n.gl = {{1, 2, 3.0}};
  load_network(n);
  ModelStore& s = store();
  s.CAP(1) = 200.0;
  s.CAP(2) = 600.0;
  s.TEMP(1) = 100.0;
  s.TEMP(2) = 20.0;
}

// The difference starts at 80 K, the 100 C and 20 C set by two_nodes.
double two_nodes_difference(double t) { return 80.0 * std::exp(-kTwoNodesRate * t); }

namespace {
constexpr double kC1 = 100.0, kC2 = 50.0, kA = 2.0, kB = 1.0;
}  // namespace

void chain_to_boundary(const std::vector<Conductor>& gf) {
  Network n;
  n.nodes = {1, 2, 3};
  n.gl = {{1, 2, kA}, {2, 3, kB}};
  n.gf = gf;
  load_network(n);
  ModelStore& s = store();
  s.CAP(1) = kC1;
  s.CAP(2) = kC2;
  s.STATUS(3) = 'B';
  s.TEMP(1) = 10.0;
  s.TEMP(2) = 0.0;
  s.TEMP(3) = 0.0;
}

ChainAnswer chain_exact(double t) {
  // dT/dt = M T with M = [[-a/c1, a/c1], [a/c2, -(a+b)/c2]].
  const double m11 = -kA / kC1, m12 = kA / kC1, m21 = kA / kC2, m22 = -(kA + kB) / kC2;
  const double tr = m11 + m22, det = m11 * m22 - m12 * m21;
  // With tr < 0, l1 is the slow eigenvalue and l2 the fast one. For example, tr = -0.08 and det =
  // 0.0004 give l1 = -0.00536 and l2 = -0.07464. l1 is also returned as the third field.
  const double l1 = tr / 2 + std::sqrt(tr * tr / 4 - det), l2 = tr / 2 - std::sqrt(tr * tr / 4 - det);
  // Eigenvectors (m12, l - m11); T(0) = (10, 0) = k1 v1 + k2 v2.
  const double v1y = l1 - m11, v2y = l2 - m11;
  // Solves k1 m12 + k2 m12 = 10 and k1 v1y + k2 v2y = 0, which matches the start (10, 0).
  const double k1 = 10.0 * v2y / (m12 * (v2y - v1y)), k2 = -10.0 * v1y / (m12 * (v2y - v1y));
  return {k1 * m12 * std::exp(l1 * t) + k2 * m12 * std::exp(l2 * t),
          k1 * v1y * std::exp(l1 * t) + k2 * v2y * std::exp(l2 * t), l1};
}

void radiating_node() {
  Network n;
  n.nodes = {1, 2};
  n.gr = {{1, 2, 0.5}};
  load_network(n);
  ModelStore& s = store();
  s.STATUS(2) = 'B';
  s.CAP(1) = 1000.0;
  s.TEMP(1) = 400.0;
  s.TEMP(2) = 0.0;
}

void antenna(const std::vector<double>& events) {
  Network n;
  n.nodes = {1, 2, 3, 98, 99};
  n.gl = {{1, 2, 1.0}, {2, 98, 1.0}};
  n.gr = {{3, 99, kAntennaGr}};
  load_network(n);
  std::vector<std::pair<int, std::vector<double>>> arrays;
  // Each event time goes into its own kind-5 array.
  for (const double t : events) arrays.push_back({5, {t}});
  event_arrays(arrays);
  ModelStore& s = store();
  s.STATUS(4) = s.STATUS(5) = 'B';
  s.CAP(1) = 100.0;
  s.CAP(2) = 200.0;
  s.CAP(3) = 0.0;
  s.TEMP(1) = 50.0;
  s.TEMP(2) = s.TEMP(3) = s.TEMP(4) = 20.0;
  s.TEMP(5) = -273.15;
}

void antenna_pair(double tie, const std::vector<double>& events) {
  Network n;
  n.gl = {{1, 2, 1.0}, {2, 98, 1.0}};
  if (tie > 0.0) {
    n.nodes = {1, 2, 3, 4, 98, 99};
    n.gl.push_back({3, 4, tie});
    n.gr = {{4, 99, kAntennaGr}};
  } else {
    n.nodes = {1, 2, 98};
  }
  load_network(n);
  std::vector<std::pair<int, std::vector<double>>> arrays;
  for (const double t : events) arrays.push_back({5, {t}});
  event_arrays(arrays);
  ModelStore& s = store();
  // With the tie there are six nodes, so 98 is internal 5 at 20 C and 99 is internal 6, deep
  // space. Without the tie, 98 is internal 3.
  const int last = static_cast<int>(n.nodes.size());
  s.CAP(1) = 100.0;
  s.CAP(2) = 200.0;
  s.TEMP(1) = 50.0;
  s.TEMP(2) = 20.0;
  s.STATUS(tie > 0.0 ? 5 : 3) = 'B';
  s.TEMP(tie > 0.0 ? 5 : 3) = 20.0;
  if (tie > 0.0) {
    s.CAP(3) = s.CAP(4) = 0.0;
    s.TEMP(3) = s.TEMP(4) = 20.0;
    s.STATUS(last) = 'B';
    s.TEMP(last) = -273.15;
  }
}

double radiating_exact(double t) {
  // With TABS 0 and a boundary at 0, 1000 dT/dt = -0.5 STEFAN T^4, so T^-3 grows linearly from
  // 400^-3.
  return std::pow(std::pow(400.0, -3.0) + 3.0 * cc::STEFAN() * 0.5 * t / 1000.0, -1.0 / 3.0);
}

void fixed_steps(double end, double dt) {
  undefined_controls();
  cc::TIMEO() = 0.0;
  cc::TIMEND() = end;
  cc::OUTINT() = end;
  cc::DTIMEI() = dt;
  cc::DTMAX() = dt;
  cc::NLOOP() = 200;
  cc::RELXCA() = 1.0e-11;
}

double radiating_error(void (*run)(), double dt) {
  reset_all();
  radiating_node();
  fixed_steps(2000.0, dt);
  // TABS is set after fixed_steps, so the store's temperatures are absolute, as radiating_exact
  // assumes.
  cc::TABS() = 0.0;
  run();
  return store().TEMP(1) - radiating_exact(2000.0);
}

void bolted_joint() {
  Network n;
  n.nodes = {1, 2, 3, 4, 99};
  // Nodes 2 and 3 are tied by 1E5, far above the other conductances of 0.5 to 1. Node 99 is
  // internal 5, the boundary.
  n.gl = {{1, 2, 1.0}, {2, 3, 1.0e5}, {3, 4, 0.5}, {4, 99, 1.0}};
  load_network(n);
  ModelStore& s = store();
  s.STATUS(5) = 'B';
  s.CAP(1) = 500.0;
  s.CAP(4) = 20000.0;
  s.QINT(1) = 40.0;
  for (int i = 1; i <= 4; ++i) s.TEMP(i) = 20.0;
  s.TEMP(5) = 0.0;
  undefined_controls();
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 4000.0;
  cc::OUTINT() = 1000.0;
  cc::DTIMEI() = 60.0;
  cc::NLOOP() = 500;
  cc::RELXCA() = 1.0e-3;
}

}  // namespace tnet::test::reference
