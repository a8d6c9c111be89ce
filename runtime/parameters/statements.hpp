// The statements of a parameter case: after a case header, one statement
// per line up to the next header ("!INITIAL", "!FINAL") or the end of the
// parameters file:
//   GET path | GET 0          later references resolve in that submodel
//   CHANGE reference = value  the referenced values become the value
//   SCALE reference * factor  the referenced values are multiplied
//   ON conductors | OFF ...   the conductors' status letters become A, I
// GET, CHANGE and SCALE may be cut to any leading part ("G", "CH", "SC");
// OFF to "OF". Keywords are upper case and followed by a blank. Blanks and
// tabs outside single quotes are removed from the statement's text, and a
// "#" outside quotes ends it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "store/text.hpp"

namespace tnet {

// The longest record of the parameters file that is looked at: a longer
// one, even a comment, is refused whole by its reader.
inline constexpr std::size_t kLongestParametersRecord = 999'999;

// Reads one record of the parameters file from unit IUPAR; returns
// io::read's status. A carriage return that ends the record (a file written
// with Windows line ends) and a UTF-8 byte-order mark that begins the first
// record of the file are not part of it. Both readers of the file, the case
// driver and PARRD, read through it, so the 256-character checks and the
// echoed and quoted texts never see them. A record longer than
// kLongestParametersRecord sets too_long and keeps only its first 256
// characters: no more than about a million characters of it are ever held,
// and no text routine (whose guards stop the run at a million characters)
// sees the rest.
// A record that holds a carriage return before its end (a file whose lines
// end in a carriage return alone reads as one record) is not read: the
// status is kBareCarriageReturn, which both readers report with
// bare_carriage_return_text().
int read_parameters_record(int IUPAR, std::string& record, bool& too_long);
inline constexpr int kBareCarriageReturn = 5950;
[[nodiscard]] std::string bare_carriage_return_text();

// The text of the FAILURE box that refuses a record with text beyond its
// 256th character: "Record longer than 256 characters@" and the record's
// first 150 characters as message_record quotes them (control characters
// as "?", its "@" and "<NL>" as text).
[[nodiscard]] std::string long_record_text(std::string_view record);

// Reads one statement from unit IUPAR, passing over blank lines and lines
// whose first non-blank character is "#". KEY becomes "GET", "CHANGE",
// "SCALE", "ON" or "OFF" with LINE(1..LLEN) the statement's text compacted,
// or "NewCase" with LINE(1..LLEN) the header line's first 256 characters
// compacted (the whole line kept in run_state().par.header_record, or its
// first 256 characters with par.header_too_long set for a header longer
// than kLongestParametersRecord, for the driver to refuse); it is left as
// it came for the end of the file (IOS negative) and for a refused line. A
// statement is echoed on unit IOUT (" ", KEY in 7 characters, " ", its
// text) without being counted in the page lines. ISTAT (set to 0 by the
// caller) becomes, with a FAILURE box: 1 a read error (IOS positive); 2 an
// unrecognised command (the line quoted as read, its "@" and "<NL>" as
// text); 3 a line with text beyond its 256th character (and no comment
// mark in its first 256), which is not applied rather than applied cut
// short (message 3, the line quoted as long_record_text quotes it), or any
// line but a header longer than kLongestParametersRecord, a comment or
// blank line too (message 4, long_record_text).
void PARRD(int IUPAR, int IOUT, TextRef KEY, int& IOS, TextRef LINE, int& LLEN, int& ISTAT);

// Reads and applies the statements of one case from unit IUPAR, echoing
// them on unit IOUT, until the next case header (LINE(1..LLEN) holds it
// compacted, IOS 0) or the end of the file (IOS negative) or a read error
// (IOS positive). Every case starts in the main model. IERR counts the
// statements that failed: refused lines, read errors, statements that gave
// a message of their own here, and those whose applier (PARNOD, PARCND,
// PARARR, PARCST) returned a status.
void PARAMC(int IUPAR, int IOUT, int& IERR, int& IOS, TextRef LINE, int& LLEN);

}  // namespace tnet
