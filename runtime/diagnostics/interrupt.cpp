// The handler of SIGINT, SIGTERM and SIGHUP, the interrupted run end and the
// process's death by the signal.
#include "diagnostics/interrupt.hpp"

#include <signal.h>

#include <cerrno>
#include <string>

#include "diagnostics/messages.hpp"
#include "store/run_state.hpp"

namespace tnet {

namespace {

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Records the signal. SA_RESETHAND has given this signal back its default
// action; the other interrupt signals still handled get theirs too, so that
// any second signal, also of another kind (Ctrl-C, then SIGTERM), acts at
// once. sigaction is async-signal-safe; errno is kept for the interrupted
// code.
extern "C" void record_signal(int sig) {
  const int saved_errno = errno;
  detail::pending_signal.store(sig, std::memory_order_relaxed);
  for (const int other : kInterruptSignals) {
    struct sigaction cur {};
    if (other == sig || sigaction(other, nullptr, &cur) != 0 || cur.sa_handler != record_signal) continue;
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    (void)sigaction(other, &dfl, nullptr);
  }
  errno = saved_errno;
}

}  // namespace

void install_interrupt_handlers() {
  for (const int sig : kInterruptSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction act {};
    act.sa_handler = record_signal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART | SA_RESETHAND;
    (void)sigaction(sig, &act, nullptr);
  }
}

void end_interrupted() {
  const int sig = detail::pending_signal.exchange(0, std::memory_order_relaxed);
  run_state().interrupted_by = sig;
  fatal("Run interrupted by signal " + std::to_string(sig) + "@", 1, "INTRPT");
}

void die_if_interrupted() {
  int sig = run_state().interrupted_by;
  if (sig == 0) sig = detail::pending_signal.load(std::memory_order_relaxed);
  if (sig == 0) return;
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

}  // namespace tnet
