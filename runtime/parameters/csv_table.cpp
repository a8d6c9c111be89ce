#include "parameters/csv.hpp"

namespace tnet {

void PARHDC(std::string_view /*CSVENT*/, int /*MODEL*/, int /*IUNIT*/, int& IERR) { IERR = 0; }

void PARCSV(std::string_view /*CSVENT*/, int /*ICASE*/, int /*MODEL*/, int /*IUNIT*/, int& IERR) { IERR = 0; }

}  // namespace tnet
