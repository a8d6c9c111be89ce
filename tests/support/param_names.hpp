// Stable names for parameterised tests. By default a case of struct type is
// named by its index and printed as its raw bytes (pointers included), so the
// test names change from build to build. A case is named and printed here by
// one of its text fields instead.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

namespace tnet::test {

// A text as a test name: letters and digits kept, every other character '_'.
inline std::string test_name(std::string_view text) {
  std::string out;
  for (const char c : text) out.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return out.empty() ? std::string("_") : out;
}

// Name generator naming each case by its field `Field`:
//   INSTANTIATE_TEST_SUITE_P(P, Suite, Values(...), test::NameBy<&Case::what>{});
template <auto Field>
struct NameBy {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return test_name(info.param.*Field);
  }
};

}  // namespace tnet::test

// Prints a case as its field `field` (declare next to the case type, in its
// namespace, so that the test lists show the text rather than bytes).
#define TNET_PRINT_CASE_AS(Type, field) \
  [[maybe_unused]] inline void PrintTo(const Type& c, std::ostream* os) { *os << c.field; }
