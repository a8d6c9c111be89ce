// checked_store(): model code's way into the model store. It names the
// blocks of store() under their own names, and every element access through
// it is checked against the block's size in every build, an optimised one
// and a program built outside this tree included: an index outside the
// block ends the run with a FATAL ERROR that names the block and the index.
// The generated blocks and the model programs of the user's guide use it;
// the runtime's own loops read store() directly, unchecked.
//
//   CheckedStore s = checked_store();
//   s.TEMP(INTNOD(1, 10)) = 20.0;
//   s.MDIR(mdir::kThermalNodes, 1);
//
// A member is empty (it reads store() at each use), so taking a
// CheckedStore costs nothing and stays right across reset_store().
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "store/store.hpp"

namespace tnet {

namespace detail {

// A block's name as a template argument.
template <std::size_t N>
struct BlockName {
  char text[N] = {};
  // NOLINTNEXTLINE(google-explicit-constructor,hicpp-explicit-conversions): a literal names the block
  constexpr BlockName(const char (&name)[N]) {
    for (std::size_t k = 0; k < N; ++k) text[k] = name[k];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// The FATAL ERROR of an index outside a block of `size` elements, or of a
// two-index block of rows x columns.
[[noreturn]] void index_outside(std::string_view block, long long index, long long size);
[[noreturn]] void index_outside(std::string_view block, long long row, long long column, long long rows,
                                long long columns);

}  // namespace detail

// Block `Member` of the current store, its element accesses checked.
template <auto Member, detail::BlockName Name>
class CheckedBlock {
 public:
  using Held = std::remove_reference_t<decltype(std::declval<ModelStore&>().*Member)>;

  // Element i (1-based); for a two-index block, element i in storage order.
  decltype(auto) operator()(long long i) const {
    Held& b = block();
    if (i < 1 || i > b.size()) [[unlikely]]
      detail::index_outside(Name.view(), i, b.size());
    return b(i);
  }
  // Element (i, j) of a two-index block (a member of a class template is
  // compiled only where it is used: the one-index blocks never use this).
  decltype(auto) operator()(long long i, long long j) const {
    Held& b = block();
    if (i < 1 || i > b.rows() || j < 1 || j > b.cols()) [[unlikely]]
      detail::index_outside(Name.view(), i, j, b.rows(), b.cols());
    return b(i, j);
  }
  // Elements first .. first + n - 1 as a span.
  auto window(long long first, long long n) const {
    Held& b = block();
    if (!window_within(first, n, b.size())) [[unlikely]]
      detail::index_outside(Name.view(), window_outside(first, n, b.size()), b.size());
    return b.window(first, n);
  }
  long long size() const { return block().size(); }
  auto all() const { return block().all(); }
  auto data() const { return block().data(); }
  template <class T>
  void fill(const T& x) const {
    block().fill(x);
  }
  // The block itself, for a routine that takes one.
  Held& block() const { return store().*Member; }
  operator Held&() const { return block(); }  // NOLINT(google-explicit-constructor): passes the block on
};

// The blocks of the model store, in its order.
struct CheckedStore {
  [[no_unique_address]] CheckedBlock<&ModelStore::FLAGS, "FLAGS"> FLAGS;
  [[no_unique_address]] CheckedBlock<&ModelStore::SPRSIZ, "SPRSIZ"> SPRSIZ;
  [[no_unique_address]] CheckedBlock<&ModelStore::SPRNOD, "SPRNOD"> SPRNOD;
  [[no_unique_address]] CheckedBlock<&ModelStore::MDIR, "MDIR"> MDIR;
  [[no_unique_address]] CheckedBlock<&ModelStore::NAMM, "NAMM"> NAMM;
  [[no_unique_address]] CheckedBlock<&ModelStore::STATM, "STATM"> STATM;
  [[no_unique_address]] CheckedBlock<&ModelStore::NUMBR, "NUMBR"> NUMBR;
  [[no_unique_address]] CheckedBlock<&ModelStore::LABEL, "LABEL"> LABEL;
  [[no_unique_address]] CheckedBlock<&ModelStore::STATUS, "STATUS"> STATUS;
  [[no_unique_address]] CheckedBlock<&ModelStore::STAT2, "STAT2"> STAT2;
  [[no_unique_address]] CheckedBlock<&ModelStore::TEMP, "TEMP"> TEMP;
  [[no_unique_address]] CheckedBlock<&ModelStore::CAP, "CAP"> CAP;
  [[no_unique_address]] CheckedBlock<&ModelStore::QALB, "QALB"> QALB;
  [[no_unique_address]] CheckedBlock<&ModelStore::QEAR, "QEAR"> QEAR;
  [[no_unique_address]] CheckedBlock<&ModelStore::QINT, "QINT"> QINT;
  [[no_unique_address]] CheckedBlock<&ModelStore::QSOL, "QSOL"> QSOL;
  [[no_unique_address]] CheckedBlock<&ModelStore::QRES, "QRES"> QRES;
  [[no_unique_address]] CheckedBlock<&ModelStore::AREA, "AREA"> AREA;
  [[no_unique_address]] CheckedBlock<&ModelStore::APS, "APS"> APS;
  [[no_unique_address]] CheckedBlock<&ModelStore::EMM, "EMM"> EMM;
  [[no_unique_address]] CheckedBlock<&ModelStore::QAIS, "QAIS"> QAIS;
  [[no_unique_address]] CheckedBlock<&ModelStore::QEIS, "QEIS"> QEIS;
  [[no_unique_address]] CheckedBlock<&ModelStore::QSIS, "QSIS"> QSIS;
  [[no_unique_address]] CheckedBlock<&ModelStore::FXNT, "FXNT"> FXNT;
  [[no_unique_address]] CheckedBlock<&ModelStore::FYNT, "FYNT"> FYNT;
  [[no_unique_address]] CheckedBlock<&ModelStore::FZNT, "FZNT"> FZNT;
  [[no_unique_address]] CheckedBlock<&ModelStore::SPRNR, "SPRNR"> SPRNR;
  [[no_unique_address]] CheckedBlock<&ModelStore::SPRNI, "SPRNI"> SPRNI;
  [[no_unique_address]] CheckedBlock<&ModelStore::SPRNC, "SPRNC"> SPRNC;
  [[no_unique_address]] CheckedBlock<&ModelStore::FSPRNR, "FSPRNR"> FSPRNR;
  [[no_unique_address]] CheckedBlock<&ModelStore::FSPRNI, "FSPRNI"> FSPRNI;
  [[no_unique_address]] CheckedBlock<&ModelStore::FSPRNC, "FSPRNC"> FSPRNC;
  [[no_unique_address]] CheckedBlock<&ModelStore::GLIN, "GLIN"> GLIN;
  [[no_unique_address]] CheckedBlock<&ModelStore::GFLO, "GFLO"> GFLO;
  [[no_unique_address]] CheckedBlock<&ModelStore::GRAD, "GRAD"> GRAD;
  [[no_unique_address]] CheckedBlock<&ModelStore::GVEW, "GVEW"> GVEW;
  [[no_unique_address]] CheckedBlock<&ModelStore::GLST, "GLST"> GLST;
  [[no_unique_address]] CheckedBlock<&ModelStore::GFST, "GFST"> GFST;
  [[no_unique_address]] CheckedBlock<&ModelStore::GRST, "GRST"> GRST;
  [[no_unique_address]] CheckedBlock<&ModelStore::GVST, "GVST"> GVST;
  [[no_unique_address]] CheckedBlock<&ModelStore::CLST69, "CLST69"> CLST69;
  [[no_unique_address]] CheckedBlock<&ModelStore::CLST70, "CLST70"> CLST70;
  [[no_unique_address]] CheckedBlock<&ModelStore::CLST71, "CLST71"> CLST71;
  [[no_unique_address]] CheckedBlock<&ModelStore::VSEQ, "VSEQ"> VSEQ;
  [[no_unique_address]] CheckedBlock<&ModelStore::CSP, "CSP"> CSP;
  [[no_unique_address]] CheckedBlock<&ModelStore::CSEQ, "CSEQ"> CSEQ;
  [[no_unique_address]] CheckedBlock<&ModelStore::NCSP, "NCSP"> NCSP;
  [[no_unique_address]] CheckedBlock<&ModelStore::NCSEQ, "NCSEQ"> NCSEQ;
  [[no_unique_address]] CheckedBlock<&ModelStore::FCSP, "FCSP"> FCSP;
  [[no_unique_address]] CheckedBlock<&ModelStore::FCSEQ, "FCSEQ"> FCSEQ;
  [[no_unique_address]] CheckedBlock<&ModelStore::UCNR, "UCNR"> UCNR;
  [[no_unique_address]] CheckedBlock<&ModelStore::UCNI, "UCNI"> UCNI;
  [[no_unique_address]] CheckedBlock<&ModelStore::UCNC, "UCNC"> UCNC;
  [[no_unique_address]] CheckedBlock<&ModelStore::UCPT, "UCPT"> UCPT;
  [[no_unique_address]] CheckedBlock<&ModelStore::NAMU, "NAMU"> NAMU;
  [[no_unique_address]] CheckedBlock<&ModelStore::NAMC, "NAMC"> NAMC;
  [[no_unique_address]] CheckedBlock<&ModelStore::LOCI, "LOCI"> LOCI;
  [[no_unique_address]] CheckedBlock<&ModelStore::LOCR, "LOCR"> LOCR;
  [[no_unique_address]] CheckedBlock<&ModelStore::LOCC, "LOCC"> LOCC;
  [[no_unique_address]] CheckedBlock<&ModelStore::GLOI, "GLOI"> GLOI;
  [[no_unique_address]] CheckedBlock<&ModelStore::GLOR, "GLOR"> GLOR;
  [[no_unique_address]] CheckedBlock<&ModelStore::AINF, "AINF"> AINF;
  [[no_unique_address]] CheckedBlock<&ModelStore::ARPT, "ARPT"> ARPT;
  [[no_unique_address]] CheckedBlock<&ModelStore::NAMA, "NAMA"> NAMA;
  [[no_unique_address]] CheckedBlock<&ModelStore::ARRR, "ARRR"> ARRR;
  [[no_unique_address]] CheckedBlock<&ModelStore::ARRI, "ARRI"> ARRI;
  [[no_unique_address]] CheckedBlock<&ModelStore::ARRC, "ARRC"> ARRC;
  [[no_unique_address]] CheckedBlock<&ModelStore::ALINAM, "ALINAM"> ALINAM;
  [[no_unique_address]] CheckedBlock<&ModelStore::ALIVAL, "ALIVAL"> ALIVAL;
  [[no_unique_address]] CheckedBlock<&ModelStore::FNUMB, "FNUMB"> FNUMB;
  [[no_unique_address]] CheckedBlock<&ModelStore::CMODND, "CMODND"> CMODND;
  [[no_unique_address]] CheckedBlock<&ModelStore::FLABEL, "FLABEL"> FLABEL;
  [[no_unique_address]] CheckedBlock<&ModelStore::FTYPE, "FTYPE"> FTYPE;
  [[no_unique_address]] CheckedBlock<&ModelStore::FLSTT, "FLSTT"> FLSTT;
  [[no_unique_address]] CheckedBlock<&ModelStore::FVCF, "FVCF"> FVCF;
  [[no_unique_address]] CheckedBlock<&ModelStore::FLRG, "FLRG"> FLRG;
  [[no_unique_address]] CheckedBlock<&ModelStore::FFST, "FFST"> FFST;
  [[no_unique_address]] CheckedBlock<&ModelStore::FTEMP, "FTEMP"> FTEMP;
  [[no_unique_address]] CheckedBlock<&ModelStore::FPRESS, "FPRESS"> FPRESS;
  [[no_unique_address]] CheckedBlock<&ModelStore::FENTH, "FENTH"> FENTH;
  [[no_unique_address]] CheckedBlock<&ModelStore::FQUAL, "FQUAL"> FQUAL;
  [[no_unique_address]] CheckedBlock<&ModelStore::FDIA, "FDIA"> FDIA;
  [[no_unique_address]] CheckedBlock<&ModelStore::FLEN, "FLEN"> FLEN;
  [[no_unique_address]] CheckedBlock<&ModelStore::FLAF, "FLAF"> FLAF;
  [[no_unique_address]] CheckedBlock<&ModelStore::FVOL, "FVOL"> FVOL;
  [[no_unique_address]] CheckedBlock<&ModelStore::FVDT, "FVDT"> FVDT;
  [[no_unique_address]] CheckedBlock<&ModelStore::FCMP, "FCMP"> FCMP;
  [[no_unique_address]] CheckedBlock<&ModelStore::FFRIC, "FFRIC"> FFRIC;
  [[no_unique_address]] CheckedBlock<&ModelStore::FXN, "FXN"> FXN;
  [[no_unique_address]] CheckedBlock<&ModelStore::FYN, "FYN"> FYN;
  [[no_unique_address]] CheckedBlock<&ModelStore::FZN, "FZN"> FZN;
  [[no_unique_address]] CheckedBlock<&ModelStore::FQSOR, "FQSOR"> FQSOR;
  [[no_unique_address]] CheckedBlock<&ModelStore::FMSOR, "FMSOR"> FMSOR;
  [[no_unique_address]] CheckedBlock<&ModelStore::FHSOR, "FHSOR"> FHSOR;
  [[no_unique_address]] CheckedBlock<&ModelStore::FRSOR, "FRSOR"> FRSOR;
  [[no_unique_address]] CheckedBlock<&ModelStore::FWSOR, "FWSOR"> FWSOR;
  [[no_unique_address]] CheckedBlock<&ModelStore::FPHI, "FPHI"> FPHI;
  [[no_unique_address]] CheckedBlock<&ModelStore::FSPHUM, "FSPHUM"> FSPHUM;
  [[no_unique_address]] CheckedBlock<&ModelStore::FWVSNK, "FWVSNK"> FWVSNK;
  [[no_unique_address]] CheckedBlock<&ModelStore::FAREA, "FAREA"> FAREA;
  [[no_unique_address]] CheckedBlock<&ModelStore::FZZB, "FZZB"> FZZB;
  [[no_unique_address]] CheckedBlock<&ModelStore::FZZC, "FZZC"> FZZC;
  [[no_unique_address]] CheckedBlock<&ModelStore::FZW, "FZW"> FZW;
  [[no_unique_address]] CheckedBlock<&ModelStore::FZX, "FZX"> FZX;
  [[no_unique_address]] CheckedBlock<&ModelStore::FZY, "FZY"> FZY;
  [[no_unique_address]] CheckedBlock<&ModelStore::FNPAIR, "FNPAIR"> FNPAIR;
  [[no_unique_address]] CheckedBlock<&ModelStore::FMFLO, "FMFLO"> FMFLO;
  [[no_unique_address]] CheckedBlock<&ModelStore::FGP, "FGP"> FGP;
  [[no_unique_address]] CheckedBlock<&ModelStore::FPSRC, "FPSRC"> FPSRC;
  [[no_unique_address]] CheckedBlock<&ModelStore::FDPSDV, "FDPSDV"> FDPSDV;
  [[no_unique_address]] CheckedBlock<&ModelStore::CQEVL, "CQEVL"> CQEVL;
  [[no_unique_address]] CheckedBlock<&ModelStore::CMFLH, "CMFLH"> CMFLH;
  [[no_unique_address]] CheckedBlock<&ModelStore::CMFLX, "CMFLX"> CMFLX;
  [[no_unique_address]] CheckedBlock<&ModelStore::FGM, "FGM"> FGM;
  [[no_unique_address]] CheckedBlock<&ModelStore::VSLIP, "VSLIP"> VSLIP;
  [[no_unique_address]] CheckedBlock<&ModelStore::FLST, "FLST"> FLST;
  [[no_unique_address]] CheckedBlock<&ModelStore::CMTYPE, "CMTYPE"> CMTYPE;
  [[no_unique_address]] CheckedBlock<&ModelStore::CPHSON, "CPHSON"> CPHSON;
  [[no_unique_address]] CheckedBlock<&ModelStore::CPHSX, "CPHSX"> CPHSX;
  [[no_unique_address]] CheckedBlock<&ModelStore::WORK, "WORK"> WORK;
  [[no_unique_address]] CheckedBlock<&ModelStore::WORKI, "WORKI"> WORKI;
  [[no_unique_address]] CheckedBlock<&ModelStore::PRTINF, "PRTINF"> PRTINF;
};

// The model store as model code reaches it.
inline CheckedStore checked_store() { return {}; }

}  // namespace tnet
