/*
 * Writes the control-constant names into the caller's fixed-length elements, fills a letter array
 * with one character, and copies letters element by element.
 */
#include "startup/loader/scntrl.hpp"

#include <algorithm>

#include "diagnostics/guard.hpp"
#include "store/control_constants.hpp"

namespace tnet {

namespace detail {

void write_control_names(char* names, std::size_t count, std::size_t len) {
  // The names are the fixed table of the control constants, in NAMC order.
  const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(cc::kCount));
  for (std::size_t k = 0; k < n; ++k)
    text::assign(std::span<char>(names + k * len, len), cc::table()[k].name);
}

}  // namespace detail

void SETZZZ(std::string_view VALUE, int COUNT, std::span<char> ARRAY, int& IERR) {
  IERR = 0;
  if (COUNT <= 0) {
    IERR = 1;
    return;
  }
  // An empty VALUE fills the elements with blanks.
  const char c = VALUE.empty() ? ' ' : VALUE[0];
  // At most ARRAY.size() elements are filled, whatever COUNT says.
  std::fill_n(ARRAY.begin(), std::min<std::size_t>(static_cast<std::size_t>(COUNT), ARRAY.size()), c);
}

void SZCOPY(std::span<const char> SOURCE, int COUNT, int& IERR, std::span<char> TARGET) {
  IERR = 0;
  if (COUNT <= 0) {
    IERR = 1;
    return;
  }
  PassGuard guard("SZCOPY");
  for (int i = 1;; ++i) {
    guard.pass();
    if (i > COUNT) break;
    const auto k = static_cast<std::size_t>(i - 1);
    // An index beyond either span is skipped, so a short span ends the copy early with IERR still
    // 0.
    if (k < SOURCE.size() && k < TARGET.size()) TARGET[k] = SOURCE[k];
  }
}

}  // namespace tnet
