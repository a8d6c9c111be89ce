// The run end: the unrecoverable-error stop, the normal and abnormal ends and
// the process exit.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/interrupt.hpp"
#include "diagnostics/listing.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/progress.hpp"
#include "io/units.hpp"
#include "store/run_state.hpp"

namespace tnet {

void ERROR(std::string_view ROUTIN) {
  auto put = [](std::string_view line) { listing_write(line); };
  put("");
  put("");
  put("");
  put(" @@@@ Unrecoverable error condition in module " + std::string(ROUTIN) + " @@@@");
  put("");
  put(std::string(12, ' ') + " @@@@ Program will terminate @@@@");
  put("");
  put("");
  put("    @@@@ Check log file for further messages and @@@@");
  put("");
  put("  @@@@ Consult Korvel Program Central Support if required @@@@ ");
  if (io::is_open(unit::kAuxiliary)) (void)io::close(unit::kAuxiliary, true);
  // The listing stays open (only flushed), so that boxes written while the
  // run files close still appear.
  EFLUSH(listing_unit());
  FAILUR();
}

namespace {

// Runs the closers still registered, in order. Each is taken out before it
// runs: one whose close fails ends the run again (FAILUR), and that end runs
// the closers after it, never the same one twice.
void run_closers() {
  std::vector<RunEndCloser>& closers = run_state().closers;
  while (!closers.empty()) {
    const RunEndCloser c = std::move(closers.front());
    closers.erase(closers.begin());
    if (c.close) c.close();
  }
}

// The reason of a failed write as the platform words it.
std::string reason_of(int status) {
  if (status > io::kPlatformBase && status < io::kNotConnected)
    return std::strerror(status - io::kPlatformBase);
  return "I/O status " + std::to_string(status);
}

// Both ends: the counts of capped messages are written, the results files
// close (each close checked) and the listing is tested before the progress
// file's end line, the last thing written; a
// listing written in part turns the end into a failure.
[[noreturn]] void end_run(int status) {
  report_message_counts(false);
  run_closers();
  if (listing_lost()) status = 1;
  PROGCL(0, status);
  EEXIT(status);
}

}  // namespace

bool listing_lost() {
  const int status = io::write_failure(listing_unit());
  if (status == 0) return false;
  tell_listing_lost(status);
  return true;
}

void tell_listing_lost(int status) {
  if (run_state().listing_loss_told) return;
  run_state().listing_loss_told = true;
  std::fprintf(stderr, " *** Listing could not be written: %s ***\n", reason_of(status).c_str());
}

// Both ends pass the run's last interrupt boundary first: a signal from
// then on changes neither the end line nor the exit status. Here a signal
// received before it and not yet acted on is the one the process dies by
// once the failed run has ended.
void FAILUR() {
  if (const int sig = close_interrupt_checks(); sig != 0 && run_state().interrupted_by == 0)
    run_state().interrupted_by = sig;
  end_run(1);
}

// A signal received before and not yet acted on makes the end an
// interrupted one.
void SUCCES() {
  if (const int sig = close_interrupt_checks(); sig != 0) end_interrupted(sig);
  end_run(0);
}

void EEXIT(int status) {
  run_closers();
  io::close_all();
  if (const auto hook = run_state().exit_hook) {
    hook(status);
    // A hook must not return; end the process all the same if it does.
  }
  die_if_interrupted();
  std::exit(status);
}

void EFLUSH(int IUNIT) { (void)io::flush(IUNIT); }

void set_exit_hook(std::function<void(int)> hook) { run_state().exit_hook = std::move(hook); }

void at_run_end(std::string_view name, std::function<void()> closer) {
  std::vector<RunEndCloser>& closers = run_state().closers;
  for (RunEndCloser& c : closers) {
    if (c.name == name) {
      c.close = std::move(closer);
      return;
    }
  }
  closers.push_back({std::string(name), std::move(closer)});
}

}  // namespace tnet
