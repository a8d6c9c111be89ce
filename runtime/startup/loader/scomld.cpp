// SCOMLD: finds, checks and loads the model data file; the defaults the file
// does not carry (SLDINC, SPRZER); the header record.
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "io/folders.hpp"
#include "io/units.hpp"
#include "runfiles/files.hpp"
#include "startup/loader/list_reading.hpp"
#include "startup/loader/loader.hpp"
#include "startup/loader/scntrl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

constexpr int kOldestRefused = 10;  // versions up to this one are refused at once

// Why the model data file could not be opened, from the status of the
// failed existence test or open: the platform's text for its error, the
// refusal of another user's link (io::system_text), or "not
// a model data file" for a FIFO, socket or block device (which the unit
// layer refuses rather than waits on) and any other refusal of the unit
// layer.
std::string unavailable_reason(int status) {
  if (status == io::kFileMissing) status = io::kPlatformBase + ENOENT;
  if (status == io::kForeignLink) return io::system_text(status);
  if (status > io::kPlatformBase && status < io::kNotConnected && status != io::kPlatformBase + ENXIO)
    return std::strerror(status - io::kPlatformBase);
  return "not a model data file";
}

// Keeps, for the failed start-up's lines, the file and folder looked in and
// the reason (a model name that forms no file name names nothing).
void note_unavailable(std::string_view MODELNAME, int status) {
  std::array<FStr<30>, 1> name;
  int refused = 0;
  SFLNAM(MODELNAME, 1, name, refused);
  if (refused != 0) return;
  run_state().model_data_failure = "Model data file " + std::string(text::rtrim(name[0].view())) + " in " +
                                   io::run_folder_path() + ": " + unavailable_reason(status);
}

// Keeps, for the failed start-up's lines, why a model name forms no file
// name: the run files take their stem from its first 8 characters, up to
// the first blank, so a blank name or one with a blank among those 8
// characters before another character names no file.
void note_refused_name(std::string_view MODELNAME) {
  const std::string_view name = text::rtrim(MODELNAME);
  run_state().model_data_failure =
      name.empty() ? std::string("The model name is blank: it forms no file name")
                   : "Model name \"" + message_value(name) +
                         "\" forms no file name: the run files are named from its first 8 characters, "
                         "which hold a blank before another character";
}

}  // namespace

LoadState::LoadState() { DIR.allocate(lists::kDirRows, lists::kDirLists, 0); }

int read_mdb_header(int IUNIT, MdbHeader& h) {
  std::vector<unsigned char> rec;
  const int status = io::read_bytes(IUNIT, rec);
  if (status != 0) return status;
  io::RecordReader r(rec);
  h.name = r.text(24);
  for (int32_t& w : h.ints) w = r.i32();
  h.date = r.text(17);
  h.time = r.text(8);
  h.version = r.i32();
  return r.short_read() ? io::kBadRecord : 0;
}

std::string dystor_message(std::string_view action, long long need_at_least) {
  const long long n2 = (need_at_least / 10000 + 1) * 10000;
  auto number = [](long long n) {
    return ITOC(static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX)));
  };
  std::string t = "Insufficient dynamic storage@";
  t += action;
  t += "@Need at least " + number(need_at_least) + " storage locations.<NL>";
  t += "Set DYSTOR on the $EXECUTION line of the main model:<NL>   $EXECUTION, DYSTOR = " + number(n2);
  t += "@Initialising model before solution";
  return t;
}

void SLDINC() {
  cc::OPBLOK() = "";
  cc::FORMAT() = "*";
  cc::LINTYP() = "SOLID";
  cc::MODULE() = "";
  cc::TFORM() = "*";
  cc::THEAD() = "";
  cc::PARNAM() = "ORIGINAL";
  cc::HEADER() = "";
  cc::TFORMF() = "*";
  cc::SOLTYP() = "";
  cc::RESULT() = "";
  cc::MFFB() = "HEM";
  cc::TIMELA() = "NO";
  cc::OUTIME() = "ALL";
  cc::SOLVER() = "";
  cc::QTRSOL() = "NO";
}

void SPRZER() {
  ModelStore& s = store();
  auto count = [&s](int kind_word, int node_word) {
    return std::max(1LL, static_cast<long long>(s.SPRSIZ(kind_word))) *
           std::max(1LL, static_cast<long long>(s.FLAGS(node_word)));
  };
  auto clear = [](auto& block, long long n, const auto& value) {
    std::fill_n(block.data(), std::min(n, block.size()), value);
  };
  clear(s.SPRNR, count(5, 1), 0.0);
  clear(s.SPRNI, count(4, 1), 0);
  clear(s.SPRNC, count(3, 1), Name24());
  clear(s.FSPRNR, count(5, 32), 0.0);
  clear(s.FSPRNI, count(4, 32), 0);
  clear(s.FSPRNC, count(3, 32), Name24());
}

void SCOMLD(int IUMDB, int& IERR) {
  ModelStore& s = store();
  IERR = 0;
  bool exists = false;
  SMODCH(s.JOBINF.model.view(), exists, IERR);
  if (!exists) {
    // IERR: 0 absent, 1 a refused model name, else the test's own failure.
    if (IERR == 1) {
      note_refused_name(s.JOBINF.model.view());
    } else {
      note_unavailable(s.JOBINF.model.view(), IERR == 0 ? io::kPlatformBase + ENOENT : IERR);
    }
    IERR = 1;
  } else {
    SOPEXT(s.JOBINF.model.view(), IUMDB, IERR);
    if (IERR != 0) note_unavailable(s.JOBINF.model.view(), IERR);
    if (IERR == 0) {
      // A first look at the header: an old version is refused before the
      // program check.
      MdbHeader h;
      if (read_mdb_header(IUMDB, h) != 0)
        fatal("Error reading the header record of the model data file, unable to read from MDB file", 2,
              "SCOMLD");
      if (h.version <= kOldestRefused)
        fatal(
            "Different KORVEL version for MDB file and solution@Repreprocess input file to produce consistent  MDB file",
            3, "SCOMLD");
      (void)io::rewind(IUMDB);

      SCNTRL(s.FLAGS(flag::kGlobalTexts), s.FLAGS(flag::kGlobalInts), s.FLAGS(flag::kGlobalReals),
             s.FLAGS(flag::kLocalTexts), s.FLAGS(flag::kLocalInts), s.FLAGS(flag::kLocalReals), s.NAMC.all(),
             IERR);
      if (IERR != 0) {
        IERR = 2;
        fatal(
            "Different Korvel version for MDB file and solution@Repreprocess input file to produce consistent  MDB file",
            4, "SCOMLD");
      }

      SLDINC();
      int ignored = 0;
      SETZZZ("A", s.FLAGS(flag::kSubmodels), s.STATM.all(), ignored);
      SPRZER();

      LOADB(s.JOBINF.model.ref(), mdir::kRows, IUMDB, IERR);
      if (s.FLAGS(flag::kThermalNodes) > 0)
        SZCOPY(s.STATUS.all(), s.FLAGS(flag::kThermalNodes), ignored, s.STAT2.all());

      SCLFIL("KEEP", IUMDB, ignored);
    }
  }
  s.PRTINF(1) = cc::LENGTH();
}

}  // namespace tnet
