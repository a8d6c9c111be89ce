// SETERX: the run-message reporter; fatal, a FATAL ERROR that goes no further;
// fatal_box, a FATAL ERROR box alone.
#include <climits>
#include <string>
#include <utility>

#include "diagnostics/listing.hpp"
#include "diagnostics/message_box.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "io/units.hpp"
#include "store/control_constants.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

constexpr std::string_view kSeverityLabels[] = {"@@@@  DIAGNOSTIC", "@@@@  WARNING", "@@@@  FAILURE",
                                                "@@@@  FATAL ERROR"};

const box::Style kStyle{44,
                        {"@     Problem............: ", "@     Current action.....: ",
                         "@     Info...............: ", "@     Context............: "},
                        false};

}  // namespace

void set_message_observer(MessageObserver observer) { run_state().message_observer = std::move(observer); }

namespace {

// The box of one message (numbered whether or not it is printed); the
// severity as reported.
int report(std::string_view MESSG, int ISEV, int NUMBER, std::string_view ROUTIN) {
  if (run_state().message_observer) run_state().message_observer(MESSG, ISEV, NUMBER, ROUTIN);
  int& number = run_state().seterx_number;
  if (number < INT_MAX) ++number;

  const int severity = (ISEV < 1 || ISEV > 4) ? 4 : ISEV;
  int& mlevel = cc::MLEVEL();
  if (mlevel < 0 || mlevel > 3) mlevel = 0;
  // The text's end is found whether or not the box is printed (SLNLEN's
  // guard applies to every message).
  const std::string_view messg = MESSG.substr(0, static_cast<std::size_t>(STRLNA(MESSG)));

  if (mlevel < severity) {
    box::Style style = kStyle;
    style.short_form = cc::MSHORT() == 1;
    const auto lines = box::lines(messg, kSeverityLabels[severity - 1], number, ROUTIN, NUMBER, style);
    // The trace file takes the box only while it is open; a box is never
    // lost to a unit without a file.
    if (cc::TRACE() == 1 && io::is_open(unit::kTrace)) {
      for (const std::string& line : lines) (void)io::write(unit::kTrace, line);
    } else {
      for (const std::string& line : lines) listing_write(line);
    }
    // Counted on the listing's page also when the box went to the trace file.
    listing_count(static_cast<long long>(lines.size()));
  }
  return severity;
}

}  // namespace

void SETERX(std::string_view MESSG, int ISEV, int NUMBER, std::string_view ROUTIN) {
  if (report(MESSG, ISEV, NUMBER, ROUTIN) > 3) FAILUR();
}

void fatal_box(std::string_view MESSG, int NUMBER, std::string_view ROUTIN) {
  (void)report(MESSG, 4, NUMBER, ROUTIN);
}

void fatal(std::string_view MESSG, int NUMBER, std::string_view ROUTIN) {
  SETERX(MESSG, 4, NUMBER, ROUTIN);
  FAILUR();  // SETERX has ended the run already
}

}  // namespace tnet
