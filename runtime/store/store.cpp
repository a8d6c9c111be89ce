#include "store/store.hpp"

#include <memory>


namespace tnet {

namespace {
std::unique_ptr<ModelStore> g_store = std::make_unique<ModelStore>();
}

ModelStore& store() { return *g_store; }

void reset_store() { g_store = std::make_unique<ModelStore>(); }

ModelStore::ModelStore() {
  FLAGS.allocate(41, 0);
  SPRSIZ.allocate(5, 0);
  SPRNOD.allocate(297);
  PRTINF.allocate(4, 0);
  PARNUM.allocate(8, 0);
  GLOC.fill(' ');
  // Until allocate() runs, every block has its one element.
  allocate();
}

void ModelStore::allocate() {
  auto w = [this](int i) -> long long { return FLAGS(i); };
  auto at_least_1 = [](long long n) { return n < 1 ? 1 : n; };
  const long long nnd = w(1), nfn = w(32), nfc = w(33), nsub = w(26);

  MDIR.allocate(18, nsub + 1, 0);
  NAMM.allocate(nsub);
  STATM.allocate(nsub, ' ');

  NUMBR.allocate(nnd, 0);
  LABEL.allocate(nnd);
  STATUS.allocate(nnd, ' ');
  STAT2.allocate(nnd, ' ');
  for (Block<double>* b : {&TEMP, &CAP, &QALB, &QEAR, &QINT, &QSOL, &QRES, &AREA, &APS, &EMM,
                           &QAIS, &QEIS, &QSIS, &FXNT, &FYNT, &FZNT})
    b->allocate(nnd, 0.0);

  SPRNR.allocate(at_least_1(nnd) * at_least_1(SPRSIZ(5)), 0.0);
  SPRNI.allocate(at_least_1(nnd) * at_least_1(SPRSIZ(4)), 0);
  SPRNC.allocate(at_least_1(nnd) * at_least_1(SPRSIZ(3)));
  FSPRNR.allocate(at_least_1(nfn) * at_least_1(SPRSIZ(5)), 0.0);
  FSPRNI.allocate(at_least_1(nfn) * at_least_1(SPRSIZ(4)), 0);
  FSPRNC.allocate(at_least_1(nfn) * at_least_1(SPRSIZ(3)));

  GLIN.allocate(w(2), 0.0);
  GFLO.allocate(w(3), 0.0);
  GRAD.allocate(w(4), 0.0);
  GVEW.allocate(w(5), 0.0);
  GLST.allocate(w(2), ' ');
  GFST.allocate(w(3), ' ');
  GRST.allocate(w(4), ' ');
  GVST.allocate(w(5), ' ');
  CLST69.allocate(2 * w(2), 0);
  CLST71.allocate(2 * w(3), 0);
  CLST70.allocate(2 * w(4), 0);
  VSEQ.allocate(2 * w(5), 0);

  CSP.allocate(nnd + 1, 0);
  CSEQ.allocate(w(24), 0);
  NCSP.allocate(6 * nnd, 0);
  NCSEQ.allocate(4 * (w(2) + w(3) + w(4)), 0);
  FCSP.allocate(nfn + 1, 0);
  FCSEQ.allocate(w(35) + 1, 0);

  UCNR.allocate(w(6), 0.0);
  UCNI.allocate(w(7), 0);
  UCNC.allocate(w(8));
  UCPT.allocate(w(9), 0);
  NAMU.allocate(w(16));

  NAMC.allocate(w(17));
  LOCI.allocate(w(11), nsub, 0);
  LOCR.allocate(w(10), nsub, 0.0);
  LOCC.allocate(1, ' ');
  GLOI.allocate(w(14) > 25 ? w(14) : 25, 0);
  GLOR.allocate(w(13) > 49 ? w(13) : 49, 0.0);

  AINF.allocate(w(18), 0);
  ARPT.allocate(w(19), 0);
  NAMA.allocate(w(19));
  ARRR.allocate(w(20), 0.0);
  ARRI.allocate(w(21), 0);
  ARRC.allocate(w(22));

  ALINAM.allocate(w(40));
  ALIVAL.allocate(w(40), 0);

  FNUMB.allocate(nfn, 0);
  CMODND.allocate(nfn, 0);
  FLABEL.allocate(nfn);
  FTYPE.allocate(nfn);
  FLSTT.allocate(nfn, ' ');
  FVCF.allocate(nfn, ' ');
  FLRG.allocate(nfn);
  FFST.allocate(nfn);
  for (Block<double>* b :
       {&FTEMP, &FPRESS, &FENTH, &FQUAL, &FDIA, &FLEN, &FLAF, &FVOL, &FVDT, &FCMP, &FFRIC, &FXN,
        &FYN, &FZN, &FQSOR, &FMSOR, &FHSOR, &FRSOR, &FWSOR, &FPHI, &FSPHUM, &FWVSNK, &FAREA,
        &FZZB, &FZZC, &FZW, &FZX, &FZY})
    b->allocate(nfn, 0.0);

  FNPAIR.allocate(2, nfc, 0);
  for (Block<double>* b : {&FMFLO, &FGP, &FPSRC, &FDPSDV, &CQEVL, &CMFLH, &CMFLX, &FGM, &VSLIP})
    b->allocate(nfc, 0.0);
  FLST.allocate(nfc, ' ');
  CMTYPE.allocate(nfc, 0);
  CPHSON.allocate(2, nfc, 0);
  CPHSX.allocate(2, nfc, 0.0);

  WORK.allocate(w(28), 0.0);
  WORKI.allocate(w(28), 0);
}

}  // namespace tnet
