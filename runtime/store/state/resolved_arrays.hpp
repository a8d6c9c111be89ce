// The user-array descriptors that intcyc_tables keeps resolved between calls
// (run_state().resolved_arrays; model/interpolation.cpp fills and reads it).
// A descriptor is read through ARPT and AINF; once read, what a real array's
// interpolation needs (its data start and size) is kept here, and the whole
// table is dropped when AINF or ARPT are written (ModelStore::array_writes()),
// when the number of arrays changes, or when the store is replaced
// (reset_store()).
#pragma once

#include <vector>

namespace tnet {

struct ResolvedArrays {
  // One array: `start` is the 0-based position of its first value in ARRR,
  // `size` its element count (ISIZE) when it is a real array with a valid
  // descriptor; otherwise `size` is kNotReal, or kUnresolved until the array
  // is first asked for.
  struct Entry {
    int start = 0;
    int size = kUnresolved;
  };
  static constexpr int kNotReal = -1;
  static constexpr int kUnresolved = -2;

  // The store's array_writes() and FLAGS(flag::kArrays) the entries belong
  // to; a fresh table matches no store.
  unsigned long long writes = 0;
  int arrays = -1;
  std::vector<Entry> entries;  // by array number - 1

  // Scratch of one intcyc_tables call: each table's first window value, or
  // null where the table goes through INTCYC. Grown, never shrunk, so that
  // the calls of a run allocate once.
  std::vector<const double*> window_starts;
};

}  // namespace tnet
