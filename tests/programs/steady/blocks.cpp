// The operation blocks of STEADY. EXECUTION runs the steady-state solution
// and prints what it left: the block calls counted, the counters and
// balances, SOLVER, MODULE, the work-space tops and every temperature. With
// the first real user constant (MODE) at 1, SOLVER is "CYTH" before the call,
// else "OTHER". VARIABLES1 prints LOOPCT and SOLVER at every call.
#include <cstdio>
#include <string>

#include "diagnostics/listing.hpp"
#include "mdbwriter/describe.hpp"
#include "model/checked_store.hpp"
#include "model_program.hpp"
#include "program.hpp"
#include "solvers/solvers.hpp"
#include "steady/model.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

int g_v1 = 0, g_v2 = 0, g_out = 0;

std::string printed(const char* fmt, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

}  // namespace

void IN0001() {}

void EXECTN() {
  CheckedStore s = checked_store();
  const double mode = s.FLAGS(flag::kUserReals) > 0 ? s.UCNR(s.MDIR(mdir::kUserReals, 1) + 1) : 0.0;
  const int skip =
      s.FLAGS(flag::kUserReals) > 1 ? static_cast<int>(s.UCNR(s.MDIR(mdir::kUserReals, 1) + 2)) : 0;
  cc::SOLVER() = mode == 1.0 ? "CYTH" : "OTHER";
  if (mode == 2.0) s.FLAGS(flag::kWorkiTop) += skip;
  if (mode == 3.0) s.FLAGS(flag::kWorkTop) += skip;
  SOLVFM();
  listing_line(printed(" STEADY V1=%d V2=%d OUT=%d LOOPCT=%d NRLXCC=%d", g_v1, g_v2, g_out, cc::LOOPCT(),
                       cc::NRLXCC()));
  listing_line(
      printed(" STEADY RELXCC=%.17g ENBALA=%.17g ENBALR=%.17g", cc::RELXCC(), cc::ENBALA(), cc::ENBALR()));
  listing_line(printed(" STEADY SOLVER='%s' MODULE='%s' TOPS=%d,%d", cc::SOLVER().str().c_str(),
                       cc::MODULE().str().c_str(), s.FLAGS(flag::kWorkTop), s.FLAGS(flag::kWorkiTop)));
  for (int k = 1; k <= s.FLAGS(flag::kThermalNodes); ++k)
    listing_line(printed(" STEADY T(%d)=%.17g", s.NUMBR(k), s.TEMP(k)));
}

void V10001() {
  ++g_v1;
  listing_line(printed(" VARIABLES1 LOOPCT=%d SOLVER='%s'", cc::LOOPCT(), cc::SOLVER().str().c_str()));
}

void V20001() { ++g_v2; }
void OUTPUT() { ++g_out; }

// The program's FLAGS come from the description the test wrote.
namespace test {
std::array<int, 41> program_flags() { return mdb::read_description(kSteadyDescription).model->flags(); }
const char* program_model_name() { return "STEADY                  "; }
void write_program_model() {}
UserEntities program_user_entities() { return {}; }
}  // namespace test

}  // namespace tnet
