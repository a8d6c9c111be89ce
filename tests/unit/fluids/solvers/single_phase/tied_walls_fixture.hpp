// Fixture of the tied-wall runs: a water pipe cooling wall networks whose
// nodes are tied by strong conductances, each run's accepted steps captured
// in VARIABLES2 so that a test can solve the same steps exactly; and the
// whole network, wall and pipe, solved exactly (exact_network).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "fluids/properties/properties.hpp"
#include "fluids/solvers/two_phase/two_phase.hpp"
#include "model/node_values.hpp"
#include "single_phase_fixture.hpp"
#include "store/layout.hpp"
#include "support/messages.hpp"

namespace tnet::test {

inline constexpr int kPipe = 4;         // pipe nodes 102 .. 105
inline constexpr double kPipeG = 0.25;  // W/K from a wall node to each pipe node

// A wall network: thermal nodes with capacitance and load, conductances
// between them, and the nodes that are cooled by every pipe node.
struct Wall {
  const char* name;
  struct Node {
    int number;
    double C, Q;
  };
  struct Edge {
    int a, b;
    double g;
  };
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  std::vector<int> cooled;
  double tie;

  // The position of node `number` in `nodes` (nodes.size() if none).
  [[nodiscard]] std::size_t index(int number) const {
    for (std::size_t k = 0; k < nodes.size(); ++k)
      if (nodes[k].number == number) return k;
    return nodes.size();
  }
  // Whether the node at position k is cooled by the pipe.
  [[nodiscard]] bool cooled_at(std::size_t k) const {
    return std::find(cooled.begin(), cooled.end(), nodes[k].number) != cooled.end();
  }
};

inline Wall board(double tie) {
  return {"board",
          {{1, 20000.0, 0.0}, {10, 500.0, 40.0}, {20, 0.0, 0.0}},
          {{10, 20, tie}, {20, 1, 0.5}},
          {1},
          tie};
}
inline Wall pair(double tie) {
  return {"pair",
          {{1, 20000.0, 0.0}, {10, 500.0, 40.0}, {20, 0.0, 0.0}, {21, 0.0, 0.0}},
          {{10, 20, 1.0}, {20, 21, tie}, {21, 1, 0.5}},
          {1},
          tie};
}
// The pair with its massless node 21 cooled by the pipe too: a joint row
// of a node without capacitance then carries fluid terms.
inline Wall cooled_pair(double tie) {
  Wall w = pair(tie);
  w.name = "cooledPair";
  w.cooled.push_back(21);
  return w;
}
inline Wall chain(double tie, int n = 8) {
  Wall w{"chain", {}, {}, {30 + n}, tie};
  for (int k = 1; k <= n; ++k) w.nodes.push_back({30 + k, 1000.0, k == 1 ? 10.0 : 0.0});
  for (int k = 1; k < n; ++k) w.edges.push_back({30 + k, 31 + k, tie});
  return w;
}

// Solves a x = b (dense, partial pivoting); a is n x n, row-major.
inline std::vector<double> solve(std::vector<double> a, std::vector<double> b) {
  const std::size_t n = b.size();
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t p = c;
    for (std::size_t r = c + 1; r < n; ++r)
      if (std::abs(a[r * n + c]) > std::abs(a[p * n + c])) p = r;
    for (std::size_t k = 0; k < n; ++k) std::swap(a[c * n + k], a[p * n + k]);
    std::swap(b[c], b[p]);
    for (std::size_t r = c + 1; r < n; ++r) {
      const double f = a[r * n + c] / a[c * n + c];
      for (std::size_t k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
      b[r] -= f * b[c];
    }
  }
  std::vector<double> x(n);
  for (std::size_t r = n; r-- > 0;) {
    double s = b[r];
    for (std::size_t k = r + 1; k < n; ++k) s -= a[r * n + k] * x[k];
    x[r] = s / a[r * n + r];
  }
  return x;
}

// The matrix exponential of a (n x n, row-major): scaled by a power of two
// until its row-sum norm is at most 0.5, the Taylor series to degree 20
// (remainder below 1E-25 of the norm), then squared back.
inline std::vector<double> expm(std::vector<double> a, std::size_t n) {
  auto product = [n](const std::vector<double>& x, const std::vector<double>& y) {
    std::vector<double> z(n * n, 0.0);
    for (std::size_t r = 0; r < n; ++r)
      for (std::size_t k = 0; k < n; ++k)
        for (std::size_t c = 0; c < n; ++c) z[r * n + c] += x[r * n + k] * y[k * n + c];
    return z;
  };
  double norm = 0.0;
  for (std::size_t r = 0; r < n; ++r) {
    double row = 0.0;
    for (std::size_t c = 0; c < n; ++c) row += std::abs(a[r * n + c]);
    norm = std::max(norm, row);
  }
  int squarings = 0;
  for (; norm > 0.5; norm *= 0.5) ++squarings;
  for (double& x : a) x = std::ldexp(x, -squarings);
  std::vector<double> sum(n * n, 0.0), term(n * n, 0.0);
  for (std::size_t k = 0; k < n; ++k) sum[k * n + k] = term[k * n + k] = 1.0;
  for (int k = 1; k <= 20; ++k) {
    term = product(term, a);
    for (std::size_t j = 0; j < n * n; ++j) sum[j] += (term[j] /= k);
  }
  for (int k = 0; k < squarings; ++k) sum = product(sum, sum);
  return sum;
}

// The cold plate's pipe as the exact network sees it: kPipe nodes of water
// (D 0.02 m, L 0.5 m) through which kFlow kg/s runs from the inlet, held at
// kInlet C.
inline constexpr double kFlow = 0.05, kInlet = 20.0, kPipeD = 0.02, kPipeL = 0.5;

// Conductances and loads of the wall set to new values from a time on:
// each edge of `set` names a conductance a-b and its new value, each entry
// of `loads` a node and its new load (W).
struct Switch {
  double time;
  std::vector<Wall::Edge> set;
  std::vector<std::pair<int, double>> loads = {};
};

// w with the conductances and loads of s set.
inline Wall switched(Wall w, const Switch& s) {
  for (Wall::Edge& e : w.edges)
    for (const Wall::Edge& x : s.set)
      if ((e.a == x.a && e.b == x.b) || (e.a == x.b && e.b == x.a)) e.g = x.g;
  for (const auto& [number, q] : s.loads) w.nodes[w.index(number)].Q = q;
  return w;
}

// The whole linear network solved exactly: the wall's nodes and the pipe
// nodes, the water's specific heat cp (J/kg K) and density rho (kg/m3)
// constant, everything at kInlet at time 0. The pipe node k stores
// rho cp V (V its volume) and takes kFlow cp (T(k-1) - T(k)) from upstream
// plus kPipeG to each cooled wall node. With the massless wall nodes
// balanced at every instant (eliminated by their Schur complement) the
// nodes with a capacitance follow dx/dt = K x + f, and over each interval
// [x; 1] is advanced by the matrix exponential of [[K, f], [0, 0]] times
// the interval. With switches (ascending times) the network changes at each
// one's time: the nodes with a capacitance carry their state across it, the
// massless ones balance at once against the new network. Returns the
// wall's temperatures (its node order) at each of the ascending `times`.
inline std::vector<std::vector<double>> exact_network(const Wall& wall, double cp, double rho,
                                                      const std::vector<double>& times,
                                                      const std::vector<Switch>& changes) {
  const std::size_t nw = wall.nodes.size(), n = nw + kPipe;
  // The generator of one network and the massless nodes' y = Y x + y0.
  struct Network {
    std::vector<double> gen, Y, y0;
  };
  std::vector<std::size_t> state, massless;
  auto network = [&](const Wall& w) {
    // A wall node's position, or a pipe node's (102 .. 101 + kPipe) after
    // the wall's: a wall conductance may end on the fluid itself.
    auto at = [&](int number) {
      for (std::size_t k = 0; k < nw; ++k)
        if (w.nodes[k].number == number) return k;
      if (number >= 102 && number < 102 + kPipe) return nw + static_cast<std::size_t>(number - 102);
      return n;
    };
    // The balance of every node: sum of its net flows A x + b.
    std::vector<double> A(n * n, 0.0), b(n, 0.0), C(n, 0.0);
    auto couple = [&](std::size_t i, std::size_t j, double g) {
      A[i * n + i] -= g;
      A[i * n + j] += g;
      A[j * n + j] -= g;
      A[j * n + i] += g;
    };
    for (std::size_t k = 0; k < nw; ++k) {
      C[k] = w.nodes[k].C;
      b[k] = w.nodes[k].Q;
    }
    for (const Wall::Edge& e : w.edges) couple(at(e.a), at(e.b), e.g);
    const double advective = kFlow * cp, area = 0.25 * std::numbers::pi * kPipeD * kPipeD;
    for (std::size_t p = nw; p < n; ++p) {
      C[p] = rho * cp * area * kPipeL;
      A[p * n + p] -= advective;
      if (p == nw)
        b[p] += advective * kInlet;
      else
        A[p * n + p - 1] += advective;
      for (const int c : w.cooled) couple(at(c), p, kPipeG);
    }
    state.clear();
    massless.clear();
    for (std::size_t k = 0; k < n; ++k) (C[k] > 0.0 ? state : massless).push_back(k);
    const std::size_t ns = state.size(), nz = massless.size();
    // y = Y x + y0 for the massless nodes y: A_zz Y = -A_zs, A_zz y0 = -b_z.
    std::vector<double> azz(nz * nz);
    for (std::size_t r = 0; r < nz; ++r)
      for (std::size_t c = 0; c < nz; ++c) azz[r * nz + c] = A[massless[r] * n + massless[c]];
    Network net{{}, std::vector<double>(nz * ns, 0.0), std::vector<double>(nz, 0.0)};
    if (nz > 0) {
      for (std::size_t c = 0; c < ns; ++c) {
        std::vector<double> rhs(nz);
        for (std::size_t r = 0; r < nz; ++r) rhs[r] = -A[massless[r] * n + state[c]];
        const std::vector<double> col = solve(azz, rhs);
        for (std::size_t r = 0; r < nz; ++r) net.Y[r * ns + c] = col[r];
      }
      std::vector<double> rhs(nz);
      for (std::size_t r = 0; r < nz; ++r) rhs[r] = -b[massless[r]];
      net.y0 = solve(azz, rhs);
    }
    // The augmented generator [[K, f], [0, 0]], K = (A_ss + A_sz Y) / C and
    // f = (b_s + A_sz y0) / C.
    const std::size_t na = ns + 1;
    net.gen.assign(na * na, 0.0);
    for (std::size_t r = 0; r < ns; ++r) {
      const std::size_t i = state[r];
      for (std::size_t c = 0; c < ns; ++c) {
        double k = A[i * n + state[c]];
        for (std::size_t z = 0; z < nz; ++z) k += A[i * n + massless[z]] * net.Y[z * ns + c];
        net.gen[r * na + c] = k / C[i];
      }
      double f = b[i];
      for (std::size_t z = 0; z < nz; ++z) f += A[i * n + massless[z]] * net.y0[z];
      net.gen[r * na + ns] = f / C[i];
    }
    return net;
  };
  // The network of each interval: before the first switch, after each.
  std::vector<Network> nets{network(wall)};
  Wall now_wall = wall;
  for (const Switch& c : changes) {
    now_wall = switched(now_wall, c);
    nets.push_back(network(now_wall));
  }
  const std::size_t ns = state.size(), nz = massless.size(), na = ns + 1;
  std::vector<double> x(na, kInlet);
  x[ns] = 1.0;
  double now = 0.0;
  // x advanced to time t on the network that holds over (now, t].
  auto advance = [&](const Network& net, double t) {
    if (t <= now) return;
    std::vector<double> step(net.gen);
    for (double& g : step) g *= t - now;
    const std::vector<double> e = expm(step, na);
    std::vector<double> next(na, 0.0);
    for (std::size_t r = 0; r < na; ++r)
      for (std::size_t c = 0; c < na; ++c) next[r] += e[r * na + c] * x[c];
    x = next;
    now = t;
  };
  std::vector<std::vector<double>> out;
  std::size_t applied = 0;  // the switches passed
  for (const double t : times) {
    for (; applied < changes.size() && t > changes[applied].time; ++applied)
      advance(nets[applied], changes[applied].time);
    const Network& net = nets[applied];
    advance(net, t);
    std::vector<double> all(n, 0.0);
    for (std::size_t r = 0; r < ns; ++r) all[state[r]] = x[r];
    for (std::size_t z = 0; z < nz; ++z) {
      double y = net.y0[z];
      for (std::size_t c = 0; c < ns; ++c) y += net.Y[z * ns + c] * x[c];
      all[massless[z]] = y;
    }
    out.emplace_back(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(nw));
  }
  return out;
}

// The same with at most one switch.
inline std::vector<std::vector<double>> exact_network(const Wall& wall, double cp, double rho,
                                                      const std::vector<double>& times,
                                                      const Switch* change = nullptr) {
  return exact_network(wall, cp, rho, times,
                       change != nullptr ? std::vector<Switch>{*change} : std::vector<Switch>{});
}

class TiedWalls : public SinglePhaseTest {
 protected:
  // An accepted step: its length, the pipe's temperatures at its end and
  // the wall's (in the wall's node order).
  struct Step {
    double dt;
    std::vector<double> pipe, wall;
  };

  // Inlet 101 (held at 20 C, 0.05 kg/s in), pipe nodes 102 .. 105 (D 0.02
  // m, L 0.5 m), outlet 106 held at pressure; the wall at 20 C.
  void load(const Wall& w, double relxca, double dtimei) {
    mdb::Model m("WALL");
    m.main().fnode(101, pipe_node("WATER", 0.0, 20.0, 0.02, 0.5, 'K'));
    for (int n = 102; n <= 101 + kPipe; ++n) m.main().fnode(n, pipe_node("WATER", 0.0, 20.0, 0.02, 0.5));
    m.main().fnode(102 + kPipe, pipe_node("WATER", 0.0, 20.0, 0.02, 0.5, 'J'));
    for (int n = 101; n <= 101 + kPipe; ++n) m.main().link(n, n + 1).gp = 1.0e-2;
    for (const Wall::Node& n : w.nodes) m.main().node(n.number, {.T = 20.0, .C = n.C, .QI = n.Q});
    for (const Wall::Edge& e : w.edges) m.main().gl(e.a, e.b, e.g);
    for (const int c : w.cooled)
      for (int n = 102; n <= 101 + kPipe; ++n) m.main().gl(c, n, kPipeG);
    if (extend_) extend_(m);
    load_run(m);
    edges_.clear();
    for (const Wall::Edge& e : w.edges)
      edges_.push_back({e.a, e.b, m.main().conductor_index(mdb::CondKind::GL, e.a, e.b)});
    store().FMSOR(fluid(101)) = 0.05;
    cc::RELXCA() = relxca;
    cc::NLOOP() = 100;
    cc::DTPMAX() = 100.0;
    cc::FSTEPS() = 4;
    cc::DTIMEI() = dtimei;
    cc::TIMEND() = 40000.0;
    cc::OUTINT() = 4000.0;
    steps_.clear();
    blocks_.on_variables2 = [this, w] {
      const ModelStore& s = store();
      Step st{cc::TIMEN() - cc::TIMEO(), {}, {}};
      for (int n = 102; n <= 101 + kPipe; ++n) st.pipe.push_back(s.FTEMP(fluid(n)));
      for (const Wall::Node& n : w.nodes) st.wall.push_back(s.TEMP(thermal(n.number)));
      steps_.push_back(st);
    };
  }

  // The largest difference over the accepted steps between the run and the
  // same steps solved exactly: nodes with a capacitance by the trapezoid
  // whose forward half takes the step's start temperatures (the pipe's at
  // the previous step's end), nodes without by their balance at the end;
  // with `change`, a step that starts at or after its time on the switched
  // network (both halves).
  double worst_against_same_steps(const Wall& w, const Switch* change = nullptr) const {
    const Wall after = change != nullptr ? switched(w, *change) : w;
    double now = 0.0;
    const std::size_t n = w.nodes.size();
    // Net conductor flow into each node at wall t and pipe f.
    auto flows = [&](const Wall& net, const std::vector<double>& t, const std::vector<double>& f) {
      std::vector<double> q(n, 0.0);
      for (const Wall::Edge& e : net.edges) {
        const std::size_t a = w.index(e.a), b = w.index(e.b);
        q[a] += e.g * (t[b] - t[a]);
        q[b] += e.g * (t[a] - t[b]);
      }
      for (std::size_t k = 0; k < n; ++k)
        if (w.cooled_at(k))
          for (const double fp : f) q[k] += kPipeG * (fp - t[k]);
      return q;
    };
    std::vector<double> t(n, 20.0), f(kPipe, 20.0);
    double worst = 0.0;
    for (const Step& st : steps_) {
      // The network of the step: the switched one from a step that starts
      // at or after the switch.
      const Wall& net = change != nullptr && now >= change->time ? after : w;
      now += st.dt;
      const std::vector<double> q0 = flows(net, t, f);
      std::vector<double> a(n * n, 0.0), b(n, 0.0);
      for (std::size_t k = 0; k < n; ++k) {
        const Wall::Node& node = w.nodes[k];
        // Row k: x = w (G_own Ti - sum g Tj) + c Ti = rhs.
        const double wt = node.C > 0.0 ? 0.5 : 1.0, c = node.C / st.dt;
        a[k * n + k] += c;
        b[k] = node.Q + c * t[k] + (node.C > 0.0 ? 0.5 * q0[k] : 0.0);
        if (w.cooled_at(k))
          for (const double fp : st.pipe) {
            a[k * n + k] += wt * kPipeG;
            b[k] += wt * kPipeG * fp;
          }
        for (const Wall::Edge& e : net.edges) {
          if (e.a != node.number && e.b != node.number) continue;
          const std::size_t j = w.index(e.a == node.number ? e.b : e.a);
          a[k * n + k] += wt * e.g;
          a[k * n + j] -= wt * e.g;
        }
      }
      t = solve(a, b);
      f = st.pipe;
      for (std::size_t k = 0; k < n; ++k) worst = std::max(worst, std::abs(st.wall[k] - t[k]));
    }
    return worst;
  }

  // The largest distance, over the massless diffusion nodes of w, from the
  // value that balances each one's flows with every other node (and the
  // pipe) at its value in the store now: the invariant of a step end.
  static double worst_off_balance(const Wall& w) {
    const ModelStore& s = store();
    double worst = 0.0;
    for (std::size_t k = 0; k < w.nodes.size(); ++k) {
      const Wall::Node& node = w.nodes[k];
      const int i = thermal(node.number);
      if (node.C > 0.0 || s.STATUS(i) != 'D') continue;
      double g = 0.0, flow = node.Q;
      for (const Wall::Edge& e : w.edges) {
        if (e.a != node.number && e.b != node.number) continue;
        g += e.g;
        flow += e.g * s.TEMP(thermal(e.a == node.number ? e.b : e.a));
      }
      if (w.cooled_at(k))
        for (int n = 102; n <= 101 + kPipe; ++n) {
          g += kPipeG;
          flow += kPipeG * s.FTEMP(fluid(n));
        }
      worst = std::max(worst, std::abs(s.TEMP(i) - flow / g));
    }
    return worst;
  }

  // The GLIN index of the wall's conductance a-b as loaded (0 if none).
  [[nodiscard]] int gl(int a, int b) const {
    for (const Loaded& e : edges_)
      if ((e.a == a && e.b == b) || (e.a == b && e.b == a)) return e.index;
    ADD_FAILURE() << "no conductance " << a << "-" << b << " in the wall";
    return 0;
  }

  std::vector<Step> steps_;
  // Adds to the model load() builds (nodes and conductors beside the wall).
  std::function<void(mdb::Model&)> extend_;

 private:
  struct Loaded {
    int a, b, index;
  };
  std::vector<Loaded> edges_;
};

// Whole runs of the four solvers with thermal nodes (FGENFI among them) on
// a wall, its temperatures recorded at every output after the start, to
// set against the exact network.
class ExactRuns : public TiedWalls {
 protected:
  // Water's specific heat and density as the solvers' property calls give
  // them for the first pipe node as loaded (20 C, liquid, gauge 0).
  struct Water {
    double cp, rho;
  };
  static Water water() {
    const ModelStore& s = store();
    const int i = fluid(102), node = s.FLAGS(flag::kThermalNodes) + i;
    const int f = FTYPEI(s.FTYPE(i));
    return {XCP(s.FPRESS(i), s.FTEMP(i), s.FQUAL(i), f, node),
            XRHO(s.FPRESS(i), s.FTEMP(i), s.FQUAL(i), f, node)};
  }

  // Loads w as load() does for `solver` and records the wall's
  // temperatures at every output after the start.
  void load_for(const std::string& solver, const Wall& w, double relxca, double timend) {
    load(w, relxca, 600.0);
    cc::TIMEND() = timend;
    if (solver == "FGENFI") {
      FINITS(" ", 1);  // the two-phase solver's enthalpies and volumes
      cc::QTRSOL() = "NO";
    }
    times_.clear();
    temps_.clear();
    blocks_.on_output = [this, w] {
      if (!(cc::TIMEN() > 0.0)) return;
      times_.push_back(cc::TIMEN());
      std::vector<double> t;
      for (const Wall::Node& n : w.nodes) t.push_back(store().TEMP(thermal(n.number)));
      temps_.push_back(t);
    };
  }

  static std::function<void()> entry(const std::string& solver) {
    if (solver == "FGENFI") return &FGENFI;
    return solver_entry(solver);
  }

  // The largest difference over the outputs after `from` and the wall nodes
  // between the run and the exact network (with `change`, if any).
  double worst_against_exact(const Wall& w, const Water& water, double from = 0.0,
                             const Switch* change = nullptr) const {
    return worst_against_exact(w, water, from,
                               change != nullptr ? std::vector<Switch>{*change} : std::vector<Switch>{});
  }
  double worst_against_exact(const Wall& w, const Water& water, double from,
                             const std::vector<Switch>& changes) const {
    const std::vector<std::vector<double>> exact = exact_network(w, water.cp, water.rho, times_, changes);
    double worst = 0.0;
    for (std::size_t k = 0; k < times_.size(); ++k)
      if (times_[k] > from)
        for (std::size_t j = 0; j < w.nodes.size(); ++j)
          worst = std::max(worst, std::abs(temps_[k][j] - exact[k][j]));
    return worst;
  }

  std::vector<double> times_;
  std::vector<std::vector<double>> temps_;
};

// The RELXCA exceedance WARNINGs among the messages of a run.
inline int relxca_warnings(const MessageRecorder& rec) {
  int count = 0;
  for (const Message& m : rec.messages())
    if (m.trimmed().find("RELXCA") != std::string::npos) ++count;
  return count;
}

}  // namespace tnet::test
