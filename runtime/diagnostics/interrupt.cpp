// The handler of SIGINT, SIGTERM and SIGHUP, the interrupted run end and the
// process's death by the signal.
#include "diagnostics/interrupt.hpp"

#include <signal.h>
#include <time.h>

#include <cerrno>
#include <string>

#include "diagnostics/messages.hpp"
#include "store/run_state.hpp"

namespace tnet {

namespace {

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Gives `sig` its default action, unblocks it and raises it: for the three
// interrupt signals the process ends here. Every call is async-signal-safe.
void die_by(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  (void)sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  (void)sigprocmask(SIG_UNBLOCK, &set, nullptr);
  (void)raise(sig);
}

// Nanoseconds of the monotonic clock, never 0 (0 stands for "no signal
// yet"). clock_gettime is async-signal-safe.
std::int64_t monotonic_now() {
  timespec ts{};
  (void)clock_gettime(CLOCK_MONOTONIC, &ts);
  const std::int64_t ns = static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
  return ns > 0 ? ns : 1;
}

// Records the signal. The first one's time is kept; a later one while the
// run still has boundaries ahead forces the end when it comes kForceAfterNs
// or more after the first. The signal waiting for a boundary stays the
// first one received. Once the checks are over a signal changes nothing.
// errno is kept for the interrupted code.
extern "C" void record_signal(int sig) {
  if (detail::checks_over.load()) return;
  const int saved_errno = errno;
  const std::int64_t now = monotonic_now();
  std::int64_t first = 0;
  if (!detail::first_signal_at.compare_exchange_strong(first, now) && now - first >= kForceAfterNs)
    die_by(sig);
  int none = 0;
  (void)detail::pending_signal.compare_exchange_strong(none, sig);
  errno = saved_errno;
}

}  // namespace

void install_interrupt_handlers() {
  for (const int sig : kInterruptSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    // The handler blocks all three while it runs: one of another kind
    // arriving between its two records waits, so that the first signal is
    // the one both its time and the waiting signal belong to.
    struct sigaction act {};
    act.sa_handler = record_signal;
    sigemptyset(&act.sa_mask);
    for (const int other : kInterruptSignals) sigaddset(&act.sa_mask, other);
    act.sa_flags = SA_RESTART;
    (void)sigaction(sig, &act, nullptr);
  }
}

void end_interrupted(int sig) {
  run_state().interrupted_by = sig;
  fatal("Run interrupted by signal " + std::to_string(sig) + "@", 1, "INTRPT");
}

int close_interrupt_checks() {
  if (detail::checks_over.exchange(true)) return 0;
  return detail::pending_signal.exchange(0);
}

void die_if_interrupted() {
  int sig = run_state().interrupted_by;
  if (sig == 0) sig = close_interrupt_checks();
  if (sig != 0) die_by(sig);
}

void reset_interrupt_record() {
  detail::checks_over.store(false);
  detail::pending_signal.store(0);
  detail::first_signal_at.store(0);
}

}  // namespace tnet
