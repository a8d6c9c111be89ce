// FORTIM, ZDAYTM, ZDAYDT: the run date and the time of day as text.
#include "diagnostics/dates.hpp"

#include <ctime>
#include <string>
#include <string_view>
#include <utility>

#include "diagnostics/edit.hpp"
#include "store/run_state.hpp"

namespace tnet {

namespace {

// Twelve three-letter abbreviations packed end to end: month m starts at offset (m - 1) * 3, and
// ZDAYDT turns a found offset back into a month with k / 3.
constexpr std::string_view kMonthsUpper = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
constexpr std::string_view kMonthNames[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};

LocalTime system_clock() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  // localtime_r fills tm with years since 1900 and a zero-based month, which the return line
  // converts to a calendar year and months 1..12.
  localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

LocalTime read_clock() {
  const auto& clock = run_state().clock;
  // A clock installed through set_clock takes precedence; an empty function falls back to the
  // system clock.
  return clock ? clock() : system_clock();
}

// Two digits with a leading zero (I2.2); a reading outside 0..99 keeps its
// last two digits.
std::string two_digits(int v) {
  // Adding 100 before the second modulo keeps negative readings in 0..99: -7 gives (-7 + 100) %
  // 100 = 93.
  std::string s = edit::I(2, ((v % 100) + 100) % 100);
  for (char& c : s)
    if (c == ' ') c = '0';
  return s;
}

}  // namespace

void set_clock(std::function<LocalTime()> clock) { run_state().clock = std::move(clock); }

void FORTIM(std::span<char> DATE, std::span<char> TIME) {
  const LocalTime t = read_clock();
  // Clamping to 1..12 keeps the substr offset within the 36 letters, so a month of 0 prints JAN.
  const int month = t.month < 1 ? 1 : t.month > 12 ? 12 : t.month;
  const std::string date = two_digits(t.day) + "-" +
                           std::string(kMonthsUpper.substr(static_cast<std::size_t>(month - 1) * 3, 3)) +
                           "-" + two_digits(t.year);
  const std::string time = two_digits(t.hour) + ":" + two_digits(t.minute) + ":" + two_digits(t.second);
  text::assign(DATE, date);
  text::assign(TIME, time);
}

FStr<8> ZDAYTM() {
  FStr<9> date;
  FStr<8> time;
  FORTIM(date.span(), time.span());
  return time;
}

FStr<17> ZDAYDT() {
  FStr<9> date;
  FStr<8> time;
  FORTIM(date.span(), time.span());
  const std::size_t k = kMonthsUpper.find(date.view().substr(3, 3));
  // An offset that is not a multiple of 3 straddles two abbreviations and, like no match, falls
  // back to January.
  const std::size_t month = (k == std::string_view::npos || k % 3 != 0) ? 0 : k / 3;
  const std::string result = std::string(date.view().substr(0, 2)) + " " + std::string(kMonthNames[month]) +
                             " 20" + std::string(date.view().substr(7, 2));
  return FStr<17>(result);
}

}  // namespace tnet
