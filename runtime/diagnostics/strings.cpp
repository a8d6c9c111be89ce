#include "diagnostics/strings.hpp"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "diagnostics/edit.hpp"
#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"

namespace tnet {

namespace {

constexpr std::size_t kPassLimit = 999'999;

// SLNLEN, SDBLNK, SDBLKX, CCHAR and SLTOU make one pass per character of the
// text, so their guard is passed exactly by a text of a million characters or
// more. It is checked before the work so that the halving search keeps its
// speed.
void guard_text(std::string_view routine, std::size_t length) {
  if (length > kPassLimit) ERROR(routine);
}

bool all_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Halving search for the end of the text: narrows 1..length while the range
// holds 7 or more positions. Returns high (1-based): every position after it
// is blank, and it is at or after the last non-blank (low may have passed it).
std::size_t halve_end(std::string_view s) {
  std::size_t low = 1;
  std::size_t high = s.size();
  while (high + 1 >= low + 7) {  // high - low + 1 >= 7
    const std::size_t mid = (low + high) / 2;
    if (all_blank(s.substr(mid - 1, high - mid + 1))) {
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  return high;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The character at 1-based position i is a digit; positions outside the text
// hold none.
bool digit_at(std::string_view s, long long i) {
  return i >= 1 && i <= static_cast<long long>(s.size()) && is_digit(s[static_cast<std::size_t>(i - 1)]);
}

// Decimal value of the next digit, without an overflow test: the value wraps
// modulo 2^32 and is read back as a 32-bit two's complement integer, as the
// plain integer arithmetic of a 32-bit machine would leave it.
std::uint32_t push_digit(std::uint32_t v, char c) { return v * 10u + static_cast<std::uint32_t>(c - '0'); }

// n written I11 without its leading blanks.
std::string left_i11(int n) {
  const std::string s = edit::I(11, n);
  return s.substr(std::min(s.find_first_not_of(' '), s.size()));
}

// The blank removal shared by SDBLNK, SDBLKX and SDBLKH over the whole of
// input; returns the number of characters stored.
int remove_blanks(std::string_view input, int& inquote, TextRef output, bool stop_at_hash) {
  text::blank(output.span());
  std::size_t j = 0;
  for (const char c : input) {
    if (c == '\'') {
      inquote = inquote == 0 ? 1 : 0;
    } else if (c == ' ' || c == '\t') {
      if (inquote == 0) continue;
    } else if (c == '#' && stop_at_hash && inquote == 0) {
      break;
    }
    if (j < output.size()) output[j++] = c;
  }
  return static_cast<int>(j);
}

}  // namespace

void SLNLEN(std::string_view text, int& length) {
  guard_text("SLNLEN", text.size());
  std::size_t high = halve_end(text);
  while (high > 0 && text[high - 1] == ' ') --high;
  length = static_cast<int>(high);
}

int STRLNA(std::string_view text) {
  int n = 0;
  SLNLEN(text, n);
  return n;
}

int LENDGT(int n) {
  long long m = n < 0 ? -static_cast<long long>(n) : n;
  int digits = 1;
  while (m >= 10) {
    m /= 10;
    ++digits;
  }
  return digits;
}

std::string ITOC(int n) { return left_i11(n); }

FStr<11> ILCHAR(int n, int& length) {
  const std::string s = left_i11(n);
  length = static_cast<int>(s.size());
  return FStr<11>(s);
}

std::string SCHNUM(int n, int& count, int& error) {
  error = n < 0 ? 1 : 0;
  if (n <= 0) {
    count = 1;
    return "0";
  }
  std::string s = left_i11(n);
  count = static_cast<int>(s.size());
  return s;
}

// The loops of IINTCH, IINTC2 and LSRDIN make one pass per character they
// look at, so only a text of a million characters or more passes the guard.
void IINTCH(std::string_view text, int n, int& ok) {
  PassGuard guard("IINTCH");
  ok = 1;
  for (long long i = 1; i <= n; ++i) {
    guard.pass();
    if (!digit_at(text, i)) {
      ok = 0;
      return;
    }
  }
}

// A value past INT_MAX makes the text no number (ok 0), as a character that
// is not a digit does; the digits after it are still looked at, so that the
// guard counts every character read.
void IINTC2(std::string_view text, int n, int& ok, int& value) {
  PassGuard guard("IINTC2");
  long long v = 0;
  bool fits = true;
  ok = 1;
  for (long long i = 1; i <= n; ++i) {
    guard.pass();
    if (!digit_at(text, i)) {
      ok = 0;
      break;
    }
    if (fits) {
      v = 10 * v + (text[static_cast<std::size_t>(i - 1)] - '0');
      fits = v <= INT_MAX;
    }
  }
  if (!fits) {
    ok = 0;
    v = 0;
  }
  value = static_cast<int>(v);
}

void LSRDIN(std::string_view text, int last, int& p, int& value, int& error) {
  if (!digit_at(text, p)) {
    error = 1;
    value = 0;
    return;
  }
  PassGuard guard("LSRDIN");
  guard.pass();
  // The digit at p is taken even beyond the last position.
  std::uint32_t v = push_digit(0, text[static_cast<std::size_t>(p - 1)]);
  const long long end = std::min<long long>(last, static_cast<long long>(text.size()));
  long long q = static_cast<long long>(p) + 1;
  for (; q <= end; ++q) {
    guard.pass();
    if (!digit_at(text, q)) break;
    v = push_digit(v, text[static_cast<std::size_t>(q - 1)]);
  }
  error = 0;
  value = static_cast<int>(v);  // modulo 2^32 (see push_digit)
  p = static_cast<int>(q);
}

void SDBLNK(std::string_view input, int& inquote, TextRef output) {
  guard_text("SDBLNK", input.size());
  remove_blanks(input, inquote, output, false);
}

// The scan stops at the halving search's end, which is at or after the last
// non-blank: the blanks in between are dropped or, inside an open quote,
// stored where the output is blank anyway.
void SDBLKX(std::string_view input, int& inquote, TextRef output, int& count) {
  guard_text("SDBLKX", input.size());
  count = remove_blanks(input.substr(0, halve_end(input)), inquote, output, false);
  if (inquote != 0) count = static_cast<int>(input.size());
}

void SDBLKH(std::string_view input, int& inquote, TextRef output, int& count) {
  count = remove_blanks(input.substr(0, halve_end(input)), inquote, output, true);
  if (inquote != 0) count = static_cast<int>(input.size());
}

std::string CCHAR(std::string_view text, int n, int length) {
  guard_text("CCHAR", text.size());
  const std::size_t len = static_cast<std::size_t>(std::max(length, 0));
  const std::size_t want = std::min(static_cast<std::size_t>(std::max(n, 0)), len);
  std::string r(len, ' ');
  std::size_t j = 0;
  for (std::size_t i = 0; i < text.size() && j < want; ++i) {
    if (text[i] != ' ' && text[i] != '\t') r[j++] = text[i];
  }
  const std::size_t hash = r.find('#');
  if (hash != std::string::npos && hash > 0) {
    std::fill(r.begin() + static_cast<std::ptrdiff_t>(hash), r.end(), ' ');
  }
  return r;
}

bool usable_as_file_name(std::string_view name) {
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\\' || is_control(c); });
}

std::string printable(std::string_view text, char tab) {
  std::string out(text);
  for (char& c : out)
    if (is_control(c)) c = c == '\t' ? tab : '?';
  return out;
}

std::string LTRIM(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first));
}

std::string SLTOU(std::string_view text) {
  guard_text("SLTOU ", text.size());
  std::string r(30, ' ');
  const std::size_t n = std::min<std::size_t>(30, text.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    r[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return r;
}

void GetToken(std::string_view text, std::string_view delimiters, int& p, TextRef token, int& length) {
  const long long len = static_cast<long long>(text.size());
  const long long from = std::max<long long>(p, 0);  // 0-based index of position p + 1
  long long next = len + 1;
  if (from < len) {
    const std::size_t at = text.find_first_of(delimiters, static_cast<std::size_t>(from));
    if (at != std::string_view::npos) next = static_cast<long long>(at) + 1;
  }
  const long long first = std::max<long long>(static_cast<long long>(p) + 1, 1);
  const long long last = std::min(next - 1, len);
  if (first <= last) {
    token = text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
  } else {
    text::blank(token.span());
  }
  length = static_cast<int>(next - static_cast<long long>(p) - 1);
  p = static_cast<int>(next);
}

}  // namespace tnet
