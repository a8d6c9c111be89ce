// ERRNEW: the file-error boxes of the file layer and the model data reader.
#include <climits>

#include "diagnostics/listing.hpp"
#include "diagnostics/message_box.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "store/run_state.hpp"

namespace tnet {

namespace {

// Class 0 passes the range test but no caller uses it; it gets a plain label.
constexpr std::string_view kClassLabels[] = {"@@@@  ERROR", "@@@@  SYSTEM ERROR", "@@@@  SYNTAX ERROR",
                                             "@@@@  SEMANTIC ERROR", "@@@@  WARNING"};

const box::Style kStyle{52,
                        {"@     Problem............: ", "@     Current action.....: ",
                         "@     Comment............: ", "@     Additional info....: "},
                        false};

}  // namespace

void ERRNEW(std::string_view MESSG, int& ICLASS, int NUMBER, std::string_view ROUTIN) {
  int& number = run_state().errnew_number;
  if (number < INT_MAX) ++number;
  if (ICLASS < 0 || ICLASS > 4) ICLASS = 1;
  const std::string_view messg = MESSG.substr(0, static_cast<std::size_t>(STRLNA(MESSG)));
  for (const std::string& line : box::lines(messg, kClassLabels[ICLASS], number, ROUTIN, NUMBER, kStyle))
    listing_write(line);
}

}  // namespace tnet
