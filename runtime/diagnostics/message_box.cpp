#include "diagnostics/message_box.hpp"

#include <algorithm>

#include "diagnostics/edit.hpp"
#include "diagnostics/strings.hpp"
#include "store/text.hpp"

namespace tnet::box {

namespace {

constexpr std::string_view kNewLine = "<NL>";
constexpr std::size_t kTagWidth = 18;  // " | MESSAGE XXXX |-"

// The characters of a box line as printed: the stand-ins of a value's "@"
// and "<" become those characters again; any other control character (a
// model's own text may hold one) shows as "?".
std::string printed(std::string_view t) {
  std::string out(t);
  for (char& c : out) {
    if (c == kValueAt)
      c = '@';
    else if (c == kValueLess)
      c = '<';
    else if (is_control(c))
      c = '?';
  }
  return out;
}

std::string label(std::string_view s) { return text::padded(s, kLabelWidth); }

std::string rule(std::size_t dashes) {
  return label("@" + std::string(kLabelWidth - 1, '-')) + std::string(dashes, '-');
}

// Writes the lines of one field, text[begin, end), breaking at "<NL>" and at
// the width. Only the field's very first line carries the field's label.
void field_lines(std::string_view t, std::size_t begin, std::size_t end, const std::string& first_label,
                 const std::string& blank, std::size_t width, std::vector<std::string>& out) {
  bool first = true;
  std::size_t p = begin;
  for (;;) {
    const std::size_t nl = t.find(kNewLine, p);
    const std::size_t piece_end = (nl != std::string_view::npos && nl < end) ? nl : end;
    while (p < piece_end) {
      std::size_t len = piece_end - p;
      if (len > width) {
        // Break after the last blank among the next width characters, or
        // cut after width + 1 characters when there is none.
        len = width + 1;
        for (std::size_t j = width; j >= 1; --j) {
          if (t[p + j] == ' ') {
            len = j + 1;
            break;
          }
        }
      }
      out.push_back((first ? first_label : blank) + printed(t.substr(p, len)));
      first = false;
      p += len;
    }
    if (piece_end == end) return;
    p = piece_end + kNewLine.size();
    first = false;  // the line after a "<NL>" is never the field's first
  }
}

}  // namespace

std::string value_text(std::string_view value) {
  // Every "<", not only those of a "<NL>": nor can one form with the text
  // that follows the value. Its control characters (the stand-ins' bytes
  // among them) are "?" already.
  std::string out = printable(value);
  for (char& c : out) {
    if (c == '@') {
      c = kValueAt;
    } else if (c == '<') {
      c = kValueLess;
    }
  }
  return out;
}

std::vector<std::string> lines(std::string_view text, std::string_view heading, long long number,
                               std::string_view routine, long long routine_number, const Style& style) {
  const std::string_view t = text::rtrim(text);
  const std::string blank = label("@");
  const bool few_fields = std::count(t.begin(), t.end(), '@') < 2;

  std::vector<std::string> out;
  out.push_back(blank);
  out.push_back(rule(style.width - kTagWidth) + " | MESSAGE " + edit::I(4, number) + " |-");
  out.push_back(blank);
  out.push_back(label(heading));
  out.push_back(blank);

  std::size_t p = 0;
  const int fields = style.short_form ? 1 : 4;
  for (int k = 0; k < fields; ++k) {
    std::size_t end = p < t.size() ? t.find('@', p) : std::string_view::npos;
    if (end == std::string_view::npos) end = t.size();
    if (p < end) {
      // With fewer than two "@", later fields are remarks under the blank label.
      const std::string first_label = (k == 0 || !few_fields) ? label(style.labels[k]) : blank;
      field_lines(t, p, end, first_label, blank, style.width, out);
    }
    p = end + 1;
  }

  out.push_back(blank);
  out.push_back(label("@     Reference..........: ") + "(" + std::string(routine) + ", " +
                edit::I(3, routine_number) + ")");
  out.push_back(blank);
  out.push_back(rule(style.width));
  out.push_back(blank);
  return out;
}

}  // namespace tnet::box
