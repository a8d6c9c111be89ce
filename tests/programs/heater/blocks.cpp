// HEATER's operation blocks: INITIAL sets the plate's conductor from the
// user constant G, EXECUTION runs SLCRNC from 0 s, VARIABLES1 switches the
// heater on for every step that starts at TSWITCH or later, OUTPUTS prints
// the plate's temperature.
#include <cstdio>

#include "diagnostics/listing.hpp"
#include "model/checked_store.hpp"
#include "model/status.hpp"
#include "model_program.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

constexpr int kMain = 1;  // the main model's submodel number

// The main model's real user constant i, in the ascending order of their
// names: 1 G, 2 POWER, 3 TSWITCH.
double real_constant(int i) {
  return checked_store().UCNR(checked_store().MDIR(mdir::kUserReals, kMain) + i);
}

// The element of user node 1 of the main model in the node blocks.
int plate() { return INTNOD(kMain, 1); }

}  // namespace

void IN0001() {
  int gl = 0, status = 0;
  LSC2RF(1, 1, plate(), INTNOD(kMain, 2), gl, status);  // the first GL joining nodes 1 and 2
  checked_store().GLIN(gl) = real_constant(1);
}

void EXECTN() {
  cc::TIMEO() = 0.0;
  SLCRNC();
}

// TIMEO is the start of the step VARIABLES1 is called for: the steps end
// at every output time, TSWITCH among them, so the heater acts on exactly
// the steps after it.
void V10001() { checked_store().QINT(plate()) = cc::TIMEO() >= real_constant(3) ? real_constant(2) : 0.0; }

void V20001() {}

void OUTPUT() {
  char line[64];
  std::snprintf(line, sizeof line, " HEATER TIME %.1f T %.9f", cc::TIMEN(), checked_store().TEMP(plate()));
  listing_line(line);
}

}  // namespace tnet
