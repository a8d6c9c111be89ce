// The run end: the unrecoverable-error stop, the normal and abnormal ends and
// the process exit.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

void FAILUR() {
  PROGCL(0, 1);
  EEXIT(1);
}

void SUCCES() {
  PROGCL(0, 0);
  EEXIT(0);
}

void EEXIT(int status) {
  // The closers are taken out first: a closer that ends the run again does
  // not run them twice.
  std::vector<RunEndCloser> closers = std::move(run_state().closers);
  run_state().closers.clear();
  for (RunEndCloser& c : closers)
    if (c.close) c.close();
  io::close_all();
  if (const auto hook = run_state().exit_hook) {
    hook(status);
    // A hook must not return; end the process all the same if it does.
  }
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
