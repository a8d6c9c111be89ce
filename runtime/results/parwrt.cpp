// PARWRT: the per-case output dispatch at the end of the OUTPUTS and
// VARIABLES2 blocks: the case's GFF record, TMD time step and CSV row, in
// that order, from the block that the option OUTPUT_FROM names.
#include "results/results.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

void PARWRT(std::string_view BLOCK) {
  ModelStore& s = store();
  const std::string_view block = text::rtrim(BLOCK);
  const bool from_variables2 = s.PARNUM(parnum::kOutputFrom) != 0;
  if (!((block == "VARIABLES2" && from_variables2) || (block == "OUTPUTS" && !from_variables2))) return;

  if (s.PARNUM(parnum::kGff) != 0) {
    // The case's GFF record (PARGFF with GFFENT, CASEBASE, ICASE and unit
    // 14) comes with the GFF writer; until then nothing sets IGFF.
  }
  if (s.PARNUM(parnum::kTmd) != 0)
    ParTmd(s.PARCHR.TMDENT.view(), s.PARCHR.CASEBASE.view(), s.PARNUM(parnum::kCase));
  if (s.PARNUM(parnum::kCsv) != 0) {
    // The case's CSV row (PARCSV with CSVENT, ICASE, submodel 1 and unit
    // 11, then FAILUR on a non-zero status) comes with the CSV writer;
    // until then nothing sets ICSV.
  }
}

}  // namespace tnet
