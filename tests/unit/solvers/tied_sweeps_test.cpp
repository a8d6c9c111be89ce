// Networks with nodes tied by conductances far larger than the rest, under
// SLCRNC and SLFWBK: every run converges within NLOOP without a message and
// every output comes within 0.05 K (RELXCA 1E-3) or 0.001 K (1E-6) of the
// same method with each step solved exactly. The reference takes the
// solver's own accepted steps and solves each step's equations directly
// here (a Newton iteration to convergence on the whole network): the
// trapezoid with its forward half at the step start for nodes with a
// capacitance (SLCRNC: transient ones), backward Euler for SLCRNC's
// quasi-steady nodes with a capacitance, the balance for nodes without one.
// The reference's Jacobian is formed term by term and solved by a sparse
// direct LU, so that it takes networks of thousands of nodes.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <Eigen/SparseCore>
#include <Eigen/SparseLU>
#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "support/stub_model.hpp"

namespace tnet {
namespace {

constexpr double kStefan = 5.670374419e-8;
constexpr double kTabs = 273.15;

struct Node {
  int user;
  double c, t, q;
  bool boundary = false;
};

// A network by user numbers (ascending: node k of the list is internal k).
struct Model {
  std::vector<Node> nodes;
  std::vector<test::Conductor> gl, gr;
  double timend = 40000.0, outint = 4000.0;
  int dystor = 100000;  // work space
};

// Board: baseplate 1 (C 20000 J/K), board 10 (C 500 J/K, 40 W) tied by 1E5
// to the massless interface 20, 20 to 1 by 0.5, 1 to boundary 99 at 0 C by
// 1 W/K, or (radiating) by GR 0.4 to space at -270 C; all from 20 C.
Model board(bool radiating) {
  Model m;
  m.nodes = {{1, 20000.0, 20.0, 0.0},
             {10, 500.0, 20.0, 40.0},
             {20, 0.0, 20.0, 0.0},
             {99, 0.0, radiating ? -270.0 : 0.0, 0.0, true}};
  m.gl = {{10, 20, 1.0e5}, {20, 1, 0.5}};
  if (radiating) {
    m.gr = {{1, 99, 0.4}};
  } else {
    m.gl.push_back({1, 99, 1.0});
  }
  return m;
}

// Chain: nodes 1 .. 8 (C 100, 200 ... 800 J/K) tied by 1E5, 10 W on node 1,
// node 8 by 1 W/K to the sink 99 at 0 C.
Model chain() {
  Model m;
  for (int k = 1; k <= 8; ++k) m.nodes.push_back({k, 100.0 * k, 20.0, k == 1 ? 10.0 : 0.0});
  m.nodes.push_back({99, 0.0, 0.0, 0.0, true});
  for (int k = 1; k < 8; ++k) m.gl.push_back({k, k + 1, 1.0e5});
  m.gl.push_back({8, 99, 1.0});
  return m;
}

// Board, interface, radiator: the board tied by 1E6 to the massless
// interface 20, which has GR 0.005 to space and 0.5 W/K to the baseplate;
// the baseplate by 5 W/K to the massless radiator 30, GR 0.4 to space.
Model board_interface_radiator() {
  Model m;
  m.nodes = {{1, 20000.0, 20.0, 0.0},
             {10, 500.0, 20.0, 40.0},
             {20, 0.0, 20.0, 0.0},
             {30, 0.0, 20.0, 0.0},
             {99, 0.0, -270.0, 0.0, true}};
  m.gl = {{10, 20, 1.0e6}, {20, 1, 0.5}, {1, 30, 5.0}};
  m.gr = {{20, 99, 0.005}, {30, 99, 0.4}};
  return m;
}

// Four boards (10, 20, 30, 40 W; nodes 11 .. 14) tied by 1E3 ... 1E6 to
// their massless interfaces 21 .. 24, each 0.5 W/K to one baseplate.
Model four_boards() {
  Model m;
  m.nodes.push_back({1, 20000.0, 20.0, 0.0});
  for (int k = 1; k <= 4; ++k) m.nodes.push_back({10 + k, 500.0, 20.0, 10.0 * k});
  for (int k = 1; k <= 4; ++k) m.nodes.push_back({20 + k, 0.0, 20.0, 0.0});
  m.nodes.push_back({99, 0.0, 0.0, 0.0, true});
  for (int k = 1; k <= 4; ++k) {
    m.gl.push_back({10 + k, 20 + k, std::pow(10.0, 2 + k)});
    m.gl.push_back({20 + k, 1, 0.5});
  }
  m.gl.push_back({1, 99, 1.0});
  return m;
}

// The tied pair: node 1 (C 10, 5 W) tied to node 2 (C 10), which loses heat
// through 1 W/K to 0 C; both from 20 C, 1000 s, outputs every 250 s. Mass
// and joint: node 1 (C 1000) tied by 1E4 to node 2 (C 1), both from 100 C.
Model pair(double c1, double c2, double tie, double q, double t) {
  Model m;
  m.nodes = {{1, c1, t, q}, {2, c2, t, 0.0}, {99, 0.0, 0.0, 0.0, true}};
  m.gl = {{1, 2, tie}, {2, 99, 1.0}};
  m.timend = 1000.0;
  m.outint = 250.0;
  return m;
}

// Large groups: nodes 1 .. n (C 100 J/K, 10 W on node 1), from 20 C, tied
// by `tie` in a chain (k to k + 1) or a star (1 to every other node); node n
// by 1 W/K to the sink 999 at 0 C and, with `space`, by GR 0.01 to space
// 998 at -270 C. 6000 s, outputs every 600 s.
Model large(int n, double tie, bool star, bool space) {
  Model m;
  for (int k = 1; k <= n; ++k) m.nodes.push_back({k, 100.0, 20.0, k == 1 ? 10.0 : 0.0});
  if (space) m.nodes.push_back({998, 0.0, -270.0, 0.0, true});
  m.nodes.push_back({999, 0.0, 0.0, 0.0, true});
  for (int k = 2; k <= n; ++k) m.gl.push_back({star ? 1 : k - 1, k, tie});
  m.gl.push_back({n, 999, 1.0});
  if (space) m.gr.push_back({n, 998, 0.01});
  m.timend = 6000.0;
  m.outint = 600.0;
  return m;
}

// A plate of side x side nodes (C 10 J/K each) tied to its neighbours by
// 1E5 W/K, 100 W on the corner node 1, each node of the opposite edge by
// 1 W/K to the sink 99999 at 0 C; from 20 C, 10 steps of 600 s.
Model plate(int side) {
  Model m;
  auto node = [side](int row, int col) { return row * side + col + 1; };
  for (int k = 1; k <= side * side; ++k) m.nodes.push_back({k, 10.0, 20.0, k == 1 ? 100.0 : 0.0});
  m.nodes.push_back({99999, 0.0, 0.0, 0.0, true});
  for (int row = 0; row < side; ++row)
    for (int col = 0; col < side; ++col) {
      if (col + 1 < side) m.gl.push_back({node(row, col), node(row, col + 1), 1.0e5});
      if (row + 1 < side) m.gl.push_back({node(row, col), node(row + 1, col), 1.0e5});
    }
  for (int col = 0; col < side; ++col) m.gl.push_back({node(side - 1, col), 99999, 1.0});
  m.timend = 6000.0;
  m.outint = 600.0;
  m.dystor = 40 * side * side + 100000;
  return m;
}

// The step equations of one node: a trapezoid (forward half at the start),
// backward Euler, or a balance.
enum class Form { Trapezoid, Euler, Balance };

// Net conductor heat flow into each node at temperatures t (C).
Eigen::VectorXd flows(const Model& m, const Eigen::VectorXd& t, const std::map<int, int>& at) {
  Eigen::VectorXd f = Eigen::VectorXd::Zero(t.size());
  for (const test::Conductor& c : m.gl) {
    const int a = at.at(c.a), b = at.at(c.b);
    const double x = c.value * (t[b] - t[a]);
    f[a] += x;
    f[b] -= x;
  }
  for (const test::Conductor& c : m.gr) {
    const int a = at.at(c.a), b = at.at(c.b);
    const double x = kStefan * c.value * (std::pow(t[b] + kTabs, 4) - std::pow(t[a] + kTabs, 4));
    f[a] += x;
    f[b] -= x;
  }
  return f;
}

// The reference's sparse matrix and LU. Their index type is not the
// runtime's, so that the runtime's optimised instantiation of the LU is not
// traded for this unoptimised one at link time.
using Sparse = Eigen::SparseMatrix<double, Eigen::ColMajor, std::ptrdiff_t>;
using SparseLu = Eigen::SparseLU<Sparse, Eigen::COLAMDOrdering<std::ptrdiff_t>>;

// The factorised Jacobian of the last step of a network without GR, whose
// Jacobian depends only on the step and the nodes' forms.
struct Factorised {
  bool valid = false;
  double dt = 0.0;
  std::vector<Form> form;
  SparseLu lu;
};

// One step of dt from t0, solved by Newton's method to convergence.
Eigen::VectorXd exact_step(const Model& m, const Eigen::VectorXd& t0, double dt, bool crank_nicolson,
                           double arith, const std::map<int, int>& at, Factorised& kept) {
  const int n = static_cast<int>(t0.size());
  // SLCRNC's time constant: C over the conductances linearised at T0.
  std::vector<double> g(static_cast<std::size_t>(n), 0.0);
  for (const test::Conductor& c : m.gl) {
    g[static_cast<std::size_t>(at.at(c.a))] += c.value;
    g[static_cast<std::size_t>(at.at(c.b))] += c.value;
  }
  for (const test::Conductor& c : m.gr) {
    const double a = t0[at.at(c.a)] + kTabs, b = t0[at.at(c.b)] + kTabs;
    const double x = kStefan * c.value * (a * a + b * b) * (a + b);
    g[static_cast<std::size_t>(at.at(c.a))] += x;
    g[static_cast<std::size_t>(at.at(c.b))] += x;
  }
  std::vector<Form> form(static_cast<std::size_t>(n), Form::Balance);
  for (int i = 0; i < n; ++i) {
    const Node& nd = m.nodes[static_cast<std::size_t>(i)];
    if (nd.c <= 0.0) continue;
    form[static_cast<std::size_t>(i)] = Form::Trapezoid;
    if (crank_nicolson && nd.c / g[static_cast<std::size_t>(i)] <= arith * dt)
      form[static_cast<std::size_t>(i)] = Form::Euler;
  }
  const Eigen::VectorXd f0 = flows(m, t0, at);
  auto residual = [&](const Eigen::VectorXd& t) {
    const Eigen::VectorXd f = flows(m, t, at);
    Eigen::VectorXd r(n);
    for (int i = 0; i < n; ++i) {
      const Node& nd = m.nodes[static_cast<std::size_t>(i)];
      const double a = nd.c / dt;
      switch (form[static_cast<std::size_t>(i)]) {
        case Form::Trapezoid:
          r[i] = (f[i] + f0[i]) / 2.0 + nd.q - a * (t[i] - t0[i]);
          break;
        case Form::Euler:
          r[i] = f[i] + nd.q - a * (t[i] - t0[i]);
          break;
        case Form::Balance:
          r[i] = f[i] + nd.q;
          break;
      }
      if (nd.boundary) r[i] = t0[i] - t[i];
    }
    return r;
  };
  // The derivative of each residual: its conductor terms weighted by the
  // form (a boundary's row is its own temperature alone).
  auto weight = [&](int i) {
    if (m.nodes[static_cast<std::size_t>(i)].boundary) return 0.0;
    return form[static_cast<std::size_t>(i)] == Form::Trapezoid ? 0.5 : 1.0;
  };
  auto jacobian = [&](const Eigen::VectorXd& t) {
    std::vector<Eigen::Triplet<double, std::ptrdiff_t>> terms;
    auto couple = [&](int a, int b, double da, double db) {
      // d(flow into a)/dTa = -da, /dTb = db; into b the opposite.
      terms.emplace_back(a, a, -weight(a) * da);
      terms.emplace_back(a, b, weight(a) * db);
      terms.emplace_back(b, b, -weight(b) * db);
      terms.emplace_back(b, a, weight(b) * da);
    };
    for (const test::Conductor& c : m.gl) couple(at.at(c.a), at.at(c.b), c.value, c.value);
    for (const test::Conductor& c : m.gr) {
      const int a = at.at(c.a), b = at.at(c.b);
      const double x = 4.0 * kStefan * c.value;
      couple(a, b, x * std::pow(t[a] + kTabs, 3), x * std::pow(t[b] + kTabs, 3));
    }
    for (int i = 0; i < n; ++i) {
      const Node& nd = m.nodes[static_cast<std::size_t>(i)];
      if (nd.boundary)
        terms.emplace_back(i, i, -1.0);
      else if (form[static_cast<std::size_t>(i)] != Form::Balance)
        terms.emplace_back(i, i, -nd.c / dt);
    }
    Sparse j(n, n);
    j.setFromTriplets(terms.begin(), terms.end());
    return j;
  };
  const bool linear = m.gr.empty();
  Eigen::VectorXd t = t0;
  for (int pass = 0; pass < 100; ++pass) {
    const Eigen::VectorXd r = residual(t);
    if (!(linear && kept.valid && kept.dt == dt && kept.form == form)) {
      kept.lu.compute(jacobian(t));
      EXPECT_EQ(kept.lu.info(), Eigen::Success);
      kept.valid = linear;
      kept.dt = dt;
      kept.form = form;
    }
    const Eigen::VectorXd d = kept.lu.solve(-r);
    t += d;
    if (d.cwiseAbs().maxCoeff() < 1.0e-11) break;
  }
  return t;
}

// t with its massless diffusion nodes in balance, the other nodes held (a
// call's balanced start): Newton's steps node by node until they settle.
Eigen::VectorXd massless_balanced(const Model& m, Eigen::VectorXd t, const std::map<int, int>& at) {
  const int n = static_cast<int>(t.size());
  for (int sweep = 0; sweep < 1000; ++sweep) {
    double largest = 0.0;
    for (int i = 0; i < n; ++i) {
      const Node& nd = m.nodes[static_cast<std::size_t>(i)];
      if (nd.boundary || nd.c > 0.0) continue;
      // The node's net flow and its derivative by its own temperature.
      const double f = flows(m, t, at)[i] + nd.q;
      double slope = 0.0;
      for (const test::Conductor& c : m.gl)
        if (at.at(c.a) == i || at.at(c.b) == i) slope += c.value;
      for (const test::Conductor& c : m.gr)
        if (at.at(c.a) == i || at.at(c.b) == i) slope += 4.0 * kStefan * c.value * std::pow(t[i] + kTabs, 3);
      const double d = f / slope;
      t[i] += d;
      largest = std::max(largest, std::abs(d));
    }
    if (largest < 1.0e-12) break;
  }
  return t;
}

// What a run gives against the exact steps: the largest difference at an
// output (K) and the iterations per accepted step.
struct Outcome {
  double worst = 0.0;
  double iterations = 0.0;
};

class TiedRuns : public test::RuntimeTest {
 protected:
  // Runs the model under SLCRNC or SLFWBK (no step limits) and compares
  // every output with the exact steps.
  // Without `compare` the run is only made (its network may be too singular
  // for the reference's LU).
  Outcome run(const Model& m, bool crank_nicolson, double relxca, double dtimei, double arith,
              int nloop = 500, bool compare = true) {
    test::Network net;
    net.dystor = m.dystor;
    std::map<int, int> at;
    for (const Node& nd : m.nodes) {
      at[nd.user] = static_cast<int>(net.nodes.size());
      net.nodes.push_back(nd.user);
    }
    net.gl = m.gl;
    net.gr = m.gr;
    test::load_network(net);
    ModelStore& s = store();
    const int n = static_cast<int>(m.nodes.size());
    Eigen::VectorXd t0(n);
    for (int i = 1; i <= n; ++i) {
      const Node& nd = m.nodes[static_cast<std::size_t>(i - 1)];
      s.STATUS(i) = nd.boundary ? 'B' : 'D';
      s.CAP(i) = nd.c;
      s.TEMP(i) = nd.t;
      s.QINT(i) = nd.q;
      t0[i - 1] = nd.t;
    }
    test::undefined_controls();
    cc::STEFAN() = kStefan;
    cc::TIMEO() = 0.0;
    cc::TIMEND() = m.timend;
    cc::OUTINT() = m.outint;
    cc::DTIMEI() = dtimei;
    cc::NLOOP() = nloop;
    cc::RELXCA() = relxca;
    cc::ARITH() = arith;
    if (dtroca_ > 0.0) {
      cc::DTROCA() = dtroca_;
      cc::DTMIN() = dtimei;
      cc::DTMAX() = dtimei;
    }
    // The accepted steps (their start, end and iterations) and the outputs,
    // each after the step it ends.
    struct Step {
      double from, to;
      int loops;
    };
    std::vector<Step> steps;
    std::vector<std::pair<std::size_t, Eigen::VectorXd>> outputs;
    test::stub_model().variables2 = [&] { steps.push_back({cc::TIMEO(), cc::TIMEN(), cc::LOOPCT()}); };
    test::stub_model().outputs = [&] {
      Eigen::VectorXd t(n);
      for (int i = 1; i <= n; ++i) t[i - 1] = store().TEMP(i);
      outputs.emplace_back(steps.size(), t);
    };
    if (crank_nicolson) {
      SLCRNC();
    } else {
      SLFWBK();
    }
    Outcome o;
    EXPECT_FALSE(steps.empty());
    if (steps.empty() || !compare) return o;
    EXPECT_NEAR(steps.back().to, m.timend, 1e-6);
    Eigen::VectorXd t = massless_balanced(m, t0, at);
    Factorised kept;
    std::size_t done = 0;
    long long loops = 0;
    for (const auto& [after, out] : outputs) {
      for (; done < after; ++done) {
        const Step& st = steps[done];
        t = exact_step(m, t, st.to - st.from, crank_nicolson, arith, at, kept);
        // LOOPCT starts each step at 1.
        loops += st.loops - 1;
      }
      o.worst = std::max(o.worst, (out - t).cwiseAbs().maxCoeff());
    }
    o.iterations = static_cast<double>(loops) / static_cast<double>(done);
    return o;
  }

  // The FAILUREs of the run.
  int failures() {
    int count = 0;
    for (const test::Box& b : test::boxes_in(listing_.lines())) count += b.severity == "FAILURE" ? 1 : 0;
    return count;
  }

  // When positive, DTROCA, with DTMIN and DTMAX at DTIMEI: every step is
  // accepted at the smallest step whatever its rate of change.
  double dtroca_ = -1.0;
};

struct Row {
  std::string name;
  Model model;
  bool crank_nicolson;
  double relxca, dtimei, arith;
  // The largest difference allowed (K); 0: 0.05 at RELXCA 1E-3, 0.001 at
  // 1E-6.
  double bound = 0.0;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class TiedSweeps : public TiedRuns, public ::testing::WithParamInterface<Row> {};
// A chain of 65 nodes (C 100 J/K each, 10 W on node 1) tied by 1E5, node
// 65 by 1 W/K to 0 C, 1000 s with outputs every 500 s: one node more than a
// group solved by the dense LU holds (it takes the sparse one).
class TiedSweepsPastTheLimit : public TiedRuns {
 protected:
  static Model past_the_limit() {
    Model m;
    for (int k = 1; k <= 65; ++k) m.nodes.push_back({k, 100.0, 20.0, k == 1 ? 10.0 : 0.0});
    m.nodes.push_back({99, 0.0, 0.0, 0.0, true});
    for (int k = 1; k < 65; ++k) m.gl.push_back({k, k + 1, 1.0e5});
    m.gl.push_back({65, 99, 1.0});
    m.timend = 1000.0;
    m.outint = 500.0;
    return m;
  }
};

TEST_P(TiedSweeps, WithinTheExactStepsWithoutAMessage) {
  const Row& row = GetParam();
  const Outcome o = run(row.model, row.crank_nicolson, row.relxca, row.dtimei, row.arith);
  EXPECT_TRUE(test::boxes_in(listing_.lines()).empty()) << listing_.text();
  EXPECT_LE(o.worst, row.bound > 0.0 ? row.bound : row.relxca > 1.0e-4 ? 0.05 : 0.001);
  // For the record.
  RecordProperty("iterations_per_step", std::to_string(o.iterations));
  RecordProperty("worst_kelvin", std::to_string(o.worst));
}

// Past the dense limit, at NLOOP 100: every output within 0.05 K of the
// exact steps, or a FAILURE for the steps that did not converge.
TEST_F(TiedSweepsPastTheLimit, ConvergesOrSaysSo) {
  for (const bool crank_nicolson : {false, true}) {
    SCOPED_TRACE(crank_nicolson ? "SLCRNC" : "SLFWBK");
    test::reset_all();
    const Outcome o = run(past_the_limit(), crank_nicolson, 1.0e-3, 500.0, 0.5, 100);
    EXPECT_TRUE(o.worst <= 0.05 || failures() > 0) << "worst " << o.worst;
  }
}

// The chain past the dense limit under SLCRNC with ARITH 0 (every node
// transient), a DTROCA that every step exceeds and
// DTMIN at the step, so that no step can be shortened: the iterations may
// not end on a small last correction (1.4 K off, no FAILURE); they end
// settled node by node, or with a FAILURE.
TEST_F(TiedSweepsPastTheLimit, AtTheSmallestStepARateLimitDoesNotEndTheIterations) {
  dtroca_ = 1.0e-6;
  const Outcome o = run(past_the_limit(), true, 1.0e-3, 500.0, 0.0, 100);
  EXPECT_TRUE(o.worst <= 0.05 || failures() > 0) << "worst " << o.worst;
}

// A pair iterated node by node (ARITH 0; C 10 J/K each, joined by 5 W/K, so
// that each node's κ is 5/6), barely off its balance (0 C, 1E-6 W on node
// 1), with a DTROCA every step exceeds and DTMIN at the step: the
// iterations end at their first pass, each node corrected once and so
// unsettled, with an estimate far below RELXCA. The steps are accepted at
// the smallest step and counted for RELXCA as well as for DTROCA.
TEST_F(TiedRuns, AtTheSmallestStepUnsettledNodesAreCountedForRelxca) {
  dtroca_ = 1.0e-30;
  const Model m = pair(10.0, 10.0, 5.0, 1.0e-6, 0.0);
  const Outcome o = run(m, true, 1.0e-3, 10.0, 0.0);
  EXPECT_LE(o.worst, 0.05);
  bool relxca = false, rate = false;
  for (const test::Box& b : test::boxes_in(listing_.lines())) {
    EXPECT_EQ(b.severity, "WARNING") << b.text;
    EXPECT_EQ(b.routine, "S9SLVE") << b.text;
    relxca = relxca || b.number == 3 || b.number == 4;
    rate = rate || b.number == 7 || b.number == 8;
  }
  EXPECT_TRUE(relxca) << listing_.text();
  EXPECT_TRUE(rate) << listing_.text();
}

// Two massless nodes joined by 1 W/K, each held only by 1E-38 W/K to a
// boundary at 0 C, both from 20 C: one group, κ 0, whose joint solve fails
// (its second pivot, 2E-38, is below the smallest pivot), so that its
// members are swept one by one. Each then lands exactly on its neighbour,
// a correction of 0, and the pair stays at 20 C where its balance is 0 C.
// Judged on their largest correction or at the rounding, the sweeps took
// that for settled (exit 0, no message, 20 K off); judged by the ratios of
// their corrections they do not settle, and every step says so.
TEST_F(TiedRuns, AFailedJointSolveInALooseGroupIsJudgedByItsRatios) {
  Model m;
  m.nodes = {{1, 0.0, 20.0, 0.0}, {2, 0.0, 20.0, 0.0}, {99, 0.0, 0.0, 0.0, true}};
  m.gl = {{1, 2, 1.0}, {1, 99, 1.0e-38}, {2, 99, 1.0e-38}};
  m.timend = 1000.0;
  m.outint = 500.0;
  struct Case {
    const char* name;
    bool crank_nicolson;
    double arith;
  };
  for (const Case c :
       {Case{"SLCRNC ARITH 0.5", true, 0.5}, Case{"SLCRNC ARITH 0", true, 0.0}, Case{"SLFWBK", false, 0.5}}) {
    SCOPED_TRACE(c.name);
    test::reset_all();
    (void)run(m, c.crank_nicolson, 1.0e-3, 500.0, c.arith, 20, false);
    const bool balanced = std::abs(store().TEMP(1)) <= 0.05 && std::abs(store().TEMP(2)) <= 0.05;
    EXPECT_TRUE(balanced || failures() > 0)
        << "ends at " << store().TEMP(1) << " / " << store().TEMP(2) << " C without a FAILURE";
  }
}

std::vector<Row> rows() {
  struct Shape {
    std::string name;
    Model model;
  };
  const std::vector<Shape> shapes{{"Board", board(false)},
                                  {"RadiatingBoard", board(true)},
                                  {"Chain", chain()},
                                  {"BoardInterfaceRadiator", board_interface_radiator()},
                                  {"FourBoards", four_boards()}};
  std::vector<Row> r;
  auto tol = [](double relxca) { return relxca > 1.0e-4 ? std::string("Loose") : std::string("Tight"); };
  for (const Shape& sh : shapes)
    for (const double relxca : {1.0e-3, 1.0e-6})
      for (const double dtimei : {60.0, 600.0}) {
        const std::string at = tol(relxca) + "Dt" + std::to_string(static_cast<int>(dtimei));
        r.push_back({"Slfwbk" + sh.name + at, sh.model, false, relxca, dtimei, 0.5});
        r.push_back({"Slcrnc" + sh.name + at, sh.model, true, relxca, dtimei, 0.5});
        r.push_back({"SlcrncArith0" + sh.name + at, sh.model, true, relxca, dtimei, 0.0});
      }
  for (const double tie : {1.0e4, 1.0e6, 1.0e8, 1.0e10})
    for (const double relxca : {1.0e-3, 1.0e-6}) {
      const std::string at = "Tie" + std::to_string(static_cast<int>(std::log10(tie))) + tol(relxca);
      const Model m = pair(10.0, 10.0, tie, 5.0, 20.0);
      r.push_back({"SlfwbkPair" + at, m, false, relxca, 10.0, 0.5});
      r.push_back({"SlcrncPair" + at, m, true, relxca, 10.0, 0.5});
      r.push_back({"SlcrncArith0Pair" + at, m, true, relxca, 10.0, 0.0});
    }
  // Groups far larger than a dense joint solve takes. At ties of 1E12 the
  // rounding of the tie's terms leaves about 1.5E-3 K whatever the solve;
  // at a star's hub it gathers 64 ties' rounding, and its trapezoid steps
  // (SLFWBK, SLCRNC at ARITH 0) end up to 0.044 K from the reference (0.029
  // K for a star of 64 solved densely), so those rows keep the loose bound.
  struct Large {
    std::string name;
    int n;
    bool star, space;
  };
  for (const Large& lg : {Large{"Chain65", 65, false, false}, Large{"Star65", 65, true, false},
                          Large{"Chain200", 200, false, false}, Large{"Chain65Space", 65, false, true}})
    for (const double tie : {1.0e5, 1.0e10, 1.0e12})
      for (const double relxca : {1.0e-3, 1.0e-6}) {
        const Model m = large(lg.n, tie, lg.star, lg.space);
        const std::string at =
            lg.name + "Tie" + std::to_string(static_cast<int>(std::log10(tie))) + tol(relxca);
        const double bound = relxca > 1.0e-4 ? 0.05 : tie > 1.0e11 ? 0.01 : 0.001;
        const double trapezoid = lg.star && tie > 1.0e11 ? 0.05 : bound;
        r.push_back({"Slfwbk" + at, m, false, relxca, 600.0, 0.5, trapezoid});
        r.push_back({"Slcrnc" + at, m, true, relxca, 600.0, 0.5, bound});
        r.push_back({"SlcrncArith0" + at, m, true, relxca, 600.0, 0.0, trapezoid});
      }
  for (const double relxca : {1.0e-3, 1.0e-6}) {
    const Model m = pair(1000.0, 1.0, 1.0e4, 0.0, 100.0);
    r.push_back({"SlfwbkMassAndJoint" + tol(relxca), m, false, relxca, 10.0, 0.5});
    r.push_back({"SlcrncMassAndJoint" + tol(relxca), m, true, relxca, 10.0, 0.5});
  }
  return r;
}

// The 100 x 100 plate, one group of 10000 nodes, under SLFWBK and SLCRNC:
// within 0.05 K of the exact steps without a message, its pattern analysed
// once in the call (the groups formed again at every step have the same
// members).
TEST_F(TiedRuns, PlateOfTenThousandNodesAnalysedOnce) {
  const Model m = plate(100);
  for (const bool crank_nicolson : {false, true}) {
    SCOPED_TRACE(crank_nicolson ? "SLCRNC" : "SLFWBK");
    test::reset_all();
    const long long before = run_state().joint_pattern_analyses;
    const Outcome o = run(m, crank_nicolson, 1.0e-3, 600.0, 0.5);
    EXPECT_TRUE(test::boxes_in(listing_.lines()).empty()) << listing_.text();
    EXPECT_LE(o.worst, 0.05);
    EXPECT_EQ(run_state().joint_pattern_analyses - before, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TiedSweeps, ::testing::ValuesIn(rows()), test::NameBy<&Row::name>{});

}  // namespace
}  // namespace tnet
