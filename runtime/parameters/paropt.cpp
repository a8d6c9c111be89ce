// PAROPT: the options of the "$PARAMETERS" line; PARZVL: a text in single
// quotes.
#include <string>

#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "parameters/options.hpp"

namespace tnet {

namespace {

// Only the first 256 characters of the line are looked at; anything beyond them is ignored.
constexpr std::size_t kLineLength = 256;
constexpr std::size_t kOptionMessageLength = 350;

// Cuts the text to 350 characters, reports it with severity 3 under PAROPT and stores the message
// number in IERR. The caller goes on with the next option, so after several failures IERR holds
// the number of the last one.
void option_failure(int number, std::string text, int& IERR) {
  if (text.size() > kOptionMessageLength) text.resize(kOptionMessageLength);
  SETERX(text, 3, number, "PAROPT");
  IERR = number;
}

// The value after a keyword: "=SINGLE" 0, "=MULTIPLE" 1, else -1.
int single_or_multiple(std::string_view rest) {
  // The rest must match exactly, with no blanks: "= SINGLE" gives -1.
  if (rest == "=SINGLE") return 0;
  if (rest == "=MULTIPLE") return 1;
  return -1;
}

// The text between the quotes of KEYWORD='text' (the keyword 12
// characters long): false when the option is not of that form. The closing
// quote must be another character than the opening one.
bool quoted_entities(std::string_view option, std::string_view& text) {
  const std::size_t n = option.size();
  // Both keywords that use this form, GFF_ENTITIES and TMD_ENTITIES, are 12 characters long; only
  // the characters after them are checked here. With n >= 15 the closing quote at n-1 always lies
  // after the opening one at 13. For example, "GFF_ENTITIES='T'" (n=16) gives the text "T", and
  // "GFF_ENTITIES=''" (n=15) gives an empty text.
  if (n < 15 || option.substr(12, 2) != "='" || option[n - 1] != '\'') return false;
  text = option.substr(14, n - 15);
  return true;
}

void apply_option(std::string_view option, int& CHECK, int& PARMONLY, int& IOUTPUT, int& ICSV, int& ICSVOUT,
                  int& IGFF, int& ITMD, int& IOUTFROM, TextRef CSVENT, TextRef GFFENT, TextRef TMDENT,
                  int& IERR) {
  // Only trailing blanks are removed, so an option with a blank before it, or one written with
  // blanks around its "=", matches nothing below.
  const std::string_view o = text::rtrim(option);
  std::string_view entities;
  if (o == "PARMONLY") {
    PARMONLY = 1;
  } else if (o == "CHECK") {
    CHECK = 1;
  } else if (o.starts_with("OUTPUT_FROM")) {
    // 11 is the length of "OUTPUT_FROM".
    const std::string_view rest = o.substr(11);
    if (rest == "=OUTPUTS")
      IOUTFROM = 0;
    else if (rest == "=VARIABLES2")
      IOUTFROM = 1;
    else
      option_failure(
          1,
          "$PARAMETERS record: Unrecognised OUTPUT_FROM option value@Should be either OUTPUTS or VARIABLES2 (without quotes)",
          IERR);
  } else if (o.starts_with("OUTPUT")) {
    // 6 is the length of "OUTPUT"; "OUTPUT=MULTIPLE" sets IOUTPUT to 1.
    const int v = single_or_multiple(o.substr(6));
    if (v >= 0)
      IOUTPUT = v;
    else
      option_failure(
          2,
          "$PARAMETERS record: Unrecognised OUTPUT option value@Should be either SINGLE or MULTIPLE (without quotes)",
          IERR);
  } else if (o.starts_with("GFF_ENTITIES")) {
    if (quoted_entities(o, entities)) {
      IGFF = 1;
      GFFENT = entities;
    } else {
      option_failure(3, "$PARAMETERS record: Unrecognised GFF_ENTITIES option format@" + message_value(o),
                     IERR);
    }
  } else if (o.starts_with("CSV_OUTPUT")) {
    // 10 is the length of "CSV_OUTPUT".
    const int v = single_or_multiple(o.substr(10));
    if (v >= 0)
      ICSVOUT = v;
    else
      option_failure(
          4,
          "$PARAMETERS record: Unrecognised CSV_OUTPUT option value@Should be either SINGLE or MULTIPLE (without quotes)",
          IERR);
  } else if (o.starts_with("CSV_ENTITIES")) {
    const std::size_t n = o.size();
    // For example, "CSV_ENTITIES=(T,GL)" (n=19) is accepted.
    if (n >= 15 && o.substr(12, 2) == "=(" && o[n - 1] == ')') {
      ICSV = 1;
      // Unlike the quoted forms, the kept text includes the parentheses: "(T,GL)".
      CSVENT = o.substr(13);
    } else {
      option_failure(5, "$PARAMETERS record: Unrecognised CSV_ENTITIES option format@" + message_value(o),
                     IERR);
    }
  } else if (o.starts_with("TMD_ENTITIES")) {
    if (quoted_entities(o, entities)) {
      ITMD = 1;
      TMDENT = entities;
    } else {
      option_failure(
          6,
          "Invalid TMD_ENTITIES format@Parsing parameter-case options@Input is:<NL>  " + message_value(o) +
              "<NL>Correct format is:<NL>  TMD_ENTITIES = '...'@$PARAMETERS line in parameter-case file",
          IERR);
    }
  } else {
    // An empty option, as from ",," or a trailing comma, also ends here and fails with message 7.
    option_failure(7, "$PARAMETERS record: Unrecognised option@" + message_value(o), IERR);
  }
}

}  // namespace

// Only CHECK and PARMONLY are reset. The other flags and texts keep the caller's values unless an
// option sets them, and IERR is not cleared.
void PAROPT(std::string_view LINE, int& CHECK, int& PARMONLY, int& IOUTPUT, int& ICSV, int& ICSVOUT,
            int& IGFF, int& ITMD, int& IOUTFROM, TextRef CSVENT, TextRef GFFENT, TextRef TMDENT, int& IERR) {
  CHECK = 0;
  PARMONLY = 0;
  const std::string_view line = LINE.substr(0, kLineLength);
  // A bare "$PARAMETERS" has no options and leaves the defaults.
  if (text::rtrim(line) == "$PARAMETERS") return;
  if (!line.starts_with("$PARAMETERS,")) {
    option_failure(8, "$PARAMETERS record: Unrecognised statement@" + message_value(text::rtrim(line)), IERR);
    return;
  }
  // Options end at a comma outside quotes and parentheses; the last runs to
  // the end of the line.
  std::string_view rest = line.substr(12);
  for (;;) {
    int p = 0;
    // p is the 1-based position of the separating comma, or 0 when there is none. For
    // "CHECK,OUTPUT=SINGLE", p=6 gives the option "CHECK" and the rest "OUTPUT=SINGLE", whose p=0
    // makes it the last option.
    SBQNDX(rest, ",", p);
    const std::string_view option = p == 0 ? rest : rest.substr(0, static_cast<std::size_t>(p - 1));
    apply_option(option, CHECK, PARMONLY, IOUTPUT, ICSV, ICSVOUT, IGFF, ITMD, IOUTFROM, CSVENT, GFFENT,
                 TMDENT, IERR);
    // A failing option does not stop the loop: every option on the line is applied or reported.
    if (p == 0) break;
    rest = rest.substr(static_cast<std::size_t>(p));
  }
}

void PARZVL(std::string_view TEXT, TextRef VALUE, int& IERR) {
  // VALUE is written only when the text is quoted correctly.
  IERR = 0;
  const std::string_view t = text::rtrim(TEXT);
  const std::size_t l = t.size();
  // Requiring l >= 2 stops a lone "'" from serving as both quotes. "''" gives an empty VALUE, and
  // a leading blank makes the text fail.
  if (l < 2 || t.front() != '\'' || t.back() != '\'') {
    IERR = 1;
    std::string m = "String is not delimited with single quotes@>>" + message_value(TEXT) + "<<";
    if (m.size() > 300) m.resize(300);
    SETERX(m, 3, 1, "PARZVL");
    return;
  }
  // For example, "'abc'  " trims to length 5, and VALUE becomes "abc".
  VALUE = t.substr(1, l - 2);
}

}  // namespace tnet
