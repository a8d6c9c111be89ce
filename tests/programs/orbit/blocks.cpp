// The operation blocks of ORBIT, written as a generated model's are, each
// writing one line with what it sees: VARIABLES1 sets the periodic load at
// TIMEM, VARIABLES2 copies merged temperatures and counts STEPCT, OUTPUTS
// acts only while OUTIME is "ALL". EXECUTION runs the cycles with SOLCYC and
// then the final period with SLCRNC. With the environment variable
// ORBIT_PAUSE set, the program stops itself (SIGSTOP) at the first
// VARIABLES1 call of the second cycle, before it writes anything there, so
// that a test can see what its listing has let out by then.
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "cyclic/cyclic.hpp"
#include "diagnostics/edit.hpp"
#include "diagnostics/listing.hpp"
#include "model/checked_store.hpp"
#include "model_program.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/text.hpp"

namespace tnet {

namespace {

constexpr double kPeriod = 60.0;

// " <tag> M=... N=... O=... U=... L=... S=..." with the times F8.3.
void trace_line(std::string_view tag) {
  listing_line(edit::Record()
                   .A(" ")
                   .A(tag)
                   .A(" M=")
                   .F(8, 3, cc::TIMEM())
                   .A(" N=")
                   .F(8, 3, cc::TIMEN())
                   .A(" O=")
                   .F(8, 3, cc::TIMEO())
                   .A(" U=")
                   .F(8, 3, cc::DTIMEU())
                   .A(" L=")
                   .I(3, cc::LOOPCT())
                   .A(" S=")
                   .I(4, cc::STEPCT())
                   .A(" ")
                   .A(cc::SOLVER().view())
                   .str());
}

}  // namespace

void IN0001() {
  cc::OPBLOK() = "INITIAL";
  cc::MODEL() = 1;
  cc::OPBLOK() = "";
}

void EXECTN() {
  cc::NLOOP() = 100;
  cc::RELXCA() = 1.0e-6;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = kPeriod;
  cc::OUTINT() = 20.0;
  cc::DTIMEI() = 10.0;
  SOLCYC("SLCRNC", 1.0e-3, 1.0e-4, kPeriod, 50, " ", "NONE");
  listing_line(" FINAL PERIOD");
  SLCRNC();
  CheckedStore s = checked_store();
  listing_line(edit::Record().A(" END T1=").F(12, 6, s.TEMP(1)).A(" T2=").F(12, 6, s.TEMP(2)).str());
}

void V10001() {
  // The first call of a cycle after the first is the first whose TIMEM is
  // below the last call's (each cycle starts again from TIMEO).
  static double last_timem = -std::numeric_limits<double>::infinity();
  static bool paused = false;
  if (!paused && cc::TIMEM() < last_timem && std::getenv("ORBIT_PAUSE") != nullptr) {
    paused = true;
    std::raise(SIGSTOP);
  }
  last_timem = cc::TIMEM();
  CheckedStore s = checked_store();
  cc::OPBLOK() = "VARIABLES1";
  cc::MODEL() = 1;
  s.QINT(1) = 30.0 + 20.0 * std::sin(2.0 * std::numbers::pi * cc::TIMEM() / kPeriod);
  trace_line("V1");
  cc::OPBLOK() = "";
}

void V20001() {
  CheckedStore s = checked_store();
  cc::OPBLOK() = "VARIABLES2";
  SSNCNT(s.FLAGS(flag::kCseqLength), s.FLAGS(flag::kMergedTableLength),
         std::max(1, s.FLAGS(flag::kThermalNodes)), s.CSEQ.all(), s.TEMP.all());
  cc::STEPCT() += 1;
  cc::MODEL() = 1;
  trace_line("V2");
  cc::OPBLOK() = "";
}

void OUTPUT() {
  if (!text::equal(cc::OUTIME().view(), "ALL")) return;
  cc::OPBLOK() = "OUTPUTS";
  trace_line("OUT");
  cc::OPBLOK() = "";
}

}  // namespace tnet
