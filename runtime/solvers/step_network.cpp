// StepNetwork (step_network.hpp).
#include "solvers/step_network.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace tnet::solver {

namespace {

// `to` must already hold at least as many elements as `from` (see size()); the copy fills its
// front.
template <class T>
void copy_from(std::span<const T> from, std::vector<T>& to) {
  std::copy(from.begin(), from.end(), to.begin());
}

// The bytes are compared, so a NaN equals the same NaN bits while +0 and -0 differ; two empty
// arrays count as equal.
template <class T>
bool same(std::span<const T> now, const std::vector<T>& kept) {
  return now.size() == kept.size() &&
         (kept.empty() || std::memcmp(now.data(), kept.data(), sizeof(T) * kept.size()) == 0);
}

// Swaps over the length of `now`; `kept` must be at least that long.
template <class T>
void swap_with(std::span<T> now, std::vector<T>& kept) {
  std::swap_ranges(now.begin(), now.end(), kept.begin());
}

}  // namespace

// Must come before keep(), differs() or exchange(): each vector takes its block's size,
// zero-filled.
void StepNetwork::size(const ModelStore& s) {
  auto fit = [](auto& v, const auto& block) { v.assign(static_cast<std::size_t>(block.size()), {}); };
  fit(temp_, s.TEMP);
  fit(swapped_, s.TEMP);
  fit(qalb_, s.QALB);
  fit(qear_, s.QEAR);
  fit(qint_, s.QINT);
  fit(qres_, s.QRES);
  fit(qsol_, s.QSOL);
  fit(glin_, s.GLIN);
  fit(gflo_, s.GFLO);
  fit(grad_, s.GRAD);
  fit(glst_, s.GLST);
  fit(gfst_, s.GFST);
  fit(grst_, s.GRST);
}

// Every temperature is kept here, although differs() and exchange() use only those of the nodes
// that are not diffusion nodes.
void StepNetwork::keep(const ModelStore& s) {
  copy_from(s.TEMP.all(), temp_);
  copy_from(s.QALB.all(), qalb_);
  copy_from(s.QEAR.all(), qear_);
  copy_from(s.QINT.all(), qint_);
  copy_from(s.QRES.all(), qres_);
  copy_from(s.QSOL.all(), qsol_);
  copy_from(s.GLIN.all(), glin_);
  copy_from(s.GFLO.all(), gflo_);
  copy_from(s.GRAD.all(), grad_);
  copy_from(s.GLST.all(), glst_);
  copy_from(s.GFST.all(), gfst_);
  copy_from(s.GRST.all(), grst_);
}

bool StepNetwork::differs(const ModelStore& s) {
  // The conductances are compared first; their result stays in conductances_differ_ for the next
  // exchange(). When they differ, the temperatures and loads are not compared.
  conductances_differ_ =
      !(same(s.GLIN.all(), glin_) && same(s.GFLO.all(), gflo_) && same(s.GRAD.all(), grad_) &&
        same(s.GLST.all(), glst_) && same(s.GFST.all(), gfst_) && same(s.GRST.all(), grst_));
  if (conductances_differ_) return true;
  const std::span<const double> temp = s.TEMP.all();
  // The index stays within both the kept temperatures and STATUS.
  for (std::size_t i = 0; i < temp_.size() && i < static_cast<std::size_t>(s.STATUS.size()); ++i)
    if (s.STATUS.data()[i] != 'D' &&
        std::bit_cast<std::uint64_t>(temp[i]) != std::bit_cast<std::uint64_t>(temp_[i]))
      return true;
  return !(same(s.QALB.all(), qalb_) && same(s.QEAR.all(), qear_) && same(s.QINT.all(), qint_) &&
           same(s.QRES.all(), qres_) && same(s.QSOL.all(), qsol_));
}

void StepNetwork::exchange(ModelStore& s, bool first) {
  // Only the first exchange records which nodes swap; a later call with first false reuses that
  // choice, even if STATUS has changed since.
  if (first)
    for (std::size_t i = 0; i < swapped_.size(); ++i)
      swapped_[i] = i < static_cast<std::size_t>(s.STATUS.size()) && s.STATUS.data()[i] != 'D' ? 1 : 0;
  double* temp = s.TEMP.data();
  for (std::size_t i = 0; i < swapped_.size(); ++i)
    if (swapped_[i] != 0) std::swap(temp[i], temp_[i]);
  swap_with(s.QALB.all(), qalb_);
  swap_with(s.QEAR.all(), qear_);
  swap_with(s.QINT.all(), qint_);
  swap_with(s.QRES.all(), qres_);
  swap_with(s.QSOL.all(), qsol_);
  // The conductances and their letters are swapped only when the last differs() found them
  // changed.
  if (!conductances_differ_) return;
  swap_with(s.GLIN.all(), glin_);
  swap_with(s.GFLO.all(), gflo_);
  swap_with(s.GRAD.all(), grad_);
  swap_with(s.GLST.all(), glst_);
  swap_with(s.GFST.all(), gfst_);
  swap_with(s.GRST.all(), grst_);
}

}  // namespace tnet::solver
