// The model loader: reads the model data file into the model store.
#pragma once

namespace tnet {

// Loads the model data file named from the model name in JOBINF on unit
// IUMDB. IERR: 0 loaded; 1 the file does not exist; the open's status when it
// could not be opened. Every other failure ends the run with a FATAL ERROR.
// On every return PRTINF word 1 becomes LENGTH.
void SCOMLD(int IUMDB, int& IERR);

}  // namespace tnet
