#include "support/messages.hpp"

#include "diagnostics/messages.hpp"

namespace tnet::test {

std::string Message::trimmed() const {
  std::string t = text;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

MessageRecorder::MessageRecorder() {
  set_message_observer([this](std::string_view text, int severity, int number, std::string_view routine) {
    messages_.push_back({std::string(text), severity, number, std::string(routine)});
  });
}

MessageRecorder::~MessageRecorder() { set_message_observer({}); }

}  // namespace tnet::test
