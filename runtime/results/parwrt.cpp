// PARWRT: the per-case output dispatch at the end of the OUTPUTS and
// VARIABLES2 blocks: the case's GFF record, TMD time step and CSV row, in
// that order, from the block that the option OUTPUT_FROM names. The end of
// either block is an output boundary: an interrupted run ends there.
#include "diagnostics/interrupt.hpp"
#include "diagnostics/messages.hpp"
#include "parameters/csv.hpp"
#include "results/gff/gff.hpp"
#include "results/results.hpp"
#include "store/run_state.hpp"
#include "store/state/unit_numbers.hpp"

namespace tnet {

namespace {

void dispatch(std::string_view BLOCK) {
  const ParameterBlocks& par = run_state().par;
  const std::string_view block = text::rtrim(BLOCK);
  const bool from_variables2 = par.IOUTFROM != 0;
  if (!((block == "VARIABLES2" && from_variables2) || (block == "OUTPUTS" && !from_variables2))) return;

  if (par.IGFF != 0) PARGFF(par.GFFENT.view(), par.CASEBASE.view(), par.ICASE, unit::kGff);
  if (par.ITMD != 0) ParTmd(par.TMDENT.view(), par.CASEBASE.view(), par.ICASE);
  if (par.ICSV != 0) {
    // PARCSV has reported its failure; a row that cannot be written ends the
    // run.
    int ierr = 0;
    PARCSV(par.CSVENT.view(), par.ICASE, 1, unit::kCsv, ierr);
    if (ierr != 0) FAILUR();
  }
}

}  // namespace

void PARWRT(std::string_view BLOCK) {
  dispatch(BLOCK);
  stop_if_interrupted();
}

}  // namespace tnet
