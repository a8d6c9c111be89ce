// Round trips through the writer and the loader: what a model describes is
// what the store holds after SCOMLD.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "support/loader_fixture.hpp"

namespace tnet {
namespace {

using mdb::CondKind;
using test::Flags;
using test::LoaderTest;

// The text at 1-based character position q of ARRC or UCNC records, up to
// its closing NUL.
std::string text_at(const Block<Rec133>& recs, long long q) {
  std::string out;
  for (long long p = q;; ++p) {
    const long long r = (p - 1) / 133 + 1;
    if (r > recs.size()) break;
    const char c = recs(r)[static_cast<std::size_t>((p - 1) % 133)];
    if (c == '\0') break;
    out.push_back(c);
  }
  return out;
}

// A submodel with something in every list family.
void fill_plate(mdb::Model& m) {
  mdb::Submodel& s = m.main();
  s.node(10, {.T = 20,
              .C = 5,
              .QA = 1,
              .QE = 2,
              .QI = 3,
              .QS = 4,
              .QR = 5,
              .A = 0.5,
              .ALP = 0.3,
              .EPS = 0.8,
              .QAI = 0.1,
              .QEI = 0.2,
              .QSI = 0.3,
              .FX = 1,
              .FY = 2,
              .FZ = 3,
              .label = "centre"});
  s.node(20, {.T = -270, .label = "space", .type = 'B'});
  s.node(30, {.T = 5, .label = "edge"});
  s.gl(10, 20, 0.5);
  s.gl(30, 20, 1.5).status = 'I';
  s.gr(10, 30, 1e-3);
  s.gf(30, 10, 3.0);
  s.gv(10, 20, 0.25);
  s.real_const("K", 1.5);
  s.real_const("ALPHA", 2.5);
  s.int_const("N", 7);
  s.char_const("TITLE", "hello");
  s.real_array("QSUN", {2, 3}, {0, 0, 45, 10, 90, 0});
  s.int_array("IDX", {3}, {4, 5, 6});
  s.char_array("TXT", {2}, {"ab", "cd"});
  s.event_array("EV", 5, {10.0});
  s.table1("CP", {200, 300}, {900, 1000}, {"T", "CP"});
  s.alias("HOT", 10);
  s.alias("COLD", 30);
  s.fnode(5, {.A = 0.01,
              .FD = 0.1,
              .FL = 2,
              .P = 1e5,
              .T = 300,
              .VQ = 0.5,
              .VOL = 3,
              .fluid = "WATER",
              .label = "inlet",
              .status = 'F',
              .FRG = "STRA",
              .FST = "P&T"});
  s.fnode(9, {.T = 310, .fluid = "WATER", .label = "outlet", .status = 'J'});
  mdb::Link& l = s.link(5, 9, 0.3);
  l.gp = 4.5;
  l.status = 'I';
  s.cc("NODES", 3);
  m.cc("TIMEND", 5400);
  m.cc("LENGTH", 55);
  m.cc("NLOOP", 2.9);
}

TEST_F(LoaderTest, OneSubmodelLandsInEveryBlock) {
  mdb::Model m("PLATE");
  fill_plate(m);
  ASSERT_TRUE(m.problems().empty());
  ASSERT_EQ(load(m), 0);
  EXPECT_EQ(listing_.text(), "");
  const ModelStore& s = store();
  const mdb::Submodel& sub = m.main();

  // MDIR: column 1 holds the main model's start (0) and its tree data,
  // column 2 the totals.
  EXPECT_EQ(s.MDIR(mdir::kLevel, 1), 0);
  EXPECT_EQ(s.MDIR(mdir::kSubtree, 1), 1);
  // (rows 12 and 13 of a submodel's own column hold where its integer and
  // character constant names start: below)
  for (int row = 3; row <= 18; ++row)
    if (row != 12 && row != 13) {
      EXPECT_EQ(s.MDIR(row, 1), 0) << row;
    }
  const int totals[19] = {0, 0, 0, 3, 2, 1, 4, 1, 2, 1, 1, 4, 4, 4, 5, 1, 2, 1, 2};
  for (int row = 3; row <= 18; ++row) EXPECT_EQ(s.MDIR(row, 2), totals[row]) << row;
  EXPECT_EQ(s.NAMM(1), "PLATE");
  EXPECT_EQ(s.STATM(1), 'A');
  EXPECT_EQ(s.JOBINF.model, "PLATE");

  // Thermal nodes in ascending user number.
  int k = 0;
  for (const auto& [number, nd] : sub.nodes()) {
    ++k;
    EXPECT_EQ(s.NUMBR(k), number);
    const double expect[16] = {nd.T,   nd.C,   nd.QA,  nd.QE,  nd.QI,  nd.QS, nd.QR, nd.A,
                               nd.ALP, nd.EPS, nd.QAI, nd.QEI, nd.QSI, nd.FX, nd.FY, nd.FZ};
    const double got[16] = {s.TEMP(k), s.CAP(k),  s.QALB(k), s.QEAR(k), s.QINT(k), s.QSOL(k),
                            s.QRES(k), s.AREA(k), s.APS(k),  s.EMM(k),  s.QAIS(k), s.QEIS(k),
                            s.QSIS(k), s.FXNT(k), s.FYNT(k), s.FZNT(k)};
    for (int q = 0; q < 16; ++q) EXPECT_EQ(got[q], expect[q]) << "node " << number << " value " << q;
    EXPECT_EQ(s.LABEL(k), nd.label);
    EXPECT_EQ(s.STATUS(k), nd.type);
    EXPECT_EQ(s.STAT2(k), nd.type);
  }

  // Conductors at the places the writer gives them.
  const int gl1 = sub.conductor_index(CondKind::GL, 10, 20), gl2 = sub.conductor_index(CondKind::GL, 30, 20);
  EXPECT_EQ(s.GLIN(gl1), 0.5);
  EXPECT_EQ(s.GLST(gl1), 'A');
  EXPECT_EQ(s.GLIN(gl2), 1.5);
  EXPECT_EQ(s.GLST(gl2), 'I');
  EXPECT_EQ(s.GRAD(sub.conductor_index(CondKind::GR, 10, 30)), 1e-3);
  for (int g = 2; g <= 4; ++g) EXPECT_EQ(s.GRAD(g), 0.0);  // the GV pairs' GR entries
  EXPECT_EQ(s.GFLO(1), 3.0);
  EXPECT_EQ(s.GVEW(1), 0.25);
  EXPECT_EQ(s.GVST(1), 'A');
  const mdb::File f = m.file();
  for (int l = 69; l <= 71; ++l) {
    const Block<int>& b = l == 69 ? s.CLST69 : l == 70 ? s.CLST70 : s.CLST71;
    const auto& want = f.sections[0].find(l)->ints;
    for (std::size_t q = 0; q < want.size(); ++q) EXPECT_EQ(b(static_cast<long long>(q) + 1), want[q]) << l;
  }

  // User constants: names real, integer, character.
  const char* names[4] = {"ALPHA", "K", "N", "TITLE"};
  for (int q = 1; q <= 4; ++q) EXPECT_EQ(s.NAMU(q), names[q - 1]);
  EXPECT_EQ(s.MDIR(mdir::kRealNames, 1), 0);
  EXPECT_EQ(s.MDIR(mdir::kIntNames, 1), 2);
  EXPECT_EQ(s.MDIR(mdir::kTextNames, 1), 3);
  EXPECT_EQ(s.UCNR(1), 2.5);
  EXPECT_EQ(s.UCNR(2), 1.5);
  EXPECT_EQ(s.UCNI(1), 7);
  EXPECT_EQ(text_at(s.UCNC, s.UCPT(1)), "hello");

  // Arrays, reached through their descriptors as model code does.
  auto desc = [&](const char* name) { return s.ARPT(m.array_number(sub, name)); };
  EXPECT_EQ(s.NAMA(m.array_number(sub, "QSUN")), "QSUN");
  {
    const int p = desc("QSUN");
    EXPECT_EQ(s.AINF(p), 2);
    const std::vector<double> v = {0, 0, 45, 10, 90, 0};
    for (int e = 0; e < 6; ++e) EXPECT_EQ(s.ARRR(s.AINF(p + 2) + e), v[static_cast<std::size_t>(e)]);
  }
  {
    const int p = desc("IDX");
    EXPECT_EQ(s.AINF(p), 1);
    for (int e = 0; e < 3; ++e) EXPECT_EQ(s.ARRI(s.AINF(p + 2) + e), 4 + e);
  }
  {
    const int p = desc("TXT");
    EXPECT_EQ(s.AINF(p), 3);
    EXPECT_EQ(text_at(s.ARRC, s.AINF(p + 2)), "ab");
  }
  EXPECT_EQ(s.ARRR(s.AINF(desc("EV") + 2)), 10.0);
  {
    const int p = desc("CP");
    EXPECT_EQ(s.AINF(p), 4);
    EXPECT_EQ(s.ARRI(s.AINF(p + 2)), 1);      // one dimension
    EXPECT_EQ(s.ARRR(s.AINF(p + 4)), 200.0);  // x values first
    EXPECT_EQ(s.ARRR(s.AINF(p + 4) + 3), 1000.0);
    ASSERT_EQ(s.AINF(p + 5), 2);
    EXPECT_EQ(text_at(s.ARRC, s.AINF(p + 6)), "T");
    EXPECT_EQ(text_at(s.ARRC, s.AINF(p + 7)), "CP");
  }

  // Aliases, names ascending.
  EXPECT_EQ(s.ALINAM(1), "COLD");
  EXPECT_EQ(s.ALIVAL(1), 30);
  EXPECT_EQ(s.ALINAM(2), "HOT");
  EXPECT_EQ(s.ALIVAL(2), 10);

  // Control constants: values of the file, integers truncated, the rest
  // undefined; the print state takes LENGTH.
  EXPECT_EQ(cc::TIMEND(), 5400.0);
  EXPECT_EQ(cc::LENGTH(), 55);
  EXPECT_EQ(s.PRTINF(1), 55);
  EXPECT_EQ(cc::NLOOP(), 2);
  EXPECT_EQ(cc::NRLXCC(), kUndefinedInt);
  EXPECT_TRUE(SLUNDF(cc::TIMEO()));
  EXPECT_EQ(cc::NODES(1), 3);
  EXPECT_EQ(s.NAMC(1), "NODES");
  EXPECT_EQ(s.NAMC(92), "QTRSOL");

  // Character control constants that the file does not carry.
  EXPECT_EQ(cc::OPBLOK(), "");
  EXPECT_EQ(cc::FORMAT(), "*");
  EXPECT_EQ(cc::LINTYP(), "SOLID");
  EXPECT_EQ(cc::PARNAM(), "ORIGINAL");
  EXPECT_EQ(cc::TFORMF(), "*");
  EXPECT_EQ(cc::MFFB(), "HEM");
  EXPECT_EQ(cc::TIMELA(), "NO");
  EXPECT_EQ(cc::OUTIME(), "ALL");
  EXPECT_EQ(cc::QTRSOL(), "NO");

  // Fluid nodes and their link.
  EXPECT_EQ(s.FNUMB(1), 5);
  EXPECT_EQ(s.FNUMB(2), 9);
  EXPECT_EQ(s.FAREA(1), 0.01);
  EXPECT_EQ(s.FDIA(1), 0.1);
  EXPECT_EQ(s.FLEN(1), 2.0);
  EXPECT_EQ(s.FPRESS(1), 1e5);
  EXPECT_EQ(s.FTEMP(1), 300.0);
  EXPECT_EQ(s.FTEMP(2), 310.0);
  EXPECT_EQ(s.FQUAL(1), 0.5);
  EXPECT_EQ(s.FVOL(1), 3.0);
  EXPECT_EQ(s.FTYPE(1), "WATER");
  EXPECT_EQ(s.FLABEL(2), "outlet");
  EXPECT_EQ(s.FLSTT(1), 'F');
  EXPECT_EQ(s.FLSTT(2), 'J');
  EXPECT_EQ(s.FLRG(1), "STRA");
  EXPECT_EQ(s.FFST(1), "P&T");
  EXPECT_EQ(s.FMFLO(1), 0.3);
  EXPECT_EQ(s.FGP(1), 4.5);
  EXPECT_EQ(s.FLST(1), 'I');
  EXPECT_EQ(s.CMODND(1), 1);
  EXPECT_EQ(s.CMODND(2), 1);
  EXPECT_EQ(s.FVCF(1), 'A');
  EXPECT_EQ(s.CMTYPE(1), 1);
  EXPECT_EQ(s.FLAGS(flag::kMergedTableLength), 2);
}

TEST_F(LoaderTest, NodeNumbersOfPairsBecomeInternalNumbers) {
  mdb::Model m("PLATE");
  fill_plate(m);
  ASSERT_EQ(load(m), 0);
  const ModelStore& s = store();
  EXPECT_EQ(s.VSEQ(1), 1);  // nodes 10 and 20
  EXPECT_EQ(s.VSEQ(2), 2);
  EXPECT_EQ(s.FNPAIR(1, 1), 1);  // fluid nodes 5 and 9
  EXPECT_EQ(s.FNPAIR(2, 1), 2);
}

// Three submodels, depth-first: ORBIT, its child PANEL, PANEL's child HINGE.
struct Tree {
  mdb::Model m{"ORBIT"};
  mdb::Submodel& top = m.main();
  mdb::Submodel& panel = top.add_submodel("PANEL");
  mdb::Submodel& hinge = panel.add_submodel("HINGE");
};

TEST_F(LoaderTest, ThreeSubmodelsFollowOneAnother) {
  Tree t;
  t.top.node(1, {.T = 1});
  t.top.node(2, {.T = 2});
  t.top.gl(1, 2, 10);
  for (int k = 0; k < 10; ++k) t.top.real_const("R" + std::to_string(k), k);
  t.top.real_array("A1", {2}, {1, 2});
  t.top.table1("TB", {0, 1}, {5, 6});
  t.top.trailing(1, 30);  // 2 x 2 + 1 records after the marker
  t.top.trailing(43, 1);
  t.top.cc("NODES", 2);
  t.panel.node(7, {.T = 7, .label = "seven"});
  t.panel.real_array("A2", {3}, {7, 8, 9});
  t.panel.char_array("C2", {1}, {"xyz"});
  t.panel.trailing(2, 26);
  t.panel.cc("NODES", 1);
  t.hinge.node(3, {.T = 3});
  t.hinge.node(4, {.T = 4});
  t.hinge.int_const("I1", 11);
  t.hinge.int_const("I2", 12);
  t.hinge.real_const("X", 1);
  t.hinge.real_const("Y", 2);
  t.hinge.real_const("Z", 3);
  t.hinge.char_const("S", "text");
  t.hinge.table1("TH", {1, 2, 3}, {4, 5, 6});
  t.hinge.fnode(1, {.T = 40});
  t.hinge.fnode(2, {.T = 50});
  t.hinge.cc("NODES", 2);
  ASSERT_EQ(load(t.m), 0) << listing_.text();
  const ModelStore& s = store();

  EXPECT_EQ(s.NAMM(1), "ORBIT");
  EXPECT_EQ(s.NAMM(2), "PANEL");
  EXPECT_EQ(s.NAMM(3), "HINGE");
  const int tree[3][2] = {{0, 3}, {1, 2}, {2, 1}};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(s.MDIR(mdir::kLevel, i), tree[i - 1][0]);
    EXPECT_EQ(s.MDIR(mdir::kSubtree, i), tree[i - 1][1]);
    EXPECT_EQ(s.STATM(i), 'A');
  }
  // Thermal nodes: 2, 1, 2.
  const int row3[5] = {0, 0, 2, 3, 5};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(s.MDIR(mdir::kThermalNodes, i), row3[i]);
  const int numbers[5] = {1, 2, 7, 3, 4};
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(s.NUMBR(k), numbers[k - 1]);
    EXPECT_EQ(s.TEMP(k), numbers[k - 1]);
  }
  EXPECT_EQ(s.LABEL(3), "seven");
  EXPECT_EQ(cc::NODES(1), 2);
  EXPECT_EQ(cc::NODES(2), 1);
  EXPECT_EQ(cc::NODES(3), 2);

  // Names of constants: the third submodel's after the first one's ten,
  // real first, then integer, then character.
  EXPECT_EQ(s.MDIR(mdir::kRealNames, 3), 10);
  EXPECT_EQ(s.MDIR(mdir::kIntNames, 3), 13);
  EXPECT_EQ(s.MDIR(mdir::kTextNames, 3), 15);
  for (int row = 11; row <= 13; ++row) EXPECT_EQ(s.MDIR(row, 4), 16);
  const char* names[16] = {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7",
                           "R8", "R9", "X",  "Y",  "Z",  "I1", "I2", "S"};
  for (int q = 1; q <= 16; ++q) EXPECT_EQ(s.NAMU(q), names[q - 1]) << q;
  EXPECT_EQ(s.UCNR(s.MDIR(mdir::kUserReals, 3) + 3), 3.0);
  EXPECT_EQ(s.UCNI(s.MDIR(mdir::kUserInts, 3) + 2), 12);
  EXPECT_EQ(text_at(s.UCNC,
                    s.MDIR(mdir::kUserTextRecords, 3) * 133 + s.UCPT(s.MDIR(mdir::kUserTextOffsets, 3) + 1)),
            "text");

  // Arrays of later submodels: descriptors relocated into the whole blocks.
  auto desc = [&](const mdb::Submodel& sub, const char* name) {
    const int n = t.m.array_number(sub, name);
    EXPECT_EQ(s.NAMA(n), name);
    return s.ARPT(n);
  };
  EXPECT_EQ(s.ARRR(s.AINF(desc(t.top, "A1") + 2) + 1), 2.0);
  EXPECT_EQ(s.ARRR(s.AINF(desc(t.panel, "A2") + 2)), 7.0);
  EXPECT_EQ(s.ARRR(s.AINF(desc(t.panel, "A2") + 2) + 2), 9.0);
  EXPECT_EQ(text_at(s.ARRC, s.AINF(desc(t.panel, "C2") + 2)), "xyz");
  {
    const int p = desc(t.hinge, "TH");
    EXPECT_EQ(s.AINF(p), 4);
    EXPECT_EQ(s.ARRI(s.AINF(p + 2)), 1);
    EXPECT_EQ(s.ARRR(s.AINF(p + 4)), 1.0);
    EXPECT_EQ(s.ARRR(s.AINF(p + 4) + 5), 6.0);
    EXPECT_EQ(text_at(s.ARRC, s.AINF(p + 6)), " ");  // no text given
  }
  EXPECT_EQ(s.MDIR(mdir::kArrays, 2), 2);
  EXPECT_EQ(s.MDIR(mdir::kArrays, 3), 4);
  EXPECT_EQ(s.MDIR(mdir::kArrays, 4), 5);

  // Fluid nodes only in the last submodel.
  EXPECT_EQ(s.MDIR(mdir::kFluidNodes, 3), 0);
  EXPECT_EQ(s.MDIR(mdir::kFluidNodes, 4), 2);
  EXPECT_EQ(s.CMODND(1), 3);
  EXPECT_EQ(s.CMODND(2), 3);
  EXPECT_EQ(s.FTEMP(2), 50.0);
}

TEST_F(LoaderTest, TwoSubmodelsAndAMultiBlockList) {
  mdb::Model m("DUO");
  mdb::Submodel& top = m.main();
  mdb::Submodel& sub = top.add_submodel("SIDE");
  for (int n = 1; n <= 7; ++n) top.node(n, {.T = 10.0 * n});
  sub.node(100, {.T = -1});
  sub.node(101);
  sub.gl(100, 101, 0.0);
  sub.alias("ONLY", 100);
  mdb::File f = m.file();
  f.sections[0].find(1)->blocks = {3, 4};  // node numbers in two blocks
  ASSERT_EQ(load_bytes(mdb::encode(f).bytes(), m.flags(), "DUO"), 0) << listing_.text();
  const ModelStore& s = store();
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(s.NUMBR(n), n);
  EXPECT_EQ(s.NUMBR(8), 100);
  EXPECT_EQ(s.NUMBR(9), 101);
  EXPECT_EQ(s.MDIR(mdir::kThermalNodes, 2), 7);
  EXPECT_EQ(s.MDIR(mdir::kThermalNodes, 3), 9);
  EXPECT_EQ(s.MDIR(mdir::kGL, 2), 0);
  EXPECT_EQ(s.MDIR(mdir::kGL, 3), 1);
  EXPECT_EQ(s.MDIR(mdir::kAliases, 2), 0);
  EXPECT_EQ(s.ALINAM(1), "ONLY");
  EXPECT_EQ(s.MDIR(mdir::kAliases, 3), 1);
}

TEST_F(LoaderTest, FileNameLongerThanTheProgramsIsCarriedByTheRun) {
  mdb::Model m("CUBEMODL");
  m.header_name = "CUBEMODL_SECOND_EDITION";
  m.main().node(1);
  ASSERT_EQ(load(m), 0);
  EXPECT_EQ(store().JOBINF.model, "CUBEMODL_SECOND_EDITION");
}

TEST_F(LoaderTest, ControlConstantsAreTruncatedTowardZero) {
  mdb::Model m("CC");
  m.main().node(1);
  m.cc("NODES", 2.9);
  m.cc("NODESM", -2.9);
  m.cc("LOOPCT", 2147483647.0);
  m.cc("WIDTH", 1e12);
  m.cc("DTMAX", -0.5);
  ASSERT_EQ(load(m), 0);
  EXPECT_EQ(cc::NODES(1), 2);
  EXPECT_EQ(cc::NODESM(1), -2);
  EXPECT_EQ(cc::LOOPCT(), 2147483647);
  EXPECT_EQ(cc::WIDTH(), 2147483647);  // beyond the integers: their end
  EXPECT_EQ(cc::DTMAX(), -0.5);
}

TEST_F(LoaderTest, ASubmodelsShortControlConstantListGivesOnlyItsLocalValues) {
  mdb::Model m("LOC");
  mdb::Submodel& sub = m.main().add_submodel("SUB");
  m.main().node(1);
  sub.node(1);
  m.cc("TIMEND", 9);
  mdb::File f = m.file();
  auto& v = f.sections[1].find(68)->reals;
  v.assign({4.0, 5.0});  // NODES and NODESM only
  ASSERT_EQ(load_bytes(mdb::encode(f).bytes(), m.flags(), "LOC"), 0) << listing_.text();
  EXPECT_EQ(cc::NODES(2), 4);
  EXPECT_EQ(cc::NODESM(2), 5);
  EXPECT_EQ(cc::TIMEND(), 9.0);  // only the main model's list sets the globals
}

TEST_F(LoaderTest, MissingFileReturnsOneAndPrintsNothing) {
  Flags f{};
  f[9] = 0, f[10] = 2, f[11] = 0, f[12] = 49, f[13] = 25, f[14] = 16, f[25] = 1, f[27] = 1000;
  program(f, "NOWHERE");
  cc::LENGTH() = 57;
  int ierr = -1;
  SCOMLD(10, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(listing_.text(), "");
  EXPECT_EQ(store().PRTINF(1), 57);
}

// The sequences of one submodel (merged nodes and inter-model links: the
// worked examples in whole_model_examples_test.cpp).
TEST_F(LoaderTest, ConductorSequencesOfASubmodel) {
  mdb::Model m("SEQ");
  mdb::Submodel& s = m.main();
  for (int n : {10, 20, 30}) s.node(n);
  s.gl(10, 20, 1);
  s.gl(20, 30, 1);
  s.gr(10, 30, 1);
  s.gf(30, 10, 1);
  ASSERT_EQ(load(m), 0);
  const ModelStore& st = store();
  EXPECT_EQ(st.CSP(1), 1);
  EXPECT_EQ(st.CSP(2), 13);
  EXPECT_EQ(st.CSP(3), 23);
  const int cseq[34] = {2, 1,   -4, 0,   3, 1, -8, 0,   3, 1, -12, 0,   1, 1, 3,  2,   -18,
                        0, -20, 0,  -22, 0, 2, 2,  -26, 0, 1, 1,   -30, 0, 1, -1, -34, 0};
  for (int q = 1; q <= 34; ++q) EXPECT_EQ(st.CSEQ(q), cseq[q - 1]) << q;
  const int ncsp[18] = {1, 1, 3, 1, 5, 1, 7, 2, 11, 0, 11, 0, 11, 1, 13, 1, 15, 1};
  for (int q = 1; q <= 18; ++q) EXPECT_EQ(st.NCSP(q), ncsp[q - 1]) << q;
  const int ncseq[16] = {2, 1, 3, 1, 3, 1, 1, 1, 3, 2, 2, 2, 1, 1, 1, -1};
  for (int q = 1; q <= 16; ++q) EXPECT_EQ(st.NCSEQ(q), ncseq[q - 1]) << q;
  // No merged nodes: the table (2, 0) closes CSEQ.
  EXPECT_EQ(st.FLAGS(flag::kMergedTableLength), 2);
  EXPECT_EQ(st.CSEQ(st.FLAGS(flag::kCseqLength) - 1), 2);
  EXPECT_EQ(st.CSEQ(st.FLAGS(flag::kCseqLength)), 0);
}

}  // namespace
}  // namespace tnet
