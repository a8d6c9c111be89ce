// The fixture of the parameter-case tests: PARMOD (support/param_model.hpp)
// loaded before each test, the messages recorded, and both work-space tops
// checked after each test: every routine gives back what it borrowed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/messages.hpp"
#include "support/param_model.hpp"

namespace tnet::test {

class ParamModelTest : public RuntimeTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(load_param_model(), 0) << listing_.text();
    worki_top_ = store().FLAGS(flag::kWorkiTop);
    work_top_ = store().FLAGS(flag::kWorkTop);
    messages_.clear();
  }
  void TearDown() override {
    EXPECT_EQ(store().FLAGS(flag::kWorkiTop), worki_top_) << "the WORKI top moved";
    EXPECT_EQ(store().FLAGS(flag::kWorkTop), work_top_) << "the WORK top moved";
  }

  // The recorded messages as "routine number severity: text" (text without
  // its trailing blanks), one per entry.
  std::vector<std::string> said() const {
    std::vector<std::string> out;
    for (const Message& m : messages_.messages())
      out.push_back(m.routine + " " + std::to_string(m.number) + " " + std::to_string(m.severity) + ": " +
                    m.trimmed());
    return out;
  }

  MessageRecorder messages_;
  int worki_top_ = 0, work_top_ = 0;
};

}  // namespace tnet::test
