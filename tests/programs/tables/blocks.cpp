// The operation blocks of TABLES: INITIAL fills the user defined entities
// and takes node 5 out of the network; EXECUTION prints node tables at WIDTH
// 132 and 80 (unsorted and sorted, with a second panel, with a model row
// format) and three group summaries.
#include <string>

#include "model/checked_store.hpp"
#include "model/groups.hpp"
#include "model/node_tables.hpp"
#include "model/status.hpp"
#include "model_program.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

void IN0001() {
  CheckedStore s = checked_store();
  cc::OPBLOK() = "INITIAL";
  cc::MODEL() = 1;
  const int nnd = s.FLAGS(flag::kThermalNodes), nfn = s.FLAGS(flag::kFluidNodes);
  const char* materials[] = {"ALUMINIUM", "STEEL", "COPPER", "NONE", "TITANIUM", "CFRP", "CFRP", "KAPTON"};
  for (int n = 1; n <= nnd; ++n) {
    s.SPRNR(n) = s.TEMP(n) - 1.5;             // T_MIN
    s.SPRNR(nnd + n) = 10.0 * n - 0.125;      // HEAT_FLOW_INTO_X
    s.SPRNI(n) = (7 * n) % 5 + 10 * (n % 2);  // COUNT
    s.SPRNC(n) = materials[n - 1];            // MATERIAL
  }
  for (int f = 1; f <= nfn; ++f) {
    s.FSPRNR(f) = s.FTEMP(f) - 0.5;
    s.FSPRNR(nfn + f) = -2.5 * f;
    s.FSPRNI(f) = 100 + f;
    s.FSPRNC(f) = "WATER LOOP";
  }
  STATST("N5", "X");
  cc::OPBLOK() = "";
}

void EXECTN() {
  cc::MODULE() = "TABLES";
  cc::TIMEN() = 0.0;
  PRNDTB(" ", "L,T,C,FT,COUNT,MATERIAL", 1);
  cc::WIDTH() = 80;
  PRNDTB(" ", "L, T, QS, HEAT_FLOW_INTO_X, COUNT-INC", 1);
  PRNDTB(" ", "T,T_MIN,FRG,FST,T-DEC", 1);
  cc::TFORM() = "(I5,2F12.3)";
  cc::THEAD() = "NODE      T           C";
  PRNDTB("#1-3", "T,C", 1);
  cc::TFORM() = "*";
  PRTGRP("PANEL", 1);
  cc::FORMAT() = "1PE12.4";
  PRTGRP("#1,2,10", 1);
  cc::FORMAT() = "*";
  PRTGRP(" ", -2);
}

void V10001() {}
void V20001() {}
void OUTPUT() {}

}  // namespace tnet
