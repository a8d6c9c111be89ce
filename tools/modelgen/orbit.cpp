// Orbit tables: the orbit time array and, for every loaded node, its solar,
// albedo and earth tables, each a profile over the period scaled so that its
// orbit mean is the node's load-table entry. The spacecraft points to the
// nadir, so the sun turns once per orbit about it: face k's normal lies at
// 45 k degrees from the noon direction; an eclipse of 124 degrees is centred
// on midnight. Solar tables follow the sun on their face (the solar array
// wings track it), albedo tables the sunlit earth below, earth tables are
// constant. The INTRP1 arrays give three units duty-cycle loads over the
// orbit.
#include "modelgen/orbit.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "modelgen/deliverable.hpp"
#include "modelgen/rng.hpp"

namespace tnet::modelgen {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEclipseHalfWidth = 62.0 * kPi / 180.0;
enum Purpose : uint64_t { kUnitLoads = 11 };

enum class Profile { Face, Tracking, Constant };

double lit(double theta) {
  const double from_midnight = std::remainder(theta - kPi, 2.0 * kPi);
  return std::fabs(from_midnight) >= kEclipseHalfWidth ? 1.0 : 0.0;
}

double shape(int column, Profile profile, double phi, double theta) {
  if (profile == Profile::Constant || column == kQE) return 1.0;
  if (column == kQS)
    return profile == Profile::Tracking ? lit(theta)
                                        : lit(theta) * (0.05 + std::max(0.0, std::cos(theta - phi)));
  // Albedo: the earth below is lit around noon; the face's tilt towards the
  // sunward limb adds a little.
  const double tilt = profile == Profile::Tracking ? 1.0 : 0.6 + 0.4 * std::max(0.0, std::cos(theta - phi));
  return std::max(0.0, std::cos(theta)) * tilt;
}

}  // namespace

std::vector<double> orbit_time() {
  std::vector<double> t(kTablePoints);
  t.front() = 0.0;
  for (int i = 1; i + 1 < kTablePoints; ++i)
    t[static_cast<std::size_t>(i)] = kPeriod * i / (kTablePoints - 1);
  t.back() = kPeriod;
  return t;
}

double orbit_mean(const std::vector<double>& t, const std::vector<double>& y) {
  double s = 0.0;
  for (std::size_t i = 0; i + 1 < t.size(); ++i) s += 0.5 * (y[i] + y[i + 1]) * (t[i + 1] - t[i]);
  return s / (t.back() - t.front());
}

void build_orbit_tables(Deliverable& m) {
  m.orbit_time = orbit_time();
  const std::vector<double>& t = m.orbit_time;
  for (std::size_t i = 1; i < t.size(); ++i)
    if (!(t[i] > t[i - 1])) throw std::runtime_error("orbit time array does not rise");
  m.orbit.assign(m.loaded.size(), {});
  for (std::size_t i = 0; i < m.loaded.size(); ++i) {
    const int p = m.loaded[i];
    const Node& x = m.node(p);
    Profile profile = Profile::Face;
    double phi = 0.0;
    if (x.role == Role::Structure || x.role == Role::ColdInterface) {
      profile = Profile::Constant;
    } else if (x.role == Role::Appendage) {
      profile = Profile::Tracking;
    } else {
      phi = x.face * kPi / 4.0;
    }
    for (int c = 0; c < 3; ++c) {
      const double entry = m.load_table[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(c)];
      std::vector<double>& y = m.orbit[i][static_cast<std::size_t>(c)];
      y.assign(t.size(), 0.0);
      if (entry == 0.0) continue;
      for (std::size_t k = 0; k + 1 < t.size(); ++k)
        y[k] = shape(c, profile, phi, 2.0 * kPi * t[k] / kPeriod);
      y.back() = y.front();
      const double scale = entry / orbit_mean(t, y);
      for (double& v : y) v *= scale;
    }
  }

  // INTRP1 arrays: x from -100 s in steps of 200 s to 5500 s, beyond TIMEND;
  // a base load with a raised-cosine duty peak, periodic over the orbit.
  Rng rng = Rng::derive(m.d->seed, kUnitLoads);
  m.intrp1.clear();
  for (std::size_t a = 0; a < m.d->intrp1.size(); ++a) {
    const double base = rng.uniform(0.3, 1.2), peak = rng.uniform(1.0, 3.0),
                 phase = rng.uniform(0.0, 2.0 * kPi);
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < kTablePoints; ++i) {
      const double x = -100.0 + 200.0 * i;
      pts.emplace_back(x, base + peak * 0.5 * (1.0 + std::cos(2.0 * kPi * x / kPeriod + phase)));
    }
    pts.back().second = pts.front().second;
    m.intrp1.push_back(std::move(pts));
  }
}

}  // namespace tnet::modelgen
