// Every description under tests/fixtures/mdb/, written by the writer and
// loaded: a sound one loads, a "broken_" one is refused, so that a fixture
// the loader would refuse cannot pass for a sound one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "mdbwriter/describe.hpp"
#include "support/loader_fixture.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;
using test::LoaderTest;

std::vector<fs::path> fixture_descriptions() {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(fs::path(TNET_FIXTURES_DIR) / "mdb"))
    if (e.path().extension() == ".txt") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(LoaderTest, EveryWriterFixtureLoadsUnlessBroken) {
  const auto paths = fixture_descriptions();
  ASSERT_FALSE(paths.empty());
  for (const fs::path& path : paths) {
    SCOPED_TRACE(path.filename().string());
    test::reset_all();
    const mdb::Description d = mdb::read_description(path.string());
    const std::string model = d.model->main().name();
    const std::size_t before = listing_.text().size();
    if (path.filename().string().rfind("broken_", 0) != 0) {
      EXPECT_TRUE(d.model->problems().empty());
      int status = -1;
      EXPECT_EQ(test::run_end([&] { status = load_bytes(mdb::render(d), d.model->flags(), model); }).status,
                -1)
          << "the load ended the run:\n"
          << listing_.text().substr(before);
      EXPECT_EQ(status, 0) << listing_.text().substr(before);
    } else {
      fatal_bytes(mdb::render(d), d.model->flags(), model);
    }
  }
}

}  // namespace
}  // namespace tnet
