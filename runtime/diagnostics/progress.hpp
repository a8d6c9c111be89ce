// The progress file (unit 9): header line, progress lines and end line, each
// flushed as soon as it is written, the listing with it. A unit without a
// file takes none of them.
#pragma once

namespace tnet {

// Header line on unit IUNIT (0 means 9).
void PROGHD(int IUNIT);

// One progress line from the control constants, on unit IUNIT (0 means 9).
void PROGRS(int IUNIT);

// End line ("hh:mm:ss,END-SUCCESS" for status 0, "END-FAILURE" otherwise) on
// unit IUNIT (0 means 9), then closes the run files: LFIN(4, 2, 3, 9).
void PROGCL(int IUNIT, int status);

}  // namespace tnet
