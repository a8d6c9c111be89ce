// Text and number helpers on blank-padded texts: lengths, integers written
// and read, blank removal outside quoted parts, tokens, trimming and upper
// case. Positions count from 1. Character functions return their natural
// result; the caller assigns it with padding or cutting.
//
// A quoted part runs between single quotes ('). The in-quote flag (0 or 1)
// belongs to the caller and is carried from one call to the next, so a quoted
// part may go on over several lines.
//
// Guards: SLNLEN, SDBLNK, SDBLKX, CCHAR, SLTOU, IINTCH, IINTC2 and LSRDIN
// count one pass per character and call ERROR with their name ("CCHAR",
// "SLTOU ") past 999,999 passes: for a text of a million characters or more
// (IINTCH, IINTC2, LSRDIN: a million characters looked at).
#pragma once

#include <string>
#include <string_view>

#include "store/text.hpp"

namespace tnet {

// Lengths and positions.

// Position of the last character that is not a space (a tab counts); 0 for
// an empty or all-blank text.
void SLNLEN(std::string_view text, int& length);
[[nodiscard]] int STRLNA(std::string_view text);
// Number of decimal digits of |n| (1 for 0).
[[nodiscard]] int LENDGT(int n);

// Integers to text.

// n written I11, left-justified: "-45", "-2147483648".
[[nodiscard]] std::string ITOC(int n);
// As ITOC in 11 characters; length = the characters of the number.
[[nodiscard]] FStr<11> ILCHAR(int n, int& length);
// Digits of n > 0 and their count; "0" and 1 for n = 0; "0", 1 and error 1
// for n < 0.
[[nodiscard]] std::string SCHNUM(int n, int& count, int& error);

// Text to integers.

// ok = 1 when characters 1..n are all digits 0-9 (characters beyond the end
// of the text are not digits).
void IINTCH(std::string_view text, int n, int& ok);
// Reads characters 1..n as decimal digits; ok = 0 at the first character
// that is not one, and for digits whose value passes 2147483647 (value 0).
void IINTC2(std::string_view text, int n, int& ok, int& value);
// Reads the digits from position p up to the first non-digit or the last
// position (the digit at p is taken even beyond it); p moves after the last
// digit taken. Error 1 (value 0, p unchanged) when the character at p is not
// a digit.
void LSRDIN(std::string_view text, int last, int& p, int& value, int& error);

// Blank removal: blanks and tabs outside quoted parts are dropped, quotes
// kept; the output is blank-filled first.

// Scans the whole input, trailing blanks included.
void SDBLNK(std::string_view input, int& inquote, TextRef output);
// Scans up to the last non-blank. count = characters stored, or the input's
// full length when a quoted part is still open at the end.
void SDBLKX(std::string_view input, int& inquote, TextRef output, int& count);
// As SDBLKX, but stops at the first "#" outside a quoted part.
void SDBLKH(std::string_view input, int& inquote, TextRef output, int& count);

// Other text routines.

// A text copied from outside the model (a record, a file or folder name, a
// value) as a box, the listing or the terminal shows it: each control
// character (below 0x20, and 0x7F) as "?", a tab as `tab`. The result has
// the text's length.
[[nodiscard]] std::string printable(std::string_view text, char tab = '?');
// Whether c is a control character: below 0x20, or 0x7F.
[[nodiscard]] constexpr bool is_control(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}
// Whether a user's text (a case title, a submodel's own name) may name a
// file of the run folder: no directory separator ("/" or "\") and no
// control character, so that it can neither reach outside the folder nor
// make an odd name.
[[nodiscard]] bool usable_as_file_name(std::string_view name);

// The first n characters that are neither blanks nor tabs, in a result of
// `length` characters (n is taken up to that length); when the result holds
// a "#" whose first occurrence is not at position 1 it is blanked from there.
[[nodiscard]] std::string CCHAR(std::string_view text, int n, int length);
// The text from its first character that is neither a blank nor a tab;
// empty when there is none.
[[nodiscard]] std::string LTRIM(std::string_view text);
// The first 30 characters in upper case (a-z only), blank-padded to 30.
[[nodiscard]] std::string SLTOU(std::string_view text);
// Token after position p up to the next character of delimiters (or the end
// of the text); p moves to that delimiter (text length + 1 when none). The
// token length is not cut to the token's size and is -1 when p was already
// past the end.
void GetToken(std::string_view text, std::string_view delimiters, int& p, TextRef token, int& length);

}  // namespace tnet
