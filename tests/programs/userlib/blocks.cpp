// The operation blocks of USERLIB, written as a generated model's are: the
// INITIAL block presets the extremes, sets loads by selection, changes node
// and conductor status and initialises the fluid state; EXECUTION runs four
// "steps" whose temperatures follow the orbit table (INTCYC), keeps the
// extremes (STORMM), interpolates in the doublet array and the table
// (INTRP1), and prints what the store holds.
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/listing.hpp"
#include "model/checked_store.hpp"
#include "model/interpolation.hpp"
#include "model/node_values.hpp"
#include "model/status.hpp"
#include "model_program.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// Array numbers in the main model: the real arrays, then the table.
constexpr int kTime = 1, kQsun = 2, kPower = 3, kCurve = 4;
constexpr double kPeriod = 90.0;

std::string letters(const Block<char>& b, long long n) {
  return std::string(b.data(), static_cast<std::size_t>(n));
}

}  // namespace

void IN0001() {
  CheckedStore s = checked_store();
  cc::OPBLOK() = "INITIAL";
  cc::MODEL() = 1;
  SETNDR(" ", "T_MIN", 1.0e30, 1);
  SETNDR(" ", "T_MAX", -1.0e30, 1);
  SETNDR("#HOT", "QI", 7.5, -1);
  SETNDR("PANEL", "QS", 2.0, 1);
  SETNDR(" ", "NOPE", 0.0, 1);
  STATST("N5", "B");
  STATST("GL(1,2,2)", "OFF");
  STATST("T:PANEL:2", "X");
  FINITS(" ", -1);
  const int nnd = s.FLAGS(flag::kThermalNodes);
  listing_line(" STATUS " + letters(s.STATUS, nnd) + " STAT2 " + letters(s.STAT2, nnd) + " GLST " +
               letters(s.GLST, s.FLAGS(flag::kGL)) + " OFF " + std::to_string(s.FLAGS(flag::kSwitchedOff)));
  edit::Record loads;
  loads.A(" QI QS");
  for (int n = 1; n <= nnd; ++n) loads.F(6, 2, s.QINT(n)).F(6, 2, s.QSOL(n));
  listing_line(loads.str());
  cc::OPBLOK() = "";
}

void EXECTN() {
  CheckedStore s = checked_store();
  cc::MODULE() = "USERLIB";
  const int nnd = s.FLAGS(flag::kThermalNodes);
  for (int k = 0; k < 4; ++k) {
    cc::TIMEN() = 25.0 * k;
    for (int n = 1; n <= nnd; ++n) s.TEMP(n) = n + INTCYC(cc::TIMEN(), kTime, kQsun, 1, kPeriod, 10.0 * n);
    STORMM("T", "T_MIN", "TIM_MIN", "T_MAX", "TIM_MAX");
    listing_line(edit::Record()
                     .A(" STEP")
                     .F(8, 2, cc::TIMEN())
                     .A(" QSUN")
                     .F(10, 4, INTCYC(cc::TIMEN(), kTime, kQsun, 1, kPeriod, 0.0))
                     .A(" POWER")
                     .F(10, 4, INTRP1(cc::TIMEN() / 5.0, kPower, 1))
                     .A(" CURVE")
                     .F(10, 4, INTRP1(cc::TIMEN() / 50.0, kCurve, 2))
                     .str());
  }
  for (int n = 1; n <= nnd; ++n) {
    edit::Record r;
    r.A(" NODE").I(3, n);
    for (int e = 1; e <= 4; ++e) r.F(10, 2, s.SPRNR((e - 1) * nnd + n));
    listing_line(r.str());
  }
}

void V10001() {}
void V20001() {}
void OUTPUT() {}

}  // namespace tnet
