// Records every message SETERX receives while alive: the text exactly as
// passed (the whole buffer, trailing blanks included), severity, number and
// routine. Recorders nest: each one alive receives every message.
#pragma once

#include <string>
#include <vector>

namespace tnet::test {

struct Message {
  std::string text;  // as passed
  int severity = 0;
  int number = 0;
  std::string routine;

  // The text without its trailing blanks.
  std::string trimmed() const;
};

class MessageRecorder {
 public:
  MessageRecorder();
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  const std::vector<Message>& messages() const { return messages_; }
  void clear() { messages_.clear(); }

 private:
  void listen();

  std::vector<Message> messages_;
  MessageRecorder* outer_;  // the recorder alive when this one was made
};

}  // namespace tnet::test
