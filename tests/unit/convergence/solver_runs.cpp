#include "solver_runs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/stub_model.hpp"
#include "transient_fixture.hpp"

namespace tnet::test::convergence {

std::vector<SolverRow> solver_rows() {
  const double u = kUndefined;
  // The tightest DTMAX of each method is short enough for its own order to
  // bring the table within the bound: the trapezoid's second order from 60-s
  // steps, the first-order methods (backward Euler where ARITH > 0 makes a
  // node quasi-steady, the explicit steps of SLFRWD, the lagged laws of
  // SLMODE) from steps of a second. SLFWBK takes a conductance or
  // capacitance that follows a temperature to first order too (1.2, 0.29,
  // 0.073 K on the conductance law).
  //
  // The iterations of SLCRNC and SLFWBK stop at RELXCA, relative to the
  // step's change: a massless node tied by 100 W/K to the board is left
  // further from its balance as the steps shorten (0.0054, 0.051, 0.025 K
  // at DTMAX undefined, 15 and 3.75 s with RELXCA 1E-3), so RELXCA tightens
  // with DTMAX (kRelxcaWithDtmax). SLMODE's modes need two nodes with a
  // capacitance; where a capacitance follows the temperature its steps also
  // follow DTPMAX, the largest change of a step (first order: x 4 from 1 K
  // to 0.25 K).
  //
  // The error falls with the method's order from the loosest setting (steps
  // of DTIMEI 60 s or longer) to the tightest: the trapezoid's second order
  // from 15-s steps or longer to 3.75 s, x 16; the first-order methods from
  // 10-s steps or longer to 1 s, x 10, and SLFWBK's first order on the laws
  // from 60 s to 3.75 s, asked x 10; the Gear solvers' error follows RELXCA,
  // x 100 over its four decades.
  return {
      {"SLCRNC_Arith0", SLCRNC, 0.0, false, {u, 15.0, 3.75}, 16.0, true},
      {"SLCRNC_Arith05", SLCRNC, 0.5, false, {u, 10.0, 1.0}, 10.0, true},
      {"SLFWBK", SLFWBK, 0.0, false, {u, 15.0, 3.75}, 10.0, true},
      {"SLFRWD", SLFRWD, 0.0, false, {u, 10.0, 1.0}, 10.0},
      {"SLGEAR", SLGEAR, 0.0, true, {1.0e-3, 1.0e-5, 1.0e-7}, 100.0},
      {"SLGRDJ", SLGRDJ, 0.0, true, {1.0e-3, 1.0e-5, 1.0e-7}, 100.0},
      {"SLMODE", SLMODE, 0.0, false, {u, 5.0, 0.5}, 10.0, true, 2},
      {"SLMODE_Dtpmax", SLMODE, 0.0, false, {u, 1.0, 0.25}, 4.0, true, 2, true},
  };
}

bool applies(const Model& m, const SolverRow& solver) {
  if (solver.needs_dtimei && std::isnan(m.dtimei)) return false;
  if (solver.dtpmax && m.cap_laws.empty()) return false;
  // A row's DTMAX setting would replace the model's own.
  if (!solver.relxca && !std::isnan(m.dtmax)) return false;
  int moving = 0;
  for (int i = 0; i < static_cast<int>(m.nodes.size()); ++i) {
    double held = 0.0;
    const Node& node = m.nodes[static_cast<std::size_t>(i)];
    if (!node.boundary && node.cap > 0.0 && !m.held(i, 0.0, held)) ++moving;
  }
  return moving >= solver.fewest_nodes;
}

double relxca_with(const SolverRow& solver, double setting) {
  for (std::size_t k = 0; k < solver.settings.size(); ++k)
    if (solver.settings[k] == setting || (std::isnan(setting) && std::isnan(solver.settings[k])))
      return kRelxcaWithDtmax[k];
  return kRelxcaWithDtmax[0];
}

std::string setting_text(double setting) {
  if (std::isnan(setting)) return "undefined";
  char s[32];
  std::snprintf(s, sizeof s, "%g", setting);
  return s;
}

namespace {

// Where each link of the model sits in the store: GR or GL, and its number.
struct Place {
  bool radiative;
  long long at;
};

// The model's statements, as a user writes them: every value set at every
// call from the temperatures as they stand, a change at an event time made
// from the step that starts there (at `from`, TIMEO, or after it), the
// loads that vary continuously read at `now` (TIMEM).
void model_code(const Model& m, const std::vector<Place>& places, double from, double now) {
  ModelStore& s = store();
  const double t = std::nextafter(from, std::numeric_limits<double>::infinity());
  const int n = static_cast<int>(m.nodes.size());
  std::vector<double> temps(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) temps[static_cast<std::size_t>(i)] = s.TEMP(i + 1);
  for (int i = 0; i < n; ++i) {
    if (m.nodes[static_cast<std::size_t>(i)].boundary) {
      s.TEMP(i + 1) = m.temperature(i, s.TEMP(i + 1), now);
      continue;
    }
    double held = 0.0;
    if (m.held(i, t, held)) {
      s.STATUS(i + 1) = 'B';
      s.TEMP(i + 1) = held;
    } else {
      s.STATUS(i + 1) = 'D';
    }
    s.CAP(i + 1) = m.capacitance(i, temps[static_cast<std::size_t>(i)], t);
    s.QINT(i + 1) = m.load(i, now, t);
  }
  for (int k = 0; k < static_cast<int>(m.links.size()); ++k) {
    const Place& p = places[static_cast<std::size_t>(k)];
    const double g = m.conductance(k, temps.data(), t);
    const char letter = m.active(k, t) ? 'A' : 'I';
    if (p.radiative) {
      s.GRAD(p.at) = g;
      s.GRST(p.at) = letter;
    } else {
      s.GLIN(p.at) = g;
      s.GLST(p.at) = letter;
    }
  }
}

void model_code(const Model& m, const std::vector<Place>& places) {
  model_code(m, places, cc::TIMEO(), cc::TIMEM());
}

// load(m), and where each link sits.
std::vector<Place> loaded(const Model& m) {
  Network net;
  std::vector<Place> places;
  const int n = static_cast<int>(m.nodes.size());
  for (int i = 1; i <= n; ++i) net.nodes.push_back(i);
  for (const Link& l : m.links) {
    std::vector<Conductor>& list = l.radiative ? net.gr : net.gl;
    list.push_back({l.a + 1, l.b + 1, l.g});
    places.push_back({l.radiative, static_cast<long long>(list.size())});
  }
  load_network(net);
  ModelStore& s = store();
  for (int i = 0; i < n; ++i) {
    const Node& node = m.nodes[static_cast<std::size_t>(i)];
    s.TEMP(i + 1) = node.t0;
    if (node.boundary) s.STATUS(i + 1) = 'B';
  }
  std::vector<std::pair<int, std::vector<double>>> events;
  for (const double t : m.events()) events.push_back({5, {t}});
  if (!events.empty()) event_arrays(events);
  model_code(m, places, 0.0, 0.0);
  return places;
}

}  // namespace

void load(const Model& m) { static_cast<void>(loaded(m)); }

Outcome run(const Model& m, const SolverRow& solver, double setting, const std::function<void()>& controls) {
  reset_all();
  const std::vector<Place> places = loaded(m);
  const int n = static_cast<int>(m.nodes.size());

  undefined_controls();
  cc::TABS() = kTabs;
  cc::STEFAN() = kStefan;
  cc::NLOOP() = 500;
  cc::RELXCA() = 1.0e-3;
  cc::ARITH() = solver.arith;
  if (!std::isnan(m.dtimei)) cc::DTIMEI() = m.dtimei;
  if (!std::isnan(m.dtmax)) cc::DTMAX() = m.dtmax;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = m.end;
  cc::OUTINT() = m.outint;
  if (solver.relxca) {
    cc::RELXCA() = setting;
  } else {
    if (!std::isnan(setting)) (solver.dtpmax ? cc::DTPMAX() : cc::DTMAX()) = setting;
    cc::RELXCA() = relxca_with(solver, setting);
  }
  if (controls) controls();
  cc::TIMEM() = 0.0;

  Outcome out;
  stub_model().variables1 = [&] {
    ++out.variables1;
    model_code(m, places);
  };
  stub_model().variables2 = [&] { ++out.steps; };
  stub_model().outputs = [&] {
    out.times.push_back(cc::TIMEN());
    std::vector<double> t(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = store().TEMP(i + 1);
    out.temps.push_back(std::move(t));
  };
  const RunEnd end = run_end(solver.solve);
  if (end.status != -1) {
    out.ended = true;
    for (const Message& msg : end.messages)
      if (msg.severity == 4) out.fatal = msg.trimmed();
  }
  stub_model() = StubModel{};
  return out;
}

double error(const Model& m, const Outcome& out, const std::vector<std::vector<double>>& ref, Where* where,
             bool capacitive) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  if (out.ended) return kInf;
  const std::vector<double> times = m.output_times();
  const std::vector<double> events = m.events();
  double worst = 0.0;
  for (std::size_t k = 0; k < times.size(); ++k) {
    const double t = times[k];
    const auto at = std::find_if(out.times.begin(), out.times.end(),
                                 [&](double x) { return std::abs(x - t) <= 1.0e-6 * std::max(1.0, t); });
    if (at == out.times.end()) return kInf;
    const std::vector<double>& got = out.temps[static_cast<std::size_t>(at - out.times.begin())];
    const bool at_event = std::find(events.begin(), events.end(), t) != events.end();
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
      const Node& node = m.nodes[i];
      if (node.boundary || ((at_event || capacitive) && node.cap == 0.0)) continue;
      const double v = got[i];
      if (!std::isfinite(v) || std::abs(v) > 1.0e10) return kInf;
      if (std::abs(v - ref[k][i]) > worst) {
        worst = std::abs(v - ref[k][i]);
        if (where != nullptr) *where = {t, static_cast<int>(i) + 1};
      }
    }
  }
  return worst;
}

}  // namespace tnet::test::convergence
