// The "$PARAMETERS" line of the parameters file (PAROPT) and texts in single
// quotes (PARZVL).
#pragma once

#include <string_view>

#include "store/text.hpp"

namespace tnet {

// Reads the options of the "$PARAMETERS" line LINE (its first 256
// characters; the caller has removed blanks outside quotes). CHECK and
// PARMONLY are set to 0 first and returned, not stored; every other output
// is written only when its option is present, so the caller sets them
// beforehand. Every option is examined: a malformed one is reported in a
// FAILURE box and sets IERR to its error number (1 to 8), so IERR ends with
// the last error met and is left as it came when there is none.
void PAROPT(std::string_view LINE, int& CHECK, int& PARMONLY, int& IOUTPUT, int& ICSV, int& ICSVOUT,
            int& IGFF, int& ITMD, int& IOUTFROM, TextRef CSVENT, TextRef GFFENT, TextRef TMDENT, int& IERR);

// VALUE = the text between the single quotes that enclose TEXT (its last
// non-blank character closing), blank-padded or cut; blank for "''". IERR 0,
// or 1 with a FAILURE box when TEXT is not so enclosed (VALUE unchanged).
void PARZVL(std::string_view TEXT, TextRef VALUE, int& IERR);

}  // namespace tnet
