// The scratch file: the model data as loaded, written once at start-up when
// a parameters file exists and read back before every "!INITIAL" case.
#pragma once

namespace tnet {

// Writes records 1-86 (job record, character control constants, FLAGS words
// 1-39, then the model blocks). IERR: 0, or the sum of the magnitudes of the
// I/O statuses of the records.
void DMPCOM(int IUNIT, int& IERR);

// Rewinds the unit and reads records 1-86 back into the same blocks.
void RSTCOM(int IUNIT, int& IERR);

// The halves that write and read records 4-86.
void DPCOMA(int IUNIT, int& IERR);
void RSCOMA(int IUNIT, int& IERR);

}  // namespace tnet
