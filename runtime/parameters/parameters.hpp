// Parameter cases: the options line, the case files, value expressions,
// the packed character store, node references and node value changes,
// conductor selection and changes, array and constant changes.
#pragma once

#include <string_view>

#include "parameters/arrays.hpp"
#include "parameters/case_constants.hpp"
#include "parameters/conductors.hpp"
#include "parameters/constants.hpp"
#include "parameters/expressions.hpp"
#include "parameters/node_changes.hpp"
#include "parameters/node_refs.hpp"
#include "parameters/options.hpp"
#include "parameters/packed_text.hpp"
#include "parameters/reference_class.hpp"
#include "parameters/statements.hpp"
#include "store/text.hpp"

namespace tnet {

// Forms the case base name of case ICASE into CASEBASE: the model name up to
// its last non-blank (at most 8 characters), "_PAR", the case number in four
// digits and, for a titled case, "_" and the title with its blanks made "-".
// Then opens the case's files: with IOUTPUT 1 the case listing (base name
// and ".out") on the listing unit IOUT, which switches to it only once it is
// open; with ICSV 1 the CSV file on IUCSV and its header (PARHDC): at the
// first case that runs (case 0, or case 1 under PARMONLY with ICSVOUT 0) the
// one table of the run (the model part, "_PAR.csv") for ICSVOUT 0, and for
// ICSVOUT 1 the case's own (base name and ".csv") at every case.
// IERR is left as it came (0) when all went well; else it is the status of
// the failed open (SOPSQ's box), of PARHDC, or io::kBadName for a base name
// holding "/", "\", NUL or another control character (a SYSTEM ERROR box;
// nothing is opened).
void PARFIL(int PARMONLY, std::string_view MODELNAME, int ICSVOUT, int ICASE, int ICSV,
            std::string_view CSVENT, TextRef CASEBASE, std::string_view TITLE, int IOUTPUT, int IOUT,
            int IUCSV, int& IERR);

}  // namespace tnet
