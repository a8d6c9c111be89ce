/*
 * Merged-node routines that do no work here: each sets its status output, and PNDPOS its INDEX, to
 * 0 and ignores its other arguments.
 */
#include "startup/merged.hpp"

namespace tnet {

void SREDSP(int, int, int, int, const Block<int>&, int, int, int& IERR) { IERR = 0; }
void PNDPOS(int, int, int, int, int& INDEX, int& IERR) { INDEX = 0; IERR = 0; }
void LINCSP(int, int, int, int, int, int, int& IERR) { IERR = 0; }
void SCNPCS(int, int, int, int, int, int) {}
void SCFPCS(int, int, int, int, int, int) {}
void SUPINV(int, int, Block<int>&, int) {}

}  // namespace tnet
