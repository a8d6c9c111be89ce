// Pieces shared by the implicit and explicit fluid-node schemes.
#pragma once

namespace tnet::fluid::detail {

// One Newton step on the heat balance G Ta + GR Ta^4 = Q + GT + GRT4 of a
// node without thermal storage, from the absolute temperature ta.
[[nodiscard]] inline double balance_step(double q, double g, double gt, double gr, double grt4, double ta) {
  const double ta3 = ta * ta * ta;
  return (q + gt + grt4 - ta * (g + gr * ta3)) / (4.0 * gr * ta3 + g);
}

}  // namespace tnet::fluid::detail
