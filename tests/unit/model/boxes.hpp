// Message boxes read back from a captured listing, for the user library
// tests: severity word, text (the fields joined without their "@"
// separators, which a box does not always show; compare with flat()) and the
// reference's routine and number.
#pragma once

#include <string>
#include <vector>

namespace tnet::test {

struct MsgBox {
  std::string severity;  // "WARNING", "FAILURE", "FATAL ERROR", ...
  std::string text;
  std::string routine;
  int number = 0;
};

inline std::vector<MsgBox> read_boxes(const std::vector<std::string>& lines) {
  std::vector<MsgBox> out;
  MsgBox* cur = nullptr;
  auto trim = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  for (const std::string& l : lines) {
    if (l.find(" | MESSAGE ") != std::string::npos) {
      out.push_back({});
      cur = &out.back();
      continue;
    }
    if (cur == nullptr) continue;
    if (l.rfind("@@@@  ", 0) == 0) {
      cur->severity = trim(l.substr(6));
    } else if (l.rfind("@     Reference..........: (", 0) == 0) {
      const std::string r = l.substr(28);
      const std::size_t comma = r.find(',');
      cur->routine = trim(r.substr(0, comma));
      cur->number = std::stoi(r.substr(comma + 1));
      cur = nullptr;
    } else if (l.size() > 27 && l.rfind("@     ", 0) == 0) {
      cur->text += l.substr(27);
    }
  }
  for (MsgBox& b : out) b.text = trim(b.text);
  return out;
}

// A message text as a box shows it: without its "@" separators and
// trailing blanks.
inline std::string flat(const std::string& t) {
  std::string out;
  for (char c : t)
    if (c != '@') out.push_back(c);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace tnet::test
