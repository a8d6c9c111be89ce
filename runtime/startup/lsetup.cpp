#include <array>

#include "diagnostics/dates.hpp"
#include "diagnostics/progress.hpp"
#include "io/units.hpp"
#include "runfiles/files.hpp"
#include "startup/dump.hpp"
#include "startup/loader/loader.hpp"
#include "startup/startup.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {
// Entries of the run-file name table used by start-up.
constexpr int kDmpName = 10, kParName = 12, kComName = 13, kMonName = 20, kTraName = 22;
}  // namespace

void SLDINA(std::string_view MODELNAME) {
  JobInfo& job = store().JOBINF;
  job.model = MODELNAME;
  job.date = ZDAYDT().view();
  job.time = ZDAYTM().view();
}

void SLDINB(int LUNIT) {
  Block<int>& p = store().PRTINF;
  p(1) = 60;
  p(2) = 1;
  p(3) = LUNIT;
  p(4) = 1;
}

void LSETUP(int& IPARAM, int& IERR, std::string_view MODELNAME, int LUNIT, int IUMDB, int IUDMP, int IUMON,
            int IUTRA, int IUPAR, int IUCOM) {
  IERR = 0;
  SLDINA(MODELNAME);
  SLDINB(LUNIT);

  SCOMLD(IUMDB, IERR);
  if (IERR != 0) {
    IERR = 1;
    return;
  }

  std::array<FStr<40>, 22> names;
  int name_status = 0;
  SFLNAM(MODELNAME, 22, names, name_status);  // the loader already accepted this name

  SOPSQ(names[kDmpName - 1].view(), "UNFORMATTED", "UNKNOWN", IUDMP, IERR);
  if (IERR != 0) return;
  (void)io::rewind(IUDMP);

  SOPSQ(names[kMonName - 1].view(), "FORMATTED", "UNKNOWN", IUMON, IERR);
  (void)io::rewind(IUMON);
  PROGHD(0);
  if (IERR != 0) return;

  SOPSQ(names[kTraName - 1].view(), "FORMATTED", "UNKNOWN", IUTRA, IERR);
  if (IERR != 0) return;

  bool exists = false;
  SFLXST(names[kParName - 1].view(), exists, IERR);
  if (IERR != 0 || !exists) {
    IPARAM = 0;
    return;
  }
  IPARAM = 1;
  SOPSQ(names[kParName - 1].view(), "FORMATTED", "OLD", IUPAR, IERR, true);
  if (IERR != 0) {
    IERR = 2;
    return;
  }
  SOPSQ(names[kComName - 1].view(), "UNFORMATTED", "UNKNOWN", IUCOM, IERR);
  if (IERR != 0) {
    IERR = 3;
    return;
  }
  DMPCOM(IUCOM, IERR);
  if (IERR != 0) IERR = 4;
}

}  // namespace tnet
