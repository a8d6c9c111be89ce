#include "io/folders.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/harness.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;

// Whether the folder of descriptor FOLDER is FOLDER_PATH's.
bool is_folder(int folder, const fs::path& folder_path) {
  struct stat a {
  }, b{};
  return ::fstat(folder, &a) == 0 && ::stat(folder_path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// A name looked up in a folder holding sub/, other/ and the links LINKS
// (link name, target; "<abs>" in a target stands for the folder's absolute
// path): the folder and name it leads to, or the failure's errno.
struct Lookup {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;
  std::string looked_up;
  std::string folder;  // relative to the test folder; "" for it
  std::string file;
  int error;  // 0, or the errno of the refusal
};
TNET_PRINT_CASE_AS(Lookup, name)

class Places : public test::RuntimeTest, public ::testing::WithParamInterface<Lookup> {};

// place_of follows each symbolic link from its own folder to the last
// target, existing or not, and refuses what cannot be a file; its folder
// path names the same folder as its descriptor, which /proc shows.
TEST_P(Places, LeadToTheLastTargetsFolderAndName) {
  const Lookup& c = GetParam();
  const std::string here = fs::current_path().string();
  fs::create_directories("sub/deeper");
  fs::create_directory("other");
  for (auto [link, target] : c.links) {
    if (const auto at = target.find("<abs>"); at != std::string::npos) target.replace(at, 5, here);
    fs::create_symlink(target, link);
  }
  io::Place place;
  const int status = io::place_of(c.looked_up, place);
  if (c.error != 0) {
    EXPECT_EQ(status, io::kPlatformBase + c.error);
    EXPECT_EQ(place.folder, -1);
    return;
  }
  ASSERT_EQ(status, 0);
  EXPECT_EQ(place.name, c.file);
  const fs::path folder = c.folder.empty() ? fs::path(here) : fs::path(here) / c.folder;
  EXPECT_TRUE(is_folder(place.folder, folder)) << place.path;
  EXPECT_TRUE(fs::equivalent(place.path.empty() ? fs::path(".") : fs::path(place.path), folder))
      << place.path;

  EXPECT_TRUE(io::shown_by_proc(place.folder));
  std::ofstream("/proc/self/fd/" + std::to_string(place.folder) + "/made.tmp") << "x";
  EXPECT_TRUE(fs::exists(folder / "made.tmp"));
  io::close_folder(place.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Names, Places,
    ::testing::Values(
        Lookup{"Plain", {}, "A.TMD", "", "A.TMD", 0},
        Lookup{"TrailingBlanks", {}, "A.TMD   ", "", "A.TMD", 0},
        Lookup{"InASubfolder", {}, "sub/A.TMD", "sub", "A.TMD", 0},
        Lookup{"LinkToAnotherFolder", {{"A.TMD", "other/r.h5"}}, "A.TMD", "other", "r.h5", 0},
        Lookup{"LinkFromItsOwnFolder", {{"sub/A.TMD", "../other/r.h5"}}, "sub/A.TMD", "other", "r.h5", 0},
        Lookup{"AbsoluteLink", {{"A.TMD", "<abs>/sub/deeper/r.h5"}}, "A.TMD", "sub/deeper", "r.h5", 0},
        Lookup{"ChainOfLinks", {{"A.TMD", "sub/B"}, {"sub/B", "deeper/C"}}, "A.TMD", "sub/deeper", "C", 0},
        Lookup{"LinkThroughALinkedFolder",
               {{"to", "sub"}, {"A.TMD", "to/../other/r.h5"}},
               "A.TMD",
               "other",
               "r.h5",
               0},
        Lookup{"LinkLoop", {{"A.TMD", "B"}, {"B", "A.TMD"}}, "A.TMD", "", "", ELOOP},
        Lookup{"LinkToAFolderPath", {{"A.TMD", "other/"}}, "A.TMD", "", "", EISDIR},
        Lookup{"MissingFolder", {}, "none/A.TMD", "", "", ENOENT},
        Lookup{"LinkIntoAMissingFolder", {{"A.TMD", "none/r.h5"}}, "A.TMD", "", "", ENOENT}),
    test::NameBy<&Lookup::name>{});

// A link is followed only when it belongs to this process's user or to the
// owner of the folder that holds it, each link on the way judged by its own
// owner and folder: a link of another user refuses the name (kForeignLink,
// nothing to open), system_text naming the owner, and the name stands
// (exists) for whoever asks. Made as root (links of other owners).
struct Owned {
  const char* name;
  // Links made in the test folder or in sub/, each with its owner ("<abs>"
  // in a target, or in the name looked up, stands for the test folder's
  // absolute path).
  std::vector<std::tuple<std::string, std::string, uid_t>> links;
  uid_t sub_owner;  // the owner of sub/
  const char* looked_up;
  std::string refused;   // system_text of the refusal; "" when followed
  uid_t here_owner = 0;  // the owner of the test folder (the run folder)
  uid_t user = 0;        // the effective user of the lookup
};
TNET_PRINT_CASE_AS(Owned, name)

class LinkOwners : public test::RuntimeTest, public ::testing::WithParamInterface<Owned> {};

TEST_P(LinkOwners, AreFollowedOnlyForTheUserOrTheFoldersOwner) {
  const Owned& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "links of other owners need root to make";
  fs::create_directories("sub");
  fs::create_directory("other");
  ASSERT_EQ(::chown("sub", c.sub_owner, c.sub_owner), 0);
  ASSERT_EQ(::chown(".", c.here_owner, c.here_owner), 0);
  ASSERT_EQ(::chmod(".", 0755), 0);
  const std::string here = fs::current_path().string();
  auto absolute = [&here](std::string path) {
    if (const auto at = path.find("<abs>"); at != std::string::npos) path.replace(at, 5, here);
    return path;
  };
  for (const auto& [link, target, owner] : c.links) {
    fs::create_symlink(absolute(target), link);
    ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
  }
  io::Place place;
  bool found = false;
  const std::string looked_up = absolute(c.looked_up);
  ASSERT_EQ(::seteuid(c.user), 0);
  const int status = io::place_of(looked_up, place);
  const int looked = io::exists(looked_up, found);
  ASSERT_EQ(::seteuid(0), 0);
  EXPECT_EQ(looked, 0);
  io::close_folder(place.folder);
  if (c.refused.empty()) {
    EXPECT_EQ(status, 0);
    EXPECT_EQ(place.name, "r.h5");
    EXPECT_FALSE(found);
    return;
  }
  EXPECT_EQ(status, io::kForeignLink);
  EXPECT_EQ(place.folder, -1);
  EXPECT_TRUE(found);
  EXPECT_EQ(io::system_text(status), c.refused);
}

constexpr uid_t kNobody = 65534, kNameless = 65533;
// A folder of another user on the way is refused in the same words.
const std::string kLinkOf = "the link belongs to another user, ", kFolderOf = kLinkOf;

INSTANTIATE_TEST_SUITE_P(
    Links, LinkOwners,
    ::testing::Values(
        Owned{"TheUsers", {{"A.TMD", "other/r.h5", 0}}, 0, "A.TMD", ""},
        Owned{"TheFoldersOwners", {{"A.TMD", "other/r.h5", kNobody}}, 0, "A.TMD", "", kNobody},
        Owned{"TheFoldersOwnersInItsSubfolder",
              {{"sub/A.TMD", "../other/r.h5", kNobody}},
              kNobody,
              "sub/A.TMD",
              "",
              kNobody},
        // The run folder, another user's, reached again through its path.
        Owned{"TheFoldersOwnersThroughTheFoldersPath",
              {{"A.TMD", "<abs>/other/r.h5", kNobody}},
              0,
              "A.TMD",
              "",
              kNobody},
        Owned{"AnotherUsers", {{"A.TMD", "other/r.h5", kNobody}}, 0, "A.TMD", kLinkOf + "nobody"},
        Owned{"OfAUserWithoutAName", {{"A.TMD", "other/r.h5", kNameless}}, 0, "A.TMD", kLinkOf + "65533"},
        Owned{"AnotherUsersInTheFolderOfAThird",
              {{"sub/A.TMD", "../other/r.h5", kNobody}},
              kNameless,
              "sub/A.TMD",
              kLinkOf + "nobody",
              kNameless},
        Owned{"AnotherUsersBehindTheUsersLink",
              {{"A.TMD", "sub/B", 0}, {"sub/B", "../other/r.h5", kNobody}},
              0,
              "A.TMD",
              kLinkOf + "nobody"},
        // Another user's folder put at a name on the way (sub/ moved away,
        // one of its own made there), a link of its own in it.
        Owned{"AnotherUsersFolderBehindTheUsersLink",
              {{"A.TMD", "sub/B", 0}, {"sub/B", "../other/r.h5", kNobody}},
              kNobody,
              "A.TMD",
              kFolderOf + "nobody"},
        Owned{"AnotherUsersFolder", {}, kNameless, "sub/r.h5", kFolderOf + "65533"},
        Owned{"TheUsersFolder", {}, kNobody, "sub/r.h5", "", 0, kNobody},
        Owned{"RootsFolder", {}, 0, "other/r.h5", "", kNameless, kNobody},
        Owned{"AnotherUsersForAFolder", {{"to", "other", kNobody}}, 0, "to/r.h5", kLinkOf + "nobody"},
        Owned{"AnotherUsersForAFolderInTheUsersLink",
              {{"to", "other", kNobody}, {"A.TMD", "to/r.h5", 0}},
              0,
              "A.TMD",
              kLinkOf + "nobody"}),
    test::NameBy<&Owned::name>{});

// What stands at a name: only a regular file (or nothing) is a file a new
// file may replace, a final link not followed; the in-use test opens only a
// regular file (a FIFO without a writer would make an open wait), and by a
// name follows its links to the file they lead to.
struct Standing {
  const char* name;
  const char* make;         // "file", "held" (a file another open locks), "fifo", "folder", "link", "none"
  const char* replaceable;  // not_replaceable's text
  bool held_in_folder;      // in_use(folder, name)
  bool held_by_name;        // in_use(name)
};
TNET_PRINT_CASE_AS(Standing, name)

class WhatStands : public test::RuntimeTest, public ::testing::WithParamInterface<Standing> {};

TEST_P(WhatStands, IsReplacedOrTestedOnlyWhenARegularFile) {
  const Standing& c = GetParam();
  const std::string make = c.make;
  std::ofstream("held.h5") << "x";
  const int holder = ::open("held.h5", O_RDONLY);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  if (make == "file" || make == "held") std::ofstream("A.TMD") << "x";
  if (make == "fifo") {
    ASSERT_EQ(mkfifo("A.TMD", 0600), 0);
  }
  if (make == "folder") fs::create_directory("A.TMD");
  if (make == "link") fs::create_symlink("held.h5", "A.TMD");
  int other = -1;
  if (make == "held") {
    other = ::open("A.TMD", O_RDONLY);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  }
  EXPECT_EQ(io::not_replaceable(AT_FDCWD, "A.TMD"), c.replaceable);
  EXPECT_EQ(io::in_use(AT_FDCWD, "A.TMD") == io::kLockHeld, c.held_in_folder);
  EXPECT_EQ(io::in_use("A.TMD") == io::kLockHeld, c.held_by_name);
  if (other >= 0) ::close(other);
  ::close(holder);
}

INSTANTIATE_TEST_SUITE_P(Names, WhatStands,
                         ::testing::Values(Standing{"Nothing", "none", "", false, false},
                                           Standing{"AFile", "file", "", false, false},
                                           Standing{"AFileWrittenElsewhere", "held", "", true, true},
                                           Standing{"AFifo", "fifo", "a FIFO", false, false},
                                           Standing{"AFolder", "folder", "a directory", false, false},
                                           Standing{"ALinkToAHeldFile", "link", "a symbolic link", false,
                                                    true}),
                         test::NameBy<&Standing::name>{});

// A folder's names, without "." and "..".
TEST(FolderNames, ListEveryEntryOnce) {
  test::TempDir dir;
  std::ofstream("a") << "x";
  fs::create_directory("b");
  std::vector<std::string> names = io::names_in(AT_FDCWD);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace tnet
