// PARRD: one statement of a parameter case, read from the parameters file,
// its keyword recognised, its text compacted and echoed; and the record
// reader that PARRD and the case driver share.
#include <algorithm>
#include <string>

#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "diagnostics/strings.hpp"
#include "io/units.hpp"
#include "parameters/statements.hpp"
#include "store/run_state.hpp"

namespace tnet {

namespace {

constexpr std::size_t kLine = 256;     // the characters of a line that count
constexpr std::size_t kMessage = 150;  // the command message is cut here, the long line quoted so far
constexpr std::size_t kKeyLength = 7;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // UTF-8

void failure(std::string_view text, int number) { SETERX(text, 3, number, "PARRD"); }

// A line with text beyond its 256th character would be applied cut short
// (a value list or an expression losing its end), unless the first 256
// characters hold a "#" outside quotes: then the rest is a comment.
bool cut_short(std::string_view record) {
  if (record.size() <= kLine || STRLNA(record.substr(kLine)) == 0) return false;
  int comment = 0;
  SQNDEX(record.substr(0, kLine), "#", comment);
  return comment == 0;
}

// The keyword at the start of STMT (the line from its first non-blank
// character, blank-padded beyond the line): its word, and the characters it
// takes in the line; an empty word when none is recognised. GET, CHANGE and
// SCALE may be cut to any leading part; each is followed by a blank.
struct Keyword {
  std::string_view word;
  std::size_t length = 0;
};

Keyword keyword(std::string_view stmt) {
  auto at = [&](std::size_t i) { return i < stmt.size() ? stmt[i] : ' '; };
  std::string_view word;
  switch (at(0)) {
    case 'G':
      word = "GET";
      break;
    case 'C':
      word = "CHANGE";
      break;
    case 'S':
      word = "SCALE";
      break;
    default:
      if (at(0) == 'O' && at(1) == 'N' && at(2) == ' ') return {"ON", 2};
      if (at(0) == 'O' && at(1) == 'F' && at(2) == ' ') return {"OFF", 2};
      if (at(0) == 'O' && at(1) == 'F' && at(2) == 'F' && at(3) == ' ') return {"OFF", 3};
      return {};
  }
  std::size_t n = 1;
  while (n < word.size() && at(n) == word[n]) ++n;
  if (at(n) != ' ') return {};
  return {word, n};
}

}  // namespace

int read_parameters_record(int IUPAR, std::string& record, bool& too_long) {
  // Room for the longest record with a byte-order mark before it and a
  // carriage return after it: a record cut here is too long without them.
  constexpr std::size_t kKeep = kLongestParametersRecord + kByteOrderMark.size() + 1;
  bool cut = false;
  too_long = false;
  const int ios = io::read(IUPAR, record, kKeep, cut);
  if (ios != 0) return ios;
  bool& first_done = run_state().par.record_read;
  if (!first_done && record.starts_with(kByteOrderMark)) record.erase(0, kByteOrderMark.size());
  first_done = true;
  if (record.ends_with('\r')) record.pop_back();
  if (record.find('\r') != std::string::npos) {
    record.clear();
    return kBareCarriageReturn;
  }
  too_long = cut || record.size() > kLongestParametersRecord;
  if (too_long) {
    record.resize(kLine);
    record.shrink_to_fit();
  }
  return 0;
}

std::string bare_carriage_return_text() {
  return "Carriage return inside a record of the parameters file@Lines that end in a carriage return alone are "
         "not read: save the file with LF or CR LF line ends";
}

std::string long_record_text(std::string_view record) {
  return "Record longer than 256 characters@" + message_record(record, kMessage);
}

void PARRD(int IUPAR, int IOUT, TextRef KEY, int& IOS, TextRef LINE, int& LLEN, int& ISTAT) {
  std::string record;
  for (;;) {
    record.clear();
    bool too_long = false;
    IOS = read_parameters_record(IUPAR, record, too_long);
    if (IOS > 0) {
      ISTAT = 1;
      failure(
          IOS == kBareCarriageReturn ? bare_carriage_return_text() : "Error reading from Parameter case file",
          1);
      return;
    }
    // The line buffer: the line's first 256 characters, blank at the end of
    // the file.
    const std::string buffer = text::padded(IOS == 0 ? std::string_view(record) : std::string_view(), kLine);
    // Only blanks are passed over: a line that begins with a tab is no
    // statement.
    const std::size_t first = buffer.find_first_not_of(' ');
    int inquote = 0;
    if (first != std::string::npos && buffer[first] == '!') {
      SDBLKH(buffer, inquote, LINE, LLEN);
      run_state().par.header_record = record;  // the driver checks its length
      run_state().par.header_too_long = too_long;
      KEY = "NewCase";
      return;
    }
    if (too_long) {
      ISTAT = 3;
      failure(long_record_text(record), 4);
      return;
    }
    if (IOS == 0 && cut_short(record)) {
      ISTAT = 3;
      failure("Statement longer than 256 characters@" + message_record(record, kMessage), 3);  // not cut
      return;
    }
    if (first == std::string::npos || buffer[first] == '#') {
      if (IOS != 0) return;  // the end of the file
      continue;
    }

    const std::string_view stmt = std::string_view(buffer).substr(first);
    const Keyword k = keyword(stmt);
    if (k.word.empty()) {
      ISTAT = 2;
      constexpr std::string_view kHead = "Unrecognised Parameter Case command@";
      failure(std::string(kHead) + message_value(std::string_view(buffer).substr(0, kMessage - kHead.size())),
              2);
      return;
    }
    KEY = k.word;
    const std::size_t from = std::min(k.length + 1, stmt.size());
    SDBLKH(stmt.substr(from), inquote, LINE, LLEN);
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(LLEN, 0)), LINE.size());
    // Written on the unit itself: the echo is not counted in the page lines.
    // A quoted part keeps its tabs and control characters: each shows as
    // one blank or "?".
    (void)io::write(IOUT,
                    " " + text::padded(k.word, kKeyLength) + " " + printable(LINE.view().substr(0, n), ' '));
    return;
  }
}

}  // namespace tnet
