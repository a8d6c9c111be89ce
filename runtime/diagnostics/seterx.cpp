// SETERX: the run-message reporter.
#include <climits>
#include <string>
#include <utility>

#include "diagnostics/message_box.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "startup/units.hpp"
#include "store/control_constants.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

constexpr int kListingUnit = 6;
constexpr int kTraceUnit = 13;

constexpr std::string_view kSeverityLabels[] = {"@@@@  DIAGNOSTIC", "@@@@  WARNING", "@@@@  FAILURE",
                                                "@@@@  FATAL ERROR"};

const box::Style kStyle{44,
                        {"@     Problem............: ", "@     Current action.....: ",
                         "@     Info...............: ", "@     Context............: "},
                        false};

int saturating_add(int a, long long b) {
  const long long s = static_cast<long long>(a) + b;
  return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : static_cast<int>(s);
}

MessageObserver& message_observer() {
  static MessageObserver observer;
  return observer;
}

}  // namespace

void set_message_observer(MessageObserver observer) { message_observer() = std::move(observer); }

void SETERX(std::string_view MESSG, int ISEV, int NUMBER, std::string_view ROUTIN) {
  if (message_observer()) message_observer()(MESSG, ISEV, NUMBER, ROUTIN);
  int& number = run_state().seterx_number;
  number = saturating_add(number, 1);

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
    const int unit = (cc::TRACE() == 1 && io::is_open(kTraceUnit)) ? kTraceUnit : kListingUnit;
    for (const std::string& line : lines) (void)io::write(unit, line);
    int& used = store().PRTINF(2);
    used = saturating_add(used, static_cast<long long>(lines.size()));
  }

  if (severity > 3) FAILUR();
}

}  // namespace tnet
