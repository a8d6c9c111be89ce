/*
 * Fills the store from a depth-first list of submodel specs. The totals go into FLAGS and
 * allocate() runs before anything is written per submodel. One pass then writes MDIR, NAMM, STATM,
 * NUMBR and FNUMB. start_listing sets the page and job fields that a run's listing reads.
 */
#include "support/tree_fixture.hpp"

#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet::test {

void build_tree(const std::vector<SubmodelSpec>& subs) {
  ModelStore& s = store();
  const int nsub = static_cast<int>(subs.size());
  int nnt = 0, nnf = 0;
  std::array<int, 5> nc{};
  for (const SubmodelSpec& m : subs) {
    nnt += m.thermal;
    nnf += m.fluid;
    for (int k = 0; k < 5; ++k) nc[k] += m.conductors[k];
  }
  s.FLAGS(flag::kThermalNodes) = nnt;
  s.FLAGS(flag::kGL) = nc[0];  // GL
  s.FLAGS(flag::kGF) = nc[2];  // GF
  s.FLAGS(flag::kGR) = nc[1];  // GR
  s.FLAGS(flag::kGV) = nc[3];  // GV
  s.FLAGS(flag::kSubmodels) = nsub;
  s.FLAGS(flag::kFluidNodes) = nnf;
  s.FLAGS(flag::kLinks) = nc[4];
  // Runs after every FLAGS total is set and before any per-submodel array is written.
  s.allocate();

  // MDIR rows of the families counted here: thermal, GL, GR, GF, GV, fluid, links.
  static constexpr int kConductorRow[5] = {4, 6, 5, 7, 17};
  int before_t = 0, before_f = 0;
  std::array<int, 5> before_c{};
  // Goes to nsub + 1 so that the extra column gets the grand totals, then breaks before reading a
  // spec. For example, thermal counts 3 and 2 give MDIR thermal row 0, 3, 5.
  for (int m = 1; m <= nsub + 1; ++m) {
    s.MDIR(mdir::kThermalNodes, m) = before_t;
    s.MDIR(mdir::kFluidNodes, m) = before_f;
    for (int k = 0; k < 5; ++k) s.MDIR(kConductorRow[k], m) = before_c[k];
    if (m > nsub) break;
    const SubmodelSpec& sm = subs[static_cast<std::size_t>(m - 1)];
    s.MDIR(mdir::kLevel, m) = sm.level;
    int size = 1;
    while (m - 1 + size < nsub && subs[static_cast<std::size_t>(m - 1 + size)].level > sm.level) ++size;
    s.MDIR(mdir::kSubtree, m) = size;
    s.NAMM(m) = sm.name;
    s.STATM(m) = 'A';
    for (int k = 0; k < sm.thermal; ++k) s.NUMBR(before_t + k + 1) = sm.first_user + k;
    for (int k = 0; k < sm.fluid; ++k) s.FNUMB(before_f + k + 1) = sm.first_fluid_user + k;
    before_t += sm.thermal;
    before_f += sm.fluid;
    for (int k = 0; k < 5; ++k) before_c[k] += sm.conductors[k];
  }
}

// A fixed date, time and model name keep the listing headers the same on every run.
void start_listing(int width, int lines) {
  ModelStore& s = store();
  s.PRTINF(1) = lines;
  s.PRTINF(2) = 0;
  s.PRTINF(3) = 6;
  s.PRTINF(4) = 1;
  cc::WIDTH() = width;
  s.JOBINF.date = "05 May 2011";
  s.JOBINF.time = "10:15:42";
  s.JOBINF.model = "ORBITAL";
}

}  // namespace tnet::test
