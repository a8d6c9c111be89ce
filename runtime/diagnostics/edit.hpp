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

// Single cells.
std::string I(int w, long long v);
std::string I(int w, int m, long long v);  // Iw.m
std::string F(int w, int d, double v);
std::string E(int w, int d, double v);
std::string PE(int w, int d, double v);  // 1PEw.d
std::string G(int w, int d, double v);
std::string Aw(int w, std::string_view s);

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
// Nothing when the text is not a descriptor of the forms above or when its
// numbers make no valid field (w = 0, Ew.0 without a scale factor, Gw.0,
// Iw.m with m > w ...).
std::optional<Descriptor> parse_descriptor(std::string_view text);

// The cell of a real: I truncates the value toward zero.
std::string format(const Descriptor& f, double v);
// The cell of an integer: the real forms write the value converted to double.
std::string format(const Descriptor& f, long long v);
std::string format(const Descriptor& f, int v);

// A real formatted with a descriptor read at run time: "F10.4", "F10. 4"
// (blanks inside the numbers are ignored), "1PE13.6", "E12.5", "G12.6",
// "I5" (the value truncated toward zero), or "*" meaning G12.6. Returns
// false (and leaves out empty) when the text is not a descriptor it knows.
bool format_real(std::string_view descriptor, double v, std::string& out);
// The same for an integer ("I10", "I5.3"; a real form writes it as a real).
bool format_int(std::string_view descriptor, long long v, std::string& out);

// Records built item by item, as one formatted write would build them.
class Record {
 public:
  Record& I(int w, long long v);
  Record& I(int w, int m, long long v);  // Iw.m
  Record& F(int w, int d, double v);
  Record& E(int w, int d, double v);
  Record& PE(int w, int d, double v);
  Record& G(int w, int d, double v);
  // Descriptors read at run time. A text that is no descriptor writes
  // nothing and clears ok().
  Record& D(std::string_view descriptor, double v);
  Record& D(const Descriptor& f, double v);
  Record& I(std::string_view descriptor, long long v);
  Record& I(const Descriptor& f, long long v);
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
  // False once a descriptor read at run time was not understood.
  bool ok() const { return ok_; }

 private:
  char* slot(std::size_t w);  // w columns at the current position
  void put(std::string_view s);
  std::vector<std::string> done_;
  std::string cur_;
  std::size_t pos_ = 0;  // 0-based column where the next item goes
  bool ok_ = true;
};

}  // namespace tnet::edit
