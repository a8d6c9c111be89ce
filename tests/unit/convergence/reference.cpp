#include "reference.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <utility>

namespace tnet::test::convergence {
namespace {

using Vec = std::vector<double>;

// The heat flowing into each node at temperatures `t` and time `time`.
void flows(const Model& m, const Vec& t, double time, double side, Vec& f) {
  const int n = static_cast<int>(m.nodes.size());
  for (int i = 0; i < n; ++i) f[static_cast<std::size_t>(i)] = m.load(i, time, side);
  for (int k = 0; k < static_cast<int>(m.links.size()); ++k) {
    if (!m.active(k, side)) continue;
    const Link& l = m.links[static_cast<std::size_t>(k)];
    const double g = m.conductance(k, t.data(), side);
    const double ta = m.temperature(l.a, t[static_cast<std::size_t>(l.a)], time);
    const double tb = m.temperature(l.b, t[static_cast<std::size_t>(l.b)], time);
    double q;
    if (l.radiative) {
      const double a = ta + kTabs, b = tb + kTabs;
      q = kStefan * g * (b * b * b * b - a * a * a * a);
    } else {
      q = g * (tb - ta);
    }
    f[static_cast<std::size_t>(l.a)] += q;
    f[static_cast<std::size_t>(l.b)] -= q;
  }
}

// Solves a x = b in place (b becomes x) by elimination with partial pivoting.
void solve_dense(Vec& a, Vec& b, int n) {
  const auto at = [&](int r, int c) -> double& { return a[static_cast<std::size_t>(r * n + c)]; };
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r)
      if (std::abs(at(r, c)) > std::abs(at(p, c))) p = r;
    if (at(p, c) == 0.0) throw std::runtime_error("reference: singular Jacobian");
    if (p != c) {
      for (int k = 0; k < n; ++k) std::swap(at(p, k), at(c, k));
      std::swap(b[static_cast<std::size_t>(p)], b[static_cast<std::size_t>(c)]);
    }
    for (int r = c + 1; r < n; ++r) {
      const double f = at(r, c) / at(c, c);
      if (f == 0.0) continue;
      for (int k = c; k < n; ++k) at(r, k) -= f * at(c, k);
      b[static_cast<std::size_t>(r)] -= f * b[static_cast<std::size_t>(c)];
    }
  }
  for (int r = n - 1; r >= 0; --r) {
    double s = b[static_cast<std::size_t>(r)];
    for (int k = r + 1; k < n; ++k) s -= at(r, k) * b[static_cast<std::size_t>(k)];
    b[static_cast<std::size_t>(r)] = s / at(r, r);
  }
}

// What a span between two consecutive event or output times integrates:
// which nodes move by their capacitance, which are balanced, the rest held.
struct Span {
  const Model& m;
  double side;
  std::vector<int> moving, balanced;
  Vec scale;                                  // per balanced node: its conductances, to scale its residual
  std::vector<std::pair<int, double>> kinks;  // (node, temperature) where a law bends

  Span(const Model& model, double side_, Vec& t) : m(model), side(side_) {
    for (const CapLaw& law : m.cap_laws) {
      if (law.kind == CapLaw::Kind::Ramp) {
        kinks.push_back({law.node, law.t1});
        kinks.push_back({law.node, law.t2});
      } else {
        for (const double v : {law.t1 - 1.0, law.t1, law.t2, law.t2 + 1.0}) kinks.push_back({law.node, v});
      }
    }
    for (const CondLaw& law : m.cond_laws) {
      kinks.push_back({law.node, law.t1});
      kinks.push_back({law.node, law.t2});
    }
    const int n = static_cast<int>(m.nodes.size());
    for (int i = 0; i < n; ++i) {
      const Node& node = m.nodes[static_cast<std::size_t>(i)];
      double held = 0.0;
      if (node.boundary) continue;
      if (m.held(i, side, held)) {
        t[static_cast<std::size_t>(i)] = held;
        continue;
      }
      if (node.cap > 0.0) {
        moving.push_back(i);
        continue;
      }
      // A massless node with no conductance left keeps its temperature.
      double g = 0.0;
      for (int k = 0; k < static_cast<int>(m.links.size()); ++k) {
        const Link& l = m.links[static_cast<std::size_t>(k)];
        if ((l.a != i && l.b != i) || !m.active(k, side)) continue;
        const double v = m.conductance(k, t.data(), side);
        g += l.radiative ? 4.0 * kStefan * v * std::pow(std::abs(t[static_cast<std::size_t>(i)] + kTabs), 3)
                         : v;
      }
      if (g > 0.0) {
        balanced.push_back(i);
        scale.push_back(g);
      }
    }
  }

  // Newton's method on `residual` over the unknowns `x` (size u) until the
  // correction is at rounding.
  template <class R>
  static void newton(Vec& x, R&& residual) {
    const int u = static_cast<int>(x.size());
    if (u == 0) return;
    Vec r(static_cast<std::size_t>(u)), rp(r.size()), jac(static_cast<std::size_t>(u * u)), lu;
    for (int iter = 0; iter < 60; ++iter) {
      residual(x, r);
      // The Jacobian formed at the first iteration and kept (a chord
      // method), formed again while the corrections are slow to settle, and
      // at every iteration after the twelfth (a stiff tie across a
      // capacitance law's kink).
      if (iter % 6 == 0 || iter > 12) {
        for (int j = 0; j < u; ++j) {
          const double keep = x[static_cast<std::size_t>(j)];
          const double d = 1.0e-7 * (1.0 + std::abs(keep));
          x[static_cast<std::size_t>(j)] = keep + d;
          residual(x, rp);
          x[static_cast<std::size_t>(j)] = keep;
          for (int i = 0; i < u; ++i)
            jac[static_cast<std::size_t>(i * u + j)] =
                (rp[static_cast<std::size_t>(i)] - r[static_cast<std::size_t>(i)]) / d;
        }
      }
      lu = jac;
      solve_dense(lu, r, u);
      double worst = 0.0;
      for (int i = 0; i < u; ++i) {
        x[static_cast<std::size_t>(i)] -= r[static_cast<std::size_t>(i)];
        worst = std::max(worst, std::abs(r[static_cast<std::size_t>(i)]) /
                                    (1.0 + std::abs(x[static_cast<std::size_t>(i)])));
      }
      if (worst < 1.0e-13) return;
    }
    throw std::runtime_error("reference: Newton's method did not converge");
  }

  // The massless nodes balanced against the rest of `t` at `time`.
  void balance(Vec& t, double time) const {
    Vec x, f(t.size());
    for (const int i : balanced) x.push_back(t[static_cast<std::size_t>(i)]);
    newton(x, [&](const Vec& y, Vec& r) {
      for (std::size_t k = 0; k < balanced.size(); ++k) t[static_cast<std::size_t>(balanced[k])] = y[k];
      flows(m, t, time, side, f);
      for (std::size_t k = 0; k < balanced.size(); ++k)
        r[k] = f[static_cast<std::size_t>(balanced[k])] / scale[k];
    });
    for (std::size_t k = 0; k < balanced.size(); ++k) t[static_cast<std::size_t>(balanced[k])] = x[k];
  }

  // dT/dt of the moving nodes at `t` (balanced), into `rate` (all nodes).
  void rates(const Vec& t, double time, Vec& f, Vec& rate) const {
    flows(m, t, time, side, f);
    for (const int i : moving)
      rate[static_cast<std::size_t>(i)] =
          f[static_cast<std::size_t>(i)] / m.capacitance(i, t[static_cast<std::size_t>(i)], side);
  }

  // One trapezoidal step from (t, time) over h: the moving nodes and the
  // balanced ones solved together.
  void step(Vec& t, double time, double h) const {
    Vec f(t.size()), r0(t.size()), r1(t.size());
    rates(t, time, f, r0);
    const Vec start = t;
    Vec x;
    for (const int i : moving)
      x.push_back(t[static_cast<std::size_t>(i)] + h * r0[static_cast<std::size_t>(i)]);
    for (const int i : balanced) x.push_back(t[static_cast<std::size_t>(i)]);
    const std::size_t nm = moving.size();
    Vec work = t;
    newton(x, [&](const Vec& y, Vec& r) {
      for (std::size_t k = 0; k < nm; ++k) work[static_cast<std::size_t>(moving[k])] = y[k];
      for (std::size_t k = 0; k < balanced.size(); ++k)
        work[static_cast<std::size_t>(balanced[k])] = y[nm + k];
      rates(work, time + h, f, r1);
      for (std::size_t k = 0; k < nm; ++k) {
        const std::size_t i = static_cast<std::size_t>(moving[k]);
        r[k] = y[k] - start[i] - 0.5 * h * (r0[i] + r1[i]);
      }
      for (std::size_t k = 0; k < balanced.size(); ++k)
        r[nm + k] = f[static_cast<std::size_t>(balanced[k])] / scale[k];
    });
    for (std::size_t k = 0; k < nm; ++k) t[static_cast<std::size_t>(moving[k])] = x[k];
    for (std::size_t k = 0; k < balanced.size(); ++k) t[static_cast<std::size_t>(balanced[k])] = x[nm + k];
  }

  // The first kink that a step from `from` to `to` crosses (a temperature
  // at which a law bends), or -1.
  int crossed(const Vec& from, const Vec& to) const {
    for (std::size_t k = 0; k < kinks.size(); ++k) {
      const auto [i, v] = kinks[k];
      const double a = from[static_cast<std::size_t>(i)] - v, b = to[static_cast<std::size_t>(i)] - v;
      if (std::abs(a) > 1.0e-9 && a * b < 0.0) return static_cast<int>(k);
    }
    return -1;
  }

  // From a to b in `steps` equal steps. A step that carries a node across a
  // kink of a law ends at the kink instead (its length found by the secant
  // method), so that no step integrates across a bend, and the steps go on
  // from there to the next point of the grid.
  Vec integrate(Vec t, double a, double b, int steps) const {
    const double h = (b - a) / steps;
    double time = a;
    for (int s = 1; s <= steps; ++s) {
      const double to = s == steps ? b : a + s * h;
      while (time < to) {
        Vec end = t;
        step(end, time, to - time);
        const int k = crossed(t, end);
        if (k < 0) {
          t = end;
          time = to;
          break;
        }
        const auto [i, v] = kinks[static_cast<std::size_t>(k)];
        const std::size_t n = static_cast<std::size_t>(i);
        double h0 = 0.0, g0 = t[n] - v, h1 = to - time, g1 = end[n] - v;
        Vec at = end;
        for (int iter = 0; iter < 50 && std::abs(g1) > 1.0e-12 && g1 != g0; ++iter) {
          const double h2 = std::clamp(h1 - g1 * (h1 - h0) / (g1 - g0), 0.0, to - time);
          at = t;
          step(at, time, h2);
          h0 = h1;
          g0 = g1;
          h1 = h2;
          g1 = at[n] - v;
        }
        t = at;
        time += h1;
      }
    }
    return t;
  }
};

}  // namespace

std::vector<std::vector<double>> reference(const Model& m, double h) {
  const std::vector<double> outputs = m.output_times();
  std::vector<double> marks = m.events();
  marks.insert(marks.end(), outputs.begin(), outputs.end());
  // The bends of the periodic loads.
  for (const Periodic& p : m.periodic) {
    const double sun = 2.0 * p.period / 3.0;
    for (double from = 0.0; from < m.end; from += p.period) {
      const std::vector<double> bends = p.kind == Periodic::Kind::Triangle
                                            ? std::vector<double>{0.5 * p.period, p.period}
                                            : std::vector<double>{300.0, sun - 300.0, sun, p.period};
      for (const double x : bends)
        if (from + x < m.end) marks.push_back(from + x);
    }
  }
  std::sort(marks.begin(), marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());

  Vec t;
  for (const Node& node : m.nodes) t.push_back(node.t0);
  std::vector<std::vector<double>> out;
  for (std::size_t s = 0; s + 1 < marks.size(); ++s) {
    const double a = marks[s], b = marks[s + 1];
    // What holds within the span, the massless nodes balanced against it at
    // its start (at 0, the call's balanced start).
    const Span span(m, 0.5 * (a + b), t);
    span.balance(t, a);
    if (s == 0) out.push_back(t);
    const int steps = std::max(1, static_cast<int>(std::ceil((b - a) / h)));
    const Vec coarse = span.integrate(t, a, b, steps);
    const Vec fine = span.integrate(t, a, b, 2 * steps);
    for (const int i : span.moving) {
      const std::size_t k = static_cast<std::size_t>(i);
      t[k] = fine[k] + (fine[k] - coarse[k]) / 3.0;
    }
    // The state reached at b, before any change there.
    span.balance(t, b);
    if (std::find(outputs.begin(), outputs.end(), b) != outputs.end()) out.push_back(t);
  }
  return out;
}

}  // namespace tnet::test::convergence
