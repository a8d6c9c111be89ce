// PARMOD as loaded is what its header comment says: the tests of the
// parameter cases name its nodes, conductors, constants and arrays by the
// numbers given there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "store/control_constants.hpp"
#include "support/param_fixture.hpp"

namespace tnet {
namespace {

using test::ParamModelTest;
namespace pm = test::parmod;

TEST_F(ParamModelTest, NodesAreNumberedAsDocumented) {
  ModelStore& s = store();
  // ASSERT rather than EXPECT on the counts: if the loaded model has other numbers of nodes or
  // submodels, the test stops here, before any per-node check runs against it.
  ASSERT_EQ(s.FLAGS(flag::kThermalNodes), pm::kThermal);
  ASSERT_EQ(s.FLAGS(flag::kFluidNodes), pm::kFluid);
  ASSERT_EQ(s.FLAGS(flag::kSubmodels), 4);
  EXPECT_EQ(listing_.text(), "");  // loaded without a message
  EXPECT_EQ(s.NAMM(2), "SUB");
  EXPECT_EQ(s.NAMM(3), "A");
  EXPECT_EQ(s.NAMM(4), "EMPTY");
  EXPECT_EQ(s.MDIR(mdir::kLevel, 3), 2);
  EXPECT_EQ(s.MDIR(mdir::kLevel, 4), 1);
  EXPECT_EQ(s.MDIR(mdir::kSubtree, 1), 4);
  EXPECT_EQ(s.MDIR(mdir::kSubtree, 2), 2);
  // For every row from kThermalNodes to kRows, equal values in columns 4 and 5 are what the test
  // takes to mean that EMPTY holds no items of that row.
  for (int row = mdir::kThermalNodes; row <= mdir::kRows; ++row)
    EXPECT_EQ(s.MDIR(row, 4), s.MDIR(row, 5)) << "EMPTY holds items of MDIR row " << row;

  // Each vector holds one entry per internal thermal node, from 1 to pm::kThermal. User number 1
  // appears at internal nodes 1 and 7, so a user number alone does not pick out a node.
  const std::vector<int> numbers = {1, 2, 3, 4, 5, 6, 1, 11, 12};
  const std::string letters = "DDDDBCDDD";
  for (int i = 1; i <= pm::kThermal; ++i) {
    EXPECT_EQ(s.NUMBR(i), numbers[static_cast<std::size_t>(i - 1)]) << i;
    EXPECT_EQ(s.STATUS(i), letters[static_cast<std::size_t>(i - 1)]) << i;
  }
  EXPECT_EQ(s.LABEL(3), "radiator panels");
  EXPECT_TRUE(SLUNDF(s.QINT(2)));
  EXPECT_TRUE(SLUNDF(s.QINT(4)));
  EXPECT_TRUE(SLUNDF(s.FXNT(3)));
  EXPECT_EQ(s.MDIR(mdir::kThermalNodes, 2), 6);
  EXPECT_EQ(s.MDIR(mdir::kThermalNodes, 3), 9);

  // Fluid nodes have their own internal indexes 1 to pm::kFluid. Their user numbers (7, 8, 9, 31,
  // 32) sit beside the thermal ones, and each has a status letter.
  const std::vector<int> fnumbers = {7, 8, 9, 31, 32};
  const std::string fletters = "FJUFF";
  for (int k = 1; k <= pm::kFluid; ++k) {
    EXPECT_EQ(s.FNUMB(k), fnumbers[static_cast<std::size_t>(k - 1)]) << k;
    EXPECT_EQ(s.FLSTT(k), fletters[static_cast<std::size_t>(k - 1)]) << k;
  }
  EXPECT_EQ(s.MDIR(mdir::kFluidNodes, 3), 3);
  EXPECT_EQ(s.FLABEL(1), "loop inlet");
  EXPECT_EQ(s.FLRG(1), "ABC");
  EXPECT_TRUE(SLUNDF(s.FXN(2)));
}

TEST_F(ParamModelTest, ConductorsAreIndexedAsDocumented) {
  ModelStore& s = store();
  const std::vector<double> gl = {0.5, 0.25, 1.0, 2.0, 0.6, 1.1, 1.5};
  // Only the first three GR values are nonzero; entries 4 to 6 hold 0.
  const std::vector<double> gr = {0.01, 0.02, 0.03, 0, 0, 0};
  const std::vector<double> gf = {0.1, 0.2, 0.3, 0.4, 0.7, 0.9, 0.8};
  const std::vector<double> gv = {0.11, 0.12, 0.13, 0.14};
  ASSERT_EQ(s.FLAGS(flag::kGL), 7);
  ASSERT_EQ(s.FLAGS(flag::kGR), 6);
  ASSERT_EQ(s.FLAGS(flag::kGF), 7);
  ASSERT_EQ(s.FLAGS(flag::kGV), 4);
  ASSERT_EQ(s.FLAGS(flag::kLinks), 4);
  // Each store accessor is indexed from 1, so entry k is compared with vector element k - 1.
  for (int k = 1; k <= 7; ++k) EXPECT_DOUBLE_EQ(s.GLIN(k), gl[static_cast<std::size_t>(k - 1)]) << k;
  for (int k = 1; k <= 6; ++k) EXPECT_DOUBLE_EQ(s.GRAD(k), gr[static_cast<std::size_t>(k - 1)]) << k;
  for (int k = 1; k <= 7; ++k) EXPECT_DOUBLE_EQ(s.GFLO(k), gf[static_cast<std::size_t>(k - 1)]) << k;
  for (int k = 1; k <= 4; ++k) EXPECT_DOUBLE_EQ(s.GVEW(k), gv[static_cast<std::size_t>(k - 1)]) << k;
  EXPECT_EQ(s.GLST(6), 'I');
  EXPECT_EQ(s.MDIR(mdir::kGL, 2), 5);
  EXPECT_EQ(s.MDIR(mdir::kGR, 2), 3);
  EXPECT_EQ(s.MDIR(mdir::kGF, 2), 5);
  EXPECT_EQ(s.MDIR(mdir::kGV, 2), 0);
  EXPECT_EQ(s.MDIR(mdir::kLinks, 2), 3);
  EXPECT_EQ(s.MDIR(mdir::kLinks, 3), 3);

  // GV node pairs in internal numbers, ascending.
  const std::vector<int> vseq = {7, 8, 7, 9, 8, 9, 8, 9};
  // The four GV conductors give eight entries, two nodes each: (7,8), (7,9), (8,9), (8,9).
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(s.VSEQ(k), vseq[static_cast<std::size_t>(k - 1)]) << k;

  // Links: fluid numbers of their ends, flows and GP.
  const std::vector<std::pair<int, int>> pairs = {{1, 2}, {2, 3}, {3, 4}, {4, 5}};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(s.FNPAIR(1, k), pairs[static_cast<std::size_t>(k - 1)].first) << k;
    EXPECT_EQ(s.FNPAIR(2, k), pairs[static_cast<std::size_t>(k - 1)].second) << k;
    // The flow and GP of each link grow with its index: link 3 has flow 0.03 and GP 30.
    EXPECT_DOUBLE_EQ(s.FMFLO(k), 0.01 * k) << k;
    EXPECT_DOUBLE_EQ(s.FGP(k), 10.0 * k) << k;
  }

  // GF 3 (PARMOD 4 -> 3) is negative in the list of its first node; GF 5
  // (PARMOD 4 -> SUB 1) positive in the list of SUB 1.
  bool found_first = false, found_second = false;
  // The test reads upstream() being true as the negative sign of GF 3 in node 4's list. The flag
  // is set from the entry that carries conductor 3.
  for (const ConductorEntry e : conductors(s, 4, Section::GF))
    if (e.conductor() == 3) found_first = e.upstream() && e.neighbour == 3;
  for (const ConductorEntry e : conductors(s, pm::kSub1, Section::GF))
    if (e.conductor() == 5) found_second = !e.upstream() && e.neighbour == 4;
  EXPECT_TRUE(found_first);
  EXPECT_TRUE(found_second);
}

TEST_F(ParamModelTest, ConstantsAliasesAndArraysAreAsDocumented) {
  ModelStore& s = store();
  // PARMOD's names: reals, integers, characters, each ascending.
  const std::vector<std::string> names = {"K",      "TIMEND", "UNDEFR",  "N",      "UNDEFI",
                                          "COLOUR", "HOTSET", "LONGSET", "PANELS", "RADIATOR"};
  // NAMU is indexed from 1, hence k + 1.
  for (std::size_t k = 0; k < names.size(); ++k) EXPECT_EQ(s.NAMU(static_cast<long long>(k) + 1), names[k]);
  EXPECT_EQ(s.MDIR(mdir::kRealNames, 2), 10);
  // Entries 11 and 12 follow PARMOD's ten names, in line with MDIR column 2 of kRealNames being
  // 10.
  EXPECT_EQ(s.NAMU(11), "K");
  EXPECT_EQ(s.NAMU(12), "SUBSET");
  EXPECT_DOUBLE_EQ(s.UCNR(2), 100.0);
  EXPECT_TRUE(SLUNDF(s.UCNR(3)));
  EXPECT_DOUBLE_EQ(s.UCNR(4), 2.5);
  EXPECT_EQ(s.UCNI(2), kUndefinedInt);

  // Packed texts: each closed by a NUL; SUB's start on a record of their own.
  auto text_at = [&](Block<Rec133>& b, int pos, int len) {
    std::string out;
    // Position p, counted from 1, maps to record (p - 1) / 133 + 1 and column (p - 1) % 133. For
    // example, p = 134 gives record 2, column 0.
    for (int p = pos; p < pos + len; ++p)
      out.push_back(b((p - 1) / 133 + 1)[static_cast<std::size_t>((p - 1) % 133)]);
    return out;
  };
  EXPECT_EQ(s.UCPT(2), 7);
  // The expected text is long_set() followed by its NUL, so it covers exactly the characters read.
  EXPECT_EQ(text_at(s.UCNC, s.UCPT(3), 301), pm::long_set() + '\0');
  EXPECT_EQ(s.MDIR(mdir::kUserTextRecords, 2), 3);
  // PARMOD's texts fill 3 records, and SUB's start after them. SUB's pointer UCPT(6) is therefore
  // taken from position 133 * 3 = 399 onward.
  EXPECT_EQ(text_at(s.UCNC, 133 * 3 + s.UCPT(6), 7), std::string("#11-12") + '\0');

  EXPECT_EQ(s.ALINAM(1), "GHOST");
  EXPECT_EQ(s.ALIVAL(1), 99);
  EXPECT_EQ(s.ALINAM(4), "RADIATOR");
  EXPECT_EQ(s.ALINAM(5), "EDGE");

  const std::vector<std::string> arrays = {"IVEC", "VEC", "MAT", "NAMES", "CPTAB", "SVEC"};
  for (std::size_t k = 0; k < arrays.size(); ++k) EXPECT_EQ(s.NAMA(static_cast<long long>(k) + 1), arrays[k]);
  // The AINF entry two past NAMES' ARPT gives where its characters begin in ARRC. Read from 65
  // characters past that start, the store holds 70 'c' characters and their NUL.
  const int names_start = s.AINF(s.ARPT(4) + 2);
  EXPECT_EQ(text_at(s.ARRC, names_start + 65, 71), std::string(70, 'c') + '\0');

  // A user constant named TIMEND exists, but the control constant keeps its own value of 3600.
  EXPECT_EQ(cc::TIMEND(), 3600.0);
  EXPECT_EQ(s.LOCI(1, 2), 3);
  EXPECT_EQ(s.LOCI(1, 3), kUndefinedInt);
  EXPECT_TRUE(SLUNDF(s.SPRNR(2)));
  EXPECT_DOUBLE_EQ(s.SPRNR(pm::kThermal + 3), 103.0);
  EXPECT_EQ(s.SPRNOD(3), "ICOUNT");
}

}  // namespace
}  // namespace tnet
