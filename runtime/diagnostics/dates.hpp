// Dates and times of day as text, read from the local clock. The clock can be
// replaced (tests fix the date and time).
#pragma once

#include <functional>
#include <span>

#include "store/text.hpp"

namespace tnet {

// One reading of the local clock.
struct LocalTime {
  int year;    // e.g. 2011
  int month;   // 1..12
  int day;     // 1..31
  int hour;    // 0..23
  int minute;  // 0..59
  int second;  // 0..59 (60 for a leap second)
};

// Replaces the clock (kept in the run state, so a reset restores the
// system's clock); an empty function restores the system's local clock.
void set_clock(std::function<LocalTime()> clock);

// DATE in the form dd-MMM-yy, TIME in the form hh:mm:ss, from one clock
// reading (each blank-padded or cut to its length).
void FORTIM(std::span<char> DATE, std::span<char> TIME);

// Time of day, hh:mm:ss.
FStr<8> ZDAYTM();

// Date as dd Monthname 20yy, blank-padded to 17.
FStr<17> ZDAYDT();

}  // namespace tnet
