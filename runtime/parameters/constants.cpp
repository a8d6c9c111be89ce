// PARCST, PARCCR, PARCCI, PARCCZ, PARCCT: constant changes of the parameter
// cases.
#include <string>
#include <type_traits>

#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "diagnostics/undefined.hpp"
#include "parameters/case_constants_impl.hpp"
#include "parameters/constants_impl.hpp"
#include "parameters/expressions_impl.hpp"
#include "parameters/options.hpp"
#include "parameters/packed_text.hpp"
#include "parameters/reference_path_impl.hpp"
#include "parameters/scaling_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// Texts sent to SETERX are cut to this length by report.
constexpr std::size_t kMessageLength = 300;
// User-constant names are looked up as at most 18 characters, and an unknown name is reported
// padded to this width.
constexpr std::size_t kNameLength = 18;

void report(std::string text, int severity, int number, std::string_view routine) {
  if (text.size() > kMessageLength) text.resize(kMessageLength);
  // Severity 2 is used here for the undefined warning, and 3 for every refusal.
  SETERX(text, severity, number, routine);
}

// Only the trimmed key CHANGE sets a value; any other key is taken as a scale.
bool is_change(std::string_view KEY) { return text::rtrim(KEY) == "CHANGE"; }

// The WARNING of a CHANGE that gives an undefined constant its value.
void undefined_warning(std::string_view NAME, std::string_view routine) {
  report(
      std::string(text::rtrim(NAME)) +
          " is undefined - its value may be defined by an expression in the model's operation blocks@The value given here may be overwritten by that expression during the solution",
      2, 1, routine);
}

// The name list of one kind of M's user constants in NAMU: entries
// FIRST + 1 .. FIRST + COUNT. Position of NAME in it, 0 when absent.
int find_user_constant(int first, int count, std::string_view NAME) {
  // An empty list answers 0 without searching. A search error also reads as absent, so PARCST goes
  // on to the next list.
  if (count <= 0) return 0;
  int ierr = 0, found = 0, pos = 0;
  SOFNDZ(TextList(store().NAMU).window(first + 1, count), count, NAME, ierr, found, pos);
  return ierr == 0 && found != 0 ? pos : 0;
}

}  // namespace

void PARCCR(std::string_view KEY, std::string_view NAME, std::string_view VALUE, double& X, int& ISTAT,
            std::string_view REF) {
  double value = 0;
  // CHANGE reads VALUE through PARRGT and a scale through PARRVL. In both cases a parse failure
  // returns its status and leaves X untouched.
  if (is_change(KEY)) {
    PARRGT(VALUE, value, ISTAT);
    if (ISTAT != 0) return;
    // Giving an undefined constant a value is allowed; it only brings a severity-2 warning.
    if (SLUNDF(X)) undefined_warning(NAME, "PARCCR");
    X = value;
    return;
  }
  PARRVL(VALUE, value, ISTAT);
  if (ISTAT != 0) return;
  // A scale refuses an undefined X, or a product that finite_product rejects, leaving X unchanged
  // with ISTAT 2.
  if (SLUNDF(X)) {
    ISTAT = 2;
    report(std::string(text::rtrim(NAME)) + " is undefined - cannot scale.", 3, 2, "PARCCR");
    return;
  }
  if (!finite_product(X, value)) {
    ISTAT = 2;
    report(not_finite_text(REF), 3, 2, "PARCCR");
    return;
  }
  X *= value;
}

void PARCCI(std::string_view KEY, std::string_view NAME, std::string_view VALUE, int& N, int& ISTAT) {
  int value = 0;
  // VALUE is parsed before the key is checked, so a bad value reports its own status even when the
  // key is a scale.
  PARIGT(VALUE, value, ISTAT);
  if (ISTAT != 0) return;
  if (!is_change(KEY)) {
    ISTAT = 2;
    report("Cannot SCALE integer constants", 3, 2, "PARCCI");
    return;
  }
  if (SUNDCK(N)) undefined_warning(NAME, "PARCCI");
  N = value;
}

void PARCCZ(std::string_view KEY, std::string_view /*NAME*/, std::string_view VALUE, TextRef TEXT,
            int& ISTAT) {
  if (is_change(KEY)) {
    PARZVL(VALUE, TEXT, ISTAT);  // TEXT keeps its length; unchanged on failure
    return;
  }
  FStr<1> ignored;
  // A scale still parses VALUE, into a one-character scratch, so its own errors come first. Only a
  // valid value reaches the "Cannot SCALE" failure, with ISTAT 1.
  PARZVL(VALUE, ignored.ref(), ISTAT);
  if (ISTAT != 0) return;
  ISTAT = 1;
  report("Cannot SCALE character constants", 3, 1, "PARCCZ");
}

void PARCCT(std::string_view KEY, std::string_view NAME, std::string_view VALUE, int MODEL, int& ISTAT,
            std::string_view REF) {
  ISTAT = 0;
  const cc::Info* c = find_case_constant(NAME);
  if (c == nullptr) {
    ISTAT = 1;
    report("Unrecognised entity reference@" + message_value(text::padded(NAME, kNameLength)), 3, 1, "PARCCT");
    return;
  }
  // The lambda's parameter type selects PARCCR, PARCCI or PARCCZ at compile time for the place
  // that visit_case_constant hands it.
  visit_case_constant(*c, MODEL, [&](auto&& place) {
    using T = std::remove_cvref_t<decltype(place)>;
    if constexpr (std::is_same_v<T, double>)
      PARCCR(KEY, NAME, VALUE, place, ISTAT, REF);
    else if constexpr (std::is_same_v<T, int>)
      PARCCI(KEY, NAME, VALUE, place, ISTAT);
    else
      PARCCZ(KEY, NAME, VALUE, place, ISTAT);
  });
}

void PARCST(std::string_view KEY, std::string_view REF, std::string_view VALUE, int MODEL, int& ISTAT) {
  ISTAT = 0;
  ModelStore& s = store();
  const std::string_view ref = text::rtrim(REF);
  int m = MODEL;
  std::string_view rest;
  // Splits any submodel path off REF, giving the submodel m and the remaining name; on failure m
  // is not used.
  if (!resolve_reference_path(ref, MODEL, m, rest)) {
    ISTAT = 1;
    report("Unrecognised submodel name@" + message_value(ref), 3, 1, "PARCST");
    return;
  }
  const Name18 name(rest.substr(0, std::min(rest.size(), kNameLength)));

  // M's names in NAMU: its reals, its integers right after them, then its
  // texts up to the end of its names.
  const int reals = s.MDIR(mdir::kUserReals, m + 1) - s.MDIR(mdir::kUserReals, m);
  const int ints = s.MDIR(mdir::kUserInts, m + 1) - s.MDIR(mdir::kUserInts, m);
  const int texts = s.MDIR(mdir::kRealNames, m + 1) - s.MDIR(mdir::kTextNames, m);
  const int first_real = s.MDIR(mdir::kRealNames, m);
  // Reals are tried first, then integers, then texts, and last the case constants; the first match
  // wins.
  if (const int i = find_user_constant(first_real, reals, name); i != 0) {
    PARCCR(KEY, name, VALUE, s.UCNR(s.MDIR(mdir::kUserReals, m) + i), ISTAT, ref);
    return;
  }
  // Integer names start right after m's real names in NAMU.
  if (const int i = find_user_constant(first_real + reals, ints, name); i != 0) {
    PARCCI(KEY, name, VALUE, s.UCNI(s.MDIR(mdir::kUserInts, m) + i), ISTAT);
    return;
  }
  if (const int i = find_user_constant(s.MDIR(mdir::kTextNames, m), texts, name); i != 0) {
    const int a = static_cast<int>(Rec133::size());
    const int records = s.FLAGS(flag::kUserTextRecords);
    // The 1-based character offset in UCNC: m's first record times the record size a, plus the
    // text's offset from UCPT. With a record size of 10, record 2 and offset 5, start is 25.
    const int start = a * s.MDIR(mdir::kUserTextRecords, m) + s.UCPT(s.MDIR(mdir::kUserTextOffsets, m) + i);
    Rec133 scratch;
    int length = 0, status = 0;
    // Only the length that DBFZPK finds from start is used afterwards; the scratch copy of the
    // text is not.
    DBFZPK(TextList(s.UCNC), records, records * a, start, length, scratch.ref(), status);
    if (status < 0) {  // 1 says only that the scratch text was too short
      ISTAT = 2;
      report("Error retrieving user constant from store@Contact Central Support", 3, 2, "PARCST");
      return;
    }
    // The text's characters in place: the records lie end to end, and the
    // NUL found closes the text within them.
    TNET_BOUNDS(start - 1LL + length <= s.UCNC.size() * a);
    // PARCCZ writes through a view into UCNC, so a CHANGE rewrites the stored text in place and
    // keeps its length.
    PARCCZ(KEY, name, VALUE,
           TextRef(TextList(s.UCNC)(1).data() + (start - 1), static_cast<std::size_t>(length)), ISTAT);
    return;
  }
  // A name that is not a user constant of m is tried as a case constant of submodel m.
  PARCCT(KEY, name, VALUE, m, ISTAT, ref);
}

}  // namespace tnet
