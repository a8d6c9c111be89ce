// LFIN: closing the run files at the run end.
#include "runfiles/files.hpp"

namespace tnet {

void LFIN(int IDEL1, int IDEL2, int IKEEP1, int IKEEP2) {
  int ierr = 0;
  SCLFIL("DELETE", IDEL1, ierr);
  SCLFIL("KEEP", IKEEP2, ierr);
  SCLFIL("KEEP", IKEEP1, ierr);
  SCLFIL("DELETE", IDEL2, ierr);
}

}  // namespace tnet
