/*
 * Tests MESBLD, which writes a node's context (its user number, its model's name and the
 * colon-joined model path) after the last non-blank of a message, in place and without changing
 * the string's length. The fixture builds a four-submodel tree with fluid nodes and starts a
 * listing capture. build pads a text to a size, runs MESBLD, checks that the size held and returns
 * the result without trailing blanks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diagnostics/messages.hpp"
#include "store/text.hpp"
#include "support/harness.hpp"
#include "support/tree_fixture.hpp"

namespace tnet {
namespace {

class Mesbld : public test::RuntimeTest {
 protected:
  Mesbld() {
    // MAIN 1-10 (user numbers 101-110), A 11-15, A1 16-18 (301-303), B 19-20;
    // fluid nodes A 21-22 (151-152), B 23.
    test::build_tree({
        {"MAIN", 0, 10, 0, {}, 101, 1},
        {"A", 1, 5, 2, {}, 1, 151},
        {"A1", 2, 3, 0, {}, 301, 1},
        {"B", 1, 2, 1, {}, 401, 7},
    });
    // Capture starts after the tree is built, so the tests can use listing_ to check that valid
    // nodes add nothing to the listing and that a bad node is reported.
    test::start_listing();
  }

  // The text after MESBLD, trailing blanks not shown.
  static std::string build(int node, std::string_view text, std::size_t size = 120) {
    std::string messg = text::padded(text, size);
    MESBLD(node, messg);
    EXPECT_EQ(messg.size(), size);
    return std::string(text::rtrim(messg));
  }

  int listing_count(const std::string& needle) {
    const auto lines = listing_.lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(needle) != std::string::npos;
    }));
  }
};

TEST_F(Mesbld, AppendsTheNodeContext) {
  const std::string problem = "SLFWBK: Temperature > 1.0D10 detected@";
  EXPECT_EQ(build(3, problem), problem + " Node 103 in main model");
  // Node 17 is the second of A1's nodes 16-18, so its user number is 302, and its path runs
  // through A.
  EXPECT_EQ(build(17, problem), problem + " Node 302 in model A1 (MAIN:A:A1)");
  EXPECT_EQ(build(12, problem), problem + " Node 2 in model A (MAIN:A)");
  EXPECT_EQ(build(22, problem), problem + " Node 152 in model A (MAIN:A)");  // a fluid node
  EXPECT_EQ(listing_.text(), "");
}

TEST_F(Mesbld, EdgesOfTheText) {
  EXPECT_EQ(build(0, "Problem@"), "Problem@");
  EXPECT_EQ(build(3, ""), " Node 103 in main model");  // from position 2
  // Last non-blank in the last or last but one position: no room.
  EXPECT_EQ(build(3, "ABCDEFGHIJ", 10), "ABCDEFGHIJ");
  EXPECT_EQ(build(3, "ABCDEFGHI", 10), "ABCDEFGHI");
  // The last non-blank is in position 8, so one blank and the first letter of the context fill
  // positions 9 and 10.
  EXPECT_EQ(build(3, "ABCDEFGH", 10), "ABCDEFGH N");  // cut at the end
  EXPECT_EQ(build(3, "Problem@", 20), "Problem@ Node 103 in");
}

TEST_F(Mesbld, ContextReplacesWhatFollowsTheText) {
  std::string messg = text::padded("P@", 30);
  // Index 20 is position 21, so the context starts at 22 and only its first nine characters fit in
  // the 30.
  messg[20] = 'Z';  // the last non-blank decides where the context starts
  MESBLD(3, messg);
  EXPECT_EQ(messg, "P@" + std::string(18, ' ') + "Z Node 103");
}

TEST_F(Mesbld, NodeOutOfRangeReportsTwiceAndShowsTheLookupTexts) {
  EXPECT_EQ(build(24, "P@", 200),
            "P@ Node 0 in model SUBMDN: Invalid node num (SUBMDN: Invalid node number)");
  EXPECT_EQ(listing_count("Invalid node number - out of range"), 2);
}

// A chain of submodels, one per level; the names are 24 characters except the
// last, which is last_length long.
std::string chain_name(int k, int levels, int last_length) {
  const std::string name = "LEVEL" + std::string(1, static_cast<char>('A' + k)) + std::string(18, 'X');
  return name.substr(0, static_cast<std::size_t>(k + 1 == levels ? last_length : 24));
}

void build_chain(int levels, int last_length) {
  std::vector<test::SubmodelSpec> subs;
  for (int k = 0; k < levels; ++k)
    subs.push_back({chain_name(k, levels, last_length), k, 1, 0, {}, k + 1, 1});
  test::build_tree(subs);
}

std::string chain_path(int levels, int last_length) {
  std::string path;
  for (int k = 0; k < levels; ++k) path += (k > 0 ? ":" : "") + chain_name(k, levels, last_length);
  return path;
}

TEST_F(Mesbld, LongPathIsCutAt256WithDots) {
  build_chain(11, 24);
  const std::string full = chain_path(11, 24);
  // Eleven names of 24 characters plus ten colons.
  ASSERT_EQ(full.size(), 274u);
  const std::string own = full.substr(full.size() - 24);
  // The path is kept to 256 characters: its first 253 and three dots.
  EXPECT_EQ(build(11, "P@", 400), "P@ Node 11 in model " + own + " (" + full.substr(0, 253) + "...)");
}

TEST_F(Mesbld, PathOf255CharactersIsShownWhole) {
  build_chain(11, 5);
  const std::string full = chain_path(11, 5);
  // Ten names of 24, the last name of 5, and ten colons: one character under the cut.
  ASSERT_EQ(full.size(), 255u);
  EXPECT_EQ(build(11, "P@", 400), "P@ Node 11 in model LEVEL (" + full + ")");
}

TEST_F(Mesbld, TextOfAMillionCharactersEndsTheRunInSlnlen) {
  std::string messg(1'000'000, ' ');
  messg[0] = 'P';
  expect_error([&] { MESBLD(3, messg); }, "SLNLEN");
}

}  // namespace
}  // namespace tnet
