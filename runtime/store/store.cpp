/*
 * Holds the one model store the run works on, reached through detail::current_store, and replaces
 * it whole in reset_store, which also drops the run state's resolved-array table. The constructor
 * sizes the blocks whose sizes are fixed (FLAGS, SPRSIZ, SPRNOD, PRTINF) and then calls
 * allocate(). allocate() sizes the model's blocks from the counts that FLAGS and SPRSIZ hold at
 * that moment. A failed bounds check prints its place and condition and ends the process.
 */
#include "store/store.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "store/layout.hpp"
#include "store/run_state.hpp"

namespace tnet {

namespace {
std::unique_ptr<ModelStore> g_store = std::make_unique<ModelStore>();
}

// g_store is defined above it in this file, so it is initialized first and this pointer names the
// first store from the start; reset_store keeps the two equal.
ModelStore* detail::current_store = g_store.get();

// Never returns: the message goes to stderr and abort() ends the process.
void detail::bounds_failed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: bounds check failed: %s\n", file, line, condition);
  std::abort();
}

void reset_store() {
  // Assigning the unique_ptr destroys the old store, so any pointer or Span1 taken into its blocks
  // no longer points to live data.
  g_store = std::make_unique<ModelStore>();
  detail::current_store = g_store.get();
  // The new store's write counts start again from zero: descriptors kept
  // from the old one could match them by chance.
  run_state().resolved_arrays = {};
}

ModelStore::ModelStore() {
  FLAGS.allocate(flag::kWords, 0);
  SPRSIZ.allocate(5, 0);
  SPRNOD.allocate(297);
  PRTINF.allocate(4, 0);
  GLOC.fill(' ');
  // Until allocate() runs, every block has its one element.
  allocate();
}

void ModelStore::allocate() {
  // Reads one FLAGS word, widened to long long so that the products below are formed in 64 bits.
  auto w = [this](int i) -> long long { return FLAGS(i); };
  // Keeps a factor of a product from being zero: with no thermal nodes and SPRSIZ(5) = 3, SPRNR
  // still gets 1 * 3 = 3 elements.
  auto at_least_1 = [](long long n) { return n < 1 ? 1 : n; };
  const long long nnd = w(flag::kThermalNodes), nfn = w(flag::kFluidNodes), nfc = w(flag::kLinks),
                  nsub = w(flag::kSubmodels);

  // One column more than there are submodels.
  MDIR.allocate(mdir::kRows, nsub + 1, 0);
  NAMM.allocate(nsub);
  STATM.allocate(nsub, ' ');

  NUMBR.allocate(nnd, 0);
  LABEL.allocate(nnd);
  STATUS.allocate(nnd, ' ');
  STAT2.allocate(nnd, ' ');
  for (Block<double>* b : {&TEMP, &CAP, &QALB, &QEAR, &QINT, &QSOL, &QRES, &AREA, &APS, &EMM, &QAIS, &QEIS,
                           &QSIS, &FXNT, &FYNT, &FZNT})
    b->allocate(nnd, 0.0);

  // A node count times the per-node count that SPRSIZ gives for reals (5), integers (4) and texts
  // (3).
  SPRNR.allocate(at_least_1(nnd) * at_least_1(SPRSIZ(5)), 0.0);
  SPRNI.allocate(at_least_1(nnd) * at_least_1(SPRSIZ(4)), 0);
  SPRNC.allocate(at_least_1(nnd) * at_least_1(SPRSIZ(3)));
  FSPRNR.allocate(at_least_1(nfn) * at_least_1(SPRSIZ(5)), 0.0);
  FSPRNI.allocate(at_least_1(nfn) * at_least_1(SPRSIZ(4)), 0);
  FSPRNC.allocate(at_least_1(nfn) * at_least_1(SPRSIZ(3)));

  GLIN.allocate(w(flag::kGL), 0.0);
  GFLO.allocate(w(flag::kGF), 0.0);
  GRAD.allocate(w(flag::kGR), 0.0);
  GVEW.allocate(w(flag::kGV), 0.0);
  GLST.allocate(w(flag::kGL), ' ');
  GFST.allocate(w(flag::kGF), ' ');
  GRST.allocate(w(flag::kGR), ' ');
  GVST.allocate(w(flag::kGV), ' ');
  // Two integers per conductor.
  CLST69.allocate(2 * w(flag::kGL), 0);
  CLST71.allocate(2 * w(flag::kGF), 0);
  CLST70.allocate(2 * w(flag::kGR), 0);
  VSEQ.allocate(2 * w(flag::kGV), 0);

  // One entry more than the node count.
  CSP.allocate(nnd + 1, 0);
  CSEQ.allocate(w(flag::kCseqLength), 0);
  NCSP.allocate(ncsp::ncsp_length(nnd), 0);
  NCSEQ.allocate(ncsp::ncseq_length(w(flag::kGL), w(flag::kGR), w(flag::kGF)), 0);
  FCSP.allocate(nfn + 1, 0);
  FCSEQ.allocate(w(flag::kFcseqLength) + 1, 0);

  UCNR.allocate(w(flag::kUserReals), 0.0);
  UCNI.allocate(w(flag::kUserInts), 0);
  UCNC.allocate(w(flag::kUserTextRecords));
  UCPT.allocate(w(flag::kUserTexts), 0);
  NAMU.allocate(w(flag::kUserConstantNames));

  NAMC.allocate(w(flag::kControlNames));
  LOCI.allocate(w(flag::kLocalInts), nsub, 0);
  LOCR.allocate(w(flag::kLocalReals), nsub, 0.0);
  LOCC.allocate(1, ' ');
  // Never fewer words than cc::kGlobalIntCount, even when FLAGS asks for less; GLOR is handled the
  // same way.
  GLOI.allocate(std::max<long long>(w(flag::kGlobalInts), cc::kGlobalIntCount), 0);
  GLOR.allocate(std::max<long long>(w(flag::kGlobalReals), cc::kGlobalRealCount), 0.0);

  AINF.allocate(w(flag::kAinfLength), 0);
  ARPT.allocate(w(flag::kArrays), 0);
  NAMA.allocate(w(flag::kArrays));
  ARRR.allocate(w(flag::kArrrLength), 0.0);
  ARRI.allocate(w(flag::kArriLength), 0);
  ARRC.allocate(w(flag::kArrcLength));

  ALINAM.allocate(w(flag::kAliases));
  ALIVAL.allocate(w(flag::kAliases), 0);

  FNUMB.allocate(nfn, 0);
  CMODND.allocate(nfn, 0);
  FLABEL.allocate(nfn);
  FTYPE.allocate(nfn);
  FLSTT.allocate(nfn, ' ');
  FVCF.allocate(nfn, ' ');
  FLRG.allocate(nfn);
  FFST.allocate(nfn);
  for (Block<double>* b : {&FTEMP,  &FPRESS, &FENTH, &FQUAL, &FDIA,  &FLEN,  &FLAF,  &FVOL,  &FVDT,  &FCMP,
                           &FFRIC,  &FXN,    &FYN,   &FZN,   &FQSOR, &FMSOR, &FHSOR, &FRSOR, &FWSOR, &FPHI,
                           &FSPHUM, &FWVSNK, &FAREA, &FZZB,  &FZZC,  &FZW,   &FZX,   &FZY})
    b->allocate(nfn, 0.0);

  FNPAIR.allocate(2, nfc, 0);
  for (Block<double>* b : {&FMFLO, &FGP, &FPSRC, &FDPSDV, &CQEVL, &CMFLH, &CMFLX, &FGM, &VSLIP})
    b->allocate(nfc, 0.0);
  FLST.allocate(nfc, ' ');
  CMTYPE.allocate(nfc, 0);
  CPHSON.allocate(2, nfc, 0);
  CPHSX.allocate(2, nfc, 0.0);

  // WORK and WORKI share one length, kDystor.
  WORK.allocate(w(flag::kDystor), 0.0);
  WORKI.allocate(w(flag::kDystor), 0);
}

}  // namespace tnet
