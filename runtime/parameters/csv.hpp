// The CSV table of the parameter cases: a header of three lines when the
// file is opened (PARHDC) and one row per output of a case (PARCSV), for the
// items of the "CSV_ENTITIES" list: node entities, conductors, user arrays
// and user or control constants.
#pragma once

#include <string_view>

namespace tnet {

// Writes the header of the CSV file open on IUNIT: the version, model, date
// and time line, an empty line, and the titles line for the items of CSVENT
// (the list with its parentheses), resolved in submodel MODEL. IERR 0; 1 the
// list is not enclosed in brackets; 2 a line could not be written; 3 an
// item's titles failed (FAILURE boxes; the titles line is still ended).
void PARHDC(std::string_view CSVENT, int MODEL, int IUNIT, int& IERR);

// Appends the row of case ICASE (0..9999) at the current time to the CSV
// file on IUNIT: the case number, its name, TIMEN and the cells of the items
// of CSVENT. IERR 0; 1 the list is not enclosed in brackets; 2 the row's
// fixed part could not be written. A failing cell ends the row early with a
// FAILURE box and leaves IERR 0.
void PARCSV(std::string_view CSVENT, int ICASE, int MODEL, int IUNIT, int& IERR);

}  // namespace tnet
