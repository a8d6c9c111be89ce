// Helpers shared by the CSV table's title and cell writers.
#pragma once

#include <string>
#include <string_view>

namespace tnet::csv {

inline constexpr std::size_t kMessageLength = 300;

// A FAILURE box, its text cut at 300 characters.
void failure(std::string text, int number, std::string_view routine);

// TEXT in double quotes, each double quote inside it doubled.
std::string quoted(std::string_view text);

// The cells: "," and 1PE13.6 or ",U"; "," and I10 or
// ",U"; "," and the text up to its last non-blank character, quoted.
std::string real_cell(double x);
std::string integer_cell(int n);
std::string text_cell(std::string_view text);

// The information field of a failed write: the I/O status in I10 and
// " returned", with the possible causes when CAUSES is true.
std::string write_error(int ios, bool causes);

// Writes PIECE with WRITEH unless IUNIT is 0 (resolving only); the status.
int put(int IUNIT, std::string_view PIECE);

}  // namespace tnet::csv
