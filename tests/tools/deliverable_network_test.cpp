// The deliverables' networks: the generator's checks pass for all four, and
// they catch the faults they are there for; the model data files are
// reproducible.
#include <gtest/gtest.h>

#include <algorithm>

#include "deliverable_support.hpp"
#include "mdbwriter/format.hpp"
#include "modelgen/checks.hpp"
#include "modelgen/layout.hpp"
#include "modelgen/model_file.hpp"

namespace tnet::test {
namespace {

using modelgen::CheckReport;
using modelgen::Deliverable;

// Checks against the flags that the deliverable's own description carries.
CheckReport check(const Deliverable& m) { return modelgen::check(m, m.d->flags); }

// Matches a substring of any failure message, so a test can name just the distinctive part of it.
bool mentions(const CheckReport& r, const std::string& what) {
  return std::any_of(r.failures.begin(), r.failures.end(),
                     [&](const std::string& f) { return f.find(what) != std::string::npos; });
}

// Each failure is reported separately. The slowest mode's upper bound must stay within 2000 s and
// the largest radiation share within 0.2. The bound is recorded as a test property.
TEST(DeliverableNetwork, GeneratorChecksPassForAllFour) {
  for (const std::string& name : deliverable_names()) {
    const Deliverable& m = generated(name);
    // Takes the flags from the model file built for the deliverable, not from its description.
    const CheckReport r = modelgen::check(m, modelgen::model_file(m)->flags());
    for (const std::string& f : r.failures) ADD_FAILURE() << f;
    EXPECT_TRUE(r.slow.ok);
    EXPECT_LE(r.slow.upper, 2000.0) << name;
    EXPECT_LE(r.largest_radiation_share, 0.2) << name;
    RecordProperty(name + "_slowest_mode_s", std::to_string(r.slow.upper));
  }
}

TEST(DeliverableNetwork, CapacitanceBelowItsFloorIsCaught) {
  Deliverable m = generated("ASHVEL");
  // Cutting the capacitance to 1% takes node 500 below its floor.
  m.node(500).C *= 0.01;
  EXPECT_TRUE(mentions(check(m), "capacitance of node 500"));
}

TEST(DeliverableNetwork, SlowGroupIsCaught) {
  // The structure made a hundred times heavier: its modes slow down.
  Deliverable m = generated("CORDANE");
  const modelgen::Layout L(*m.d);
  // Every structure node gets 100 times its capacitance, which pushes the slow-mode bound over
  // 2000 s.
  for (int s = 0; s < L.structure_count; ++s) m.node(L.structure(s)).C *= 100.0;
  const CheckReport r = check(m);
  EXPECT_GT(r.slow.upper, 2000.0);
  EXPECT_TRUE(mentions(r, "slowest mode"));
}

TEST(DeliverableNetwork, GroupTiedOnlyByGlIsCaught) {
  // The units and the harness lose their radiation and the structure its
  // ties: a group of diffusion nodes joined only by GL.
  Deliverable m = generated("DULMAR");
  const modelgen::Layout L(*m.d);
  // Assumes that the positions from the first unit through the harness are contiguous.
  auto in_group = [&](int p) { return p >= L.unit(0) && p <= L.harness; };
  // Every GR touching the group goes, and the next line drops every GL crossing the group's edge.
  // One GL between two units is then added, so the group is joined only by GL.
  std::erase_if(m.gr, [&](const modelgen::Conductor& c) { return in_group(c.a) || in_group(c.b); });
  std::erase_if(m.gl, [&](const modelgen::Conductor& c) { return in_group(c.a) != in_group(c.b); });
  m.gl.push_back({L.unit(0), L.unit(1), 1.0});
  const CheckReport r = check(m);
  EXPECT_TRUE(mentions(r, "tied only by GL"));
  // The slow-mode estimate must also fail for such a group.
  EXPECT_FALSE(r.slow.ok);
}

TEST(DeliverableNetwork, CountsAndTablesAreChecked) {
  Deliverable m = generated("BRIMOT");
  // Removing one GL makes the GL count disagree.
  m.gl.pop_back();
  std::vector<int> with_albedo;
  for (int p : m.loaded)
    if (m.load_table[static_cast<std::size_t>(p - 1)][1] != 0.0f) with_albedo.push_back(p);
  ASSERT_GE(with_albedo.size(), 2u);
  const int a = with_albedo[0], b = with_albedo[1];
  // Doubling a's column 2 entry breaks its agreement with the orbit mean. Zeroing b changes column
  // 2's zero count and leaves b's orbit table nonzero.
  m.load_table[static_cast<std::size_t>(a - 1)][1] *= 2.0f;
  m.load_table[static_cast<std::size_t>(b - 1)][1] = 0.0f;
  // Duplicates a table position.
  m.position[3] = m.position[4];
  const CheckReport r = check(m);
  EXPECT_TRUE(mentions(r, "GL conductors"));
  EXPECT_TRUE(mentions(r, "zero entries in column 2"));
  EXPECT_TRUE(mentions(r, "orbit mean of node " + std::to_string(a) + " column 2"));
  EXPECT_TRUE(mentions(r, "node " + std::to_string(b) + " has a zero entry but not a zero table"));
  EXPECT_TRUE(mentions(r, "table position"));
}

TEST(DeliverableNetwork, RadiationBetweenDiffusionNodesIsBounded) {
  Deliverable m = generated("ASHVEL");
  for (modelgen::Conductor& c : m.gr)
    if (c.a == 7 && c.b <= 808) c.value *= 50.0;
  EXPECT_TRUE(mentions(check(m), "radiation between diffusion nodes at node 7 "));
}

TEST(DeliverableNetwork, ModelDataFilesAreReproducible) {
  for (const std::string& name : {std::string("ASHVEL"), std::string("DULMAR")}) {
    // A fresh generation, compared with the cached one, must encode to the same bytes.
    const Deliverable again = modelgen::generate(modelgen::deliverable(name));
    const auto a = mdb::encode(modelgen::model_file(generated(name))->file()).bytes();
    const auto b = mdb::encode(modelgen::model_file(again)->file()).bytes();
    EXPECT_TRUE(a == b) << name;
  }
}

}  // namespace
}  // namespace tnet::test
