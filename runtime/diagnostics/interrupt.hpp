// Interruption of a run by SIGINT, SIGTERM or SIGHUP. The handler records
// the signal. The run looks at the record at its boundaries (the end of
// every step of a solver, every cycle of SOLCYC, every output, every
// parameter case, the end of start-up and the normal end) and ends there as
// failed: a FATAL ERROR "Run interrupted by signal N" (INTRPT, 1), so that
// the outputs written so far stay whole, the files close and the progress
// file gets its end line; then the process dies by the same signal, as a
// shell or a batch system expects of an interrupted program.
//
// The handler stays installed for the whole run. A later signal less than
// kForceAfterNs after the first is recorded only: a terminal or a scheduler
// may send two within milliseconds without meaning more than one. One that
// comes later than that, while the run has still not reached a boundary
// (model code that never returns, say), forces the end: the signal's
// default action, at once. Once the run end has passed its last boundary
// (close_interrupt_checks) and writes its end line next, every signal is
// caught and changes nothing: the end line and the exit status stay what
// the run made them.
#pragma once

#include <atomic>
#include <cstdint>

namespace tnet {

// A second signal this long after the first (monotonic clock) forces the
// end; one sooner is recorded only.
inline constexpr std::int64_t kForceAfterNs = 2'000'000'000;

namespace detail {

// What the handler reads and writes. It lives apart from RunState because a
// signal can arrive at any instant, also while the run state is being built
// or reset; a handler may only touch objects of static storage of lock-free
// atomic types (constinit: ready before any code runs, no guard to pass).
//
// The signal received and not yet acted on, 0 for none. The first signal
// stays here until a boundary acts on it; one within the window does not
// replace it.
inline constinit std::atomic<int> pending_signal{0};
// When the first signal came, in nanoseconds of CLOCK_MONOTONIC; 0 for none.
inline constinit std::atomic<std::int64_t> first_signal_at{0};
// The run end has passed its last boundary: signals change nothing.
inline constinit std::atomic<bool> checks_over{false};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace detail

// Installs the handler for SIGINT, SIGTERM and SIGHUP, each only when it was
// not ignored at start (under nohup or in a background job it stays
// ignored). SA_RESTART: an interrupted write is restarted, never failed with
// EINTR. The handler stays: later signals come to it too.
void install_interrupt_handlers();

// Ends the run as interrupted by signal `sig` (FATAL ERROR 1 of INTRPT);
// the run end then dies by it (die_if_interrupted).
[[noreturn]] void end_interrupted(int sig);

// A boundary: ends the run as interrupted when a signal has been received.
inline void stop_if_interrupted() {
  if (detail::pending_signal.load(std::memory_order_relaxed) != 0) [[unlikely]]
    end_interrupted(detail::pending_signal.exchange(0, std::memory_order_relaxed));
}

// The run end's last boundary, passed once before its end line: from here
// on the handler catches signals and does nothing more (no forced end, and
// the exit does not die by them). Takes and returns the signal received before and not yet
// acted on, 0 for none; 0 on every call after the first.
[[nodiscard]] int close_interrupt_checks();

// Called by the process exit once everything is closed: when the run was
// interrupted, or a signal came before the run end began (an exit that took
// no run end, such as a refused start-up), restores the signal's default
// action and raises it, so that the process ends by it. Returns otherwise.
void die_if_interrupted();

// Forgets every signal recorded and opens the checks again, for a new run
// in the same process (the tests' runs).
void reset_interrupt_record();

}  // namespace tnet
