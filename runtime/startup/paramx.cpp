#include "diagnostics/messages.hpp"
#include "model_program.hpp"
#include "parameters/parameters.hpp"
#include "startup/startup.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"

namespace tnet {

void PARAMX(int IPARAM, std::string_view MODELNAME, int& IERR, int /*IUCOM*/, int /*IUPAR*/, int IUCSV) {
  ModelStore& s = store();
  IERR = 0;
  const int lunit = s.PRTINF(3);
  for (int w : {1, 2, 3, 4, 6}) s.PARNUM(w) = 0;
  s.PARCHR.CSVENT = "";
  s.PARCHR.CASEBASE = "";
  s.PARCHR.GFFENT = "";
  cc::PARNAM() = "ORIGINAL";

  if (IPARAM == 1)
    SETERX("Parameter cases are not run@This program runs the base case only", 3, 2, "PARAMX");

  PARFIL(0, MODELNAME, s.PARNUM(1), s.PARNUM(2), s.PARNUM(3), s.PARCHR.CSVENT.view(),
         s.PARCHR.CASEBASE.ref(), cc::PARNAM().view(), s.PARNUM(6), lunit, IUCSV, IERR);
  if (IERR != 0) return;
  IN0001();
  EXECTN();
}

}  // namespace tnet
