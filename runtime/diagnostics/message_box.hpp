// The numbered message box shared by SETERX and ERRNEW: one layout,
// parameterised by the text width and the labels. Every line begins with
// "@", the listing's first character, so no carriage control is added.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tnet::box {

inline constexpr std::size_t kLabelWidth = 27;

// A value placed into a message text (value_text) keeps its "@" and its
// "<" (so no "<NL>" in it or across its end) as these two stand-ins, one
// character each, so that the fields and line breaks of the text are found
// as if the value were not there; the box prints them as the characters they stand for. A value's
// control characters, its own bytes 0x1E and 0x1F among them, become "?",
// so a stand-in always comes from a value. (A model's own text that holds
// them prints them as "@" and "<", its other control characters as "?".)
inline constexpr char kValueAt = '\x1E';
inline constexpr char kValueLess = '\x1F';
[[nodiscard]] std::string value_text(std::string_view value);

struct Style {
  std::size_t width;                       // characters of field text per line
  std::array<std::string_view, 4> labels;  // problem, action, info, context
  bool short_form;                         // problem field only
};

// The lines of one box. text: the message, its values placed by value_text
// (only up to its last non-blank character is used); heading: the severity
// or class label; number: the running message number (I4); routine and
// routine_number: the reference.
std::vector<std::string> lines(std::string_view text, std::string_view heading, long long number,
                               std::string_view routine, long long routine_number, const Style& style);

}  // namespace tnet::box
