// Dates and times of day as text, read from the local clock. The clock can be
// replaced (tests fix the date and time).
#pragma once

#include <functional>
#include <span>

#include "store/state/clock.hpp"
#include "store/text.hpp"

namespace tnet {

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
