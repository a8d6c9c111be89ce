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

struct Style {
  std::size_t width;                       // characters of field text per line
  std::array<std::string_view, 4> labels;  // problem, action, info, context
  bool short_form;                         // problem field only
};

// The lines of one box. text: the message (only up to its last non-blank
// character is used); heading: the severity or class label; number: the
// running message number (I4); routine and routine_number: the reference.
std::vector<std::string> lines(std::string_view text, std::string_view heading, long long number,
                               std::string_view routine, long long routine_number, const Style& style);

}  // namespace tnet::box
