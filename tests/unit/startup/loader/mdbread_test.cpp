// The record readers of the model data file, on files written by the model
// data file writer (also deliberately broken ones).
#include "startup/loader/mdbread.hpp"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

#include "io/units.hpp"
#include "mdbwriter/model.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

// Every test opens its file on this unit number, and DBQRSK, DBQRMK and each SCOM reader take it
// as their unit argument.
constexpr int kUnit = 10;

// Builds model data files on disk and opens them for the readers. listing_ comes from RuntimeTest
// and keeps growing across failures within one test.
class MdbReadTest : public test::RuntimeTest {
 protected:
  // Writes the bytes as T.MDB and opens it on unit 10.
  void open_bytes(const std::vector<unsigned char>& b) {
    // The file is always named T.MDB, so a later call in the same test replaces it. Tests that
    // reopen the unit close it first with io::close.
    mdb::write_bytes("T.MDB", b);
    ASSERT_EQ(io::open(kUnit, "T.MDB", io::Form::Unformatted, "OLD"), 0);
  }
  // A file of only the given lists in one section, positioned at the first
  // list header.
  void open_lists(std::vector<mdb::List> lists) {
    mdb::File f;
    f.sections.emplace_back();
    f.sections[0].lists = std::move(lists);
    f.sections[0].marker = false;
    mdb::Encoded e = mdb::encode(f);
    // Drop everything before the first list: header, master records and the
    // directory list.
    const int first = e.find("s1 directory") + 1;
    e.records.erase(e.records.begin(), e.records.begin() + first);
    open_bytes(e.bytes());
  }
  // The run end of a read failure; returns the listing.
  template <class F>
  std::string expect_failure(F&& f) {
    // expect_fatal runs the call and expects it to end the run. The text returned is the whole
    // listing so far, so a second failure in one test must cut off what the first left.
    test::expect_fatal(std::forward<F>(f));
    return listing_.text();
  }
};

// Walks one written model record by record in file order. Each reader must be called for the list
// that comes next, so lists whose values are not checked are still read or skipped.
TEST_F(MdbReadTest, WalksAWholeWrittenModel) {
  mdb::Model m("WALKER");
  mdb::Submodel& top = m.main();
  top.node(20, {.T = 2.5, .label = "twenty"});
  top.node(10, {.T = -1.0, .label = "ten"});
  top.gl(20, 10, 0.75);
  top.trailing(1, 60);  // 2 x 3 + 1 = 7 records
  top.add_submodel("SUB").node(1);
  mdb::File f = m.file();
  // Skipped lists that the loader counts from the directory.
  f.sections[0].put(mdb::int_list(25, {9, 9}));
  f.sections[0].put(mdb::real_list(40, {1.0}));
  open_bytes(mdb::encode(f).bytes());

  // ierr starts at -9 so that a reader which left it unset would show.
  int ierr = -9, n = 0;
  DBQRSK(5, kUnit, ierr);  // header, master directory, names, two skipped records
  EXPECT_EQ(ierr, 0);
  std::vector<int> dir(580, -1);
  // The directory is read as list 1 into 580 words: two per list number, 290 entries, with the
  // second word for list k at index 2*(k-1)+1.
  SCOMII(0, 580, 1, kUnit, dir, n, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(n, 580);
  EXPECT_NE(dir[2 * 24 + 1], 0);  // list 25 present
  EXPECT_EQ(dir[2 * 25 + 1], 0);  // list 26 absent

  std::vector<int> nums(5, 0);
  // List 1 comes a second time, now holding node numbers. The first argument is an offset, so the
  // two numbers land at indices 2 and 3 and the rest stays 0. The nodes were declared 20 then 10
  // but read back ascending.
  SCOMII(2, 5, 1, kUnit, nums, n, ierr);  // after two items already there
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(nums, (std::vector<int>{0, 0, 10, 20, 0}));
  std::vector<double> t(2);
  SCOMDD(0, 2, 2, kUnit, t, n, ierr);
  // Values follow the node order of list 1: node 10's -1.0 first, then node 20's 2.5.
  EXPECT_EQ(t, (std::vector<double>{-1.0, 2.5}));
  std::vector<double> skip(2);
  // Lists 3 to 11 each hold two doubles here and are read only to move past them.
  for (int l = 3; l <= 11; ++l) SCOMDD(0, 2, l, kUnit, skip, n, ierr);
  std::vector<Name24> labels(2);
  SCOMZZ(0, 2, 12, kUnit, 24, as_chars(std::span<Name24>(labels)), n, ierr);
  EXPECT_EQ(n, 2);
  // Labels come back blank-padded to the 24-character item length.
  EXPECT_EQ(labels[0].view(), "ten                     ");
  EXPECT_EQ(labels[1].view(), "twenty                  ");
  std::array<char, 2> types{};
  SCOMZZ(0, 2, 13, kUnit, 1, types, n, ierr);
  EXPECT_EQ(std::string(types.data(), 2), "DD");
  std::vector<double> gl(1);
  SCOMDD(0, 1, 14, kUnit, gl, n, ierr);
  EXPECT_EQ(gl[0], 0.75);
  std::array<char, 1> st{};
  SCOMZZ(0, 1, 18, kUnit, 1, st, n, ierr);
  EXPECT_EQ(ierr, 0);
  // SCOMSK walks lists 19 to 34 with the directory (two words per entry, 290 entries). Of these,
  // only list 25 is passed over in this file.
  SCOMSK(dir, 2, 290, 19, 34, kUnit, ierr);  // list 25 only
  std::vector<int> l35(8);
  SCOMII(0, 8, 35, kUnit, l35, n, ierr);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(l35[0], 4);
  SCOMSK(dir, 2, 290, 36, 65, kUnit, ierr);  // list 40 only
  std::vector<int> id(205);
  SCOMII(0, 205, 66, kUnit, id, n, ierr);
  EXPECT_EQ(n, 205);
  // The 60 given to trailing(1, 60) shows up at index 78 of list 66.
  EXPECT_EQ(id[76 + 2], 60);
  std::vector<double> cc(76);
  SCOMDD(0, 76, 68, kUnit, cc, n, ierr);
  EXPECT_EQ(n, 76);
  std::vector<int> pairs(2);
  // The conductor was declared from 20 to 10, yet its pair reads back as 10, 20.
  SCOMII(0, 2, 69, kUnit, pairs, n, ierr);
  EXPECT_EQ(pairs, (std::vector<int>{10, 20}));
  for (int l : {72, 73, 74, 96, 97, 98}) SCOMDD(0, 2, l, kUnit, skip, n, ierr);
  EXPECT_EQ(ierr, 0);
  int marker = 0;
  // A marker record follows the last list of the first section, and DBQRMK reports it as 1.
  DBQRMK(kUnit, marker, ierr);
  EXPECT_EQ(marker, 1);
  // The 7 records written by trailing are skipped to reach the next marker, ahead of the second
  // submodel's section.
  DBQRSK(7, kUnit, ierr);
  DBQRMK(kUnit, marker, ierr);
  EXPECT_EQ(marker, 1);
  SCOMII(0, 580, 2, kUnit, dir, n, ierr);  // the second submodel's directory
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(n, 580);
}

// blocks splits a list's data over several records, and values of later blocks follow on. So the 7
// ints fill a[1] to a[7] from offset 1, and a leading block of 0 items still lets all 3 reals be
// read.
TEST_F(MdbReadTest, MultiBlockListsFillConsecutivePositions) {
  mdb::List ints = mdb::int_list(7, {1, 2, 3, 4, 5, 6, 7});
  ints.blocks = {3, 4};
  mdb::List reals = mdb::real_list(8, {1.5, 2.5, 3.5});
  reals.blocks = {0, 3};
  open_lists({ints, reals});
  int n = 0, ierr = 0;
  std::vector<int> a(10, 0);
  SCOMII(1, 10, 7, kUnit, a, n, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(a, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0, 0}));
  std::vector<double> d(3);
  SCOMDD(0, 3, 8, kUnit, d, n, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(d, (std::vector<double>{1.5, 2.5, 3.5}));
}

TEST_F(MdbReadTest, EmptyListsAndBlockCountsOfZero) {
  // Hand-built records: an empty list with a data record of any length, a
  // multi-block list with a block count of 0, then a list that must still be
  // found.
  std::vector<mdb::Record> recs;
  recs.push_back(mdb::RecordBuilder().i32(4).i32(0).i32(0).i32(0).take());
  // The data record of an empty list is passed over whatever its length; its two words are not
  // checked against the 0 items.
  recs.push_back(mdb::RecordBuilder().i32(99).i32(99).take());
  recs.push_back(mdb::RecordBuilder().i32(5).i32(7).i32(0).i32(0).take());
  // List 5's block count of 0: no data record follows, so the next record must be read as list 6's
  // header.
  recs.push_back(mdb::RecordBuilder().i32(0).take());
  recs.push_back(mdb::RecordBuilder().i32(6).i32(0).i32(1).i32(0).take());
  recs.push_back(mdb::RecordBuilder().i32(42).take());
  open_bytes(mdb::frame(recs));
  int n = -1, ierr = -1;
  std::vector<int> a(3, 0);
  // n starts at -1 so an empty list must set it to 0 rather than leave it.
  SCOMII(0, 3, 4, kUnit, a, n, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(n, 0);
  SCOMII(0, 3, 5, kUnit, a, n, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(n, 0);
  SCOMII(0, 3, 6, kUnit, a, n, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(a[0], 42);
}

TEST_F(MdbReadTest, ListHeaderChecks) {
  struct Case {
    const char* what;
    std::optional<int32_t> number, kind;
    int ndim;
    int ierr;
  };
  // nullopt keeps what the writer would put in the header. A refused header returns n as 0 and
  // consumes only the header record.
  const Case cases[] = {
      {"wrong list number", 8, std::nullopt, 5, 1},
      {"negative kind", std::nullopt, -1, 5, 1},
      {"items beyond the dimension", std::nullopt, std::nullopt, 2, 2},
      {"kind 3 is an ordinary list", std::nullopt, 3, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mdb::List l = mdb::int_list(7, {1, 2, 3});
    l.header_number = c.number;
    l.kind = c.kind;
    open_lists({l});
    int n = -1, ierr = -1;
    std::vector<int> a(5, 0);
    // With ndim 2 the three items do not fit, which gives ierr 2.
    SCOMII(0, c.ndim, 7, kUnit, a, n, ierr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(n, c.ierr == 0 ? 3 : 0);
    if (c.ierr != 0) {
      // Only the header was read: the data record comes next.
      std::vector<int> data(3);
      // After a refused header the data record is still next, so DBQRII reads the three values.
      DBQRII(3, kUnit, data, ierr);
      EXPECT_EQ(data, (std::vector<int>{1, 2, 3}));
    }
    // Closed before the next case, which writes T.MDB again and reopens it on the same unit.
    io::close(kUnit, true);
  }
}

TEST_F(MdbReadTest, RealListsCountWordsAndCharacterListsRoundUp) {
  mdb::List reals = mdb::real_list(2, {1.0, 2.0, 3.0});
  reals.size = 5;  // 5 words: 2 doubles
  mdb::List labels = mdb::char_list(12, 24, {"A", "B"});
  labels.size = 25;  // 25 characters: 2 items of 24, a 48-character record
  mdb::List bad = mdb::char_list(13, 1, {"X"});
  bad.kind = 1;  // a character list must have a kind of 0 or below
  open_lists({reals, labels, bad});
  int n = 0, ierr = 0;
  std::vector<double> d(3, 0.0);
  // 5 words count as 5 / 2 = 2 whole doubles, so only two values are stored and d[2] keeps its
  // 0.0.
  SCOMDD(0, 3, 2, kUnit, d, n, ierr);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(d, (std::vector<double>{1.0, 2.0, 0.0}));
  std::vector<Name24> z(2);
  // 25 characters at 24 per item round up to 2 items, so the second label, B, is read too.
  SCOMZZ(0, 2, 12, kUnit, 24, as_chars(std::span<Name24>(z)), n, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(z[1].trim(), "B");
  std::array<char, 1> c{'?'};
  // A character list of kind 1 is refused with ierr 1, no items counted and the buffer left as it
  // was.
  SCOMZZ(0, 1, 13, kUnit, 1, c, n, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(c[0], '?');
}

TEST_F(MdbReadTest, CharacterItemsBeyondTheDimensionGive2) {
  open_lists({mdb::char_list(45, 18, {"A", "B", "C"})});
  int n = 0, ierr = 0;
  std::vector<Name18> z(4);
  // Offset 2 plus 3 items needs 5 positions but the dimension is 4, so ierr is 2.
  SCOMZZ(2, 4, 45, kUnit, 18, as_chars(std::span<Name18>(z)), n, ierr);
  EXPECT_EQ(ierr, 2);
}

TEST_F(MdbReadTest, MarkerRecord) {
  // A first word of -1 followed by three zeros is a marker. A list header instead returns its list
  // number, 7, in ierr. -1 with a nonzero last word gives ierr -1. In both failing cases marker is
  // 0.
  std::vector<mdb::Record> recs = {mdb::RecordBuilder().i32(-1).i32(0).i32(0).i32(0).take(),
                                   mdb::RecordBuilder().i32(7).i32(0).i32(3).i32(0).take(),
                                   mdb::RecordBuilder().i32(-1).i32(0).i32(0).i32(1).take()};
  open_bytes(mdb::frame(recs));
  int marker = -1, ierr = -1;
  DBQRMK(kUnit, marker, ierr);
  EXPECT_EQ(marker, 1);
  EXPECT_EQ(ierr, 0);
  DBQRMK(kUnit, marker, ierr);
  EXPECT_EQ(marker, 0);
  EXPECT_EQ(ierr, 7);
  DBQRMK(kUnit, marker, ierr);
  EXPECT_EQ(marker, 0);
  EXPECT_EQ(ierr, -1);
}

TEST_F(MdbReadTest, ReadFailuresPrintTheFileBoxAndEndTheRun) {
  mdb::Model m("SHORT");
  m.main().node(1);
  m.main().node(2);
  const mdb::File f = m.file();

  // A data record one byte short of its two doubles.
  open_bytes(mdb::spoiled(f, {"short 1 2"}));
  int ierr = 0, n = 0;
  // Skips the 5 opening records, then the directory list and list 1 at two records each, to stop
  // at list 2's header.
  DBQRSK(5 + 2 + 2, kUnit, ierr);  // to the header of list 2
  std::vector<double> d(2);
  std::string out = expect_failure([&] { SCOMDD(0, 2, 2, kUnit, d, n, ierr); });
  EXPECT_NE(out.find("File input error has occurred"), std::string::npos);
  EXPECT_NE(out.find("Reading double precision data from the model data"), std::string::npos);
  EXPECT_NE(out.find("T.MDB"), std::string::npos);
  // The box names the routine that did the read, the file, and what was being read.
  EXPECT_NE(out.find("Dbqrdd"), std::string::npos);

  // The end of the file while skipping records.
  io::close(kUnit, true);
  // The listing keeps the first failure's text, so only what the second failure adds is checked.
  const std::size_t before = out.size();
  open_bytes(mdb::spoiled(f, {"truncate 200"}));
  out = expect_failure([&] { DBQRSK(100, kUnit, ierr); }).substr(before);
  EXPECT_NE(out.find("DBQRSK"), std::string::npos);
  EXPECT_NE(out.find("File input error has occurred"), std::string::npos);
  // The skip failure reports no double-precision read.
  EXPECT_EQ(out.find("Reading double precision"), std::string::npos);
}

TEST_F(MdbReadTest, ShortIntegerAndCharacterRecordsFail) {
  struct Case {
    const char* spec;
    int skip;
    const char* routine;
  };
  // The skips reach list 1's header and, past lists 1 to 11 at two records each, list 12's header.
  // Each failure box must name the low-level reader that met the short record.
  for (const Case& c : {Case{"short 1 1", 5 + 2, "DBQRII"}, Case{"short 1 12 3", 5 + 2 + 2 * 11, "DBQRZZ"}}) {
    SCOPED_TRACE(c.spec);
    mdb::Model m("SHORT");
    m.main().node(1);
    open_bytes(mdb::spoiled(m.file(), {c.spec}));
    int ierr = 0, n = 0;
    DBQRSK(c.skip, kUnit, ierr);
    std::vector<int> a(1);
    std::vector<Name24> z(1);
    const std::string out = expect_failure([&] {
      if (std::string(c.routine) == "DBQRII")
        SCOMII(0, 1, 1, kUnit, a, n, ierr);
      else
        SCOMZZ(0, 1, 12, kUnit, 24, as_chars(std::span<Name24>(z)), n, ierr);
    });
    EXPECT_NE(out.find(c.routine), std::string::npos);
    io::close(kUnit, true);
  }
}

// DBCOPI moves n items from position from to position to, both counted from 1. It zeroes the
// positions left behind that the copy did not cover.
TEST(MdbCopy, DbcopiMovesAndClears) {
  struct Case {
    int ndim, n, from, to, ierr;
    std::vector<int> after;
  };
  const std::vector<int> v1to10 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // From 5 to 3, values 5, 6 and 7 land at 3 to 5, and positions 6 and 7 are cleared. A target end
  // past ndim (9 + 3 - 1 = 11 > 10) gives 1, and a zero count or dimension gives -1; both leave
  // the array unchanged, as does a copy onto itself.
  const Case cases[] = {
      {10, 3, 5, 3, 0, {1, 2, 5, 6, 7, 0, 0, 8, 9, 10}},
      {10, 3, 3, 5, 0, {1, 2, 0, 0, 3, 4, 5, 8, 9, 10}},
      {10, 3, 5, 9, 1, v1to10},
      {10, 0, 5, 3, -1, v1to10},
      {0, 3, 5, 3, -1, v1to10},
      {10, 3, 4, 4, 0, v1to10},
      {10, 10, 1, 1, 0, v1to10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " from " << c.from << " to " << c.to);
    std::vector<int> a = v1to10;
    int ierr = 99;
    DBCOPI(c.ndim, c.n, c.from, c.to, a, ierr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(a, c.after);
  }
}

TEST(MdbCopy, DbcopzMovesNamesAndBlanksWhatItLeft) {
  std::vector<Name18> z = {"A", "B", "C", "D", "E"};
  int ierr = 9;
  // Names A and B move from positions 1-2 to 4-5, and 1-2 are blanked, giving ..CAB.
  DBCOPZ(5, 2, 1, 4, std::span<Name18>(z), ierr);
  EXPECT_EQ(ierr, 0);
  std::string s;
  for (const Name18& x : z) s += x.blank() ? '.' : x[0];
  EXPECT_EQ(s, "..CAB");
  // Two names from position 5 would end at 6, past the 5 available, so ierr is 1.
  DBCOPZ(5, 2, 4, 5, std::span<Name18>(z), ierr);
  EXPECT_EQ(ierr, 1);
}

}  // namespace
}  // namespace tnet
