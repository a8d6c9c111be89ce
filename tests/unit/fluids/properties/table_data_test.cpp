// Checks of the generated table values themselves, so that a hand edit of a
// data file shows: junction values shared, monotone where the physics requires
// it, every interior entry close to the cubic through its four nearest
// neighbours (allowances from tools/fluidgen/, in tests/fixtures/fluids/
// table_checks.txt), the saturation-temperature tables against the
// vapour-pressure equations they invert, and the refrigerant vapour densities
// against the equation of state. The stated values at their places are
// checked by table_walk_test.cpp.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fixture.hpp"
#include "fluids/properties/correlations.hpp"
#include "fluids/properties/data/tables.hpp"
#include "store/control_constants.hpp"

namespace tnet {
namespace {

namespace fd = fluid_data;
using fd::DensitySegment;
using fd::DensityTable;
using fd::EnthalpySegment;
using fd::EnthalpyTable;
using fd::LinearTable;
using fd::SaturationSegment;
using fd::SaturationTable;

// One table as its segments of values, with the argument of each entry.
struct Walked {
  std::string name;  // routine name without padding
  enum Kind { kTransport, kCompressibility, kSaturation, kEnthalpy, kDensity, kVirial } kind;
  std::vector<std::span<const double>> segments;
  std::vector<std::pair<double, double>> origin_step;  // per segment
};

std::string trimmed(std::string_view s) {
  std::string r(s);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

Walked linear(const LinearTable& t, Walked::Kind kind) {
  const double h1 = (t.junction - t.lower) / static_cast<double>(t.first.size() - 1);
  const double h2 = (t.upper - t.junction) / static_cast<double>(t.second.size() - 1);
  return {trimmed(t.routine), kind, {t.first, t.second}, {{t.lower, h1}, {t.junction, h2}}};
}

std::vector<Walked> all_tables() {
  std::vector<Walked> out;
  for (const LinearTable* t : fd::transport_tables) out.push_back(linear(*t, Walked::kTransport));
  out.push_back(linear(fd::PKT15, Walked::kCompressibility));
  for (const SaturationTable* t : fd::saturation_tables) {
    Walked w{trimmed(t->routine), Walked::kSaturation, {}, {}};
    for (const SaturationSegment& s : t->segments) {
      w.segments.push_back(s.values);
      w.origin_step.emplace_back(s.start, s.step);
    }
    out.push_back(w);
  }
  for (const EnthalpyTable* t : fd::enthalpy_tables) {
    Walked w{trimmed(t->routine), Walked::kEnthalpy, {}, {}};
    for (const EnthalpySegment& s : t->segments) {
      w.segments.push_back(s.values);
      w.origin_step.emplace_back(s.origin, s.step);
    }
    out.push_back(w);
  }
  for (const DensityTable* t : fd::density_tables) {
    Walked w{trimmed(t->routine), Walked::kDensity, {}, {}};
    for (const DensitySegment& s : t->segments) {
      w.segments.push_back(s.values);
      w.origin_step.emplace_back(s.lower, (s.upper - s.lower) / static_cast<double>(s.values.size() - 1));
    }
    out.push_back(w);
  }
  out.push_back({"PB16", Walked::kVirial, {fd::PB16.values}, {{fd::PB16.start, fd::PB16.step}}});
  return out;
}

int number(const std::string& name) { return std::stoi(name.substr(name.size() - 2)); }

// +1 rising, -1 falling, 0 free along the argument.
int direction(const Walked& w) {
  const bool liquid = number(w.name) % 2 == 1;
  switch (w.kind) {
    case Walked::kSaturation:
      return 1;
    case Walked::kDensity:
      return liquid ? -1 : 1;
    case Walked::kEnthalpy:
      return liquid ? 1 : 0;
    case Walked::kTransport:
      return (w.name.rfind("PVSC", 0) == 0 && liquid) ? -1 : 0;
    default:
      return 0;
  }
}

TEST(TableData, JunctionsShared) {
  for (const Walked& w : all_tables()) {
    for (std::size_t k = 0; k + 1 < w.segments.size(); ++k) {
      if (w.name == "PETH16" && k == 1) continue;  // its third table starts before its switch point
      EXPECT_EQ(w.segments[k].back(), w.segments[k + 1].front()) << w.name << " junction " << k + 1;
    }
  }
}

TEST(TableData, MonotoneWherePhysicsRequires) {
  constexpr double kWaterDensityMaximum = 277.13;  // liquid water is densest near 3.98 C
  for (const Walked& w : all_tables()) {
    const int dir = direction(w);
    if (dir == 0) continue;
    for (std::size_t k = 0; k < w.segments.size(); ++k) {
      const auto& v = w.segments[k];
      for (std::size_t i = 1; i < v.size(); ++i) {
        const double arg = w.origin_step[k].first + static_cast<double>(i) * w.origin_step[k].second;
        if (w.name == "PRHO01" && arg <= kWaterDensityMaximum) continue;
        EXPECT_GT((v[i] - v[i - 1]) * dir, 0.0) << w.name << " segment " << k + 1 << " entry " << i;
      }
    }
  }
}

// The generator's record per table and segment: the rounding rule, the
// baseline curvature allowance, the entries with an allowance of their own and
// the entries not judged.
struct Allowance {
  std::string rule;  // "dec" or "sig"
  int digits = 0;
  double curvature = 0;
  std::map<std::size_t, double> own;
  std::set<std::size_t> skip;
};

std::map<std::pair<std::string, int>, Allowance> read_allowances() {
  std::map<std::pair<std::string, int>, Allowance> out;
  std::ifstream in(std::string(TNET_FIXTURES_DIR) + "/fluids/table_checks.txt");
  EXPECT_TRUE(in.good()) << "missing tests/fixtures/fluids/table_checks.txt";
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string what, name;
    int segment = 0;
    s >> what >> name >> segment;
    Allowance& a = out[{name, segment}];
    std::size_t i = 0;
    if (what == "segment") {
      s >> a.rule >> a.digits >> a.curvature;
    } else if (what == "entry") {
      double v = 0;
      s >> i >> v;
      a.own[i] = v;
    } else if (what == "skip") {
      s >> i;
      a.skip.insert(i);
    }
    EXPECT_FALSE(s.fail()) << line;
  }
  return out;
}

// Offsets of the four nearest other entries of entry i in a segment of n, and
// the Lagrange weights that predict entry i from them.
std::vector<int> stencil(std::size_t i, std::size_t n) {
  if (i >= 2 && i + 3 <= n) return {-2, -1, 1, 2};
  if (i == 1) return {-1, 1, 2, 3};
  return {-3, -2, -1, 1};
}
double weight(const std::vector<int>& offs, int j) {
  double p = 1;
  for (int m : offs)
    if (m != j) p *= (0.0 - m) / (j - m);
  return p;
}

// One unit of the last stored digit of v.
double unit(double v, const Allowance& a) {
  if (a.rule == "dec") return std::pow(10.0, -a.digits);
  const double e = std::floor(std::log10(std::abs(v) * (1 + 1e-6)));
  return std::pow(10.0, e - a.digits + 1);
}

TEST(TableData, EveryEntryNearTheCubicOfItsNeighbours) {
  const auto allowances = read_allowances();
  for (const Walked& w : all_tables()) {
    for (std::size_t k = 0; k < w.segments.size(); ++k) {
      const auto found = allowances.find({w.name, static_cast<int>(k + 1)});
      ASSERT_NE(found, allowances.end()) << w.name << " segment " << k + 1 << " has no allowance";
      const Allowance& a = found->second;
      const auto& v = w.segments[k];
      for (std::size_t i = 1; i + 1 < v.size(); ++i) {
        if (a.skip.count(i)) continue;
        const std::vector<int> offs = stencil(i, v.size());
        double predicted = 0, sum_w = 0, u = unit(v[i], a);
        for (int o : offs) {
          const double wt = weight(offs, o);
          predicted += wt * v[static_cast<std::size_t>(static_cast<long>(i) + o)];
          sum_w += std::abs(wt);
          u = std::max(u, unit(v[static_cast<std::size_t>(static_cast<long>(i) + o)], a));
        }
        const float f = static_cast<float>(std::abs(v[i]));
        const double ulp = static_cast<double>(std::nextafter(f, INFINITY) - f);
        const auto own = a.own.find(i);
        const double tolerance =
            u * (1 + 0.5 * sum_w) + ulp + (own != a.own.end() ? own->second : a.curvature);
        EXPECT_LE(std::abs(v[i] - predicted), tolerance) << w.name << " segment " << k + 1 << " entry " << i;
      }
    }
  }
}

class TableDataRun : public test::FluidTest {};

struct SatFluid {
  std::string name;
  std::function<double(double)> psat;  // kelvins -> pascals
  std::function<double(double)> pts;   // pascals -> kelvins
  const SaturationTable& table;
  double tc;
  bool refrigerant;
};

// The saturation-temperature tables read back the equations they were made
// from: the quadratic over segment 1's wide step is coarse at the lowest
// pressures, elsewhere the rounding to four decimals (three for water) shows.
TEST_F(TableDataRun, SaturationTemperaturesInvertTheVapourPressureEquations) {
  cc::PABS() = 0;
  cc::TABS() = 0;
  const std::vector<SatFluid> fluids = {
      {"WATER", [](double t) { return PSAT02(0, 0, t); }, [](double p) { return PTS02(0, 0, p, 0); },
       fd::PTS02, 647.25, false},
      {"AMMONIA", [](double t) { return PSAT16(0, 0, t); }, [](double p) { return PTS16(0, 0, p, 0); },
       fd::PTS16, 405.4, false},
      {"R11", [](double t) { return PSAT04(0, 0, t); }, [](double p) { return PTS04(0, 0, p, 0); }, fd::PTS04,
       471.15, true},
      {"R12", [](double t) { return PSAT06(0, 0, t); }, [](double p) { return PTS06(0, 0, p, 0); }, fd::PTS06,
       385.15, true},
      {"R21", [](double t) { return PSAT08(0, 0, t); }, [](double p) { return PTS08(0, 0, p, 0); }, fd::PTS08,
       451.6, true},
      {"R22", [](double t) { return PSAT10(0, 0, t); }, [](double p) { return PTS10(0, 0, p, 0); }, fd::PTS10,
       369.17, true},
      {"R114", [](double t) { return PSAT12(0, 0, t); }, [](double p) { return PTS12(0, 0, p, 0); },
       fd::PTS12, 418.86, true},
      {"R502", [](double t) { return PSAT14(0, 0, t); }, [](double p) { return PTS14(0, 0, p, 0); },
       fd::PTS14, 355.31, true},
  };
  for (const SatFluid& f : fluids) {
    const auto& segs = f.table.segments;
    const double p_first = f.refrigerant || f.name == "AMMONIA"
                               ? segs.front().start
                               : 810.0;  // water's 610 Pa value is stated, not the equation's
    const double p_end =
        segs.back().start + static_cast<double>(segs.back().values.size() - 1) * segs.back().step;
    const double t_lo = f.pts(p_first) + 1e-3;
    const double t_hi = std::min(f.pts(p_end), f.tc) - 1e-3;
    double worst = 0;
    for (double t = t_lo; t < t_hi; t += 0.01) {
      const double p = f.psat(t);
      std::size_t k = 0;
      while (k + 1 < segs.size() && p >= segs[k + 1].start) ++k;
      double bound = 0.002;
      // The refrigerants' 594 Pa step: a quadratic through exact values is off by
      // 0.24 K near 830 Pa, 0.008 K at 3.2 kPa and 0.0014 K at 6.2 kPa.
      if (k == 0 && f.refrigerant) bound = p < 3000 ? 0.3 : p < 6000 ? 0.01 : 0.002;
      // Water's coarse steps leave more: 200 Pa near 1 kPa, 20 kPa from 111 kPa
      // and 200 kPa from 2.1 MPa, where a quadratic through exact values is
      // off by up to 0.011 and 0.003 K.
      if (f.name == "WATER") bound = std::array<double, 4>{0.03, 0.002, 0.015, 0.004}[k];
      const double err = std::abs(f.pts(p) - t);
      worst = std::max(worst, err / bound);
      ASSERT_LE(err, bound) << f.name << " at " << t << " K, " << p << " Pa";
    }
    EXPECT_LE(worst, 1.0) << f.name;
  }
  clear_messages();
}

// The refrigerant saturated vapour densities are the equation of state's at
// the saturation line, pinned to the stated values by at most a few tenths of a
// per cent.
TEST_F(TableDataRun, RefrigerantVapourDensitiesFollowTheEquationOfState) {
  cc::PABS() = 0;
  cc::TABS() = 0;
  struct Case {
    const DensityTable& table;
    std::function<double(double, double)> pros;  // (pascals, kelvins)
    std::function<double(double)> pts;
  };
  const std::vector<Case> cases = {
      {fd::PRHO04, [](double p, double t) { return PROS04(0, p, 0, t); },
       [](double p) { return PTS04(0, 0, p, 0); }},
      {fd::PRHO06, [](double p, double t) { return PROS06(0, p, 0, t); },
       [](double p) { return PTS06(0, 0, p, 0); }},
      {fd::PRHO08, [](double p, double t) { return PROS08(0, p, 0, t); },
       [](double p) { return PTS08(0, 0, p, 0); }},
      {fd::PRHO10, [](double p, double t) { return PROS10(0, p, 0, t); },
       [](double p) { return PTS10(0, 0, p, 0); }},
      {fd::PRHO12, [](double p, double t) { return PROS12(0, p, 0, t); },
       [](double p) { return PTS12(0, 0, p, 0); }},
      {fd::PRHO14, [](double p, double t) { return PROS14(0, p, 0, t); },
       [](double p) { return PTS14(0, 0, p, 0); }},
  };
  for (const Case& c : cases) {
    for (const DensitySegment& s : c.table.segments) {
      const double h = (s.upper - s.lower) / static_cast<double>(s.values.size() - 1);
      for (std::size_t i = 0; i < s.values.size(); ++i) {
        const double p = s.lower + static_cast<double>(i) * h;
        const double want = c.pros(p, c.pts(p));
        EXPECT_LE(std::abs(s.values[i] / want - 1), 0.005) << c.table.routine << " at " << p << " Pa";
      }
    }
  }
  clear_messages();
}

}  // namespace
}  // namespace tnet
