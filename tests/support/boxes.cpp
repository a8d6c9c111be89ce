/*
 * Reads captured listing lines as message boxes, one line at a time. A heading line containing " |
 * MESSAGE " and ending in "|-" opens a box. "@@@@" lines give the severity, and longer lines add
 * text from column 27 on. The Reference line gives the routine and number and closes the box.
 * flat() turns a box's text into a form that can be compared.
 */
#include "support/boxes.hpp"

#include <algorithm>

namespace tnet::test {

namespace {

// A box's lines: a label of 27 characters ("@     Problem............: ",
// or "@" and blanks), then the text.
constexpr std::size_t kColumn = 27;

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool starts(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::vector<Box> boxes_in(const std::vector<std::string>& lines) {
  const std::string blank_label = "@" + std::string(kColumn - 1, ' ');
  const std::string reference = "@     Reference..........: (";
  std::vector<Box> out;
  bool in_box = false;
  for (const std::string& l : lines) {
    if (l.find(" | MESSAGE ") != std::string::npos && l.size() > 2 && l.substr(l.size() - 2) == "|-") {
      out.push_back({});
      in_box = true;
      continue;
    }
    if (!in_box) continue;
    Box& b = out.back();
    if (starts(l, "@@@@")) {
      // Taking the minimum keeps substr from throwing on a short line; such a line gives an empty
      // severity.
      b.severity = trimmed(l.substr(std::min<std::size_t>(6, l.size())));
    } else if (starts(l, reference)) {
      const std::string r = l.substr(reference.size());
      const std::size_t comma = r.find(',');
      b.routine = trimmed(r.substr(0, comma));
      // For "(EDIT, 12)" the routine is "EDIT"; stoi skips the blank and stops at ")", giving 12.
      b.number = std::stoi(r.substr(comma + 1));
      // Trailing blanks of the last text line are cut only here, when the box closes.
      b.text = trimmed(b.text);
      in_box = false;
    } else if (l.size() > kColumn) {
      // A line under the blank label joins directly only after a blank: "WORD " then "NEXT" gives
      // "WORD NEXT", but "WOR" then "D" gives "WOR@D".
      const bool continues = starts(l, blank_label) && (b.text.empty() || b.text.back() == ' ');
      if (!b.text.empty() && !continues) b.text += '@';
      b.text += l.substr(kColumn);
    }
  }
  return out;
}

std::string flat(std::string t) {
  for (std::size_t p; (p = t.find("<NL>")) != std::string::npos;) t.erase(p, 4);
  std::string out;
  for (char c : t)
    if (c != '@') out.push_back(c);
  return trimmed(out);
}

}  // namespace tnet::test
