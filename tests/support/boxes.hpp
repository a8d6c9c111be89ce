// Message boxes read back from a captured listing, for the tests that check
// what a run printed (SETERX's calls themselves are recorded by
// MessageRecorder, support/messages.hpp).
#pragma once

#include <string>
#include <vector>

namespace tnet::test {

struct Box {
  std::string severity;  // the heading's word: "WARNING", "FAILURE", "FATAL ERROR", ...
  // The fields' text, wrapped lines joined, with "@" where a field starts and
  // where a line under the blank label does not continue a line that broke
  // after a blank (a remark, or a break at "<NL>" or mid-word). Compare with
  // flat() on both sides where the breaks are not the point.
  std::string text;
  std::string routine;  // the reference's routine and number
  int number = 0;
};

// The boxes among the lines, in order; lines outside boxes are skipped.
std::vector<Box> boxes_in(const std::vector<std::string>& lines);

// A message text as a box shows it: "@" and "<NL>" dropped, trailing blanks
// cut.
std::string flat(std::string text);

}  // namespace tnet::test
