// Edit descriptors: the one formatter of the library. Every listing,
// progress, GFF and CSV writer builds its records with it; nothing else
// formats numbers.
//
//   Iw      integer right-justified in w columns
//   Fw.d    fixed notation, d decimals
//   Ew.d    scientific, mantissa below 1 (0.ddddE+nn)
//   1PEw.d  scientific, one digit before the point (d.ddddE+nn)
//   Gw.d    fixed or scientific by magnitude
//   A, Aw   text, all of it or in w columns
//   nX, Tc  move n columns on, continue at column c
//   /       end of record
// A value that does not fit prints as w asterisks. X and T write blanks only
// where text follows on the same record: a record that ends in a move ends
// there, and a record of moves alone is empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tnet::edit {

// Single cells.
std::string I(int w, long long v);
std::string F(int w, int d, double v);
std::string E(int w, int d, double v);
std::string PE(int w, int d, double v);  // 1PEw.d
std::string G(int w, int d, double v);
std::string Aw(int w, std::string_view s);

// A real formatted with a descriptor read at run time: "F10.4", "F10. 4"
// (blanks inside the numbers are ignored), "1PE13.6", "E12.5", "G12.6",
// "I5" (the value truncated toward zero), or "*" meaning G12.6. Returns
// false (and leaves out empty) when the text is not a descriptor it knows.
bool format_real(std::string_view descriptor, double v, std::string& out);

// Records built item by item, as one formatted write would build them.
class Record {
 public:
  Record& I(int w, long long v);
  Record& F(int w, int d, double v);
  Record& E(int w, int d, double v);
  Record& PE(int w, int d, double v);
  Record& G(int w, int d, double v);
  Record& D(std::string_view descriptor, double v);  // descriptor read at run time
  Record& A(std::string_view s);
  Record& A(int w, std::string_view s);
  Record& X(int n);
  Record& T(int c);
  Record& slash();  // ends the current record, starts the next

  // The records written so far; the current one included.
  std::vector<std::string> records() const;
  // The current (last) record.
  const std::string& str() const { return cur_; }

 private:
  void put(std::string_view s);
  std::vector<std::string> done_;
  std::string cur_;
  std::size_t pos_ = 0;  // 0-based column where the next item goes
};

}  // namespace tnet::edit
