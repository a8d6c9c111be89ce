// LOOP's operation blocks: EXECUTION runs FLTNTS, OUTPUTS prints the
// board's and the outlet's temperatures. With LOOP_BAD_INDEX set in the
// environment, VARIABLES1's first call makes one access outside a block,
// as a slip in model code would: "temp_past_end" reads TEMP at the
// internal number of a fluid node (NND + j), "fluid_past_end" writes FTEMP
// one past its last fluid node, "zero" reads TEMP(0), "minus_one" writes
// QINT(-1).
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "diagnostics/listing.hpp"
#include "fluids/solvers/single_phase/single_phase.hpp"
#include "model/checked_store.hpp"
#include "model/status.hpp"
#include "model_program.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

constexpr int kMain = 1;  // the main model's submodel number

// The slip the environment asks for, once.
void bad_access() {
  const char* which = std::getenv("LOOP_BAD_INDEX");
  if (which == nullptr) return;
  CheckedStore s = checked_store();
  const std::string_view w = which;
  double sink = 0.0;
  if (w == "temp_past_end") sink = s.TEMP(INTNOD(kMain, 102));
  if (w == "fluid_past_end") s.FTEMP(s.FLAGS(flag::kFluidNodes) + 1) = 60.0;
  if (w == "zero") sink = s.TEMP(0);
  if (w == "minus_one") s.QINT(-1) = 1.0;
  std::printf(" LOOP NO FATAL %s %g\n", which, sink);
}

}  // namespace

void IN0001() { cc::MODEL() = kMain; }

void EXECTN() {
  cc::MODEL() = kMain;
  FLTNTS();
}

void V10001() {
  cc::MODEL() = kMain;
  if (cc::TIMEO() == 0.0) bad_access();
}

void V20001() { cc::MODEL() = kMain; }

void OUTPUT() {
  cc::MODEL() = kMain;
  CheckedStore s = checked_store();
  char line[96];
  std::snprintf(line, sizeof line, " LOOP TIME %.1f BOARD %.6f OUTLET %.6f", cc::TIMEN(),
                s.TEMP(INTNOD(kMain, 10)), s.FTEMP(INTNOD(kMain, 106) - s.FLAGS(flag::kThermalNodes)));
  listing_line(line);
}

}  // namespace tnet
