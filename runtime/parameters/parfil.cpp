#include <string>

#include "diagnostics/edit.hpp"
#include "parameters/parameters.hpp"

namespace tnet {

void PARFIL(int /*PARMONLY*/, std::string_view MODELNAME, int /*ICSVOUT*/, int ICASE, int /*ICSV*/,
            std::string_view /*CSVENT*/, TextRef CASEBASE, std::string_view TITLE, int /*IOUTPUT*/,
            int /*IOUT*/, int /*IUCSV*/, int& /*IERR*/) {
  std::string title(text::rtrim(TITLE));
  for (char& c : title)
    if (c == ' ') c = '-';
  std::string base(text::rtrim(MODELNAME).substr(0, 8));
  // The case number plus 10000, written as five digits, of which the last
  // four are used.
  base += "_PAR" + edit::I(5, ICASE + 10000).substr(1);
  if (!title.empty()) base += "_" + title;
  CASEBASE = base;
}

}  // namespace tnet
