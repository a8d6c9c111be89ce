// The GFF writer's state from call to call of PARGFF, for the whole run
// (RunState::gff).
#pragma once

#include <array>

#include "store/text.hpp"

namespace tnet::gff {

struct GffRunState {
  bool first = true;           // no GFF file started yet
  int parnumold = -1;          // the case number of the previous call
  double prvtim = -1.0e20;     // TIMEN at the previous call
  int fcnt = 0;                // the number of the current file within its case
  std::array<int, 4> lblks{};  // the block flags of the current file
  FStr<255> filename;          // the current file's name
};

}  // namespace tnet::gff
