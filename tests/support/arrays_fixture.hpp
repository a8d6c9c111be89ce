// User arrays and tables laid into the store the way the loader leaves them
// (descriptors in AINF, their positions in ARPT, data in ARRR/ARRI/ARRC), for
// the interpolation tests and benchmark.
#pragma once

#include <utility>
#include <vector>

#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet::test {

struct ArraySpec {
  int kind = 2;               // 1 integer, 2 real, 3 character, 4 table, 5/6 event
  std::vector<int> dims;      // not for tables
  int size = -1;              // elements reserved; -1: the product of dims
  std::vector<double> reals;  // real data (kinds 2, 5, 6; table data)
  std::vector<int> ints;      // integer data (kind 1)
  std::vector<int> words;     // table structure words
  int table_dims = 1;         // tables: number of dimensions
};

inline ArraySpec real_array(std::vector<int> dims, std::vector<double> values, int size = -1) {
  ArraySpec a;
  a.dims = std::move(dims);
  a.reals = std::move(values);
  a.size = size;
  return a;
}
inline ArraySpec int_array(std::vector<int> dims, std::vector<int> values) {
  ArraySpec a;
  a.kind = 1;
  a.dims = std::move(dims);
  a.ints = std::move(values);
  return a;
}
inline ArraySpec char_array(int n) {
  ArraySpec a;
  a.kind = 3;
  a.dims = {n};
  return a;
}
inline ArraySpec table(std::vector<int> words, std::vector<double> data, int ndim) {
  ArraySpec a;
  a.kind = 4;
  a.words = std::move(words);
  a.reals = std::move(data);
  a.table_dims = ndim;
  return a;
}

// Installs the arrays as numbers 1, 2, ... (replacing any before).
inline void install_arrays(const std::vector<ArraySpec>& arrays) {
  ModelStore& s = store();
  std::vector<int> ainf, arpt;
  std::vector<double> arrr;
  std::vector<int> arri;
  long long chars = 0;
  for (const ArraySpec& a : arrays) {
    arpt.push_back(static_cast<int>(ainf.size()) + 1);
    if (a.kind == 4) {
      ainf.insert(ainf.end(),
                  {4, static_cast<int>(a.words.size()), static_cast<int>(arri.size()) + 1,
                   static_cast<int>(a.reals.size()), static_cast<int>(arrr.size()) + 1, a.table_dims});
      arri.insert(arri.end(), a.words.begin(), a.words.end());
      arrr.insert(arrr.end(), a.reals.begin(), a.reals.end());
      continue;
    }
    long long product = 1;
    for (int d : a.dims) product *= d;
    const int size = a.size >= 0 ? a.size : static_cast<int>(product);
    int start = 0;
    if (a.kind == 1) {
      start = static_cast<int>(arri.size()) + 1;
      std::vector<int> v = a.ints;
      v.resize(static_cast<std::size_t>(size), 0);
      arri.insert(arri.end(), v.begin(), v.end());
    } else if (a.kind == 3) {
      start = static_cast<int>(chars) + 1;
      chars += size;
    } else {
      start = static_cast<int>(arrr.size()) + 1;
      std::vector<double> v = a.reals;
      v.resize(static_cast<std::size_t>(size), 0.0);
      arrr.insert(arrr.end(), v.begin(), v.end());
    }
    ainf.insert(ainf.end(), {a.kind, size, start, static_cast<int>(a.dims.size())});
    ainf.insert(ainf.end(), a.dims.begin(), a.dims.end());
  }
  s.FLAGS(flag::kArrays) = static_cast<int>(arrays.size());
  s.AINF.allocate(static_cast<long long>(ainf.size()));
  s.ARPT.allocate(static_cast<long long>(arpt.size()));
  s.ARRR.allocate(static_cast<long long>(arrr.size()));
  s.ARRI.allocate(static_cast<long long>(arri.size()));
  s.ARRC.allocate(chars);
  for (std::size_t i = 0; i < ainf.size(); ++i) s.AINF(static_cast<long long>(i) + 1) = ainf[i];
  for (std::size_t i = 0; i < arpt.size(); ++i) s.ARPT(static_cast<long long>(i) + 1) = arpt[i];
  for (std::size_t i = 0; i < arrr.size(); ++i) s.ARRR(static_cast<long long>(i) + 1) = arrr[i];
  for (std::size_t i = 0; i < arri.size(); ++i) s.ARRI(static_cast<long long>(i) + 1) = arri[i];
}

}  // namespace tnet::test
