// The run driver and start-up.
#pragma once

#include <string_view>

#include "store/state/unit_numbers.hpp"

namespace tnet {

// The library's entry for a run: sizes the model store from FLAGS and SPRSIZ,
// starts up, and runs the base case and the parameter cases. A failure it
// reports ends the run through FAILUR.
void MAINA(std::string_view MODELNAME);

// A model program started with any argument (argc > 1) prints one usage
// line on standard error and exits with status 2, touching no file. Called
// by the main program before MAINA.
void refuse_arguments(int argc, const char* const* argv);

// MAINA's first step: a closed standard descriptor is opened on /dev/null
// (a closed standard output ends the process at once with status 1, saying
// so on standard error when that is open), and the current directory is
// taken as the run folder (io::take_run_folder).
void prepare_process();

// Start-up in its fixed order. IERR: 0 complete; 1 model data file missing or
// not opened; 2 parameters file not opened; 3 scratch file not opened; 4 dump
// failed; otherwise the I/O status of a failed open (always above 4).
void LSETUP(int& IPARAM, int& IERR, std::string_view MODELNAME, int LUNIT, int IUMDB, int IUDMP, int IUMON,
            int IUTRA, int IUPAR, int IUCOM);

// Job record: model name, run date and time of day.
void SLDINA(std::string_view MODELNAME);

// Print state: 60 lines per page, line 1 used, the listing unit, page 1.
void SLDINB(int LUNIT);

// The case driver: base case and parameter cases. IERR 0 when every case
// ran.
void PARAMX(int IPARAM, std::string_view MODELNAME, int& IERR, int IUCOM, int IUPAR, int IUCSV);

}  // namespace tnet
