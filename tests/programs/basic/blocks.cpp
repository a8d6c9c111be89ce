// The operation blocks of BASIC, written as a generated model's are: INITIAL
// sets an internal load and prints the temperatures, EXECUTION writes one
// progress line, prints the energy in the capacitances and ends the run with
// a FATAL ERROR when the user constant FAIL is above 0.
#include "diagnostics/edit.hpp"
#include "diagnostics/listing.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/progress.hpp"
#include "model/checked_store.hpp"
#include "model_program.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

void IN0001() {
  CheckedStore s = checked_store();
  cc::OPBLOK() = "INITIAL";
  cc::MODEL() = 1;
  s.QINT(s.MDIR(mdir::kThermalNodes, 1) + 1) = 5.0;
  for (int j = 1; j <= 3; ++j)
    listing_line(edit::Record()
                     .A(" INITIAL T(")
                     .I(1, j)
                     .A(") =")
                     .F(10, 3, s.TEMP(s.MDIR(mdir::kThermalNodes, 1) + j))
                     .str());
  cc::OPBLOK() = "";
}

void EXECTN() {
  CheckedStore s = checked_store();
  cc::MODULE() = "BASIC";
  cc::TIMEN() = 5.0;
  PROGRS(0);
  double energy = 0.0;
  for (int j = 1; j <= 3; ++j)
    energy += s.CAP(s.MDIR(mdir::kThermalNodes, 1) + j) * s.TEMP(s.MDIR(mdir::kThermalNodes, 1) + j);
  listing_line(edit::Record().A(" EXECUTION C*T =").F(12, 2, energy).A(" QI(1) =").F(8, 2, s.QINT(1)).str());
  if (s.UCNR(s.MDIR(mdir::kUserReals, 1) + 1) > 0.0) SETERX("EXECUTION asked to fail", 4, 1, "EXECTN");
}

void V10001() {}
void V20001() {}
void OUTPUT() {}

}  // namespace tnet
