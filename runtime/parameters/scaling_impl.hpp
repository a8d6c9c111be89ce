// What every SCALE shares, whatever it multiplies (node values, conductors,
// real constants, array elements): a product that is not finite is refused,
// since a stored infinity or NaN would only surface much later as a solver
// runaway, and the refusal says so in one text. An undefined value is no
// product: each kind keeps its own handling of it.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "diagnostics/messages.hpp"
#include "store/text.hpp"

namespace tnet {

inline constexpr std::string_view kNotFiniteScale = "Cannot scale: a scaled value would not be finite@";

// Whether the defined value x times factor may be stored.
[[nodiscard]] inline bool finite_product(double x, double factor) { return std::isfinite(x * factor); }

// The refusal naming an entity by its reference as written.
[[nodiscard]] inline std::string not_finite_text(std::string_view reference) {
  return std::string(kNotFiniteScale) + std::string(text::rtrim(reference));
}

// The refusal naming internal node `node` by its context (MESBLD), in
// `length` characters.
[[nodiscard]] inline std::string not_finite_text(int node, std::size_t length) {
  std::string text = text::padded(kNotFiniteScale, length);
  MESBLD(node, text);
  return text;
}

}  // namespace tnet
