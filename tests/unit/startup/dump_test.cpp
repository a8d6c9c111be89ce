/*
 * Checks that DMPCOM writes the model store to unformatted unit 2 and that RSTCOM reads it back.
 * make_store sizes the store from a fixed FLAGS set and fills its blocks with seeded random bytes.
 * snapshot_all lays chosen blocks out as one byte vector, and expected_record_lengths works out
 * each record's size from FLAGS. Each test dumps, rewinds or reopens the file, then either counts
 * and measures the records or refills the store with another seed and restores it, so that only
 * what RSTCOM writes back can match the first snapshot. FLAGS and SPRSIZ must be set before
 * allocate, since the block sizes come from them.
 */
#include "startup/dump.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "io/units.hpp"
#include "startup/dump.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

// A store of two submodels with fluid nodes and links, every block filled
// with distinct values.
void make_store(unsigned seed) {
  ModelStore& s = store();
  const int flags[41] = {7, 4, 2,  5, 1, 3,   2,   2, 2, 0, 2, 0, 49, 25, 16, 7, 92, 22, 2, 58, 3,
                         1, 0, 80, 2, 2, 133, 500, 1, 0, 0, 3, 2, 0,  30, 1,  0, 0,  10, 1, 0};
  // FLAGS is indexed from 1, so word i takes flags[i - 1]; all 41 words are set, though the FLAGS
  // record of the dump holds only 39.
  for (int i = 1; i <= 41; ++i) s.FLAGS(i) = flags[i - 1];
  s.SPRSIZ(1) = 1;
  s.SPRSIZ(2) = 3;
  // allocate sizes the blocks from the FLAGS and SPRSIZ just set; every call sets the same values,
  // so each seed gives blocks of the same sizes, which the restore test relies on when it
  // scrambles and compares.
  s.allocate();
  std::mt19937 rng(seed);
  // One generator draw per byte, keeping its low 8 bits, so the same seed always repeats the same
  // bytes.
  auto fill_bytes = [&rng](void* p, std::size_t n) {
    auto* c = static_cast<unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) c[i] = static_cast<unsigned char>(rng());
  };
  // The byte count is element size times element count, so one lambda serves blocks of any element
  // type.
  auto fill = [&](auto& block) { fill_bytes(block.data(), sizeof(*block.data()) * block.size()); };
  fill(s.MDIR);
  fill(s.STATM);
  fill(s.NAMM);
  fill(s.NUMBR);
  // Taken through pointers so that one loop fills them all; GLIN, GRAD and GFLO are filled through
  // what block() returns.
  for (auto* b :
       {&s.TEMP,         &s.CAP,          &s.QALB,         &s.QEAR,  &s.QINT,  &s.QRES,  &s.QSOL,  &s.AREA,
        &s.APS,          &s.EMM,          &s.QAIS,         &s.QEIS,  &s.QSIS,  &s.FXNT,  &s.FYNT,  &s.FZNT,
        &s.GLIN.block(), &s.GRAD.block(), &s.GFLO.block(), &s.GVEW,  &s.UCNR,  &s.ARRR,  &s.GLOR,  &s.FAREA,
        &s.FDIA,         &s.FLEN,         &s.FPRESS,       &s.FENTH, &s.FTEMP, &s.FFRIC, &s.FQSOR, &s.FMSOR,
        &s.FHSOR,        &s.FRSOR,        &s.FXN,          &s.FYN,   &s.FZN,   &s.FCMP,  &s.FLAF,  &s.FWSOR,
        &s.FPHI,         &s.FQUAL,        &s.FVDT,         &s.FVOL,  &s.FMFLO, &s.FGP})
    fill(*b);
  fill(s.STATUS);
  fill(s.STAT2);
  fill(s.LABEL);
  fill(s.GLST);
  fill(s.GRST);
  fill(s.GFST);
  fill(s.GVST);
  fill(s.VSEQ);
  fill(s.NAMU);
  fill(s.UCNI);
  fill(s.UCPT);
  fill(s.UCNC);
  fill(s.NAMA);
  fill(s.ARPT);
  fill(s.AINF);
  fill(s.ARRI);
  fill(s.ARRC);
  fill(s.NAMC);
  fill(s.GLOI);
  fill(s.LOCI);
  fill(s.LOCR);
  fill(s.CSP);
  fill(s.CSEQ);
  fill(s.FNUMB);
  fill(s.FTYPE);
  fill(s.FLABEL);
  fill(s.FLSTT);
  fill(s.FLRG);
  fill(s.FFST);
  fill(s.FNPAIR);
  fill(s.FLST);
  fill(s.FCSP);
  fill(s.FCSEQ);
  // Blocks the dump leaves out.
  fill(s.SPRNR);
  fill(s.NCSP);
  fill(s.NCSEQ);
  fill(s.CLST69);
  fill(s.FGM);
  fill(s.ALIVAL);
  // GLOC is filled by its own size with no element-size factor, matching snapshot_all, which
  // copies it from begin to end as bytes.
  fill_bytes(s.GLOC.data(), s.GLOC.size());
  // The job information gets fixed text rather than random bytes, so the restore test can check
  // the model name by value.
  s.JOBINF.model = "TWOSUB";
  s.JOBINF.date = "05 May 2011";
  s.JOBINF.time = "09:03:07";
}

std::vector<unsigned char> snapshot_all() {
  // Every block as bytes, in a fixed order; blocks outside the dump last.
  ModelStore& s = store();
  std::vector<unsigned char> out;
  auto add = [&out](const auto& block) {
    auto* p = reinterpret_cast<const unsigned char*>(block.data());
    out.insert(out.end(), p, p + sizeof(*block.data()) * block.size());
  };
  // FLAGS first, then a selection of the dumped blocks, then SPRNR, NCSEQ and FGM from outside the
  // dump, then GLOC and the name bytes; the restore test finds where the dumped part ends by
  // taking these last sizes off the total.
  add(s.FLAGS);
  add(s.MDIR);
  add(s.STATM);
  add(s.NAMM);
  add(s.NUMBR);
  add(s.TEMP);
  add(s.FZNT);
  add(s.LABEL);
  add(s.GLIN);
  add(s.GRST);
  add(s.VSEQ);
  add(s.UCNC);
  add(s.AINF);
  add(s.ARRR);
  add(s.NAMC);
  add(s.GLOI);
  add(s.GLOR);
  add(s.LOCI);
  add(s.CSP);
  add(s.CSEQ);
  add(s.FTYPE);
  add(s.FLRG);
  add(s.FVOL);
  add(s.FNPAIR);
  add(s.FLST);
  add(s.FCSP);
  add(s.FCSEQ);
  add(s.SPRNR);
  add(s.NCSEQ);
  add(s.FGM);
  out.insert(out.end(), s.GLOC.begin(), s.GLOC.end());
  // A fixed 24 bytes starting at the model name close the vector; with GLOC they make up the last
  // 726 bytes the restore test compares.
  out.insert(out.end(), s.JOBINF.model.data(), s.JOBINF.model.data() + 24);
  return out;
}

class DumpTest : public test::RuntimeTest {};

TEST_F(DumpTest, RestoreGivesBackEveryDumpedBlockAndLeavesTheOthers) {
  make_store(1);
  ASSERT_EQ(io::open(2, "T.COM", io::Form::Unformatted, "UNKNOWN"), 0);
  int ierr = -1;
  DMPCOM(2, ierr);
  ASSERT_EQ(ierr, 0);
  // Taken right after the dump, so it holds what the file should give back.
  const auto dumped = snapshot_all();

  // 86 records in the file.
  ASSERT_EQ(io::rewind(2), 0);
  std::vector<unsigned char> rec;
  int records = 0;
  while (io::read_bytes(2, rec) == 0) ++records;
  EXPECT_EQ(records, 86);

  // Scramble the dumped blocks (keeping the sizes), restore, compare.
  ModelStore& s = store();
  // NCSEQ is outside the dump: its first element from seed 1 is saved and put back after the
  // reseeding, so the value surviving RSTCOM shows that the restore left NCSEQ alone.
  const auto not_dumped_before = s.NCSEQ.all()[0];
  std::vector<int> flags(s.FLAGS.all().begin(), s.FLAGS.all().end());
  // Reseeding with the same FLAGS keeps every block size but overwrites the contents with another
  // pattern, so bytes equal to the first snapshot afterwards came back from the file.
  make_store(2);
  s.NCSEQ(1) = not_dumped_before;
  RSTCOM(2, ierr);
  EXPECT_EQ(ierr, 0);
  // Only words 1 to 39 are compared, the 39 words the FLAGS record carries.
  for (int i = 1; i <= 39; ++i) EXPECT_EQ(s.FLAGS(i), flags[static_cast<std::size_t>(i - 1)]);
  const auto restored = snapshot_all();
  // Everything up to the blocks outside the dump is back bit for bit.
  const std::size_t dumped_part =
      restored.size() - 702 - 24 -
      (sizeof(double) * s.SPRNR.size() + sizeof(int) * s.NCSEQ.size() + sizeof(double) * s.FGM.size());
  EXPECT_TRUE(std::equal(dumped.begin(), dumped.begin() + static_cast<long>(dumped_part), restored.begin()));
  EXPECT_TRUE(std::equal(dumped.end() - 726, dumped.end(), restored.end() - 726));  // GLOC and JOBINF
  EXPECT_EQ(s.JOBINF.model, "TWOSUB");
  EXPECT_EQ(s.NCSEQ(1), not_dumped_before);
}

// The byte length of each of the 86 records, from the record table: element
// size times count, "at least 1" counts raised to 1.
std::vector<std::size_t> expected_record_lengths(const int (&f)[41]) {
  // w reads FLAGS word i counting from 1, like the store's FLAGS(i).
  auto w = [&f](int i) -> std::size_t { return static_cast<std::size_t>(f[i - 1]); };
  auto min1 = [](std::size_t n) { return n < 1 ? std::size_t{1} : n; };
  // Node, fluid node and link counts raised to 1, so a model with none still gets one element per
  // record, as the second flag set of the next test checks.
  const std::size_t nd = min1(w(flag::kThermalNodes)), fn = min1(w(flag::kFluidNodes)),
                    fc = min1(w(flag::kLinks));
  // Records 1 to 7: record 1 is 24 + 17 + 8 = 49 bytes whatever the model, record 2 is 702 bytes,
  // FLAGS takes 39 four-byte words, and record 4 holds 18 four-byte words for each submodel plus
  // one more set.
  std::vector<std::size_t> len = {24 + 17 + 8,
                                  702,
                                  39 * 4,
                                  18 * (w(flag::kSubmodels) + 1) * 4,
                                  w(flag::kSubmodels),
                                  w(flag::kSubmodels) * 24,
                                  nd * 4};
  // Records 8 to 23: sixteen records of one double per thermal node.
  for (int k = 8; k <= 23; ++k) len.push_back(nd * 8);
  // Counts written as (w + 1) always have at least one element and need no raising, while the CSEQ
  // length is used as it stands, so that record can be empty.
  for (std::size_t n : {nd,
                        nd,
                        nd * 24,
                        min1(w(flag::kGL)) * 8,
                        min1(w(flag::kGL)),
                        min1(w(flag::kGR)) * 8,
                        min1(w(flag::kGR)),
                        min1(w(flag::kGF)) * 8,
                        min1(w(flag::kGF)),
                        min1(w(flag::kGV)) * 8,
                        min1(w(flag::kGV)),
                        min1(2 * w(flag::kGV)) * 4,
                        min1(w(flag::kUserConstantNames)) * 18,
                        min1(w(flag::kUserReals)) * 8,
                        min1(w(flag::kUserInts)) * 4,
                        min1(w(flag::kUserTexts)) * 4,
                        min1(w(flag::kUserTextRecords)) * 133,
                        min1(w(flag::kArrays)) * 18,
                        min1(w(flag::kArrays)) * 4,
                        min1(w(flag::kAinfLength)) * 4,
                        min1(w(flag::kArriLength)) * 4,
                        min1(w(flag::kArrrLength)) * 8,
                        min1(w(flag::kArrcLength)) * 133,
                        min1(w(flag::kControlNames)) * 18,
                        min1(w(flag::kGlobalInts)) * 4,
                        min1(w(flag::kGlobalReals)) * 8,
                        min1(w(flag::kLocalInts) * w(flag::kSubmodels)) * 4,
                        min1(w(flag::kLocalReals) * w(flag::kSubmodels)) * 8,
                        (w(flag::kThermalNodes) + 1) * 4,
                        w(flag::kCseqLength) * 4,
                        fn * 4})
    len.push_back(n);  // 24-54
  // Records 55 to 65: one double per fluid node.
  for (int k = 55; k <= 65; ++k) len.push_back(fn * 8);
  for (std::size_t n : {fn * 24, fn * 8, fn * 8, fn * 8, fn * 24, fn, fn * 8, fn * 8, fn * 4, fn * 4})
    len.push_back(n);  // 66-75
  for (int k = 76; k <= 80; ++k) len.push_back(fn * 8);
  // The link-pair record holds two integers per link, raised to at least one element.
  for (std::size_t n : {min1(2 * w(flag::kLinks)) * 4, fc * 8, fc * 8, fc, (w(flag::kFluidNodes) + 1) * 4,
                        (w(flag::kFcseqLength) + 1) * 4})
    len.push_back(n);  // 81-86
  return len;
}

TEST_F(DumpTest, EveryRecordHoldsItsCountOfElements) {
  // With fluid nodes, links and GV conductors; and a model with none of them,
  // whose fluid records still hold one element each.
  const int with_fluids[41] = {7, 4, 2,  5, 1, 3,   2,   2, 2, 0, 2, 0, 49, 25, 16, 7, 92, 22, 2, 58, 3,
                               1, 0, 80, 2, 2, 133, 500, 1, 0, 0, 3, 2, 0,  30, 1,  0, 0,  10, 1, 0};
  const int without[41] = {3, 2, 0,  0, 0, 0,   0,   0, 0, 0, 0, 0, 49, 25, 16, 0, 92, 0,  0, 0, 0,
                           0, 0, 40, 2, 1, 133, 500, 1, 0, 0, 0, 0, 0,  0,  1,  0, 0,  10, 0, 0};
  for (const auto* flags : {&with_fluids, &without}) {
    ModelStore& s = store();
    // Each pass resets FLAGS and allocates anew, dumps to L.COM on unit 2 and reads back every
    // record's size; the unit is closed at the end of the pass so that the next pass can open it
    // again.
    for (int i = 1; i <= 41; ++i) s.FLAGS(i) = (*flags)[i - 1];
    s.allocate();
    ASSERT_EQ(io::open(2, "L.COM", io::Form::Unformatted, "UNKNOWN"), 0);
    int ierr = -1;
    DMPCOM(2, ierr);
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(io::rewind(2), 0);
    std::vector<std::size_t> got;
    std::vector<unsigned char> rec;
    while (io::read_bytes(2, rec) == 0) got.push_back(rec.size());
    const auto expected = expected_record_lengths(*flags);
    ASSERT_EQ(expected.size(), 86u);
    ASSERT_EQ(got.size(), expected.size());
    // Compared one by one and numbered from 1 in the message, so a failure names the record as the
    // table counts it.
    for (std::size_t r = 0; r < got.size(); ++r) EXPECT_EQ(got[r], expected[r]) << "record " << r + 1;
    ASSERT_EQ(io::close(2, false), 0);
  }
}

TEST_F(DumpTest, TruncatedFileFailsAndKeepsTheRecordsBeforeTheCut) {
  make_store(3);
  ASSERT_EQ(io::open(2, "T.COM", io::Form::Unformatted, "UNKNOWN"), 0);
  int ierr = -1;
  DMPCOM(2, ierr);
  ASSERT_EQ(ierr, 0);
  // TEMP(1) and GRAD(1) as dumped from seed 3: TEMP lies in a record before the cut, GRAD in the
  // cut one.
  const double temp1 = store().TEMP(1);
  const double grad1 = store().GRAD(1);
  ASSERT_EQ(io::close(2, true), 0);
  // Cut the file inside the GRAD record (record 29): find its offset.
  {
    std::vector<unsigned char> bytes;
    ASSERT_EQ(io::open(2, "T.COM", io::Form::Unformatted, "OLD"), 0);
    std::vector<unsigned char> rec;
    std::size_t offset = 0;
    for (int r = 1; r <= 28; ++r) {
      ASSERT_EQ(io::read_bytes(2, rec), 0);
      // Each record takes its contents plus 8 bytes in the file, so after 28 records the offset is
      // where record 29 begins.
      offset += rec.size() + 8;
    }
    ASSERT_EQ(io::close(2, true), 0);
    // Keeping 10 bytes past that start leaves record 29 begun but unfinished.
    std::filesystem::resize_file("T.COM", offset + 10);
  }
  // Seed 4 refills the store, so TEMP(1) equals temp1 only if RSTCOM read it back, and GRAD(1)
  // keeps seed 4's value because its record could not be read.
  make_store(4);
  ASSERT_EQ(io::open(2, "T.COM", io::Form::Unformatted, "OLD"), 0);
  RSTCOM(2, ierr);
  // A positive ierr reports the failed read.
  EXPECT_GT(ierr, 0);
  EXPECT_EQ(store().TEMP(1), temp1);  // before the cut
  EXPECT_NE(store().GRAD(1), grad1);  // after it
}

}  // namespace
}  // namespace tnet
