// LFIN: closing the run files at the run end.
#include "io/units.hpp"
#include "runfiles/files.hpp"

namespace tnet {

void LFIN(int IDEL1, int IDEL2, int IKEEP1, int IKEEP2) {
  int ierr = 0;
  SCLFIL("DELETE", IDEL1, ierr);
  SCLFIL("KEEP", IKEEP2, ierr);
  SCLFIL("KEEP", IKEEP1, ierr);
  SCLFIL("DELETE", IDEL2, ierr);
  // The scratch files' locks outlast their names: a run starting meanwhile
  // finds them held, never a file it could take for its own.
  io::release_file_locks();
}

}  // namespace tnet
