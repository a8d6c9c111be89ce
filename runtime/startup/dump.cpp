/*
 * Saves the model store to a sequential unit and reads it back in the same record order. DMPCOM
 * writes the job record, the GLOC bytes and the first 39 FLAGS words, then DPCOMA writes one
 * record for each entry of array_records. RSTCOM rewinds and reads the same three records; RSCOMA
 * then reads the array records. The table is built from FLAGS at the time of each call, so the
 * array records can only be read back after FLAGS itself, which gives the element counts. Each
 * IERR is the sum of the magnitudes of the record statuses, and the array half runs only when that
 * sum is zero.
 */
#include "startup/dump.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "io/units.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// One array record of the scratch file: count elements of elem bytes from a
// block. Dump and restore walk the same table, so they cannot disagree.
struct ArrayRecord {
  void* data;
  // The element size comes from sizeof(*data()), so character, integer and real blocks share one
  // record type.
  std::size_t elem;
  long long count;     // elements the record holds
  long long capacity;  // elements the block has: a restore never goes past it
};

template <class B>
ArrayRecord rec(B& block, long long count) {
  // Capacity comes from the block's own size, so a count taken from FLAGS can be clamped to it.
  return {block.data(), sizeof(*block.data()), count, block.size()};
}

// A count of zero or below becomes 1, so a model with, for example, no GL entries still writes a
// one-element record for GLIN.
long long at_least_1(long long n) { return n < 1 ? 1 : n; }

// The entry order is the file order: 83 entries, records 4 to 86, as the trailing numbers mark.
// Some counts, such as STATM's, use the raw FLAGS word and can give an empty record.
std::vector<ArrayRecord> array_records() {
  ModelStore& s = store();
  // The FLAGS word is widened to long long, so products such as kLocalInts times kSubmodels are
  // formed in long long.
  auto w = [&s](int i) -> long long { return s.FLAGS(i); };
  const long long nnd = at_least_1(w(flag::kThermalNodes)), nfn = at_least_1(w(flag::kFluidNodes)),
                  nfc = at_least_1(w(flag::kLinks));
  std::vector<ArrayRecord> r;
  r.reserve(83);
  r.push_back(rec(s.MDIR, mdir::kRows * (w(flag::kSubmodels) + 1)));  // 4
  r.push_back(rec(s.STATM, w(flag::kSubmodels)));
  r.push_back(rec(s.NAMM, w(flag::kSubmodels)));
  r.push_back(rec(s.NUMBR, nnd));  // 7
  for (Block<double>* b : {&s.TEMP, &s.CAP, &s.QALB, &s.QEAR, &s.QINT, &s.QRES, &s.QSOL, &s.AREA, &s.APS,
                           &s.EMM, &s.QAIS, &s.QEIS, &s.QSIS, &s.FXNT, &s.FYNT, &s.FZNT})
    r.push_back(rec(*b, nnd));      // 8-23
  r.push_back(rec(s.STATUS, nnd));  // 24
  r.push_back(rec(s.STAT2, nnd));
  r.push_back(rec(s.LABEL, nnd));
  r.push_back(rec(s.GLIN, at_least_1(w(flag::kGL))));  // 27
  r.push_back(rec(s.GLST, at_least_1(w(flag::kGL))));
  r.push_back(rec(s.GRAD, at_least_1(w(flag::kGR))));
  r.push_back(rec(s.GRST, at_least_1(w(flag::kGR))));
  r.push_back(rec(s.GFLO, at_least_1(w(flag::kGF))));
  r.push_back(rec(s.GFST, at_least_1(w(flag::kGF))));
  r.push_back(rec(s.GVEW, at_least_1(w(flag::kGV))));
  r.push_back(rec(s.GVST, at_least_1(w(flag::kGV))));
  r.push_back(rec(s.VSEQ, at_least_1(2 * w(flag::kGV))));  // 35
  r.push_back(rec(s.NAMU, at_least_1(w(flag::kUserConstantNames))));
  r.push_back(rec(s.UCNR, at_least_1(w(flag::kUserReals))));
  r.push_back(rec(s.UCNI, at_least_1(w(flag::kUserInts))));
  r.push_back(rec(s.UCPT, at_least_1(w(flag::kUserTexts))));
  r.push_back(rec(s.UCNC, at_least_1(w(flag::kUserTextRecords))));  // 40
  r.push_back(rec(s.NAMA, at_least_1(w(flag::kArrays))));
  r.push_back(rec(s.ARPT, at_least_1(w(flag::kArrays))));
  r.push_back(rec(s.AINF, at_least_1(w(flag::kAinfLength))));
  r.push_back(rec(s.ARRI, at_least_1(w(flag::kArriLength))));
  r.push_back(rec(s.ARRR, at_least_1(w(flag::kArrrLength))));
  r.push_back(rec(s.ARRC, at_least_1(w(flag::kArrcLength))));
  r.push_back(rec(s.NAMC, at_least_1(w(flag::kControlNames))));  // 47
  r.push_back(rec(s.GLOI, at_least_1(w(flag::kGlobalInts))));
  r.push_back(rec(s.GLOR, at_least_1(w(flag::kGlobalReals))));
  r.push_back(rec(s.LOCI, at_least_1(w(flag::kLocalInts) * w(flag::kSubmodels))));
  r.push_back(rec(s.LOCR, at_least_1(w(flag::kLocalReals) * w(flag::kSubmodels))));
  // Holds one more entry than there are thermal nodes, so a model with no thermal nodes still
  // writes one element.
  r.push_back(rec(s.CSP, w(flag::kThermalNodes) + 1));  // 52
  r.push_back(rec(s.CSEQ, w(flag::kCseqLength)));
  r.push_back(rec(s.FNUMB, nfn));  // 54
  for (Block<double>* b : {&s.FAREA, &s.FDIA, &s.FLEN, &s.FPRESS, &s.FENTH, &s.FTEMP, &s.FFRIC, &s.FQSOR,
                           &s.FMSOR, &s.FHSOR, &s.FRSOR})
    r.push_back(rec(*b, nfn));     // 55-65
  r.push_back(rec(s.FTYPE, nfn));  // 66
  for (Block<double>* b : {&s.FXN, &s.FYN, &s.FZN}) r.push_back(rec(*b, nfn));
  r.push_back(rec(s.FLABEL, nfn));  // 70
  r.push_back(rec(s.FLSTT, nfn));
  r.push_back(rec(s.FCMP, nfn));
  r.push_back(rec(s.FLAF, nfn));
  r.push_back(rec(s.FLRG, nfn));
  r.push_back(rec(s.FFST, nfn));  // 75
  for (Block<double>* b : {&s.FWSOR, &s.FPHI, &s.FQUAL, &s.FVDT, &s.FVOL}) r.push_back(rec(*b, nfn));
  r.push_back(rec(s.FNPAIR, at_least_1(2 * w(flag::kLinks))));  // 81
  r.push_back(rec(s.FMFLO, nfc));
  r.push_back(rec(s.FGP, nfc));
  r.push_back(rec(s.FLST, nfc));
  r.push_back(rec(s.FCSP, w(flag::kFluidNodes) + 1));    // 85
  r.push_back(rec(s.FCSEQ, w(flag::kFcseqLength) + 1));  // 86
  return r;
}

int write_record(int unit, const void* p, std::size_t bytes) {
  return io::write_bytes(unit, {static_cast<const unsigned char*>(p), bytes});
}

// Reads one record into p (at most bytes); a record shorter than that fills
// what it holds and fails.
int read_record(int unit, void* p, std::size_t bytes, std::vector<unsigned char>& buf) {
  const int st = io::read_bytes(unit, buf);
  if (st != 0) return st;
  // A record longer than the block is truncated without error; a shorter one is copied as far as
  // it goes and then reported as kBadRecord.
  const std::size_t n = std::min(bytes, buf.size());
  std::memcpy(p, buf.data(), n);
  return n < bytes ? io::kBadRecord : 0;
}

// Example: a count of 120 with capacity 100 gives 100, and a negative count gives 0, so neither a
// write nor a read goes past the block.
long long clamp_count(const ArrayRecord& r) { return std::clamp(r.count, 0LL, r.capacity); }

}  // namespace

void DMPCOM(int IUNIT, int& IERR) {
  ModelStore& s = store();
  IERR = 0;
  io::RecordWriter job;
  // The text widths 24, 17 and 8 must match those RSTCOM reads.
  job.text(s.JOBINF.model.view(), 24).text(s.JOBINF.date.view(), 17).text(s.JOBINF.time.view(), 8);
  IERR += std::abs(io::write_bytes(IUNIT, job.bytes()));
  IERR += std::abs(write_record(IUNIT, s.GLOC.data(), s.GLOC.size()));
  // Only the first 39 FLAGS words are saved, at a fixed size.
  IERR += std::abs(write_record(IUNIT, s.FLAGS.data(), 39 * sizeof(int)));
  if (IERR == 0) DPCOMA(IUNIT, IERR);
}

void DPCOMA(int IUNIT, int& IERR) {
  IERR = 0;
  for (const ArrayRecord& r : array_records())
    IERR += std::abs(write_record(IUNIT, r.data, static_cast<std::size_t>(clamp_count(r)) * r.elem));
}

void RSTCOM(int IUNIT, int& IERR) {
  ModelStore& s = store();
  (void)io::rewind(IUNIT);
  IERR = 0;
  // The restored fluid states are those of the start-up, before INITIAL.
  clear_formed_fluid_states();
  std::vector<unsigned char> buf;
  int st = io::read_bytes(IUNIT, buf);
  if (st == 0) {
    io::RecordReader rd(buf);
    const std::string model = rd.text(24), date = rd.text(17), time = rd.text(8);
    // On a short job record JOBINF keeps its current texts.
    if (rd.short_read()) {
      st = io::kBadRecord;
    } else {
      s.JOBINF.model = model;
      s.JOBINF.date = date;
      s.JOBINF.time = time;
    }
  }
  IERR += std::abs(st);
  // GLOC and FLAGS are read even when the job record failed, but RSCOMA runs only when all three
  // reads succeeded, using the FLAGS just read back.
  IERR += std::abs(read_record(IUNIT, s.GLOC.data(), s.GLOC.size(), buf));
  IERR += std::abs(read_record(IUNIT, s.FLAGS.data(), 39 * sizeof(int), buf));
  if (IERR == 0) RSCOMA(IUNIT, IERR);
}

void RSCOMA(int IUNIT, int& IERR) {
  IERR = 0;
  std::vector<unsigned char> buf;
  for (const ArrayRecord& r : array_records())
    IERR += std::abs(read_record(IUNIT, r.data, static_cast<std::size_t>(clamp_count(r)) * r.elem, buf));
}

}  // namespace tnet
