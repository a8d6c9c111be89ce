/*
 * Builds, at compile time, the table of control constants that parameter cases may reach by name.
 * The store's definition file is included once for each of four row macros, so the entries come
 * grouped as reals, integers, texts and per-submodel integers; ENBNDM and INBNDM are then filtered
 * out. A lookup scans the result in that order and returns the first name that matches.
 */
#include <algorithm>
#include <array>

#include "parameters/case_constants_impl.hpp"

namespace tnet {

namespace {

using cc::Info;
using cc::Kind;

constexpr bool reachable_by_name(std::string_view name) { return name != "ENBNDM" && name != "INBNDM"; }

// The store's table, regrouped: reals, integers, texts, per-submodel integers.
constexpr Info kRegrouped[] = {
#define CC_GLOR(n, i) {#n, Kind::Real, i, 0, 0},
#include "store/control_constants.def"
#undef CC_GLOR
#define CC_GLOI(n, i) {#n, Kind::Int, i, 0, 0},
#include "store/control_constants.def"
#undef CC_GLOI
#define CC_GLOC(n, i, first, len) {#n, Kind::Text, i, first, len},
#include "store/control_constants.def"
#undef CC_GLOC
#define CC_LOCI(n, i) {#n, Kind::LocalInt, i, 0, 0},
#include "store/control_constants.def"
#undef CC_LOCI
};

constexpr auto kCaseConstants = [] {
  std::array<Info, kCaseConstantCount> out{};
  std::size_t k = 0;
  for (const Info& c : kRegrouped)
    if (reachable_by_name(c.name)) out.at(k++) = c;  // at(): too many fails the constant evaluation
  return out;
}();

// These two asserts tie the definition file's row count to cc::kCount and the filtered count to
// kCaseConstantCount, so adding a reachable row fails the build until that count is raised.
static_assert(std::size(kRegrouped) == static_cast<std::size_t>(cc::kCount),
              "every control constant is regrouped");
static_assert(cc::kCount - kCaseConstantCount == 2, "only ENBNDM and INBNDM are left out");

constexpr std::size_t kNameLength = 18;

}  // namespace

std::span<const Info> case_constants() { return kCaseConstants; }

const Info* find_case_constant(std::string_view NAME) {
  const std::string_view name = NAME.substr(0, std::min(NAME.size(), kNameLength));
  for (const Info& c : kCaseConstants)
    if (text::equal(c.name, name)) return &c;
  return nullptr;
}

}  // namespace tnet
