// PARFIL: the case base name and the files of one parameter case: its own
// listing (".out") and the CSV table with its header.
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "io/units.hpp"
#include "parameters/csv.hpp"
#include "parameters/parameters.hpp"
#include "runfiles/files.hpp"

namespace tnet {

namespace {

constexpr std::size_t kFileName = 45;  // the base name (at most 41) and an extension
constexpr std::size_t kMessage = 220;

// The refusal of a base name, in the file layer's box (its control
// characters shown as "?").
void refuse_base_name(std::string_view base) {
  std::string t = "Case base name cannot be used as a file name@File name = \"" + message_value(base) +
                  "\"@The case title must not hold \"/\", \"\\\" or control characters";
  int cls = 1;
  ERRNEW(text::padded(t, kMessage), cls, 1, "PARFIL");
}

// Opens a case file, formatted, "UNKNOWN" (an old file of the name is
// overwritten from its start).
void open_case_file(const std::string& name, int unit, int& IERR) {
  SOPSQ(text::padded(name, kFileName), "FORMATTED", "UNKNOWN", unit, IERR);
}

// The model part of every case file name: the model name up to its last
// non-blank, at most 8 characters.
std::string model_part(std::string_view MODELNAME) {
  return std::string(text::rtrim(MODELNAME).substr(0, 8));
}

std::string base_name(std::string_view MODELNAME, int ICASE, std::string_view TITLE) {
  std::string title(text::rtrim(TITLE));
  for (char& c : title)
    if (c == ' ') c = '-';
  // The case number plus 10000, written as five digits, of which the last
  // four are used.
  std::string base = model_part(MODELNAME) + "_PAR" + edit::I(5, ICASE + 10000).substr(1);
  if (!title.empty()) base += "_" + title;
  return base;
}

// 0, or io::kBadName after the refusal's box.
int check_base_name(std::string_view base) {
  if (usable_as_file_name(base)) return 0;
  refuse_base_name(base);
  return io::kBadName;
}

}  // namespace

int case_base_name(std::string_view MODELNAME, int ICASE, std::string_view TITLE, TextRef CASEBASE) {
  const std::string base = base_name(MODELNAME, ICASE, TITLE);
  CASEBASE = base;
  return check_base_name(base);
}

void PARFIL(int PARMONLY, std::string_view MODELNAME, int ICSVOUT, int ICASE, int ICSV,
            std::string_view CSVENT, TextRef CASEBASE, std::string_view TITLE, int IOUTPUT, int IOUT,
            int IUCSV, int& IERR) {
  const std::string base = base_name(MODELNAME, ICASE, TITLE);
  CASEBASE = base;
  if (const int refused = check_base_name(base); refused != 0) {
    IERR = refused;
    return;
  }

  // The case listing: the listing unit switches to it only once it is open.
  // The listing it leaves (the case before's file, or standard output) must
  // have been written whole, else the run ends here.
  if (IOUTPUT == 1) {
    report_message_counts(true);  // each case listing counts its own boxes
    open_case_file(base + ".out", IOUT, IERR);
    if (IERR != 0) return;
    if (listing_lost()) FAILUR();
  }
  if (ICSV != 1 || IERR != 0) return;

  const bool first = ICASE == 0 || (ICASE == 1 && PARMONLY == 1 && ICSVOUT == 0);
  if (!first && ICSVOUT != 1) return;  // SINGLE: the table opened at the first case goes on
  const std::string name = (first && ICSVOUT == 0) ? model_part(MODELNAME) + "_PAR.csv" : base + ".csv";
  open_case_file(name, IUCSV, IERR);
  if (IERR == 0) PARHDC(CSVENT, 1, IUCSV, IERR);
}

}  // namespace tnet
