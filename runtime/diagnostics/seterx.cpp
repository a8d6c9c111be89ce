// SETERX: the run-message reporter; fatal, a FATAL ERROR that goes no further;
// fatal_box, a FATAL ERROR box alone; message_value and message_record, the
// values a message text quotes.
#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/edit.hpp"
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

// The cap on repeated messages: the boxes of one source (routine and
// number) printed in one listing; the next of that source prints the
// notice instead, under SETERX's own number, and the later ones are only
// counted. A model whose property calls leave their range at every step
// would otherwise fill the disk with boxes.
constexpr long long kBoxesPerSource = 100;
constexpr int kNoticeNumber = 1;

// Writes lines on the trace file when `to_trace` and it is open (nothing is
// lost to a unit without a file), else on the listing; counted on the
// listing's page either way.
void write_lines(bool to_trace, const std::vector<std::string>& lines) {
  to_trace = to_trace && io::is_open(unit::kTrace);
  for (const std::string& line : lines) {
    if (to_trace) {
      (void)io::write(unit::kTrace, line);
    } else {
      listing_write(line);
    }
  }
  listing_count(static_cast<long long>(lines.size()));
}

// Writes a box where SETERX's boxes go: the trace file while TRACE is 1 and
// it is open, else the listing. True: the trace file.
bool write_box(const std::vector<std::string>& lines) {
  const bool to_trace = cc::TRACE() == 1 && io::is_open(unit::kTrace);
  write_lines(to_trace, lines);
  return to_trace;
}

}  // namespace

void report_message_counts(bool listing_only) {
  auto& tallies = run_state().message_tallies;
  for (auto it = tallies.begin(); it != tallies.end();) {
    const auto& [source, tally] = *it;
    if (listing_only && tally.to_trace) {
      ++it;
      continue;
    }
    if (tally.boxes > kBoxesPerSource) {
      write_lines(tally.to_trace, {" Messages (" + source.first + ", " + edit::I(3, source.second) +
                                   "): " + std::to_string(tally.boxes) + " reported, the first " +
                                   std::to_string(kBoxesPerSource) + " printed"});
    }
    it = tallies.erase(it);
  }
}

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
    // A FATAL ERROR is always printed; the others count against their
    // source's cap.
    RunState::MessageTally* tally = nullptr;
    if (severity < 4) {
      tally = &run_state().message_tallies[{std::string(text::rtrim(ROUTIN)), NUMBER}];
      ++tally->boxes;
    }
    if (tally == nullptr || tally->boxes <= kBoxesPerSource) {
      const bool to_trace =
          write_box(box::lines(messg, kSeverityLabels[severity - 1], number, ROUTIN, NUMBER, style));
      if (tally != nullptr) tally->to_trace = to_trace;
    } else if (tally->boxes == kBoxesPerSource + 1) {
      const std::string notice = "Further messages of this kind are counted, not printed@Messages (" +
                                 std::string(text::rtrim(ROUTIN)) + ", " + edit::I(3, NUMBER) +
                                 "): the count is given at the end of the listing";
      tally->to_trace =
          write_box(box::lines(notice, kSeverityLabels[1], number, "SETERX", kNoticeNumber, style));
    }
  }
  return severity;
}

}  // namespace

void SETERX(std::string_view MESSG, int ISEV, int NUMBER, std::string_view ROUTIN) {
  if (report(MESSG, ISEV, NUMBER, ROUTIN) > 3) FAILUR();
}

void fatal_box(std::string_view MESSG, int NUMBER, std::string_view ROUTIN) {
  const std::size_t at = MESSG.find('@');
  if (at == std::string_view::npos) {
    (void)report(MESSG, 4, NUMBER, ROUTIN);
    return;
  }
  (void)report(std::string(MESSG.substr(0, at + 1)) + message_value(MESSG.substr(at + 1)), 4, NUMBER, ROUTIN);
}

std::string message_value(std::string_view value) { return box::value_text(value); }

std::string message_record(std::string_view record, std::size_t cut) {
  return box::value_text(record.substr(0, std::min(record.size(), cut)));
}

void fatal(std::string_view MESSG, int NUMBER, std::string_view ROUTIN) {
  SETERX(MESSG, 4, NUMBER, ROUTIN);
  FAILUR();  // SETERX has ended the run already
}

}  // namespace tnet
