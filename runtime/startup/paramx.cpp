// PARAMX: the case driver. The base case, then every case of the parameters
// file: its header (type and title), its files, banner, restore and INITIAL
// block for an "!INITIAL" case, its statements, and its EXECUTION block.
#include <algorithm>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/interrupt.hpp"
#include "diagnostics/listing.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "io/units.hpp"
#include "model_program.hpp"
#include "parameters/parameters.hpp"
#include "startup/dump.hpp"
#include "startup/startup.hpp"
#include "store/control_constants.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

constexpr std::size_t kRecord = 256;  // the characters of a record that count
constexpr int kMaxCases = 9999;

void failure(std::string_view text, int number) { SETERX(text, 3, number, "PARAMX"); }

// The driver's state between its steps.
struct Driver {
  int lunit = 0;
  int inquote = 0;  // carried from one record that the driver compacts to the next
  FStr<256> line;   // the compacted record
  int nout = 0;
};

// Whether a record has text beyond its 256th character that its compaction
// keeps (a "#" outside quotes in the first 256 makes the rest a comment).
bool longer_than_a_record(std::string_view record, int inquote, int kept) {
  if (record.size() <= kRecord || STRLNA(record.substr(kRecord)) == 0) return false;
  std::string whole(record.size(), ' ');
  int count = 0;
  SDBLKH(record, inquote, TextRef(whole.data(), whole.size()), count);
  return count > kept;
}

// Reads records until one compacts to a nonzero length. Returns 0, or the
// status of the step (`number`, also its message number) after the message:
// a failed read (the end of the file included), or a record longer than 256
// characters, refused rather than read cut short.
int next_significant(Driver& d, int unit, int number) {
  for (;;) {
    std::string record;
    bool too_long = false;
    const int ios = read_parameters_record(unit, record, too_long);
    if (ios != 0) {
      failure(ios == kBareCarriageReturn
                  ? bare_carriage_return_text()
                  : "Error reading from Parameter Case file@Run-time I/O status =" + edit::I(4, ios),
              number);
      return number;
    }
    if (too_long) {  // refused before its text is looked at, a comment too
      failure(long_record_text(record), number);
      return number;
    }
    const int entry_quote = d.inquote;
    SDBLKH(std::string_view(record).substr(0, std::min(record.size(), kRecord)), d.inquote, d.line.ref(),
           d.nout);
    if (d.nout <= 0) continue;
    if (longer_than_a_record(record, entry_quote, d.nout)) {
      failure(long_record_text(record), number);
      return number;
    }
    return 0;
  }
}

// The case banner after the new page: seven lines of 40 characters after
// the carriage-control blank, then two empty lines.
void write_banner(int lunit, int ncase, std::string_view type, std::string_view title) {
  const std::string rule(40, '#');
  const std::string empty = "#" + std::string(38, ' ') + "#";
  for (const std::string& line :
       {rule, empty, "# Parameter Case No.: " + edit::I(5, ncase) + std::string(12, ' ') + "#",
        "# Type: " + text::padded(printable(type), 8) + std::string(23, ' ') + "#",
        "# Title: " + text::padded(printable(title), 24) + std::string(6, ' ') + "#", empty, rule})
    (void)io::write(lunit, " " + line);
  (void)io::write(lunit, "");
  (void)io::write(lunit, "");
}

}  // namespace

void PARAMX(int IPARAM, std::string_view MODELNAME, int& IERR, int IUCOM, int IUPAR, int IUCSV) {
  ModelStore& s = store();
  IERR = 0;
  ParameterBlocks& par = run_state().par;
  Driver d;
  d.lunit = s.PRTINF(3);
  par.ICSVOUT = par.ICASE = par.ICSV = par.IGFF = par.IOUTPUT = 0;
  par.CSVENT = "";
  par.CASEBASE = "";
  par.GFFENT = "";
  cc::PARNAM() = "ORIGINAL";
  int check = 0, parmonly = 0;

  // The options record.
  if (IPARAM == 1) {
    if ((IERR = next_significant(d, IUPAR, 1)) != 0) return;
    PAROPT(d.line.view(), check, parmonly, par.IOUTPUT, par.ICSV, par.ICSVOUT, par.IGFF, par.ITMD,
           par.IOUTFROM, par.CSVENT.ref(), par.GFFENT.ref(), par.TMDENT.ref(), IERR);
    if (IERR != 0) return;
  }

  // The base case.
  if (check == 0 && parmonly == 0) {
    PARFIL(parmonly, MODELNAME, par.ICSVOUT, par.ICASE, par.ICSV, par.CSVENT.view(), par.CASEBASE.ref(),
           cc::PARNAM().view(), par.IOUTPUT, d.lunit, IUCSV, IERR);
    if (IERR != 0) return;
    IN0001();
    EXECTN();
  }
  if (IPARAM != 1) return;

  // The first case header.
  if ((IERR = next_significant(d, IUPAR, 3)) != 0) return;

  int ncase = 0;
  int failed_checks = 0;  // under CHECK: the failed statements of every case
  for (;;) {
    stop_if_interrupted();
    if (++ncase > kMaxCases) {
      IERR = 4;
      failure("Too many parameter cases in a single run@Only 9999 allowed", 4);
      return;
    }
    // The header's type before its first "=", the quoted title after it.
    const std::string_view header = d.line.view().substr(0, static_cast<std::size_t>(d.nout));
    const std::size_t eq = header.find('=');
    const std::string type = text::padded(header.substr(0, std::min(eq, header.size())), 8);
    if (eq == std::string_view::npos) {
      cc::PARNAM() = "";
    } else {
      int ignored = 0;  // a title without quotes keeps the previous PARNAM
      PARZVL(header.substr(eq + 1), cc::PARNAM(), ignored);
    }
    const bool initial = type == "!INITIAL";
    if (!initial && type != "!FINAL  ") {
      IERR = 5;
      failure("Unrecognised Parameter Case type@" + message_value(type), 5);
      return;
    }
    par.ICASE = ncase;

    if (check == 0) {
      PARFIL(parmonly, MODELNAME, par.ICSVOUT, par.ICASE, par.ICSV, par.CSVENT.view(), par.CASEBASE.ref(),
             cc::PARNAM().view(), par.IOUTPUT, d.lunit, IUCSV, IERR);
      if (IERR != 0) return;
    }
    PRPAGE();
    write_banner(d.lunit, ncase, type, cc::PARNAM().view());

    if (initial && check == 0) {
      // The restore brings back the start-up value of every character
      // control constant; the case keeps its title.
      const FStr<24> title(cc::PARNAM().view());
      int restore = 0;
      RSTCOM(IUCOM, restore);
      cc::PARNAM() = title.view();
      // INITIAL does not run on partly restored data: the cases stop here.
      if (restore != 0) {
        IERR = 6;
        failure("Failed to restore the model data from the scratch file@Parameter case not run", 6);
        return;
      }
      IN0001();
    }

    s.PRTINF(2) = 1;
    int failed = 0, ios = 0;
    // CHECK opens no case file, but refuses the titles that the real run
    // would refuse at PARFIL, with the same box: one more failed
    // statement of the case.
    int refused_title = 0;
    if (check != 0) {
      decltype(par.CASEBASE) base;  // not kept: no file is named from it
      refused_title = case_base_name(MODELNAME, par.ICASE, cc::PARNAM().view(), base.ref()) != 0 ? 1 : 0;
    }
    PARAMC(IUPAR, d.lunit, failed, ios, d.line.ref(), d.nout);
    if (check != 0) {
      failed_checks += failed + refused_title;
      IERR = failed_checks;
    } else {
      IERR = failed;
      if (failed == 0) EXECTN();
    }
    if (ios != 0) return;                 // the end of the file, or a read error (counted as failed)
    if (IERR != 0 && check == 0) return;  // a case with failed statements stops the cases
    // The next header, read by the statement reader: refused, like the
    // first, when its compaction would cut it short.
    if (par.header_too_long || longer_than_a_record(par.header_record, 0, d.nout)) {
      IERR = 3;
      failure(long_record_text(par.header_record), 3);
      return;
    }
  }
}

}  // namespace tnet
