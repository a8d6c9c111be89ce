// The model data file writer: record layout, input rules, FLAGS, the text
// description and the deliberately broken files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "mdbwriter/describe.hpp"
#include "mdbwriter/model.hpp"

namespace tnet::mdb {
namespace {

// Reads the little-endian 32-bit integer at byte offset at: bytes 73, 0, 0, 0 give 73. Indexing is
// unchecked, so at + 4 must not pass the end of b.
int32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<int32_t>(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                              uint32_t(b[at + 3]) << 24);
}

// Splits a record into consecutive 32-bit words; bytes past the last whole word are dropped, so a
// 10-byte record gives 2 words.
std::vector<int32_t> ints(const Record& r) {
  std::vector<int32_t> v;
  for (std::size_t k = 0; k + 4 <= r.size(); k += 4) v.push_back(le32(r, k));
  return v;
}

// Section s counts from 1, and .at throws std::out_of_range past the last section; a list the
// section lacks throws std::runtime_error naming its number.
const List& list(const File& f, int s, int l) {
  const List* x = f.sections.at(static_cast<std::size_t>(s - 1)).find(l);
  if (x == nullptr) throw std::runtime_error("no list " + std::to_string(l));
  return *x;
}

// Each record is framed by its byte count before and after it, so the 73-byte header payload runs
// from byte 4 to 77 and the next record's count starts at 81.
TEST(MdbWriterLayout, HeaderAndFramingByteByByte) {
  Model m("SMALLMODEL");
  m.date = "14-DEC-2024 09:30";
  m.time = "09:30:15";
  m.main().node(1);
  const std::vector<unsigned char> b = encode(m.file()).bytes();

  // Header: count 73, name, five integers (the 2nd the submodel count),
  // date, time, version, count again.
  ASSERT_GE(b.size(), 81u);
  EXPECT_EQ(le32(b, 0), 73);
  EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 28), "SMALLMODEL              ");
  EXPECT_EQ(le32(b, 32), 1);
  EXPECT_EQ(std::string(b.begin() + 48, b.begin() + 65), "14-DEC-2024 09:30");
  EXPECT_EQ(std::string(b.begin() + 65, b.begin() + 73), "09:30:15");
  // The header payload adds up to 73: name 24, five integers 20, date 17, time 8, version 4.
  EXPECT_EQ(le32(b, 73), 11);
  EXPECT_EQ(le32(b, 77), 73);
  // Master directory: level 0, subtree 1, spare.
  EXPECT_EQ(le32(b, 81), 12);
  // The directory payload spans bytes 85 to 97 (12 bytes), so its closing count sits at 97 and the
  // names record's count at 101.
  EXPECT_EQ(le32(b, 85), 0);
  EXPECT_EQ(le32(b, 89), 1);
  EXPECT_EQ(le32(b, 97), 12);
  // Then the names record of 24 characters.
  EXPECT_EQ(le32(b, 101), 24);
}

// The directory holds two words per list slot, 580 words for 290 slots: list L's header record
// number is at 2(L - 1) and its record count at 2(L - 1) + 1, so list 35 sits at 68 and 69.
TEST(MdbWriterLayout, SectionRecordsDirectoryAndMarkers) {
  Model m("TWO");
  m.main().node(5);
  m.main().add_submodel("SUB").node(6);
  m.main().trailing(2, 26);  // 2 x ceil(26 / 25) + 1 = 5 trailing records
  const Encoded e = encode(m.file());

  // The directory's own header record comes just before it, hence dir - 1 and the check that dir
  // is above 0.
  const int dir = e.find("s1 directory");
  ASSERT_GT(dir, 0);
  EXPECT_EQ(ints(e.records[static_cast<std::size_t>(dir - 1)]), (std::vector<int32_t>{1, 0, 580, 0}));
  const std::vector<int32_t> d = ints(e.records[static_cast<std::size_t>(dir)]);
  ASSERT_EQ(d.size(), 580u);
  // Each present list: the record number of its header (from 1) and the
  // records it takes; absent lists 0.
  const int l1 = e.find(list_label(1, 1, "header"));
  // Record numbers in the directory count from 1 while find returns a 0-based index, hence l1 + 1.
  EXPECT_EQ(d[0], l1 + 1);
  // List 1 takes two records here: its header and one data record.
  EXPECT_EQ(d[1], 2);
  EXPECT_EQ(d[2 * 13 + 1], 0);  // list 14: no GL conductors
  EXPECT_NE(d[2 * 34 + 1], 0);  // list 35 in the main model
  EXPECT_NE(d[2 * 65 + 1], 0);
  EXPECT_NE(d[2 * 67 + 1], 0);

  const int marker = e.find("s1 marker");
  ASSERT_GT(marker, 0);
  EXPECT_EQ(ints(e.records[static_cast<std::size_t>(marker)]), (std::vector<int32_t>{-1, 0, 0, 0}));
  // After the section marker come the five trailing records, then their own marker, so section 2
  // starts at marker + 7.
  EXPECT_EQ(e.find("s1 trailing 5"), marker + 5);
  EXPECT_EQ(e.find("s1 trailing marker"), marker + 6);
  EXPECT_EQ(e.find("s2 directory header"), marker + 7);
  EXPECT_LT(e.find("s2 list 35 header"), 0);   // only the main model has list 35
  EXPECT_LT(e.find("s2 trailing marker"), 0);  // the last submodel has no trailing section
  EXPECT_EQ(e.labels.back(), "s2 marker");
}

// Nodes are written in ascending order whatever order they were added in. GL pairs are stored
// smaller node first and then sorted, each conductor's value and status moving with it: (40, 30)
// becomes (30, 40) and falls last, taking 4.0 along.
TEST(MdbWriterRules, ConductorsSortedWithValuesInTheSameOrder) {
  Model m("ORDER");
  Submodel& s = m.main();
  for (int n : {40, 10, 30, 20}) s.node(n);
  s.gl(40, 30, 4.0);
  s.gl(20, 10, 2.0).status = 'I';
  s.gl(10, 40, 1.0);
  s.gf(30, 10, 9.0);
  s.gf2(20, 40, 8.0);
  const File f = m.file();
  EXPECT_EQ(list(f, 1, 1).ints, (std::vector<int32_t>{10, 20, 30, 40}));
  EXPECT_EQ(list(f, 1, 69).ints, (std::vector<int32_t>{10, 20, 10, 40, 30, 40}));
  EXPECT_EQ(list(f, 1, 14).reals, (std::vector<double>{2.0, 1.0, 4.0}));
  // A status that was not set is written as A.
  EXPECT_EQ(list(f, 1, 18).texts, (std::vector<std::string>{"I", "A", "A"}));
  // GF pairs keep the direction they were given and are ordered by first node; a GF2 conductor is
  // marked by its second node being negated.
  EXPECT_EQ(list(f, 1, 71).ints, (std::vector<int32_t>{20, -40, 30, 10}));
  EXPECT_EQ(list(f, 1, 16).reals, (std::vector<double>{8.0, 9.0}));
  // conductor_index gives the 1-based place after sorting and finds a pair given in either order.
  EXPECT_EQ(s.conductor_index(CondKind::GL, 40, 30), 3);
  EXPECT_EQ(s.conductor_index(CondKind::GL, 10, 20), 1);
  EXPECT_EQ(s.conductor_index(CondKind::GF, 30, 10), 2);
}

// One GV conductor over four nodes adds every pair of them to the GR pair list after the
// submodel's own GR, each with a value, and the inter-model GR is numbered after all of those.
TEST(MdbWriterRules, GvConductorsBringAllNodePairsIntoTheGrList) {
  Model m("VIEW");
  Submodel& s = m.main();
  for (int n : {1, 2, 3, 4}) s.node(n);
  s.gr(1, 3, 0.5);
  s.gv(4, 2, 0.1);
  s.gr({s, 1}, {s, 4}, 0.7);  // inter-model GR of the same submodel
  File f = m.file();
  EXPECT_EQ(list(f, 1, 34).ints, (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(list(f, 1, 70).ints, (std::vector<int32_t>{1, 3, 1, 2, 1, 3, 1, 4, 2, 3, 2, 4, 3,
                                                       4}));  // own, then n(n-1)/2 = 6 pairs
  EXPECT_EQ(list(f, 1, 15).reals.size(), 7u);
  EXPECT_EQ(s.conductor_index(CondKind::GR, 1, 4), 8);  // inter-model after the own and the extra ones
  EXPECT_EQ(m.flags()[3], 8);                           // word 4: GR
  EXPECT_EQ(m.flags()[38], 16);                         // word 39: twice word 4

  // Without extra values the GV pairs stay in the pair list, but only the own GR's value is
  // written.
  m.gv_extra_values = false;
  f = m.file();
  EXPECT_EQ(list(f, 1, 15).reals.size(), 1u);
  EXPECT_EQ(list(f, 1, 70).ints.size(), 14u);
  EXPECT_EQ(m.flags()[3], 7);  // still enough for the pair list of 7 pairs
}

// Constants and aliases are written in ascending order of name, their values and nodes moving
// along with them.
TEST(MdbWriterRules, ConstantsAndAliasesInAscendingNameOrder) {
  Model m("NAMES");
  Submodel& s = m.main();
  s.node(1);
  s.node(2);
  s.real_const("ZED", 3.0);
  s.real_const("ALPHA", 1.0);
  s.char_const("B", "second");
  s.char_const("A", "first");
  s.alias("TOP", 2);
  s.alias("BOTTOM", 1);
  const File f = m.file();
  EXPECT_EQ(list(f, 1, 47).texts, (std::vector<std::string>{"ALPHA", "ZED"}));
  EXPECT_EQ(list(f, 1, 48).reals, (std::vector<double>{1.0, 3.0}));
  EXPECT_EQ(list(f, 1, 49).texts, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(list(f, 1, 50).ints, (std::vector<int32_t>{1, 7}));  // "first", NUL, then "second"
  ASSERT_EQ(list(f, 1, 51).texts.size(), 1u);
  // The packed text holds both strings, each followed by NUL, then padding; "first" and its NUL
  // take 6 bytes, which is why the second offset is 7.
  EXPECT_EQ(list(f, 1, 51).texts[0].substr(0, 14), std::string("first\0second\0 ", 14));
  EXPECT_EQ(list(f, 1, 107).texts, (std::vector<std::string>{"BOTTOM", "TOP"}));
  EXPECT_EQ(list(f, 1, 108).ints, (std::vector<int32_t>{1, 2}));
}

// list68_position counts from 1, hence the - 1 below; control constants not set keep undefined
// marks, 2147483647 for integer ones and a fixed bit pattern for real ones such as TIMEO.
TEST(MdbWriterRules, ControlConstantsDefaultToUndefined) {
  Model m("CC");
  m.main().node(1);
  m.cc("TIMEND", 360.0);
  m.cc("NLOOP", 50);
  m.main().add_submodel("S").cc("NODES", 4);
  const File f = m.file();
  const std::vector<double>& v = list(f, 1, 68).reals;
  ASSERT_EQ(v.size(), 76u);
  EXPECT_EQ(v[list68_position("TIMEND") - 1], 360.0);
  EXPECT_EQ(v[list68_position("NLOOP") - 1], 50.0);
  EXPECT_EQ(v[0], 2147483647.0);  // NODES: an integer constant, not set
  uint64_t bits;
  std::memcpy(&bits, &v[list68_position("TIMEO") - 1], 8);
  EXPECT_EQ(bits, 0x7FFFFFFF7FFFFFFFull);
  // A control constant set on a submodel goes to that submodel's own section, here section 2.
  EXPECT_EQ(list(f, 2, 68).reals[0], 4.0);
  EXPECT_EQ(list68_position("OPBLOK"), 0);  // character constants are not in the file
  // An unknown control constant name is rejected at once with std::invalid_argument.
  EXPECT_THROW(m.cc("NOSUCH", 1.0), std::invalid_argument);
}

TEST(MdbWriterRules, MergedNodesAndInterModelNodesCountSubmodelsFromTheirHolder) {
  Model m("MERGE");
  Submodel& top = m.main();
  Submodel& a = top.add_submodel("A");
  Submodel& b = top.add_submodel("B");
  top.node(12);
  a.node(3);
  b.node(40);
  b.node(41);
  m.merge({top, 12}, {{b, 40}, {b, 41}});
  m.merge({a, 3}, {{top, 12}});
  a.gf({b, 41}, {top, 12}, 1.0);
  const File f = m.file();
  // Both merges end up in the main model's list 35, and its table length is reported as word 25 of
  // FLAGS.
  EXPECT_EQ(list(f, 1, 35).ints,
            (std::vector<int32_t>{18, 0, 2, 0, 0, -12, 2, 0, 2, 40, 2, 41, -1, -3, 1, 0, 0, 12}));
  // The inter-model GF set on A is written to list 32 of A's section, section 2, not to the main
  // model's.
  EXPECT_EQ(list(f, 2, 32).ints, (std::vector<int32_t>{1, 41, -1, 12}));
  EXPECT_EQ(m.flags()[24], 9);  // word 25: the table length
  // Submodels are numbered in the order they are created with the main model first, so B, added
  // second, is 3.
  EXPECT_EQ(m.index_of(b), 3);
}

// dystor_base is set to 0 so that word 28 holds only what loading needs; words are read by 0-based
// index, so w[k] is word k + 1.
TEST(MdbWriterFlags, WordsFollowTheModel) {
  Model m("FLAGS");
  Submodel& s = m.main();
  for (int n = 1; n <= 5; ++n) s.node(n);
  s.gl(1, 2, 1);
  s.gr(2, 3, 1);
  s.gr(3, 4, 1);
  s.fnode(10);
  s.fnode(11);
  s.link(10, 11);
  s.gl(5, 10, 1);
  s.int_const("I", 1);
  s.real_array("R", {3}, {1, 2, 3});
  m.dystor_base = 0;
  const auto w = m.flags();
  const std::vector<int> expect_1_to_4 = {5, 2, 0, 2};
  EXPECT_EQ(std::vector<int>(w.begin(), w.begin() + 4), expect_1_to_4);
  EXPECT_EQ(std::vector<int>(w.begin() + 9, w.begin() + 15), (std::vector<int>{0, 2, 0, 49, 25, 16}));
  EXPECT_EQ(w[6], 1);   // integer constants
  EXPECT_EQ(w[15], 1);  // names
  EXPECT_EQ(w[16], 92);
  EXPECT_EQ(w[17], 11);  // one 11-word descriptor
  EXPECT_EQ(w[18], 1);
  EXPECT_EQ(w[19], 3);
  EXPECT_EQ(w[23], 4 * 4 + 6 * 5 + 2 + 20);
  EXPECT_EQ(w[31], 2);
  EXPECT_EQ(w[32], 1);
  EXPECT_EQ(w[34], 22 + 5 * 2 + 4 * 1 + 2 * 1);
  // DYSTOR with no base: just what loading needs.
  EXPECT_EQ(w[27], 12 + 205 + 5 + 3 * 5 + 2 + 0 + 2 + 6 + 4 + 6 * 7 + 100);
  EXPECT_EQ(w[28], 1);
  EXPECT_EQ(w[35], 1);
  EXPECT_EQ(w[38], 4);
  // The thermal-fluid GL is counted in the ID card list.
  EXPECT_EQ(list(m.file(), 1, 66).ints[69], 1);
}

// Text form of the model the next test builds through the API, one line per call; T=U stands for
// an undefined temperature, and SUB:7 names node 7 of submodel SUB.
const char* kDescription = R"(# a two-level model
model DESC
header date="02-FEB-2002 02:02" time="02:02:02"
node 1 T=10 C=2 QS=3 label="one" type=B
node 2 T=U
gl 1 2 0.5 status=I
gf2 2 1 0.25
real K 1.5
array real XY dims=2,2 values=0,1,2,3 size=6
table T x=0,1 y=2,3 texts="a"
cc TIMEND 100
submodel SUB
node 7 FX=1.5
gr DESC:1 SUB:7 1e-3
merge DESC:1 7
trailing 3 10
)";

// The header date and time are set on both sides, so the two files can agree byte for byte; the
// flags and an empty problem list are compared too.
TEST(MdbWriterDescription, TextAndApiWriteTheSameBytes) {
  std::istringstream in(kDescription);
  const Description d = parse_description(in);

  Model m("DESC");
  m.date = "02-FEB-2002 02:02";
  m.time = "02:02:02";
  Submodel& top = m.main();
  top.node(1, {.T = 10, .C = 2, .QS = 3, .label = "one", .type = 'B'});
  top.node(2).T = undefined();
  top.gl(1, 2, 0.5).status = 'I';
  top.gf2(2, 1, 0.25);
  top.real_const("K", 1.5);
  top.real_array("XY", {2, 2}, {0, 1, 2, 3}).size = 6;
  top.table1("T", {0, 1}, {2, 3}, {"a"});
  m.cc("TIMEND", 100);
  Submodel& sub = top.add_submodel("SUB");
  sub.node(7).FX = 1.5;
  sub.gr({top, 1}, {sub, 7}, 1e-3);
  m.merge({top, 1}, {{sub, 7}});
  sub.trailing(3, 10);

  EXPECT_EQ(render(d), encode(m.file()).bytes());
  EXPECT_EQ(d.model->flags(), m.flags());
  EXPECT_TRUE(m.problems().empty());
}

TEST(MdbWriterDescription, ErrorsNameTheLine) {
  std::istringstream in("model X\nnode 1\ngl 1 2 abc\n");
  try {
    parse_description(in, "m.txt");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    // The message carries the given file name and the 1-based line of the bad value.
    EXPECT_EQ(std::string(e.what()), "m.txt:3: not a number: 'abc'");
  }
  // Text whose first line is a node rather than a model line is rejected too.
  std::istringstream in2("node 1\n");
  EXPECT_THROW(parse_description(in2), std::runtime_error);
}

// Fixture files are read from TNET_FIXTURES_DIR/mdb; none of these five may report problems or
// spoilers.
TEST(MdbWriterDescription, FixturesParseAndHaveNoProblemsUnlessBroken) {
  for (const char* name : {"minimal", "conductors", "submodels", "arrays", "fluid"}) {
    const Description d = read_description(std::string(TNET_FIXTURES_DIR) + "/mdb/" + name + ".txt");
    EXPECT_TRUE(d.model->problems().empty()) << name;
    EXPECT_TRUE(d.spoilers.empty()) << name;
  }
}

// Problems come back one per fault in this order: node 1 both thermal and fluid, a GL to node 9
// that does not exist, an alias to node 5, and three values for a 2 x 2 array.
TEST(MdbWriterChecks, ProblemsNameWhatTheLoaderWouldReject) {
  Model m("BAD");
  Submodel& s = m.main();
  s.node(1);
  s.fnode(1);
  s.gl(1, 9, 1.0);
  s.alias("NOWHERE", 5);
  s.real_array("R", {2, 2}, {1, 2, 3});
  const auto p = m.problems();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_NE(p[0].find("thermal and fluid"), std::string::npos);
  EXPECT_NE(p[1].find("conductor 1-9 names a node that does not exist"), std::string::npos);
  EXPECT_NE(p[2].find("alias NOWHERE"), std::string::npos);
  EXPECT_NE(p[3].find("values do not match"), std::string::npos);
}

TEST(MdbWriterSpoilers, EachChangesWhatItNames) {
  Model m("SPOIL");
  m.main().node(1);
  m.main().node(2);
  const File f = m.file();
  const std::vector<unsigned char> good = encode(f).bytes();

  // Lists the byte offsets where b differs from the good file, compared only up to the shorter of
  // the two.
  auto differing = [&](const std::vector<unsigned char>& b) {
    std::vector<std::size_t> at;
    for (std::size_t k = 0; k < std::min(b.size(), good.size()); ++k)
      if (b[k] != good[k]) at.push_back(k);
    return at;
  };
  // Version 11 becomes 12, which changes only the low byte of the version word at 73.
  EXPECT_EQ(differing(spoiled(f, {"version 12"})), (std::vector<std::size_t>{73}));
  // truncate n keeps the first n bytes; a negative n cuts that many from the end.
  EXPECT_EQ(spoiled(f, {"truncate 100"}).size(), 100u);
  EXPECT_EQ(spoiled(f, {"truncate -3"}).size(), good.size() - 3);

  // A short record: one byte less in the data record of list 12, framed as
  // such.
  const Encoded e = encode(f);
  Encoded cut = e;
  const int r = e.find(list_label(1, 12, "data"));
  cut.records[static_cast<std::size_t>(r)].pop_back();
  // encode frames the shortened record with its new count, so the spoiled file must match a
  // re-encode of the cut records.
  EXPECT_EQ(spoiled(f, {"short 1 12"}), cut.bytes());

  // Dropped list: gone, while the directory still marks it present.
  const std::vector<unsigned char> dropped = spoiled(f, {"drop 1 3"});
  // Dropping list 3 removes two records: their 4-byte counts at both ends (2 x 8), a 16-byte
  // header and 16 bytes of data.
  EXPECT_EQ(dropped.size(), good.size() - 2 * 8 - 16 - 16);
  // Dropping a list that is absent, like 14 with no GL conductors, and an unknown spoiler both
  // throw std::invalid_argument.
  EXPECT_THROW(spoiled(f, {"drop 1 14"}), std::invalid_argument);
  EXPECT_THROW(spoiled(f, {"bogus"}), std::invalid_argument);

  // Out of order: lists 2 and 3 exchange places.
  File h = f;
  // Exchanging the two lists in a copy and encoding it gives the bytes the swap spoiler must
  // produce.
  std::swap(*h.sections[0].find(2), *h.sections[0].find(3));
  EXPECT_EQ(spoiled(f, {"swap 1 2 3"}), encode(h).bytes());
}

// Splitting list 1's seven entries into blocks of 3 and 4 gives the header, a block count record,
// then a header and a data record per block, each header holding its block number and length; the
// next list follows at h + 6.
TEST(MdbWriterSpoilers, MultiBlockListLayout) {
  Model m("BLOCKS");
  for (int n = 1; n <= 7; ++n) m.main().node(n);
  File f = m.file();
  f.sections[0].find(1)->blocks = {3, 4};
  const Encoded e = encode(f);
  const int h = e.find(list_label(1, 1, "header"));
  EXPECT_EQ(ints(e.records[static_cast<std::size_t>(h)]), (std::vector<int32_t>{1, 7, 7, 0}));
  EXPECT_EQ(ints(e.records[static_cast<std::size_t>(h + 1)]), (std::vector<int32_t>{2}));
  EXPECT_EQ(ints(e.records[static_cast<std::size_t>(h + 2)]), (std::vector<int32_t>{1, 0, 3, 0}));
  EXPECT_EQ(ints(e.records[static_cast<std::size_t>(h + 3)]), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ints(e.records[static_cast<std::size_t>(h + 4)]), (std::vector<int32_t>{2, 0, 4, 0}));
  EXPECT_EQ(ints(e.records[static_cast<std::size_t>(h + 5)]), (std::vector<int32_t>{4, 5, 6, 7}));
  EXPECT_EQ(e.labels[static_cast<std::size_t>(h + 6)], list_label(1, 2, "header"));
}

// Encoding twice gives the same bytes, and Model::write stores exactly those bytes; the temporary
// file is removed afterwards.
TEST(MdbWriterOutput, ReproducibleAndWrittenToAFile) {
  auto make = [] {
    Model m("SAME");
    m.main().node(3, {.T = 1.25});
    return encode(m.file()).bytes();
  };
  EXPECT_EQ(make(), make());
  const auto path = std::filesystem::temp_directory_path() / "tnet_writer_test.MDB";
  Model m("SAME");
  m.main().node(3, {.T = 1.25});
  m.write(path);
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(b, make());
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace tnet::mdb
