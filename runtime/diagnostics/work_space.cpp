// insufficient_work_space: the one text of a short work space.
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"

namespace tnet {

// Builds the text naming the routine and the extra word count; the wording after the count is the
// same in both forms except for punctuation.
std::string insufficient_work_space(std::string_view routine, long long extra, bool sentences) {
  std::string text = std::string(routine) + ": Insufficient work space@An extra " + edit::I(9, extra);
  // With sentences set, the advice is split by a colon and a full stop; otherwise the same words
  // run on, joined by commas.
  text +=
      sentences
          ? " words needed: increase DYSTOR on $EXECUTION record. See User Manual description of $EXECUTION block"
          : " words needed, increase DYSTOR on $EXECUTION record, see User Manual description of $EXECUTION block";
  return text;
}

}  // namespace tnet
