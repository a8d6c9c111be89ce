// The routines every model program defines (its generated operation blocks)
// and the library calls back: the case driver runs INITIAL and EXECUTION, the
// solvers VARIABLES1, VARIABLES2 and OUTPUTS.
#pragma once

namespace tnet {

void IN0001();  // INITIAL
void EXECTN();  // EXECUTION
void V10001();  // VARIABLES1
void V20001();  // VARIABLES2
void OUTPUT();  // OUTPUTS

}  // namespace tnet
