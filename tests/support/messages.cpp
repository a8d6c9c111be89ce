#include "support/messages.hpp"

#include "diagnostics/messages.hpp"

namespace tnet::test {

std::string Message::trimmed() const {
  std::string t = text;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

namespace {
// The innermost recorder alive: SETERX has room for one observer, which hands
// each message to it and it to the recorders around it.
MessageRecorder* innermost = nullptr;
}  // namespace

MessageRecorder::MessageRecorder() : outer_(innermost) {
  innermost = this;
  listen();
}

MessageRecorder::~MessageRecorder() {
  innermost = outer_;
  if (outer_ != nullptr)
    outer_->listen();
  else
    set_message_observer({});
}

void MessageRecorder::listen() {
  set_message_observer([this](std::string_view text, int severity, int number, std::string_view routine) {
    for (MessageRecorder* r = this; r != nullptr; r = r->outer_)
      r->messages_.push_back({std::string(text), severity, number, std::string(routine)});
  });
}

}  // namespace tnet::test
