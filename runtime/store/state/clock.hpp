// One reading of the local clock, as the run state keeps the clock that
// gives it (RunState::clock); the dates and times of day made from it are in
// diagnostics/dates.hpp.
#pragma once

namespace tnet {

struct LocalTime {
  int year;    // e.g. 2011
  int month;   // 1..12
  int day;     // 1..31
  int hour;    // 0..23
  int minute;  // 0..59
  int second;  // 0..59 (60 for a leap second)
};

}  // namespace tnet
