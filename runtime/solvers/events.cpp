// SGTEVT and LEVTIM: the event list and the lowering of output and step-end
// times to the next event time.
#include <array>
#include <string>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "model/interpolation.hpp"
#include "solvers/solvers.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/text.hpp"

namespace tnet {

namespace {

constexpr long long kLongGuard = 2'000'000'000;

// Data start, element count and kind of event array i; false when its
// descriptor is not valid (APARS has reported it).
bool event_descriptor(int i, int& data, int& count, int& kind) {
  int itptr = 0, ndim = 0, isize = 0, ierr = 0;
  std::array<int, 8> idims{};
  APARS(i, itptr, data, ndim, idims, isize, count, kind, ierr);
  return ierr == 0;
}

}  // namespace

void SGTEVT(int MAXN, std::string_view ROUTIN, int& NEV, std::span<int> LIST, int& IERR) {
  const ModelStore& s = store();
  NEV = 0;
  IERR = 0;
  PassGuard guard("SGTEVT", kLongGuard);
  for (int i = 1; i <= s.FLAGS(flag::kArrays); ++i) {
    guard.pass();
    const int kind = s.AINF(s.ARPT(i));
    if (kind != 5 && kind != 6) continue;
    ++NEV;
    if (NEV > MAXN)
      fatal(
          std::string(ROUTIN) + ": Insufficient dynamic core@Increase DYSTOR setting on $EXECUTION statement",
          1, "SGTEVT");
    LIST[static_cast<std::size_t>(NEV - 1)] = i;
  }
}

void LEVTIM(std::span<const int> LIST, std::string_view KIND, int NEV, double T0, double& T1) {
  const ModelStore& s = store();
  const bool output_only = text::equal(KIND, "OUTPUT");
  for (int e = 0; e < NEV; ++e) {
    int data = 0, count = 0, kind = 0;
    if (!event_descriptor(LIST[static_cast<std::size_t>(e)], data, count, kind)) continue;
    if (kind == 5 && output_only) continue;
    if (count == 1) {
      const double t = s.ARRR(data);
      if (T0 < t && t < T1) T1 = t;
      continue;
    }
    const double start = s.ARRR(data);
    const double interval = s.ARRR(data + 1);
    // A loop that can no longer end: an interval below 0, an interval of 0
    // with the start not after T0, or one too small to move the time.
    if (T1 > start && (interval < 0.0 || (interval == 0.0 && !(start > T0)))) ERROR("LEVTIM");
    double t = start;
    PassGuard guard("LEVTIM", kLongGuard);
    while (T1 > t) {
      guard.pass();
      if (t > T0) T1 = t;
      const double next = t + interval;
      if (T1 > next && !(next > t)) ERROR("LEVTIM");
      t = next;
    }
  }
}

}  // namespace tnet
