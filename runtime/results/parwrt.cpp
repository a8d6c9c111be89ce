// PARWRT: the per-case output dispatch at the end of the OUTPUTS and
// VARIABLES2 blocks: the case's GFF record, TMD time step and CSV row, in
// that order, from the block that the option OUTPUT_FROM names.
#include "io/unit_numbers.hpp"
#include "results/gff/gff.hpp"
#include "results/results.hpp"
#include "store/run_state.hpp"

namespace tnet {

void PARWRT(std::string_view BLOCK) {
  const ParameterBlocks& par = run_state().par;
  const std::string_view block = text::rtrim(BLOCK);
  const bool from_variables2 = par.IOUTFROM != 0;
  if (!((block == "VARIABLES2" && from_variables2) || (block == "OUTPUTS" && !from_variables2))) return;

  if (par.IGFF != 0) PARGFF(par.GFFENT.view(), par.CASEBASE.view(), par.ICASE, unit::kGff);
  if (par.ITMD != 0)
    ParTmd(par.TMDENT.view(), par.CASEBASE.view(), par.ICASE);
  if (par.ICSV != 0) {
    // The case's CSV row (PARCSV with CSVENT, ICASE, submodel 1 and unit
    // 11, then FAILUR on a non-zero status) comes with the CSV writer;
    // until then nothing sets ICSV.
  }
}

}  // namespace tnet
