// PROGHD, PROGRS, PROGCL: the progress file.
#include "diagnostics/progress.hpp"

#include <cmath>
#include <string>

#include "diagnostics/dates.hpp"
#include "diagnostics/edit.hpp"
#include "diagnostics/listing.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "io/units.hpp"
#include "runfiles/files.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

int unit_of(int IUNIT) { return IUNIT == 0 ? unit::kProgress : IUNIT; }

bool has_fluid_nodes() { return store().FLAGS(flag::kFluidNodes) != 0; }

// An undefined real is written as 0.0.
double shown(double x) { return SLUNDF(x) ? 0.0 : x; }

// R10: F10.3 when 0.01 <= |x| < 1,000,000, else 1PE10.3.
std::string r10(double x) {
  x = shown(x);
  const double a = std::fabs(x);
  return (a >= 0.01 && a < 1.0e6) ? edit::F(10, 3, x) : edit::PE(10, 3, x);
}

// R8: F8.3 when 0.01 <= |x| < 10,000, else 1PE8.2.
std::string r8(double x) {
  x = shown(x);
  const double a = std::fabs(x);
  return (a >= 0.01 && a < 1.0e4) ? edit::F(8, 3, x) : edit::PE(8, 2, x);
}

// Percent of the end time, truncated toward zero: 0 without an end time,
// asterisks for a NaN or a value outside -99..999.
std::string percent(double timen, double timend) {
  if (SLUNDF(timend) || SMINDL(timend)) return edit::I(3, 0);
  const double pct = std::trunc(timen / timend * 100.0);
  if (!(pct >= -99.0 && pct <= 999.0)) return "***";
  return edit::I(3, static_cast<long long>(pct));
}

void put(int unit, const std::string& line) {
  // A unit without a file takes nothing: no stray file is created.
  if (!io::is_open(unit)) return;
  (void)io::write(unit, line);
  EFLUSH(unit);
  // The listing too, so that one followed through a pipe keeps pace with the
  // progress file.
  EFLUSH(listing_unit());
}

}  // namespace

void PROGHD(int IUNIT) {
  std::string header = "Realtime,SOLVER,     TIMEN,  %,    DTIMEU,  STEPCT,  LOOPCT,   NLOOP,  RELXCC";
  if (has_fluid_nodes()) header += ",  SUMFLL,  RELXMC,  SUMTHL,  FRLXCC";
  put(unit_of(IUNIT), header);
}

void PROGRS(int IUNIT) {
  std::string line;
  line += std::string(ZDAYTM().view()) + ",";
  line += edit::A(6, cc::MODULE().view()) + ",";
  line += r10(cc::TIMEN()) + ",";
  line += percent(cc::TIMEN(), cc::TIMEND()) + ",";
  line += r10(cc::DTIMEU()) + ",";
  line += edit::I(8, cc::STEPCT()) + ",";
  line += edit::I(8, cc::LOOPCT()) + ",";
  line += edit::I(8, cc::NLOOP()) + ",";
  line += r8(cc::RELXCC());
  if (has_fluid_nodes()) {
    line += ",";
    line += edit::I(8, cc::SUMFLL()) + ",";
    line += r8(cc::RELXMC()) + ",";
    line += edit::I(8, cc::SUMTHL()) + ",";
    line += r8(cc::FRLXCC());
  }
  put(unit_of(IUNIT), line);
}

void PROGCL(int IUNIT, int status) {
  put(unit_of(IUNIT), std::string(ZDAYTM().view()) + (status == 0 ? ",END-SUCCESS" : ",END-FAILURE"));
  LFIN(unit::kDmp, unit::kScratch, unit::kParameters, unit::kProgress);
}

}  // namespace tnet
