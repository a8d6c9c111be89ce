// Symbolic links at the run files' names in a run folder that another user
// can write (the folder's group): a link of that user is never followed,
// whichever file it stands for and wherever it stands on the way (at the
// name, behind the run's own link, for a folder in a link's target). The
// run stops with the box of the file's open naming the file and the link's
// owner, and the file the link leads to (a file of the runner in a folder
// the planter cannot read) keeps its bytes, modification time and inode,
// or, where the link leads to a name where nothing stands, nothing is made
// there. Links of the runner, and of the folder's owner, are followed as
// ever. The tests need root (to plant as other users); CI runs them as root.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "tmd/model.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kRoot = 0;
constexpr uid_t kNobody = 65534;    // "nobody", of the group "nogroup" (65534)
constexpr uid_t kNameless = 65533;  // a user the system has no name for
constexpr gid_t kSharedGroup = 65534;
constexpr unsigned kAlarmSeconds = 60;

constexpr const char* kParameters =
    "$PARAMETERS,OUTPUT=MULTIPLE,GFF_ENTITIES='NODES',TMD_ENTITIES='NODES(T)',CSV_ENTITIES=(TIMEN)\n"
    "!FINAL='ONE'\n!FINAL='TWO'\n!FINAL='THREE'\n";
constexpr const char* kOwnText = "a line of the runner's own file\n";

// Runs ACT in a child process as UID (of group GID, no other groups);
// whether it succeeded.
bool as_user(uid_t uid, gid_t gid, const std::function<bool()>& act) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(kAlarmSeconds);
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(126);
    _exit(act() ? 0 : 1);
  }
  int st = 0;
  return pid > 0 && waitpid(pid, &st, 0) == pid && WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

struct Ran {
  int status = -1;
  std::string listing;
};

// Runs TMD_PROGRAM in the current folder as UID, with the environment
// variables ENV ("NAME=value") added; its exit status and its listing
// (standard output and error).
Ran run_as(uid_t uid, const std::vector<std::string>& env = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(kAlarmSeconds);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    const int out = ::open("../listing.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
    if (uid != kRoot && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) _exit(126);
    execl(TMD_PROGRAM, TMD_PROGRAM, nullptr);
    _exit(127);
  }
  int st = 0;
  Ran r;
  if (pid > 0 && waitpid(pid, &st, 0) == pid && WIFEXITED(st)) r.status = WEXITSTATUS(st);
  r.listing = test::read_file("../listing.txt");
  return r;
}

struct FileState {
  bool exists = false;
  std::string bytes;
  timespec mtime{};
  ino_t inode = 0;
};

FileState state_of(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return {};
  return {true, test::read_file(file), st.st_mtim, st.st_ino};
}

bool same(const FileState& a, const FileState& b) {
  return a.exists == b.exists && a.bytes == b.bytes && a.mtime.tv_sec == b.mtime.tv_sec &&
         a.mtime.tv_nsec == b.mtime.tv_nsec && a.inode == b.inode;
}

// Whether a box of the run's listings (standard output, and each case's
// own in RUN_FOLDER) names FILE and holds WHY; the listings in LISTINGS.
bool box_names(const std::string& out, const fs::path& run_folder, const std::string& file,
               const std::string& why, std::string& listings) {
  listings = out;
  for (const auto& e : fs::directory_iterator(run_folder))
    if (e.path().extension() == ".out" && !fs::is_symlink(e.path())) listings += test::read_file(e.path());
  std::ofstream("listings.txt") << listings;
  for (const auto& box : test::boxes_in(test::read_lines("listings.txt"))) {
    const std::string text = test::flat(box.text);
    if (text.find(file) != std::string::npos && text.find(why) != std::string::npos) return true;
  }
  return false;
}

// Whose link it is.
enum class Planter { Other, Nameless, Runner, FolderOwner };

struct Planted {
  const char* name;
  const char* file;       // the run file at whose name (or behind whose name) the link stands
  bool to_file;           // the link leads to a file of the runner, else to a name where nothing stands
  Planter planter;        // Other and Nameless write the run folder through its group only
  bool ordinary = false;  // the run as an ordinary user (kNameless) rather than root
  // Where the planted link stands: "" at the file's name; "link": the run's
  // own link at the name leads into drop/ (a folder of the runner that the
  // planter can write), where the planted link stands; "folder": the run's
  // own link leads through drop/into/, the planted link standing for a
  // folder; "replaced": as "link", drop/ being the planter's own folder (the
  // runner's moved aside, the planter's made at its name).
  const char* behind = "";
};
TNET_PRINT_CASE_AS(Planted, name)

class ForeignLinks : public ::testing::TestWithParam<Planted> {
 protected:
  test::TempDir dir_;
};

TEST_P(ForeignLinks, AreRefusedAndTheRunnersOwnFollowed) {
  const Planted& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "planting as another user needs root";
  const uid_t runner = c.ordinary ? kNameless : kRoot;
  const uid_t planter = c.planter == Planter::Other      ? kNobody
                        : c.planter == Planter::Nameless ? kNameless
                        : c.planter == Planter::Runner   ? runner
                                                         : kNobody;
  const bool refused = c.planter == Planter::Other || c.planter == Planter::Nameless;
  ASSERT_EQ(::chmod(".", 0755), 0);
  fs::create_directory("private");
  fs::create_directory("run");
  fs::current_path("run");
  test::write_tmd({});
  const std::string file = c.file;
  if (file != "TMDMOD.PAR") std::ofstream("TMDMOD.PAR") << kParameters;
  if (file == "TMDMOD.MDB") fs::rename("TMDMOD.MDB", "../private/TMDMOD.MDB");
  // The run folder: the runner's (the planter's where it is the folder's
  // owner), of the shared group, which may write it.
  const uid_t folder_owner = c.planter == Planter::FolderOwner ? kNobody : runner;
  ASSERT_EQ(::chown(".", folder_owner, kSharedGroup), 0);
  ASSERT_EQ(::chmod(".", 0775), 0);
  fs::create_directory("drop");
  ASSERT_EQ(::chown("drop", std::string_view(c.behind) == "replaced" ? planter : runner, kSharedGroup), 0);
  ASSERT_EQ(::chmod("drop", 0775), 0);

  const fs::path other = fs::absolute(file == "TMDMOD.MDB" ? "../private/TMDMOD.MDB" : "../private/other");
  if (c.to_file && file != "TMDMOD.MDB") std::ofstream(other) << kOwnText;
  if (c.to_file) {
    ASSERT_EQ(::chown(other.c_str(), runner, runner), 0);
    ASSERT_EQ(::chmod(other.c_str(), 0600), 0);
  }
  ASSERT_EQ(::chown("../private", runner, runner), 0);
  ASSERT_EQ(::chmod("../private", 0700), 0);
  const fs::path target = c.to_file ? other : other.parent_path() / "absent";
  const std::string behind = c.behind;
  const std::string at = behind.empty() ? file : behind == "folder" ? "drop/into" : "drop/" + file;
  if (!behind.empty()) {
    fs::create_symlink(behind == "folder" ? at + "/" + target.filename().string() : at, file);
    ASSERT_EQ(::lchown(file.c_str(), runner, runner), 0);
  }
  const fs::path planted_target = behind == "folder" ? target.parent_path() : target;
  ASSERT_TRUE(
      as_user(planter, kSharedGroup, [&] { return ::symlink(planted_target.c_str(), at.c_str()) == 0; }));
  const FileState before = state_of(target);

  const Ran r = run_as(runner);
  const FileState after = state_of(target);
  fs::current_path("..");
  if (!refused) {
    EXPECT_EQ(r.status, 0) << r.listing;
    EXPECT_FALSE(same(before, after)) << "the link was not followed";
    return;
  }
  EXPECT_EQ(r.status, 1) << r.listing;
  EXPECT_TRUE(same(before, after)) << "the file the link leads to was "
                                   << (before.exists ? "changed" : "made");
  const std::string owner = c.planter == Planter::Nameless ? "65533" : "nobody";
  const std::string why = "the link belongs to another user, " + owner;
  std::string listings;
  bool named = box_names(r.listing, "run", file, why, listings);
  // The model data file's refusal is the loader's lines, no box.
  if (file == "TMDMOD.MDB")
    named = listings.find(file) != std::string::npos && listings.find(why) != std::string::npos;
  EXPECT_TRUE(named) << listings;
  // Nothing the link leads to reaches a listing.
  EXPECT_EQ(listings.find(kOwnText), std::string::npos) << listings;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ForeignLinks,
    ::testing::Values(Planted{"ProgressToAFile", "TMDMOD.MON", true, Planter::Other},
                      Planted{"ProgressToNothing", "TMDMOD.MON", false, Planter::Other},
                      Planted{"TraceToAFile", "TMDMOD.TRA", true, Planter::Other},
                      Planted{"TraceToNothing", "TMDMOD.TRA", false, Planter::Other},
                      Planted{"DumpToAFile", "TMDMOD.DMP", true, Planter::Other},
                      Planted{"DumpToNothing", "TMDMOD.DMP", false, Planter::Other},
                      Planted{"ScratchToAFile", "TMDMOD.COM", true, Planter::Other},
                      Planted{"ScratchToNothing", "TMDMOD.COM", false, Planter::Other},
                      Planted{"ParametersToAFile", "TMDMOD.PAR", true, Planter::Other},
                      Planted{"ParametersToNothing", "TMDMOD.PAR", false, Planter::Other},
                      Planted{"ModelDataToAFile", "TMDMOD.MDB", true, Planter::Other},
                      Planted{"TableToAFile", "TMDMOD_PAR.csv", true, Planter::Other},
                      Planted{"TableToNothing", "TMDMOD_PAR.csv", false, Planter::Other},
                      Planted{"CaseListingToAFile", "TMDMOD_PAR0002_TWO.out", true, Planter::Other},
                      Planted{"GffToAFile", "TMDMOD_PAR0002_TWO.GFF", true, Planter::Other},
                      Planted{"GffToNothing", "TMDMOD_PAR0002_TWO.GFF", false, Planter::Other},
                      Planted{"MainTmdToAFile", "TMDMOD.TMD", true, Planter::Other},
                      Planted{"MainTmdToNothing", "TMDMOD.TMD", false, Planter::Other},
                      Planted{"CaseTmdToAFile", "TMDMOD_PAR0002_TWO.TMD", true, Planter::Other},
                      Planted{"CaseTmdToNothing", "TMDMOD_PAR0002_TWO.TMD", false, Planter::Other},
                      Planted{"TraceOfANamelessUser", "TMDMOD.TRA", true, Planter::Nameless},
                      Planted{"TraceOfAnOrdinaryRun", "TMDMOD.TRA", true, Planter::Other, true},
                      Planted{"CaseTmdOfAnOrdinaryRun", "TMDMOD_PAR0001_ONE.TMD", true, Planter::Other, true},
                      Planted{"TraceBehindTheRunnersLink", "TMDMOD.TRA", true, Planter::Other, false, "link"},
                      Planted{"CaseTmdBehindTheRunnersLink", "TMDMOD_PAR0001_ONE.TMD", true, Planter::Other,
                              false, "link"},
                      Planted{"TraceInAReplacedFolderBehindTheRunnersLink", "TMDMOD.TRA", true,
                              Planter::Other, false, "replaced"},
                      Planted{"CaseTmdInAReplacedFolderBehindTheRunnersLink", "TMDMOD_PAR0001_ONE.TMD", true,
                              Planter::Other, false, "replaced"},
                      Planted{"TraceThroughAFolderLink", "TMDMOD.TRA", true, Planter::Other, false, "folder"},
                      Planted{"TraceOfTheRunner", "TMDMOD.TRA", true, Planter::Runner},
                      Planted{"CaseTmdOfTheRunner", "TMDMOD_PAR0001_ONE.TMD", true, Planter::Runner},
                      Planted{"TraceOfTheFoldersOwner", "TMDMOD.TRA", true, Planter::FolderOwner},
                      Planted{"ProgressOfAnOrdinaryRunner", "TMDMOD.MON", true, Planter::Runner, true}),
    test::NameBy<&Planted::name>{});

// Makes the runner's (root's) closed folder private/ holding its file
// private/other (0600, kOwnText), and a run folder run/ of root's, of the
// shared group which may write it, holding the TMD model (OUTPUTS output
// times) and the parameters file; plants nobody's link run/planted to the
// other file, and enters run/. The other file's absolute path.
fs::path shared_run_folder(int outputs) {
  fs::permissions(".", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  fs::create_directory("private");
  std::ofstream("private/other") << kOwnText;
  fs::permissions("private/other", fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions("private", fs::perms::owner_all);
  fs::create_directory("run");
  fs::current_path("run");
  test::write_tmd({.outputs = outputs});
  std::ofstream("TMDMOD.PAR") << kParameters;
  if (::chown(".", kRoot, kSharedGroup) != 0 || ::chmod(".", 0775) != 0) return {};
  const fs::path other = fs::absolute("../private/other");
  if (!as_user(kNobody, kSharedGroup, [&] { return ::symlink(other.c_str(), "planted") == 0; })) return {};
  return other;
}

// The run's own link at a run file's name (to the same name in the
// runner's folder mine/) exchanged with nobody's link to the runner's other
// file (a preloaded wrapper, EXCHANGE_AT_OPEN): around every look the run
// takes at the name (what the look judged is what the run follows), or,
// the file standing in mine/ already, around every open of the file itself
// at the end of the walk (which follows no link). The other file is never
// opened nor reached; the run ends with status 0, or status 1 with a box
// naming the file.
class ExchangedAroundTheOpens : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {
 protected:
  test::TempDir dir_;
};

TEST_P(ExchangedAroundTheOpens, NeverLeadToTheOtherFile) {
  const auto& [name, at] = GetParam();
  const std::string file = name;
  if (geteuid() != 0) GTEST_SKIP() << "planting as another user needs root";
  fs::create_directory("mine");
  const fs::path other = shared_run_folder(3);
  ASSERT_FALSE(other.empty());
  fs::create_symlink("../mine/" + file, file);
  if (std::string_view(at) == "final") std::ofstream("../mine/" + file).flush();
  const FileState before = state_of(other);
  // Every open of the other file from here on.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, other.c_str(), IN_OPEN), 0);
  const Ran r =
      run_as(kRoot, {std::string("LD_PRELOAD=") + EXCHANGE_AT_OPEN, "ASAN_OPTIONS=verify_asan_link_order=0",
                     "TNET_EXCHANGE_NAME=" + file, "TNET_EXCHANGE_WITH=" + fs::absolute("planted").string(),
                     std::string("TNET_EXCHANGE_AT=") + at,
                     "TNET_EXCHANGE_LOG=" + fs::absolute("../exchanges").string()});
  alignas(inotify_event) char events[4096];
  const ssize_t opened = ::read(watch, events, sizeof events);
  ::close(watch);
  fs::current_path("..");
  EXPECT_NE(test::read_file("exchanges").find("exchange"), std::string::npos);
  EXPECT_LE(opened, 0) << "the other file was opened";
  EXPECT_TRUE(same(before, state_of(other))) << "the other file was reached";
  if (r.status == 0) return;
  EXPECT_EQ(r.status, 1) << r.listing;
  std::string listings;
  EXPECT_TRUE(box_names(r.listing, "run", file, "", listings)) << listings;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ExchangedAroundTheOpens,
    ::testing::Combine(::testing::Values("TMDMOD.MON", "TMDMOD.TRA", "TMDMOD.DMP", "TMDMOD.COM",
                                         "TMDMOD_PAR.csv", "TMDMOD_PAR0002_TWO.GFF", "TMDMOD.TMD",
                                         "TMDMOD_PAR0002_TWO.TMD"),
                       ::testing::Values("look", "final")),
    [](const auto& row) {
      std::string name = std::get<0>(row.param);
      for (char& ch : name)
        if (ch == '.' || ch == '_') ch = 'x';
      return name + "At" + (std::string_view(std::get<1>(row.param)) == "look" ? "TheLook" : "TheFinalOpen");
    });

// Another user exchanges the run's TMD file name (an earlier TMDMOD.TMD in
// the folder, a text file) with its own link to the runner's other file, in a loop from
// the run's start to its end, untraced. In every run the other file keeps
// its bytes, modification time and inode, and the run ends with status 0
// and its results whole at one of the two names of the loop, or with
// status 1 and a box naming TMDMOD.TMD.
TEST(ExchangeLoopOfAnotherUser, NeverWritesTheOtherFile) {
  if (geteuid() != 0) GTEST_SKIP() << "planting as another user needs root";
  constexpr int kRuns = 20;
  constexpr int kOutputs = 6;
  test::TempDir dir;
  fs::create_directory("whole");
  fs::current_path("whole");
  test::write_tmd({.outputs = kOutputs});
  std::ofstream("TMDMOD.PAR") << kParameters;
  ASSERT_EQ(test::run_child(TMD_PROGRAM, fs::current_path()).status, 0);
  fs::current_path("..");
  const fs::path whole = fs::absolute("whole/TMDMOD.TMD");
  const fs::path other = shared_run_folder(kOutputs);
  ASSERT_FALSE(other.empty());
  const FileState before = state_of(other);
  int clean = 0, refused = 0;
  std::map<std::string, int> reasons;
  for (int run = 1; run <= kRuns; ++run) {
    SCOPED_TRACE(run);
    std::ofstream("TMDMOD.TMD") << "an earlier results file\n";
    const pid_t loop = fork();
    if (loop == 0) {
      alarm(kAlarmSeconds);
      if (setgroups(0, nullptr) != 0 || setgid(kSharedGroup) != 0 || setuid(kNobody) != 0) _exit(126);
      for (;;) (void)renameat2(AT_FDCWD, "TMDMOD.TMD", AT_FDCWD, "planted", RENAME_EXCHANGE);
    }
    ASSERT_GT(loop, 0);
    const Ran r = run_as(kRoot);
    kill(loop, SIGKILL);
    waitpid(loop, nullptr, 0);
    EXPECT_TRUE(same(before, state_of(other))) << "the other file was written";
    if (r.status == 0) {
      ++clean;
      int whole_files = 0;
      for (const char* name : {"TMDMOD.TMD", "planted"}) {
        if (fs::is_symlink(name)) continue;
        const auto check = test::shell("/usr/bin/python3 " + test::quoted(SAME_TMD_DATA_SCRIPT) + " " + name +
                                       " " + test::quoted(whole) + " 0 10 20 30 40 50 > /dev/null 2>&1");
        whole_files += check.status == 0 ? 1 : 0;
      }
      EXPECT_GE(whole_files, 1) << r.listing;
    } else {
      ++refused;
      EXPECT_EQ(r.status, 1) << r.listing;
      std::string listings;
      EXPECT_TRUE(box_names(r.listing, ".", "TMDMOD.TMD", "", listings)) << listings;
      const auto boxes = test::boxes_in(test::read_lines("listings.txt"));
      if (!boxes.empty()) ++reasons[test::flat(boxes[0].text)];
    }
    // The loop's link back at its own name for the next run.
    if (fs::is_symlink("TMDMOD.TMD")) fs::rename("TMDMOD.TMD", "planted");
  }
  std::printf("exchange loop: %d clean, %d refused of %d runs\n", clean, refused, kRuns);
  for (const auto& [text, n] : reasons) std::printf("  %d x %s\n", n, text.c_str());
}

}  // namespace
}  // namespace tnet
