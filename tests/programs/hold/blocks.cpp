// The operation blocks of HOLD, the ORBIT model run by SLCRNC from 0 to 10 s
// in steps of 1 s, with signals it raises itself at a point of the run. The
// environment variable HOLD_SIGNALS="A,B:point" makes the program raise
// signal A, then signal B 2.5 s after A by the monotonic clock (only A when
// B is left out):
//   "variables1": in the first VARIABLES1 call, which returns 5 s after A:
//                 model code that reaches no interrupt boundary meanwhile;
//   "end":        in a run-end closer, that is after the run's last
//                 boundary, with the end line written next.
// Without it the program runs undisturbed.
#include "diagnostics/messages.hpp"
#include "model_program.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "support/signal_plan.hpp"

namespace tnet {

namespace {

constexpr std::int64_t kGap = test::kNsPerSecond * 5 / 2;
constexpr std::int64_t kHold = test::kNsPerSecond * 5;

std::int64_t raise_planned(std::string_view point) {
  return test::raise_signals(test::planned_signals("HOLD_SIGNALS", point), kGap);
}

}  // namespace

void IN0001() {}

void EXECTN() {
  at_run_end("HOLD signals", [] { (void)raise_planned("end"); });
  cc::NLOOP() = 100;
  cc::RELXCA() = 1.0e-6;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 10.0;
  cc::OUTINT() = 10.0;
  cc::DTIMEI() = 1.0;
  SLCRNC();
}

void V10001() {
  static bool first_call = true;
  if (!first_call) return;
  first_call = false;
  if (const std::int64_t first = raise_planned("variables1"); first != 0) test::sleep_until_ns(first + kHold);
}

void V20001() {}
void OUTPUT() {}

}  // namespace tnet
