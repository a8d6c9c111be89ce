#include "diagnostics/messages.hpp"
#include "model_program.hpp"
#include "parameters/parameters.hpp"
#include "startup/startup.hpp"
#include "store/control_constants.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet {

void PARAMX(int IPARAM, std::string_view MODELNAME, int& IERR, int /*IUCOM*/, int /*IUPAR*/, int IUCSV) {
  ModelStore& s = store();
  IERR = 0;
  ParameterBlocks& par = run_state().par;
  const int lunit = s.PRTINF(3);
  par.ICSVOUT = par.ICASE = par.ICSV = par.IGFF = par.IOUTPUT = 0;
  par.CSVENT = "";
  par.CASEBASE = "";
  par.GFFENT = "";
  cc::PARNAM() = "ORIGINAL";

  if (IPARAM == 1)
    SETERX("Parameter cases are not run@This program runs the base case only", 3, 2, "PARAMX");

  PARFIL(0, MODELNAME, par.ICSVOUT, par.ICASE, par.ICSV, par.CSVENT.view(), par.CASEBASE.ref(),
         cc::PARNAM().view(), par.IOUTPUT, lunit, IUCSV, IERR);
  if (IERR != 0) return;
  IN0001();
  EXECTN();
}

}  // namespace tnet
