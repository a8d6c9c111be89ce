// The index arithmetic of array changes and of the CSV array items: the
// place of an element (i, j, k) of an array of dimensions D1 x D2 x D3 in
// its data, first index fastest, and the walk over index ranges.
#pragma once

#include "parameters/arrays.hpp"

namespace tnet::array_index {

// 0-based place of element (i, j, k) in the array's data.
[[nodiscard]] inline long long element(int D1, int D2, int i, int j, int k) {
  return (i - 1) + static_cast<long long>(D1) * (j - 1) + static_cast<long long>(D1) * D2 * (k - 1);
}

[[nodiscard]] inline bool in_ranges(const ArrayRanges& r, int i, int j, int k) {
  return i >= r[0][0] && i <= r[0][1] && j >= r[1][0] && j <= r[1][1] && k >= r[2][0] && k <= r[2][1];
}

// Calls f(i, j, k) for every element of the ranges, first index fastest.
template <class F>
void for_each_in_ranges(const ArrayRanges& r, F f) {
  for (int k = r[2][0]; k <= r[2][1]; ++k)
    for (int j = r[1][0]; j <= r[1][1]; ++j)
      for (int i = r[0][0]; i <= r[0][1]; ++i) f(i, j, k);
}

// Calls f(place) for every element of the ranges, in the same order.
template <class F>
void for_each_place(int D1, int D2, const ArrayRanges& r, F f) {
  for_each_in_ranges(r, [&](int i, int j, int k) { f(element(D1, D2, i, j, k)); });
}

}  // namespace tnet::array_index
