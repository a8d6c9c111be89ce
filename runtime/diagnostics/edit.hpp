// Edit descriptors: the one formatter of the library. Every listing,
// progress, GFF and CSV writer builds its records with it; nothing else
// formats numbers.
//
//   Iw, Iw.m  integer right-justified in w columns (at least m digits)
//   Fw.d      fixed notation, d decimals
//   Ew.d      scientific, mantissa below 1 (0.ddddE+nn)
//   1PEw.d    scientific, one digit before the point (d.ddddE+nn)
//   Gw.d      fixed or scientific by magnitude
//   A, Aw     text, all of it or in w columns
//   nX, Tc    move n columns on, continue at column c
//   /         end of record
// A value that does not fit prints as w asterisks. X and T write blanks only
// where text follows on the same record: a record that ends in a move ends
// there, and a record of moves alone is empty.
//
// Reals are rounded from their exact binary value to the nearest decimal;
// a value exactly halfway is rounded away from zero (0.125 in F5.2 is 0.13,
// while 2.675, stored just below, gives 2.67). A negative value, zero
// included, keeps its minus sign ("-0.00"). The zero before the point of a
// value below 1 is left out when the field has no room for it (".50" in
// F3.2, "-.1000E+01" in E10.4). An exponent of three digits takes the place
// of the exponent letter (0.100+101); a larger one gives asterisks. A value
// that is not a number (the undefined value among them) prints "NaN" and an
// infinity "Infinity" or, in a narrow field, "Inf", with its sign,
// right-justified.
//
// A width below 1 gives an empty text; other numbers that make no field
// (decimals beyond the width, a scale factor out of range) give asterisks:
// the callers pass fixed, valid descriptors.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tnet::edit {

// One name per operation, the same name for a single cell and for an item of
// a Record:
//
//   I(w, v), I(w, m, v)   Iw, Iw.m
//   F(w, d, v)            Fw.d
//   E(w, d, v)            Ew.d
//   PE(w, d, v)           1PEw.d
//   G(w, d, v)            Gw.d
//   A(w, s)               Aw (Record also A(s): the text as it is)
//   format(f, v)          a Descriptor read at run time (Record: put(f, v))
//
// A descriptor that comes as text at run time (a user's format, a table's
// column format, LFMTR's choice) is parsed once with parse_descriptor and
// then formats any number of values:
//
//   const auto f = edit::parse_descriptor(text);  // nothing: not a descriptor
//   if (!f) { report it; }
//   for (...) record.put(*f, value);

// Single cells.
std::string I(int w, long long v);
std::string I(int w, int m, long long v);  // Iw.m
std::string F(int w, int d, double v);
std::string E(int w, int d, double v);
std::string PE(int w, int d, double v);  // 1PEw.d
std::string G(int w, int d, double v);
// Text right-justified in w columns, or its first w characters.
std::string A(int w, std::string_view s);

// A numeric edit descriptor read at run time. Forms, blanks anywhere
// ignored, letters in either case: an optional scale factor kP (a comma may
// follow it), then Iw, Iw.m, Fw.d, Ew.d, Ew.dEe, Dw.d, ESw.d, Gw.d or
// Gw.dEe; "*" alone stands for G12.6. One pair of parentheses around the
// whole is allowed. The scale factor shifts the point of F items and of the
// exponent forms of E, D and G (-d < k < d + 2 there); it does not touch I
// and ES.
struct Descriptor {
  enum class Kind : unsigned char { I, F, E, D, ES, G };
  Kind kind = Kind::G;
  int w = 12;
  int d = 6;  // decimals; for I the minimum digit count m (Iw is Iw.1)
  int e = 0;  // exponent digits of the Ee forms; 0 for the usual exponent
  int k = 0;  // scale factor
};
// The one run-time entry. Nothing when the text is not a descriptor of the
// forms above or when its numbers make no valid field (w = 0, Ew.0 without a
// scale factor, Gw.0, Iw.m with m > w ...).
[[nodiscard]] std::optional<Descriptor> parse_descriptor(std::string_view text);

// The cell of a value under a parsed descriptor. A real under I is truncated
// toward zero; an integer under a real form is written as a double.
std::string format(const Descriptor& f, double v);
std::string format(const Descriptor& f, long long v);
std::string format(const Descriptor& f, int v);

// Records built item by item, as one formatted write would build them.
class Record {
 public:
  Record& I(int w, long long v);
  Record& I(int w, int m, long long v);  // Iw.m
  Record& F(int w, int d, double v);
  Record& E(int w, int d, double v);
  Record& PE(int w, int d, double v);
  Record& G(int w, int d, double v);
  // A value under a descriptor read at run time (see format). Given the
  // result of parse_descriptor directly, an empty one writes nothing and
  // clears ok().
  Record& put(const Descriptor& f, double v);
  Record& put(const Descriptor& f, long long v);
  Record& put(const Descriptor& f, int v) { return put(f, static_cast<long long>(v)); }
  Record& put(const std::optional<Descriptor>& f, double v);
  Record& put(const std::optional<Descriptor>& f, long long v);
  Record& put(const std::optional<Descriptor>& f, int v) { return put(f, static_cast<long long>(v)); }
  Record& A(std::string_view s);
  Record& A(int w, std::string_view s);
  Record& X(int n);   // also TRn; n below 1 moves nothing
  Record& TL(int n);  // n columns back, not before column 1
  Record& T(int c);   // c below 1 means column 1
  Record& slash();    // ends the current record, starts the next

  // The records written so far; the current one included.
  std::vector<std::string> records() const;
  // The current (last) record.
  const std::string& str() const { return cur_; }
  // False once an empty descriptor (one that was not understood) was put.
  bool ok() const { return ok_; }

 private:
  char* slot(std::size_t w);  // w columns at the current position
  void put_text(std::string_view s);
  std::vector<std::string> done_;
  std::string cur_;
  std::size_t pos_ = 0;  // 0-based column where the next item goes
  bool ok_ = true;
};

}  // namespace tnet::edit
