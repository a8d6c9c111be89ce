// What the fluid-property tests share: a fresh run with the listing captured
// and every message recorded.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/harness.hpp"
#include "support/messages.hpp"

namespace tnet::test {

class FluidTest : public RuntimeTest {
 protected:
  const std::vector<Message>& messages() const { return recorder_.messages(); }
  void clear_messages() { recorder_.clear(); }

  // Exactly one message was reported since the last clear, with this text
  // (trailing blanks aside), severity, number and routine.
  void expect_one(const std::string& text, int severity, int number, const std::string& routine) {
    ASSERT_EQ(messages().size(), 1u) << "expected one message: " << text;
    const Message& m = messages().front();
    EXPECT_EQ(m.trimmed(), text);
    EXPECT_EQ(m.severity, severity);
    EXPECT_EQ(m.number, number);
    EXPECT_EQ(m.routine, routine);
    clear_messages();
  }
  void expect_none() {
    EXPECT_TRUE(messages().empty()) << (messages().empty() ? "" : messages().front().text);
    clear_messages();
  }

  MessageRecorder recorder_;
};

// Relative closeness.
inline ::testing::AssertionResult near_rel(double got, double want, double rel) {
  const double tol = rel * std::abs(want);
  if (std::abs(got - want) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got " << got << ", want " << want << " within " << rel << " relative";
}

// The quadratic through (x0, y0), (x0 + h, y1), (x0 + 2h, y2) at x, written
// in the Lagrange form, apart from the engines' arithmetic.
inline double lagrange3(double x0, double h, double y0, double y1, double y2, double x) {
  const double x1 = x0 + h, x2 = x0 + 2 * h;
  return y0 * (x - x1) * (x - x2) / ((x0 - x1) * (x0 - x2)) +
         y1 * (x - x0) * (x - x2) / ((x1 - x0) * (x1 - x2)) +
         y2 * (x - x0) * (x - x1) / ((x2 - x0) * (x2 - x1));
}

}  // namespace tnet::test
