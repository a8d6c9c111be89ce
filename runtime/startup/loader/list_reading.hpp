// Small helpers the list loaders share: presence of a list in the submodel
// directory and the list readers applied to whole blocks of the store.
#pragma once

#include <cstddef>
#include <span>

#include "startup/loader/mdbread.hpp"
#include "store/block.hpp"
#include "store/store.hpp"
#include "store/text.hpp"

namespace tnet::lists {

inline constexpr int kDirRows = 2;
inline constexpr int kDirLists = 290;

// Whether the directory marks list k present.
inline bool present(const Block2<int>& DIR, int k) { return DIR(2, k) != 0; }

// Reads list `list` into block b from position istart + 1; ndim is the
// block's dimension as the generated program gives it.
inline void ints(Block<int>& b, int istart, int ndim, int list, int unit, int& n, int& ierr) {
  SCOMII(istart, ndim, list, unit, b.all(), n, ierr);
}
inline void reals(Block<double>& b, int istart, int ndim, int list, int unit, int& n, int& ierr) {
  SCOMDD(istart, ndim, list, unit, b.all(), n, ierr);
}
template <std::size_t L>
void texts(Block<FStr<L>>& b, int istart, int ndim, int list, int unit, int& n, int& ierr) {
  SCOMZZ(istart, ndim, list, unit, static_cast<int>(L), as_chars(b.all()), n, ierr);
}
inline void letters(Block<char>& b, int istart, int ndim, int list, int unit, int& n, int& ierr) {
  SCOMZZ(istart, ndim, list, unit, 1, b.all(), n, ierr);
}

// Skips the present lists first..last.
inline void skip(const Block2<int>& DIR, int first, int last, int unit, int& ierr) {
  SCOMSK(std::span<const int>(DIR.data(), static_cast<std::size_t>(DIR.size())), kDirRows, kDirLists, first,
         last, unit, ierr);
}

}  // namespace tnet::lists
