// Interruption of a run by SIGINT, SIGTERM or SIGHUP. The handler only
// records the signal. The run looks at the record at its boundaries (the end
// of every step of a solver, every cycle of SOLCYC, every output, every
// parameter case, the end of start-up and the normal end) and ends there as
// failed: a FATAL ERROR "Run interrupted by signal N" (INTRPT, 1), so that
// the outputs written so far stay whole, the files close and the progress
// file gets its end line; then the process dies by the same signal, as a
// shell or a batch system expects of an interrupted program.
#pragma once

#include <atomic>

namespace tnet {

namespace detail {

// The signal received and not yet acted on, 0 for none: the one datum the
// handler writes. It lives apart from RunState because a signal can arrive
// at any instant, also while the run state is being built or reset; a
// handler may only write an object of static storage of a lock-free atomic
// type (constinit: ready before any code runs, no guard to pass).
inline constinit std::atomic<int> pending_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace detail

// Installs the handler for SIGINT, SIGTERM and SIGHUP, each only when it was
// not ignored at start (under nohup or in a background job it stays
// ignored). SA_RESTART: an interrupted write is restarted, never failed with
// EINTR; SA_RESETHAND, and the handler resets the other two: a second
// signal, of any of the three kinds, acts at once, by default.
void install_interrupt_handlers();

// Ends the run as interrupted (FATAL ERROR 1 of INTRPT) when a signal has
// been received; the run end then dies by it (die_if_interrupted).
[[noreturn]] void end_interrupted();
inline void stop_if_interrupted() {
  if (detail::pending_signal.load(std::memory_order_relaxed) != 0) [[unlikely]]
    end_interrupted();
}

// Called by the process exit once everything is closed: when the run was
// interrupted, or a signal came while it ended, restores the signal's
// default action and raises it, so that the process ends by it. Returns
// otherwise.
void die_if_interrupted();

}  // namespace tnet
