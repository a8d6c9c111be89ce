// Where the GFF file keeps what a fixed-width field or line would lose: file
// counters past 9999 and node lines of the most user defined entities, on
// GFFONE, a model of two thermal nodes and one integer constant.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "io/units.hpp"
#include "mdbwriter/model.hpp"
#include "results/gff/gff.hpp"
#include "startup/loader/loader.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/program_flags.hpp"
#include "support/user_entities.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;

// Makes a fresh directory in the memory file system, where the system has
// one, the working directory while it lives. Creating and removing 10,001
// files costs seconds on a disk, nearly all of it in the file system.
class MemoryDirectory {
 public:
  MemoryDirectory() {
    std::error_code ec;
    if (!fs::is_directory("/dev/shm", ec)) return;
    std::string name = "/dev/shm/tnet-gff-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) return;
    dir_ = name;
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  ~MemoryDirectory() {
    if (dir_.empty()) return;
    std::error_code ec;
    fs::current_path(old_, ec);
    fs::remove_all(dir_, ec);
  }
  MemoryDirectory(const MemoryDirectory&) = delete;
  MemoryDirectory& operator=(const MemoryDirectory&) = delete;

 private:
  fs::path dir_, old_;
};

class GffOne : public test::RuntimeTest {
 protected:
  // Loads GFFONE with that many character user defined entities, named
  // C1, C2 ... (SPRSIZ word 1 left 0, so that all 297 names fit SPRNOD).
  void load(int text_entities) {
    mdb::Model m("GFFONE");
    m.main().node(1, {.T = 10, .label = "one"});
    m.main().node(2, {.T = 20});
    m.main().int_const("ONE", 1);
    m.write("GFFONE.MDB");
    test::set_flags(m.flags());
    test::UserEntities entities{.per_kind = 0};
    for (int i = 1; i <= text_entities; ++i) entities.text.push_back("C" + std::to_string(i));
    test::set_user_entities(entities);
    ModelStore& s = store();
    s.allocate();
    s.JOBINF.model = "GFFONE";
    int ierr = -1;
    SCOMLD(10, ierr);
    ASSERT_EQ(ierr, 0) << listing_.text();
  }
  static std::string list(std::string_view l) { return std::string(l) + std::string(256 - l.size(), ' '); }
};

TEST_F(GffOne, TenThousandAndOneCallsAtOneTimeLeaveAsManyFiles) {
  load(0);
  const MemoryDirectory memory;
  cc::TIMEN() = 0.0;
  for (int call = 1; call <= 10001; ++call) PARGFF(list("CONSTANTS"), "ONE", 0, 14);
  ASSERT_EQ(io::close(14, true), 0);
  int files = 0;
  for (const auto& e : fs::directory_iterator("."))
    files += e.path().filename().string().rfind("ONE.GFF", 0) == 0;
  EXPECT_EQ(files, 10001);
  for (const char* name : {"ONE.GFF", "ONE.GFF2", "ONE.GFF9999", "ONE.GFF10000", "ONE.GFF10001"}) {
    const std::vector<std::string> lines = test::read_lines(name);
    ASSERT_FALSE(lines.empty()) << name;
    EXPECT_EQ(lines.back(), "1 0.00000 1 \"ONE\" 1") << name;
  }
}

TEST_F(GffOne, ThermalNodeLinesOf297TextEntitiesReadBackWith318Fields) {
  load(297);
  ModelStore& s = store();
  for (long long i = 1; i <= s.SPRNC.size(); ++i) s.SPRNC(i) = std::string(24, 'x');
  cc::TIMEN() = 1.0;
  PARGFF(list("NODES"), "MANY", 0, 14);
  ASSERT_EQ(io::close(14, true), 0);
  // The parser's count of the fields of every thermal node line.
  const std::string command =
      "/usr/bin/python3 '" + std::string(READ_GFF_SCRIPT) +
      "' MANY.GFF | /usr/bin/python3 -c \"import json, sys; print(*[len(l['fields']) for l in json.load(sys.stdin)[0]['blocks'][0]['lines']])\"";
  std::FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::array<char, 256> buf{};
  std::string out;
  while (std::fgets(buf.data(), buf.size(), p) != nullptr) out += buf.data();
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(out, "318 318\n");
}

}  // namespace
}  // namespace tnet
