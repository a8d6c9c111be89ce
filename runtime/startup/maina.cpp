/*
 * Starts a model run: it readies the process, installs interrupt handlers and allocates the store,
 * then runs start-up (LSETUP) and the case driver (PARAMX) in turn. A nonzero status from either
 * step is written to the listing by report_failure and passed to FAILUR.
 */
#include <string>
#include <string_view>

#include "diagnostics/interrupt.hpp"
#include "diagnostics/listing.hpp"
#include "diagnostics/messages.hpp"
#include "startup/startup.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

void write_lines(std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) listing_write(l);
}

// The lines that report a failed start-up or case driver.
void report_failure(bool startup, int status) {
  // A case-driver failure always gets the same message, whatever its status; only start-up
  // statuses choose among the cases below.
  if (!startup) {
    write_lines({"", "", " *** PROGRAM FAILS IN READING PARAMETERS FILE ***", "", ""});
    return;
  }
  switch (status) {
    case 1:
      // Status 1, for example, writes an empty line and two notice lines, then the loader's reason
      // when it recorded one, then two empty lines.
      write_lines({"", " *** PROGRAM FAILS TO FIND OR LOAD FROM DATABASE ***",
                   "       *** CONTACT KORVEL CENTRAL SUPPORT ***"});
      // Which file, where, and why, when the loader could say.
      if (const std::string& why = run_state().model_data_failure; !why.empty())
        listing_write("       *** " + why + " ***");
      write_lines({"", ""});
      break;
    case 2:
      write_lines({"", "", " *** PROGRAM FAILS TO FIND PARAMETERS FILE ***", "", ""});
      break;
    case 3:
      write_lines({"", "", " *** PROGRAM FAILS TO OPEN SCRATCH FILE ***", "", ""});
      break;
    case 4:
      write_lines({"", "", " *** PROGRAM FAILS IN USING SCRATCH FILE ***", "", ""});
      break;
    default:
      write_lines({"", "", " *** FAILURE IN KORVEL GENERATED PROGRAM ***", "", ""});
      break;
  }
}

}  // namespace

void MAINA(std::string_view MODELNAME) {
  prepare_process();
  install_interrupt_handlers();
  store().allocate();
  // LSETUP sets iparam, and PARAMX reads the options record and the cases only when it is 1;
  // otherwise it runs the base case alone.
  int iparam = 0, ierr = 0;
  LSETUP(iparam, ierr, MODELNAME, unit::kListing, unit::kModelData, unit::kDmp, unit::kProgress, unit::kTrace,
         unit::kParameters, unit::kScratch);
  if (ierr != 0) {
    report_failure(true, ierr);
    // A start-up that failed is a failed run, not a successful one.
    FAILUR();
  }
  stop_if_interrupted();
  PARAMX(iparam, MODELNAME, ierr, unit::kScratch, unit::kParameters, unit::kCsv);
  if (ierr != 0) {
    report_failure(false, ierr);
    FAILUR();
  }
}

}  // namespace tnet
