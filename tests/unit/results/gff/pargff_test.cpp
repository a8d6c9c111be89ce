// PARGFF on PARMOD (support/param_model.hpp): when a call starts a new file,
// the file names, the block flags of GZBLKS, the work space, and the
// failures of the open and of the flush.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/units.hpp"
#include "results/gff/gff.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"
#include "support/param_fixture.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;
using test::ParamModelTest;

class Pargff : public ParamModelTest {
 protected:
  // One call of case icase (base name CASE<icase>) at time t.
  static void call(int icase, double t, std::string_view list = "CONSTANTS") {
    cc::TIMEN() = t;
    cc::PARNAM() = "TITLE" + std::to_string(icase);
    PARGFF(std::string(list) + std::string(256 - list.size(), ' '), "CASE" + std::to_string(icase), icase,
           14);
  }
  // The times of the data blocks of a file: the first field of the lines
  // of record type 1, once per block (PARMOD has two integer constants).
  static std::vector<std::string> times_in(const fs::path& file) {
    EXPECT_EQ(io::flush(14), 0);
    std::vector<std::string> times;
    for (const std::string& l : test::read_lines(file))
      if (l.rfind("1 ", 0) == 0) {
        const std::string t = l.substr(2, l.find(' ', 2) - 2);
        if (times.empty() || times.back() != t) times.push_back(t);
      }
    return times;
  }
  static std::vector<std::string> gff_files() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().filename().string().find(".GFF") != std::string::npos)
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Pargff, ANewFileStartsAtTheFirstCallANewCaseAndWhenTimeDoesNotAdvance) {
  call(0, 0.0);
  call(0, 10.0);
  call(0, 10.0);  // the same time: .GFF2
  call(0, 20.0);
  call(0, 5.0);  // an earlier time: .GFF3
  call(1, 0.0);  // the next case
  call(1, 10.0);
  EXPECT_EQ(gff_files(), (std::vector<std::string>{"CASE0.GFF", "CASE0.GFF2", "CASE0.GFF3", "CASE1.GFF"}));
  EXPECT_EQ(times_in("CASE0.GFF"), (std::vector<std::string>{"0.00000", "10.0000"}));
  EXPECT_EQ(times_in("CASE0.GFF2"), (std::vector<std::string>{"10.0000", "20.0000"}));
  EXPECT_EQ(times_in("CASE0.GFF3"), (std::vector<std::string>{"5.00000"}));
  EXPECT_EQ(times_in("CASE1.GFF"), (std::vector<std::string>{"0.00000", "10.0000"}));
  // Each file has its own header with the case description.
  const std::vector<std::string> second = test::read_lines("CASE0.GFF2");
  EXPECT_EQ(second[4], "Description: Parameter case    0 TITLE0");
  EXPECT_EQ(test::read_lines("CASE1.GFF")[4], "Description: Parameter case    1 TITLE1");
  // The previous file stays as written; the last one is still open.
  EXPECT_TRUE(io::is_open(14));
  EXPECT_EQ(io::name_of(14), "CASE1.GFF");
}

TEST_F(Pargff, AnExistingFileOfTheNameIsWrittenAgain) {
  {
    std::ofstream old("CASE0.GFF");
    old << std::string(5000, 'x') << "\n";
  }
  call(0, 0.0);
  const std::vector<std::string> lines = test::read_lines("CASE0.GFF");
  EXPECT_EQ(lines.front().rfind("Description: GFF output from KORVEL v10.4.3", 0), 0u);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l[0] == 'x'; }), 0);
}

TEST_F(Pargff, GzblksSetsTheBlockFlagsFromPlainSubstrings) {
  std::array<FStr<10>, 4> names{"", "NODES", "CONDUCTORS", "CONSTANTS"};
  struct Case {
    std::string list;
    std::array<int, 4> flags;
  };
  const Case cases[] = {
      {"", {1, 1, 1, 1}},
      {"NODES", {0, 1, 0, 0}},
      {"CONDUCTORS(GL), CONSTANTS", {0, 0, 1, 1}},
      {"nodes, conductors", {0, 0, 0, 0}},
      {"NODES(T, C:1-4)", {0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    std::array<int, 4> flags{9, 9, 9, 9};
    int status = 9;
    const std::string list = c.list + std::string(256 - c.list.size(), ' ');
    GZBLKS(list, 256, TextList(std::span<FStr<10>>(names)), 4, flags, status);
    EXPECT_EQ(flags, c.flags) << c.list;
    EXPECT_EQ(status, 0);
  }
  // Only the first LENGTH characters are searched.
  std::array<int, 4> flags{};
  int status = 0;
  GZBLKS("XX NODES", 5, TextList(std::span<FStr<10>>(names)), 4, flags, status);
  EXPECT_EQ(flags, (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(Pargff, ANodesListWithASelectionStillWritesWholeNodeGroups) {
  call(0, 0.0, "NODES(T)");
  const std::vector<std::string> lines = test::read_lines("CASE0.GFF");
  const auto records = std::count_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.rfind("Record: ", 0) == 0; });
  EXPECT_EQ(records, 2);  // Thermal_Node and Fluid_Node
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("1 ", 0) == 0; }),
      store().FLAGS(flag::kThermalNodes));
}

TEST_F(Pargff, TheWorkSpaceIsOneIntegerPerNodeAndOneForAnEmptyKind) {
  ModelStore& s = store();
  const int top = s.FLAGS(flag::kWorkiTop);
  const int dystor = s.FLAGS(flag::kDystor);
  // PARMOD without its fluid nodes still takes one integer for them.
  s.FLAGS(flag::kFluidNodes) = 0;
  const int n = s.FLAGS(flag::kThermalNodes) + 1;
  s.FLAGS(flag::kDystor) = top + n;
  call(0, 0.0);
  EXPECT_EQ(s.FLAGS(flag::kWorkiTop), top);

  s.FLAGS(flag::kDystor) = top + n - 1;
  EXPECT_THROW(call(0, 1.0), test::RunEnded);
  s.FLAGS(flag::kDystor) = dystor;
  s.FLAGS(flag::kWorkiTop) = top;
  EXPECT_EQ(
      said(),
      (std::vector<std::string>{
          "PARGFF 1 4: Insufficient space to generate parameter case GFF file@ Reserve more memory using DYSTOR on the $EXECUTION line of the model file."}));
}

TEST_F(Pargff, AFileThatCannotBeOpenedIsMessage2AfterTheOpenBox) {
  fs::create_directory("CASE0.GFF");
  EXPECT_THROW(call(0, 0.0), test::RunEnded);
  EXPECT_EQ(said(),
            (std::vector<std::string>{"PARGFF 2 4: Cannot open GFF file CASE0.GFF@I/O status =  5021"}));
  const std::string listing = listing_.text();
  const std::size_t box = listing.find("Error opening file");
  ASSERT_NE(box, std::string::npos) << listing;
  EXPECT_LT(box, listing.find("Cannot open GFF file CASE0.GFF"));
}

// The file's name is shown as it stands: an "@" in it (from a case title)
// is no field separator of either box.
TEST_F(Pargff, AFileNameWithAnAtIsShownWhole) {
  fs::create_directory("C@SE.GFF");
  cc::TIMEN() = 0.0;
  cc::PARNAM() = "TITLE";
  EXPECT_THROW(PARGFF("CONSTANTS" + std::string(256 - 9, ' '), "C@SE", 0, 14), test::RunEnded);
  const std::vector<std::string> lines = listing_.lines();
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("@     Problem............: Cannot open GFF file C@SE.GFF")) << listing_.text();
  EXPECT_TRUE(has("@     Reference..........: (PARGFF,   2)")) << listing_.text();
  bool quoted = false;
  for (const std::string& line : lines)
    quoted = quoted || line.find("File name = \"C@SE.GFF\"") != std::string::npos;
  EXPECT_TRUE(quoted) << listing_.text();
}

TEST_F(Pargff, AFailedFlushIsMessage3) {
  call(0, 0.0);
  io::fail_nth_flush(14, 1, 5028);
  EXPECT_THROW(call(0, 1.0), test::RunEnded);
  EXPECT_EQ(said(),
            (std::vector<std::string>{"PARGFF 3 4: Cannot write GFF file CASE0.GFF@I/O status =  5028"}));
}

TEST_F(Pargff, FileCountersAbove9999KeepAllTheirDigits) {
  run_state().gff.first = false;
  run_state().gff.parnumold = 0;
  run_state().gff.prvtim = 0.0;
  run_state().gff.fcnt = 9999;
  call(0, 0.0);
  call(0, 0.0);
  EXPECT_EQ(gff_files(), (std::vector<std::string>{"CASE0.GFF10000", "CASE0.GFF10001"}));
}

}  // namespace
}  // namespace tnet
