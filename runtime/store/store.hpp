// The model store: every block of the model, dimensioned once from FLAGS and
// SPRSIZ when a run starts, shared by all subsystems. Blocks keep their
// system names; all access is 1-based.
#pragma once

#include <array>
#include <cstdint>

#include "store/block.hpp"
#include "store/control_counts.hpp"
#include "store/text.hpp"

namespace tnet {

using Name18 = FStr<18>;
using Name24 = FStr<24>;
using Rec133 = FStr<133>;

// The job record: run date and time taken at start-up, and the model name.
struct JobInfo {
  FStr<17> date;
  FStr<8> time;
  FStr<24> model;
};

struct ModelStore {
  ModelStore();

  // Fixed records written by the generated main program before MAINA.
  Block<int> FLAGS;      // flag::kWords words (store/layout.hpp)
  Block<int> SPRSIZ;     // 5 words
  Block<Name18> SPRNOD;  // 297 names

  // Master model directory, submodel names and states.
  Block2<int> MDIR;  // mdir::kRows x (submodels + 1) (store/layout.hpp)
  Block<Name24> NAMM;
  Block<char> STATM;

  // Thermal nodes.
  Block<int> NUMBR;
  Block<Name24> LABEL;
  Block<char> STATUS, STAT2;
  Block<double> TEMP, CAP, QALB, QEAR, QINT, QSOL, QRES, AREA, APS, EMM, QAIS, QEIS, QSIS, FXNT, FYNT, FZNT;

  // User defined entity values: node by entity, column by column.
  Block<double> SPRNR;
  Block<int> SPRNI;
  Block<Name24> SPRNC;
  Block<double> FSPRNR;
  Block<int> FSPRNI;
  Block<Name24> FSPRNC;

  // Conductors. The solvers keep copies of GLIN, GFLO and GRAD beside their
  // neighbour tables; every mutable access of the three is counted
  // (conductor_writes()), so that they copy again after a change.
  CountedBlock<double> GLIN, GFLO, GRAD;
  Block<double> GVEW;
  Block<char> GLST, GFST, GRST, GVST;
  Block<int> CLST69, CLST70, CLST71, VSEQ;

  // Conductor sequences (CSP and FCSP hold one element more than the node
  // counts, FCSEQ one more than its length word: the records of the scratch file
  // are that long).
  Block<int> CSP, CSEQ, NCSP, NCSEQ, FCSP, FCSEQ;

  // User constants.
  Block<double> UCNR;
  Block<int> UCNI;
  Block<Rec133> UCNC;
  Block<int> UCPT;
  Block<Name18> NAMU;

  // Control constants.
  Block<Name18> NAMC;
  Block2<int> LOCI;     // local integer constants (FLAGS word) x submodels
  Block2<double> LOCR;  // local real constants x submodels
  Block<char> LOCC;     // no local character constants exist; one element
  Block<int> GLOI;      // cc::kGlobalIntCount
  Block<double> GLOR;   // cc::kGlobalRealCount
  std::array<char, cc::kTextLength> GLOC;

  // User arrays and tables. Every mutable access of the descriptors (AINF)
  // and of their positions (ARPT) is counted (array_writes()), so that the
  // descriptors intcyc_tables keeps resolved are resolved again after a
  // change.
  CountedBlock<int> AINF, ARPT;
  Block<Name18> NAMA;
  Block<double> ARRR;
  Block<int> ARRI;
  Block<Rec133> ARRC;

  // Node aliases.
  Block<Name18> ALINAM;
  Block<int> ALIVAL;

  // Fluid nodes.
  Block<int> FNUMB, CMODND;
  Block<Name24> FLABEL, FTYPE;
  Block<char> FLSTT, FVCF;
  Block<FStr<4>> FLRG, FFST;
  Block<double> FTEMP, FPRESS, FENTH, FQUAL, FDIA, FLEN, FLAF, FVOL, FVDT, FCMP, FFRIC, FXN, FYN, FZN, FQSOR,
      FMSOR, FHSOR, FRSOR, FWSOR, FPHI, FSPHUM, FWVSNK, FAREA, FZZB, FZZC, FZW, FZX, FZY;

  // Mass flow links.
  Block2<int> FNPAIR;  // 2 x links
  Block<double> FMFLO, FGP, FPSRC, FDPSDV, CQEVL, CMFLH, CMFLX, FGM, VSLIP;
  Block<char> FLST;
  Block<int> CMTYPE;
  Block2<int> CPHSON;    // 2 x links
  Block2<double> CPHSX;  // 2 x links

  // Dynamic storage: stacks whose tops are FLAGS words flag::kWorkTop and
  // flag::kWorkiTop.
  Block<double> WORK;
  Block<int> WORKI;

  // Run records that do not depend on the model.
  JobInfo JOBINF;
  Block<int> PRTINF;  // 4 words

  // Moves on at every mutable access of GLIN, GFLO or GRAD.
  unsigned long long conductor_writes() const { return GLIN.writes() + GFLO.writes() + GRAD.writes(); }
  // Moves on at every mutable access of AINF or ARPT (allocate() included).
  unsigned long long array_writes() const { return AINF.writes() + ARPT.writes(); }

  // Sizes every model block from FLAGS and SPRSIZ (called once when a run
  // starts). Fixed records are left as they are.
  void allocate();
};

namespace detail {
// The store that store() returns (store.cpp); inline so that hot loops pay
// no call for it.
extern ModelStore* current_store;
}  // namespace detail

// The one model store of the process.
inline ModelStore& store() { return *detail::current_store; }

// Replaces the store with a fresh one (FLAGS and the rest zero). For tests.
void reset_store();

}  // namespace tnet
