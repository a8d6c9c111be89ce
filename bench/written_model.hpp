// Loading a model data file that a benchmark wrote with our writer: a fresh
// store sized by the writer's FLAGS, the file read by the loader, every real
// control constant undefined but STEFAN and TABS, message boxes off.
#pragma once

#include <array>
#include <cstdlib>
#include <string>

#include "diagnostics/undefined.hpp"
#include "startup/loader/loader.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"

namespace tnet::bench {

// Loads NAME.MDB of the current directory, written with `flags`.
inline void load_written_model(const std::string& name, const std::array<int, 41>& flags) {
  reset_store();
  for (int k = 1; k <= 41; ++k) store().FLAGS(k) = flags[static_cast<std::size_t>(k - 1)];
  store().allocate();
  store().JOBINF.model = name;
  store().PRTINF(1) = 60;
  store().PRTINF(3) = 6;
  int ierr = 0;
  SCOMLD(10, ierr);
  if (ierr != 0) std::abort();
  ModelStore& s = store();
  for (long long i = 1; i <= s.GLOR.size(); ++i) SETUND(s.GLOR(i));
  cc::STEFAN() = 5.67e-8;
  cc::TABS() = 273.15;
  cc::MLEVEL() = 3;  // no message boxes on the benchmark's output
}

}  // namespace tnet::bench
