// SFLNAM, SFLXST, SMODCH, SOPSQ, SOPEXT, SCLFIL, SFLDEP: run-file names, the
// existence test, the open and the close.
#include "runfiles/files.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "io/folders.hpp"
#include "io/units.hpp"

namespace tnet {

namespace {

constexpr int kMaxFiles = 23;
constexpr std::size_t kStemField = 12;
constexpr std::size_t kOpenNameLength = 255;
constexpr std::size_t kAskedNameLength = 256;
constexpr std::size_t kMessageLength = 220;

// Extension table, 4 characters each; entries 3 and 23 are used by no run.
constexpr std::string_view kExtensions[kMaxFiles] = {
    ".MDB", ".log", ".ZZ ", ".lgf", ".SCA", ".SCB", ".SCC", ".SCD", ".SCE", ".DMP", ".RST", ".PAR",
    ".COM", ".SCF", ".D0 ", ".INP", ".ELM", ".DAT", ".SCR", ".MON", ".UNF", ".TRA", ".ZY "};

std::string upper_trim(std::string_view s) {
  std::string r(text::rtrim(s));
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// The part of a name field from `from` to the character before its first
// blank; nothing when the field holds no blank.
std::string_view up_to_first_blank(std::string_view field, std::size_t from) {
  const std::size_t blank = field.find(' ');
  if (blank == std::string_view::npos || blank < from) return {};
  return field.substr(from, blank - from);
}

// The text of an open or close failure box, one record of 220 characters;
// a status the system gave is followed by the system's text for it. The
// record grows past 220 only as far as a long name needs to keep the
// unit, the status and the system's text whole; the closing sentence is
// what the record's length cuts.
std::string file_error_text(std::string_view problem, std::string_view name, int unit, int status) {
  std::string t(problem);
  t += "@File name = \"";
  t += message_value(name);
  t += "\",  Unit no.=" + edit::I(3, unit) + ",  IOSTAT =" + edit::I(4, status);
  if (const std::string why = io::system_text(status); !why.empty()) t += " (" + why + ")";
  const std::size_t length = std::max(kMessageLength, t.size());
  t += std::string(13, ' ') + "See the I/O status codes of the runtime documentation.";
  return text::padded(t, length);
}

}  // namespace

void SFLNAM(std::string_view MODELNAME, int NFILES, std::span<const TextRef> NAMES, int& IERR) {
  IERR = 0;
  if (NFILES > kMaxFiles) {
    IERR = 1;
    return;
  }
  if (text::is_blank(MODELNAME)) {
    IERR = -1;
    return;
  }
  const std::string field =
      text::padded(MODELNAME.substr(0, std::min<std::size_t>(8, MODELNAME.size())), kStemField);
  const std::size_t p = field.find(' ');  // 0-based; at most 8
  // A name is the stem and 4 characters of extension.
  const bool fits = NAMES.empty() || NAMES[0].size() >= p + 4;
  if (!text::is_blank(std::string_view(field).substr(p)) || !fits) {
    IERR = -1;
    return;
  }
  const std::string stem = field.substr(0, p);
  const std::size_t count =
      std::min<std::size_t>(NFILES < 0 ? 0 : static_cast<std::size_t>(NFILES), NAMES.size());
  for (std::size_t i = 0; i < count; ++i)
    text::assign(NAMES[i].span(), stem + std::string(text::rtrim(kExtensions[i])));
}

void SFLXST(std::span<const TextRef> NAMES, int NFILES, bool& EXISTS, int& IERR) {
  EXISTS = false;
  IERR = 0;
  const std::size_t count =
      std::min<std::size_t>(NFILES < 0 ? 0 : static_cast<std::size_t>(NFILES), NAMES.size());
  PassGuard guard("SFLXST");
  for (std::size_t i = 0; i < count && !EXISTS && IERR == 0; ++i) {
    guard.pass();
    std::string name(kAskedNameLength, ' ');
    SFLDEP(NAMES[i].view(), name);
    const std::string_view path = text::rtrim(name);
    if (path.empty()) continue;
    // Looked for as it is opened: a link of another user stands there,
    // never followed, and its open refuses it with a box naming the file.
    IERR = io::exists(path, EXISTS);
    if (IERR != 0) EXISTS = false;
  }
}

void SFLXST(std::string_view NAME, bool& EXISTS, int& IERR) {
  std::string copy(NAME);
  const TextRef one(copy.data(), copy.size());
  SFLXST(std::span<const TextRef>(&one, 1), 1, EXISTS, IERR);
}

void SMODCH(std::string_view MODELNAME, bool& EXISTS, int& IERR) {
  IERR = 0;
  EXISTS = false;
  std::array<FStr<32>, 1> name;
  int status = 0;
  SFLNAM(MODELNAME, 1, name, status);
  if (status != 0) {
    IERR = 1;
    return;
  }
  SFLXST(name, 1, EXISTS, IERR);
}

void SOPSQ(std::string_view FNAME, std::string_view FORM, std::string_view OSTAT, int IUNIT, int& IERR,
           bool INPUT) {
  IERR = 0;
  if (text::is_blank(FNAME)) {
    IERR = 1;
    return;
  }
  std::string name(kOpenNameLength, ' ');
  SFLDEP(FNAME, name);

  // Formatted records are handed over as text; their readers take blanks in
  // numeric fields as zeros.
  const std::string form = upper_trim(FORM);
  const std::string status = upper_trim(OSTAT);
  if (form == "FORMATTED" || form == "UNFORMATTED") {
    IERR = io::open(IUNIT, name, form == "FORMATTED" ? io::Form::Formatted : io::Form::Unformatted, OSTAT,
                    INPUT ? io::Access::Read : io::Access::ReadWrite);
  } else {
    IERR = io::kBadForm;
  }
  if (IERR == 0) {
    if (status == "UNKNOWN" || status == "OLD") IERR = io::rewind(IUNIT);
    return;
  }
  int cls = 1;
  ERRNEW(file_error_text("Error opening file", up_to_first_blank(name, 0), IUNIT, IERR), cls, 1, "SOPSQ");
}

void SOPEXT(std::string_view MODELNAME, int IUNIT, int& IERR) {
  IERR = 0;
  std::array<FStr<30>, 1> name;
  int status = 0;
  SFLNAM(MODELNAME, 1, name, status);
  if (status != 0) {
    IERR = -1;
    return;
  }
  SOPSQ(name[0].view(), "UNFORMATTED", "OLD", IUNIT, IERR, true);
}

void SCLFIL(std::string_view CSTAT, int IUNIT, int& IERR) {
  IERR = 0;
  if (!io::is_open(IUNIT)) return;
  // The name is asked before the close: afterwards the unit holds none.
  std::string asked(kAskedNameLength, ' ');
  text::assign(asked, io::name_of(IUNIT));

  const std::string status = upper_trim(CSTAT);
  if (status == "KEEP" || status == "DELETE")
    IERR = io::close(IUNIT, status == "KEEP");
  else
    IERR = io::kBadStatus;
  if (IERR == 0) return;

  const std::size_t bracket = asked.find(']');
  const std::size_t from = bracket == std::string::npos ? 0 : bracket + 1;
  int cls = 1;
  ERRNEW(file_error_text("File closing error has occurred", up_to_first_blank(asked, from), IUNIT, IERR), cls,
         1, "SCLFIL");
}

void SFLDEP(std::string_view FNAME, std::span<char> SYSNAME) { text::assign(SYSNAME, FNAME); }

}  // namespace tnet
