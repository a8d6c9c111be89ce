// The time rules that every transient solver, thermal or fluid, shares
// (services.hpp): min_defined, max_defined, the event list, the step end,
// the output schedule, the too-small and exceeded reports, and the texts of
// the settings checks and of the runaway, each composed once from the
// solver's name.
#include <cmath>
#include <string>

#include "diagnostics/interrupt.hpp"
#include "diagnostics/messages.hpp"
#include "model_program.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/services.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet::solver {

namespace {

// Gives the event count as an int for LEVTIM's count argument.
int count(std::span<const int> events) { return static_cast<int>(events.size()); }

// Builds "name: rest", the form every message text in this file takes.
std::string prefixed(std::string_view name, std::string_view rest) {
  return std::string(name) + ": " + std::string(rest);
}

}  // namespace

// A NaN argument counts as undefined and the other one is returned, so min_defined(NaN, 5) is 5;
// if both are NaN the result is NaN; on a tie the first argument is returned.
double min_defined(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return b < a ? b : a;
}

double max_defined(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return b > a ? b : a;
}

// The event list lives in the free integer work space between the kWorkiTop word and the kDystor
// word; with no room SGTEVT gets an empty span. The count SGTEVT reports is passed to the mark's
// take_int, and only the first nev entries are returned.
std::span<const int> take_event_list(WorkMark& mark, std::string_view name) {
  ModelStore& s = store();
  const int top = s.FLAGS(flag::kWorkiTop);
  const int room = s.FLAGS(flag::kDystor) - top;
  int nev = 0, ierr = 0;
  std::span<int> list = room > 0 ? s.WORKI.window(top, room) : std::span<int>();
  SGTEVT(room, name, nev, list, ierr);
  (void)mark.take_int(nev);
  return list.first(static_cast<std::size_t>(nev));
}

double step_end(std::span<const int> events, double from, double dt, double limit, double tie) {
  double end = min_defined(limit, from + 2.0 * dt);
  LEVTIM(events, "TIMESTEP", count(events), from, end);
  if (end > from + dt + tie) end = (from + end) / 2.0;
  return end;
}

// The regular output time is one OUTINT after from; next is the earlier of that time and TIMEND,
// and LEVTIM may move it earlier to an OUTPUT event.
void OutputSchedule::start(std::span<const int> events, double from) {
  regular = from + cc::OUTINT();
  next = min_defined(regular, cc::TIMEND());
  LEVTIM(events, "OUTPUT", count(events), from, next);
}

void OutputSchedule::advance(std::span<const int> events, double at) {
  // Only an output at or past the regular time moves the regular time, and only by one OUTINT, so
  // an output at an event before it keeps the regular schedule.
  if (at >= regular) regular += cc::OUTINT();
  next = min_defined(regular, cc::TIMEND());
  LEVTIM(events, "OUTPUT", count(events), at, next);
}

void OutputSchedule::output_rule(std::span<const int> events, Clock clock) {
  const double timen = cc::TIMEN();
  // The negated test also skips output when TIMEN or next is NaN.
  if (!(timen >= next)) return;
  OUTPUT();
  // With Clock::AfterOutput, TIMEN is read again after OUTPUT has run; otherwise the value from
  // before OUTPUT is used.
  advance(events, clock == Clock::AfterOutput ? cc::TIMEN() : timen);
}

void check_advance(std::string_view name, int number, double step) {
  // A step that is not positive is fatal only while TIMEO is still below TIMEND; a NaN step is
  // fatal too.
  if (!(cc::TIMEO() < cc::TIMEND())) return;
  if (step > 0.0) return;
  fatal(too_small_text(name), number, name);
}

void report_exceeded(std::string_view name, std::string_view limit, double count, double steps, int number,
                     std::string_view routine, double threshold, std::size_t width) {
  // A count of zero, below zero or NaN reports nothing.
  if (!(count > 0.0)) return;
  // Example: count 3 over 100 steps with threshold 0.1 gives 0.03, the "up to 10%" text and
  // number; otherwise number + 1 is used.
  const bool low = count / steps < threshold;
  std::string text = prefixed(name, std::string(limit) + (low ? " exceeded in up to 10% of time steps"
                                                              : " exceeded in more than 10% of time steps"));
  // Shorter texts are padded with blanks to width; longer texts keep their full length.
  if (text.size() < width) text.resize(width, ' ');
  SETERX(text, 2, low ? number : number + 1, routine);
}

std::string end_time_text(std::string_view name) {
  return prefixed(name,
                  "TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions");
}

std::string outint_text(std::string_view name, std::string_view manual, std::string_view joint) {
  return prefixed(name, "Control constant OUTINT not specified@Default is TIMEND - TIMEO" +
                            std::string(joint) + " User Manual description of " + std::string(manual) +
                            " for a list of control constants");
}

std::string not_specified_text(std::string_view name, std::string_view constant, std::string_view manual,
                               std::string_view list) {
  return prefixed(name, "Control constant " + std::string(constant) +
                            " not specified@See User Manual description of " + std::string(manual) +
                            " for a list of " + std::string(list));
}

std::string too_small_text(std::string_view name) {
  return prefixed(name, "Time step too small, solution cannot advance@See User Manual description of " +
                            std::string(name) + " for a list of control constants");
}

std::string runaway_text(std::string_view name, char exponent) {
  std::string text = "Temperature > 1.0D10 detected";
  // The character at the 'D' of "D10" is replaced by exponent, so 'E' gives "1.0E10"; an empty
  // name leaves the text without a prefix.
  text[text.find("D10")] = exponent;
  return name.empty() ? text : prefixed(name, text);
}

void runaway_fatal(std::string_view name, int node, int number, std::string_view routine, std::size_t width,
                   char exponent) {
  // An "@" is appended before the text is passed to node_fatal with the node.
  node_fatal(runaway_text(name, exponent) + "@", node, number, routine, width);
}

}  // namespace tnet::solver
