// Program check and the letters set around the loading of the model data
// file: SCNTRL checks the generated program's control-constant counts and
// writes the control-constant names; SETZZZ fills a letter array; SZCOPY
// copies one.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "store/control_counts.hpp"
#include "store/text.hpp"

namespace tnet {

namespace detail {
// Writes the 92 names into count elements of len characters at names.
void write_control_names(char* names, std::size_t count, std::size_t len);
}  // namespace detail

// Compares the six counts with the library's (cc::k...Count); on a difference IERR = 1 and
// nothing is written, otherwise the 92 names go to NAMES(1..92), each cut or
// blank-padded to the element length, and IERR is left as it was.
template <std::size_t L>
void SCNTRL(int NCHG, int NINTG, int NREALG, int NCHL, int NINTL, int NREALL, std::span<FStr<L>> NAMES,
            int& IERR) {
  if (NCHG != cc::kGlobalTextCount || NINTG != cc::kGlobalIntCount || NREALG != cc::kGlobalRealCount ||
      NCHL != cc::kLocalTextCount || NINTL != cc::kLocalIntCount || NREALL != cc::kLocalRealCount) {
    IERR = 1;
    return;
  }
  detail::write_control_names(reinterpret_cast<char*>(NAMES.data()), NAMES.size(), L);
}

// ARRAY(1..COUNT) = VALUE (one letter per element: its first character, or
// a blank). IERR 0, or 1 when COUNT is 0 or less (nothing written).
void SETZZZ(std::string_view VALUE, int COUNT, std::span<char> ARRAY, int& IERR);

// TARGET(1..COUNT) = SOURCE(1..COUNT). IERR 0, or 1 when COUNT is 0 or
// less. The copy loop's pass guard ends the run (ERROR "SZCOPY") for a count
// of 999,999 or more.
void SZCOPY(std::span<const char> SOURCE, int COUNT, int& IERR, std::span<char> TARGET);

}  // namespace tnet
