#include "solvers/neighbours.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "solvers/arith.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet::solver {

int FlagArrays::conductor_words() {
  const ModelStore& s = store();
  return std::max(1, s.FLAGS(flag::kGF)) + std::max(1, s.FLAGS(flag::kGL)) + std::max(1, s.FLAGS(flag::kGR));
}

void FlagArrays::place(int first) {
  ModelStore& s = store();
  const int ngf = std::max(1, s.FLAGS(flag::kGF)), ngl = std::max(1, s.FLAGS(flag::kGL)),
            ngr = std::max(1, s.FLAGS(flag::kGR));
  int p = first;
  gf_w_ = s.WORKI.window(p, ngf);
  gl_w_ = s.WORKI.window(p += ngf, ngl);
  gr_w_ = s.WORKI.window(p += ngl, ngr);
  node_w_ = s.WORKI.window(p += ngr, std::max(1, s.FLAGS(flag::kThermalNodes)));
  gf = gf_w_;
  gl = gl_w_;
  gr = gr_w_;
  node = node_w_;
  refreshed_ = 0;
}

namespace {

// The four letter blocks that SLOGST reads, with the counts it reads of them.
struct LetterBlocks {
  std::array<std::span<const char>, 4> blocks;
  std::size_t total = 0;
};

LetterBlocks letter_blocks() {
  const ModelStore& s = store();
  auto head = [](const Block<char>& b, int n) {
    return std::span<const char>(b.data(), static_cast<std::size_t>(n > 0 ? n : 0));
  };
  LetterBlocks l{{head(s.GFST, s.FLAGS(flag::kGF)), head(s.GLST, s.FLAGS(flag::kGL)),
                  head(s.GRST, s.FLAGS(flag::kGR)), head(s.STATUS, s.FLAGS(flag::kThermalNodes))}};
  for (const auto b : l.blocks) l.total += b.size();
  return l;
}

}  // namespace

bool FlagArrays::letters_unchanged() const {
  const RunState& rs = run_state();
  if (rs.force_flag_refresh || refreshed_ == 0 || refreshed_ != rs.flag_refreshes) return false;
  const LetterBlocks l = letter_blocks();
  if (rs.flag_letters.size() != l.total) return false;
  const char* copy = rs.flag_letters.data();
  for (const auto b : l.blocks) {
    if (!b.empty() && std::memcmp(b.data(), copy, b.size()) != 0) return false;
    copy += b.size();
  }
  return true;
}

void FlagArrays::keep_letters() const {
  const LetterBlocks l = letter_blocks();
  std::vector<char>& copy = run_state().flag_letters;
  copy.resize(l.total);  // the same size at every call of a run: no allocation
  char* to = copy.data();
  for (const auto b : l.blocks) {
    if (!b.empty()) std::memcpy(to, b.data(), b.size());
    to += b.size();
  }
}

void FlagArrays::refresh(Neighbours& net) {
  if (letters_unchanged()) return;
  const ModelStore& s = store();
  SLOGST(s.GFST.all(), s.GLST.all(), s.GRST.all(), 1, 1, 1, s.FLAGS(flag::kGF), s.FLAGS(flag::kGL),
         s.FLAGS(flag::kGR), s.FLAGS(flag::kThermalNodes), s.STATUS.all(), gf_w_, gl_w_, gr_w_, node_w_);
  keep_letters();
  refreshed_ = ++run_state().flag_refreshes;
  net.flags_refreshed(*this);
}

void Neighbours::build() {
  const ModelStore& s = store();
  n_ = s.FLAGS(flag::kThermalNodes);
  const std::size_t n = static_cast<std::size_t>(n_ > 0 ? n_ : 0);
  auto fill = [&](Kind& k, Section kind, bool one_way) {
    k.first.assign(n + 1, 0);
    k.nb.clear();
    k.cond.clear();
    for (int i = 1; i <= n_; ++i) {
      k.first[static_cast<std::size_t>(i - 1)] = static_cast<int>(k.nb.size());
      for (const ConductorEntry e : conductors(s, i, kind)) {
        const int j = e.neighbour, c = e.word;
        if (j > n_ || (one_way && c <= 0)) continue;
        k.nb.push_back(j - 1);
        k.cond.push_back(c - 1);
      }
    }
    k.first[n] = static_cast<int>(k.nb.size());
  };
  fill(gl_, Section::GL, false);
  fill(gr_, Section::GR, false);
  fill(gf_, Section::GF, true);
  neighbour_mask_.assign(n, 0);
  for (const Kind* k : {&gl_, &gr_, &gf_})
    for (const int j : k->nb) neighbour_mask_[static_cast<std::size_t>(j)] = ~0;
  all_active_ = false;
  ta_.assign(n, 0.0);
  t4_.assign(n, 0.0);
  ta_form4_.assign(n, 0.0);
  ta2_form4_.assign(n, 0.0);
  refresh();
}

void Neighbours::refresh() {
  const ModelStore& s = store();
  const double tabs = cc::TABS();
  const double* t = s.TEMP.data();
  for (std::size_t i = 0; i < ta_.size(); ++i) {
    ta_[i] = t[i] + tabs;
    t4_[i] = pow4(ta_[i]);
  }
}

void Neighbours::refresh(int i) {
  const std::size_t k = static_cast<std::size_t>(i - 1);
  ta_[k] = store().TEMP(i) + cc::TABS();
  t4_[k] = pow4(ta_[k]);
}

void Neighbours::set(int i, double t) {
  store().TEMP(i) = t;
  refresh(i);
}

// Written without early exits, as or-reductions over whole arrays, so that
// the compiler vectorises them: the check runs at every refresh.
void Neighbours::flags_refreshed(const Flags& f) {
  auto not_one = [](std::span<const int> flags, int n) {
    unsigned bad = 0;
    for (std::size_t c = 0, end = static_cast<std::size_t>(n > 0 ? n : 0); c < end; ++c)
      bad |= static_cast<unsigned>(flags[c] ^ 1);
    return bad;
  };
  const ModelStore& s = store();
  unsigned bad = not_one(f.gl, s.FLAGS(flag::kGL)) | not_one(f.gr, s.FLAGS(flag::kGR)) |
                 not_one(f.gf, s.FLAGS(flag::kGF));
  const int* mask = neighbour_mask_.data();
  const int* node = f.node.data();
  for (std::size_t j = 0, end = neighbour_mask_.size(); j < end; ++j)
    bad |= static_cast<unsigned>(mask[j] & (node[j] ^ 1));
  all_active_ = bad == 0;
}

NodeSums1 Neighbours::form1(int i, const Flags& f, double stefan) const {
  return all_active_ ? form1_sums<true>(i, f, stefan) : form1_sums<false>(i, f, stefan);
}

void Neighbours::form4(int i, const Flags& f, double stefan, double& g, double& h) const {
  if (all_active_) {
    form4_sums<true>(i, f, stefan, g, h);
  } else {
    form4_sums<false>(i, f, stefan, g, h);
  }
}

// The inner loops read through local pointers: members and outputs reached
// through `this` would be reloaded after every store the compiler cannot
// rule out.
template <bool AllActive>
NodeSums1 Neighbours::form1_sums(int i, const Flags& f, double stefan) const {
  const ModelStore& s = store();
  const std::size_t k = static_cast<std::size_t>(i - 1);
  const int* lnode = f.node.data();
  const double* ta = ta_.data();
  const double* t4 = t4_.data();
  double g = 0.0, h = 0.0, r = 0.0, q = 0.0;
  {
    const int* nb = gr_.nb.data();
    const int* cond = gr_.cond.data();
    const int* lgr = f.gr.data();
    const double* grad = s.GRAD.data();
    for (int e = gr_.first[k], end = gr_.first[k + 1]; e < end; ++e) {
      const int j = nb[e], c = cond[e];
      if (!AllActive && (lgr[c] != 1 || lnode[j] != 1)) continue;
      r += grad[c];
      q += grad[c] * t4[j];
    }
  }
  {
    const int* nb = gl_.nb.data();
    const int* cond = gl_.cond.data();
    const int* lgl = f.gl.data();
    const double* glin = s.GLIN.data();
    for (int e = gl_.first[k], end = gl_.first[k + 1]; e < end; ++e) {
      const int j = nb[e], c = cond[e];
      if (!AllActive && (lgl[c] != 1 || lnode[j] != 1)) continue;
      g += glin[c];
      h += glin[c] * ta[j];
    }
  }
  {
    const int* nb = gf_.nb.data();
    const int* cond = gf_.cond.data();
    const int* lgf = f.gf.data();
    const double* gflo = s.GFLO.data();
    for (int e = gf_.first[k], end = gf_.first[k + 1]; e < end; ++e) {
      const int j = nb[e], c = cond[e];
      if (!AllActive && (lgf[c] != 1 || lnode[j] != 1)) continue;
      g += gflo[c];
      h += gflo[c] * ta[j];
    }
  }
  return {g, h, stefan * r, stefan * q};
}

void Neighbours::prepare_form4(std::span<const double> t, double tabs) {
  t_form4_ = t;
  for (std::size_t k = 0; k < ta_form4_.size(); ++k) {
    ta_form4_[k] = t[k] + tabs;
    ta2_form4_[k] = ta_form4_[k] * ta_form4_[k];
  }
}

template <bool AllActive>
void Neighbours::form4_sums(int i, const Flags& f, double stefan, double& G, double& H) const {
  const ModelStore& s = store();
  const std::size_t k = static_cast<std::size_t>(i - 1);
  const int* lnode = f.node.data();
  const double* tt = t_form4_.data();
  const double* ta = ta_form4_.data();
  const double* ta2 = ta2_form4_.data();
  const double tai = ta[k], tai2 = ta2[k];
  // Local sums: the outputs could alias the arrays read, which would keep
  // them in memory through the loops.
  double g = 0.0, h = 0.0;
  {
    const int* lgr = f.gr.data();
    const double* grad = s.GRAD.data();
    const int* nb = gr_.nb.data();
    const int* cond = gr_.cond.data();
    for (int e = gr_.first[k], end = gr_.first[k + 1]; e < end; ++e) {
      const int j = nb[e], c = cond[e];
      if (!AllActive && (lgr[c] != 1 || lnode[j] != 1)) continue;
      // radiative_linear(stefan, grad[c], tai, ta[j]) with the squares kept.
      const double x = stefan * grad[c] * (tai2 + ta2[j]) * (tai + ta[j]);
      g += x;
      h += x * tt[j];
    }
  }
  {
    const int* lgl = f.gl.data();
    const double* glin = s.GLIN.data();
    const int* nb = gl_.nb.data();
    const int* cond = gl_.cond.data();
    for (int e = gl_.first[k], end = gl_.first[k + 1]; e < end; ++e) {
      const int j = nb[e], c = cond[e];
      if (!AllActive && (lgl[c] != 1 || lnode[j] != 1)) continue;
      g += glin[c];
      h += glin[c] * tt[j];
    }
  }
  {
    const int* lgf = f.gf.data();
    const double* gflo = s.GFLO.data();
    const int* nb = gf_.nb.data();
    const int* cond = gf_.cond.data();
    for (int e = gf_.first[k], end = gf_.first[k + 1]; e < end; ++e) {
      const int j = nb[e], c = cond[e];
      if (!AllActive && (lgf[c] != 1 || lnode[j] != 1)) continue;
      g += gflo[c];
      h += gflo[c] * tt[j];
    }
  }
  G = g;
  H = h;
}

}  // namespace tnet::solver
