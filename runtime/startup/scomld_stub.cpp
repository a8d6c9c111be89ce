// Provisional loader: finds and opens the file and closes it again, so that
// start-up can be exercised before the real loader is in place.
#include "startup/files.hpp"
#include "startup/loader.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"

namespace tnet {

void SCOMLD(int IUMDB, int& IERR) {
  IERR = 0;
  bool exists = false;
  SMODCH(store().JOBINF.model.view(), exists, IERR);
  if (!exists) {
    IERR = 1;
  } else {
    SOPEXT(store().JOBINF.model.view(), IUMDB, IERR);
    if (IERR == 0) {
      int ignored = 0;
      SCLFIL("KEEP", IUMDB, ignored);
    }
  }
  store().PRTINF(1) = cc::LENGTH();
}

}  // namespace tnet
