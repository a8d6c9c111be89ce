// Conductor references on PARMOD: PARCNP's node lists and failures, and the
// conductors the collectors select (GL(2,1) against GL(1,2), the GF
// direction, sequence numbers, two-way duplicates, conductors between
// submodels, "*" against "*-ONLY" against "(*,*)"), in the order the
// collectors append them. The walks' visitor and its owner count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parameters/conductors.hpp"
#include "store/layout.hpp"
#include "store/work.hpp"
#include "support/param_fixture.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

using test::ParamModelTest;
namespace pm = test::parmod;

constexpr int kGL = 42, kGR = 43, kGF = 44, kGV = 45, kM = 46, kGP = 47;

// PARCNP's results, the lists copied out of WORKI.
struct Reference {
  int status = -1;
  std::vector<int> list1, list2;
  int seq = -1, first = 0, last = 0;
  int top_after = 0;  // the WORKI top PARCNP left, less the top before
};

Reference parse(std::string_view ref, int model = pm::kMain) {
  ModelStore& s = store();
  WorkMark mark;
  const int top = s.FLAGS(flag::kWorkiTop);
  Reference r;
  int n1 = 0, n2 = 0, l1 = 0, l2 = 0;
  PARCNP(ref, model, s.FLAGS(flag::kDystor), s.FLAGS(flag::kSubmodels), s.FLAGS(flag::kFluidNodes),
         s.FLAGS(flag::kThermalNodes), s.WORKI, s.FLAGS(flag::kWorkiTop), n1, n2, l1, l2, r.seq, r.first,
         r.last, r.status);
  r.top_after = s.FLAGS(flag::kWorkiTop) - top;
  if (r.status == 0) {
    EXPECT_EQ(l1, top + 1);
    EXPECT_EQ(l2, top + n1 + 2);
    EXPECT_EQ(r.top_after, n1 + n2 + 2);
    for (int k = 0; k < n1; ++k) r.list1.push_back(s.WORKI(l1 + k));
    for (int k = 0; k < n2; ++k) r.list2.push_back(s.WORKI(l2 + k));
  }
  return r;
}

// The conductors a reference selects, as a caller collects them: PARCNP,
// the work list reserved after the top, the item range and the collectors
// of the type. Status: PARCNP's, else the last collector's.
struct Selected {
  int status = -1;
  std::vector<int> conductors;
};

Selected select(int code, std::string_view ref, int model = pm::kMain) {
  ModelStore& s = store();
  WorkMark mark;
  Selected out;
  int n1 = 0, n2 = 0, l1 = 0, l2 = 0, seq = 0, first = 0, last = 0;
  PARCNP(ref, model, s.FLAGS(flag::kDystor), s.FLAGS(flag::kSubmodels), s.FLAGS(flag::kFluidNodes),
         s.FLAGS(flag::kThermalNodes), s.WORKI, s.FLAGS(flag::kWorkiTop), n1, n2, l1, l2, seq, first, last,
         out.status);
  if (out.status != 0) return out;
  const ConductorKind& kind = *conductor_kind(code);
  const long long size = work_list_size(kind);
  const int top = s.FLAGS(flag::kWorkiTop);
  EXPECT_LE(top + size, s.FLAGS(flag::kDystor));
  s.FLAGS(flag::kWorkiTop) = static_cast<int>(top + size);
  const std::span<int> work = s.WORKI.window(top + 1, size);
  int low = 0, high = 0, count = 0;
  item_range(kind, first, last, low, high);
  collect_conductors(kind, s.WORKI.window(l1, n1), n1, s.WORKI.window(l2, n2), n2, seq, low, high, work,
                     count, out.status);
  out.conductors.assign(work.begin(), work.begin() + count);
  return out;
}

// ---------------------------------------------------------------------
// Selection.

struct SelectCase {
  const char* name;
  int code;
  const char* ref;
  int model;
  std::vector<int> expected;  // in the collectors' order
};
TNET_PRINT_CASE_AS(SelectCase, name)

class Selection : public ParamModelTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(Selection, SelectsTheConductorsInCollectorOrder) {
  const SelectCase& c = GetParam();
  const Selected got = select(c.code, c.ref, c.model);
  EXPECT_EQ(got.status, 0) << said().size();
  EXPECT_EQ(got.conductors, c.expected);
}

// PARMOD's conductors (support/param_model.hpp): GL 1, 2 join PARMOD 1-2;
// GL 5 joins PARMOD 3 to SUB 11 and GR 3 PARMOD 5 to SUB 12 (both held by
// PARMOD); GF 7 runs from SUB 12 to PARMOD 2 (held by SUB); GF 6 is a
// two-way GF between SUB 11 and 12.
INSTANTIATE_TEST_SUITE_P(Parameters, Selection,
                         ::testing::Values(
                             // Two GL between the same nodes: both, in sequence order; either
                             // node order; the n-th by sequence number.
                             SelectCase{"GL_1_2", kGL, "(1,2)", pm::kMain, {1, 2}},
                             SelectCase{"GL_2_1", kGL, "(2,1)", pm::kMain, {1, 2}},
                             SelectCase{"GL_1_2_seq2", kGL, "(1,2,2)", pm::kMain, {2}},
                             SelectCase{"GL_2_1_seq1", kGL, "(2,1,1)", pm::kMain, {1}},
                             SelectCase{"GL_1_2_seq3", kGL, "(1,2,3)", pm::kMain, {}},
                             SelectCase{"GL_seq_beyond_int", kGL, "(1,2,99999999999)", pm::kMain, {}},
                             SelectCase{"GL_1_3_none", kGL, "(1,3)", pm::kMain, {}},
                             // Quoted lists hold commas; node 2 is in both lists, so the GL from
                             // 2 to 1 is found once, from node 1.
                             SelectCase{"GL_quoted_lists", kGL, "('#1,2','#2,3')", pm::kMain, {1, 2, 3}},
                             // GL between a thermal and a fluid node: from the thermal node's
                             // compact sequence, or from the fluid node's sequence.
                             SelectCase{"GL_thermal_fluid", kGL, "(3,8)", pm::kMain, {4}},
                             SelectCase{"GL_fluid_thermal", kGL, "(8,3)", pm::kMain, {4}},
                             // "*": the subtree's conductors, each once; "*-ONLY" and "(*,*)":
                             // those held by the reference submodel; both lists the same.
                             SelectCase{"GL_star", kGL, "(*)", pm::kMain, {1, 2, 3, 5, 4, 6, 7}},
                             SelectCase{"GL_star_only", kGL, "(*-ONLY)", pm::kMain, {1, 2, 3, 5, 4}},
                             SelectCase{"GL_star_star", kGL, "(*,*)", pm::kMain, {1, 2, 3, 5, 4}},
                             SelectCase{"GL_SUB_star", kGL, "SUB:(*)", pm::kMain, {6, 7}},
                             SelectCase{"GL_SUB_pair", kGL, "SUB:(11,12)", pm::kMain, {7}},
                             SelectCase{"GL_SUB_pair_in_SUB", kGL, "(11,1)", pm::kSub, {6}},
                             // Between submodels: held by PARMOD, found from PARMOD with a path
                             // in the node reference, not from SUB.
                             SelectCase{"GL_between_submodels", kGL, "(3,SUB:11)", pm::kMain, {5}},
                             SelectCase{"GR_between_submodels", kGR, "(5,SUB:12)", pm::kMain, {3}},
                             SelectCase{"GR_star", kGR, "(*)", pm::kMain, {1, 2, 3, 4, 5, 6}},
                             SelectCase{"GR_SUB_star", kGR, "SUB:(*)", pm::kMain, {4, 5, 6}},
                             // GF: the first node reference names the first node.
                             SelectCase{"GF_1_2", kGF, "(1,2)", pm::kMain, {1}},
                             SelectCase{"GF_2_1", kGF, "(2,1)", pm::kMain, {2}},
                             SelectCase{"GF_4_3", kGF, "(4,3)", pm::kMain, {3}},
                             SelectCase{"GF_3_4_none", kGF, "(3,4)", pm::kMain, {}},
                             SelectCase{"GF_fluid_to_thermal", kGF, "(9,4)", pm::kMain, {4}},
                             SelectCase{"GF_thermal_to_fluid_none", kGF, "(4,9)", pm::kMain, {}},
                             SelectCase{"GF_4_SUB_1", kGF, "(4,SUB:1)", pm::kMain, {5}},
                             // GF 7 is held by SUB: outside PARMOD's own range, inside "*".
                             SelectCase{"GF_held_by_SUB_from_main", kGF, "(SUB:12,2)", pm::kMain, {}},
                             SelectCase{"GF_star", kGF, "(*)", pm::kMain, {2, 7, 1, 3, 4, 5, 6, 6}},
                             // The two-way GF acts on both its nodes: found in both orders.
                             SelectCase{"GF_two_way", kGF, "SUB:(11,12)", pm::kMain, {6}},
                             SelectCase{"GF_two_way_back", kGF, "SUB:(12,11)", pm::kMain, {6}},
                             // Mass flow links and their GP: from the link's first node.
                             SelectCase{"M_7_8", kM, "(7,8)", pm::kMain, {1}},
                             SelectCase{"M_8_7_none", kM, "(8,7)", pm::kMain, {}},
                             SelectCase{"M_between_submodels", kM, "(9,SUB:A:31)", pm::kMain, {3}},
                             SelectCase{"M_star", kM, "(*)", pm::kMain, {1, 2, 3, 4}},
                             SelectCase{"M_star_only", kM, "(*-ONLY)", pm::kMain, {1, 2, 3}},
                             SelectCase{"M_A_pair", kM, "SUB:A:(31,32)", pm::kMain, {4}},
                             SelectCase{"GP_8_9", kGP, "(8,9)", pm::kMain, {2}},
                             // GV: the pair in order; a run of equal pairs; its n-th.
                             SelectCase{"GV_1_11", kGV, "SUB:(1,11)", pm::kMain, {1}},
                             SelectCase{"GV_11_12", kGV, "SUB:(11,12)", pm::kMain, {3, 4}},
                             SelectCase{"GV_11_12_seq2", kGV, "SUB:(11,12,2)", pm::kMain, {4}},
                             SelectCase{"GV_11_12_seq3", kGV, "SUB:(11,12,3)", pm::kMain, {}},
                             SelectCase{"GV_12_11_none", kGV, "SUB:(12,11)", pm::kMain, {}},
                             SelectCase{"GV_star", kGV, "(*)", pm::kMain, {1, 2, 3, 4}},
                             SelectCase{"GV_lists", kGV, "SUB:('#1,11','#11,12')", pm::kMain, {1, 2, 3, 4}}),
                         test::NameBy<&SelectCase::name>{});

TEST_F(ParamModelTest, StarAndStarOnlyBuildTheSameListsWithDifferentRanges) {
  const std::vector<int> every = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  const Reference star = parse("(*)"), only = parse("(*-ONLY)"), pair = parse("(*,*)");
  for (const Reference* r : {&star, &only, &pair}) {
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->list1, every);
    EXPECT_EQ(r->list2, every);
    EXPECT_EQ(r->seq, 0);
    EXPECT_EQ(r->first, pm::kMain);
  }
  EXPECT_EQ(star.last, pm::kEmpty);
  EXPECT_EQ(only.last, pm::kMain);
  EXPECT_EQ(pair.last, pm::kMain);

  const Reference sub = parse("SUB:(*)");
  EXPECT_EQ(sub.list1, (std::vector<int>{pm::kSub1, pm::kSub11, pm::kSub12, pm::kBranchIn, pm::kBranchOut}));
  EXPECT_EQ(sub.first, pm::kSub);
  EXPECT_EQ(sub.last, pm::kA);
  const Reference sub_only = parse("SUB:(*-ONLY)");
  EXPECT_EQ(sub_only.last, pm::kSub);

  // A submodel without nodes: empty lists.
  const Reference empty = parse("EMPTY:(*)");
  EXPECT_EQ(empty.status, 0);
  EXPECT_TRUE(empty.list1.empty());
  EXPECT_TRUE(empty.list2.empty());

  const Reference seq = parse("SUB:A:(31,32,12)");
  EXPECT_EQ(seq.status, 0);
  EXPECT_EQ(seq.list1, std::vector<int>{pm::kBranchIn});
  EXPECT_EQ(seq.list2, std::vector<int>{pm::kBranchOut});
  EXPECT_EQ(seq.seq, 12);
  EXPECT_EQ(seq.first, pm::kA);
  EXPECT_EQ(seq.last, pm::kA);
  EXPECT_TRUE(said().empty());
}

// ---------------------------------------------------------------------
// PARCNP's failures: status, box and the top it leaves.

struct ParseFailure {
  const char* name;
  const char* ref;
  int status;
  std::vector<std::string> said;
};
TNET_PRINT_CASE_AS(ParseFailure, name)

class ReferenceFailures : public ParamModelTest, public ::testing::WithParamInterface<ParseFailure> {};

TEST_P(ReferenceFailures, ReportAndStop) {
  const ParseFailure& c = GetParam();
  const Reference r = parse(c.ref);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(said(), c.said);
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, ReferenceFailures,
    ::testing::Values(
        ParseFailure{
            "unknown_path", "NOSUCH:(1,2)", 2, {"PARCNP 2 3: Unrecognised submodel name@NOSUCH:(1,2)"}},
        ParseFailure{"no_parentheses", "1,2", 2, {"PARCNP 2 3: Node pair not delimited by ()@1,2"}},
        ParseFailure{"no_closing", "(1,2", 2, {"PARCNP 2 3: Node pair not delimited by ()@(1,2"}},
        ParseFailure{
            "path_without_parentheses", "SUB:1,2", 2, {"PARCNP 2 3: Node pair not delimited by ()@SUB:1,2"}},
        ParseFailure{"empty", "", 2, {"PARCNP 2 3: Node pair not delimited by ()@"}},
        ParseFailure{"single_spec", "(ALL)", 3, {"PARCNP 3 3: Ill-formed node pair reference@(ALL)"}},
        ParseFailure{
            "star_lower_case", "(*-only)", 3, {"PARCNP 3 3: Ill-formed node pair reference@(*-only)"}},
        ParseFailure{"sequence_letter", "(1,2,X)", 6, {"PARCNP 6 3: Sequence number not an integer@X"}},
        ParseFailure{
            "sequence_with_comma", "(1,2,3,4)", 6, {"PARCNP 6 3: Sequence number not an integer@3,4"}},
        ParseFailure{"sequence_zero", "(1,2,0)", 7, {"PARCNP 7 3: Sequence number not valid@0"}},
        ParseFailure{"sequence_empty", "(1,2,)", 7, {"PARCNP 7 3: Sequence number not valid@"}},
        // The node references report their own failures, in order.
        ParseFailure{"no_such_node",
                     "(1,44)",
                     3,
                     {"INTNOD 1 2: Node node found",
                      "PARNDS 3 3: Node does not exist in sub-model@Node Number:         44"}},
        ParseFailure{"unclosed_quote", "(1,'#2)", 6, {"PARNDS 6 3: String not terminated with quote@'#2"}}),
    test::NameBy<&ParseFailure::name>{});

TEST_F(ParamModelTest, NoRoomForEitherListIsStatus4Or5) {
  ModelStore& s = store();
  const int dystor = s.FLAGS(flag::kDystor);
  const int nodes = pm::kThermal + pm::kFluid;
  const int saved = s.FLAGS(flag::kWorkiTop);

  s.FLAGS(flag::kWorkiTop) = dystor - nodes;  // list 1 needs T + 1 .. T + nodes, and one word more
  EXPECT_EQ(parse("(1,2)").status, 4);
  s.FLAGS(flag::kWorkiTop) = dystor - nodes - 1;  // list 1 fits; list 2 does not
  EXPECT_EQ(parse("(1,2)").status, 5);
  s.FLAGS(flag::kWorkiTop) = dystor - nodes - 3;  // both fit with a list 1 of one node
  EXPECT_EQ(parse("(1,2)").status, 0);
  s.FLAGS(flag::kWorkiTop) = saved;
  EXPECT_EQ(said(), (std::vector<std::string>{"PARCNP 4 3: Insufficient dynamic core@Increase DYSTOR",
                                              "PARCNP 5 3: Insufficient dynamic core@Increase DYSTOR"}));
}

TEST_F(ParamModelTest, AGvReferenceWithoutGvInItsRangeReportsEverySearch) {
  const Selected got = select(kGV, "('#1,2','#3,4,5')");
  EXPECT_EQ(got.status, 1);
  EXPECT_TRUE(got.conductors.empty());
  const std::vector<std::string> box(6, "PARGGV 1 3: Error searching node pair list@Contact Central Support");
  EXPECT_EQ(said(), box);
}

TEST_F(ParamModelTest, AMergedNodeHasNoConductors) {
  const Selected got = select(kGL, "(6,*)");
  EXPECT_EQ(got.status, 0);
  EXPECT_TRUE(got.conductors.empty());
}

TEST_F(ParamModelTest, SubmdeNamesTheOwner) {
  // GL 1-5 are PARMOD's, 6-7 SUB's; A holds none; 0 and 8 are no conductor.
  const std::vector<std::pair<int, int>> cases = {{1, 1}, {5, 1}, {6, 2}, {7, 2}, {0, 0}, {8, 0}};
  for (const auto& [item, owner] : cases) {
    int m = -1;
    SUBMDE(item, mdir::kGL, m);
    EXPECT_EQ(m, owner) << item;
  }
  int m = -1;
  SUBMDE(4, mdir::kLinks, m);  // link 4 is A's
  EXPECT_EQ(m, pm::kA);
}

// ---------------------------------------------------------------------
// The walks with a visitor of one's own.

class Recorder final : public ConductorVisitor {
 public:
  explicit Recorder(int stop_after = -1) : stop_after_(stop_after) {}
  bool found(const ConductorFind& f) override {
    finds.push_back({f.scanned, f.neighbour, f.conductor, f.count});
    return stop_after_ < 0 || static_cast<int>(finds.size()) < stop_after_;
  }
  void search_failed(int a, int b) override { failed.push_back({a, b}); }
  std::vector<std::array<int, 4>> finds;
  std::vector<std::pair<int, int>> failed;

 private:
  int stop_after_;
};

TEST_F(ParamModelTest, WalksHandTheVisitorNodesAndCounts) {
  ModelStore& s = store();
  const std::vector<int> one = {1}, two = {2};
  const NodeLists lists{one, 1, two, 1};
  Recorder thermal;
  walk_thermal_conductors(lists, 0, s.NCSEQ, s.NCSP, 1, 7, pm::kFluid, pm::kThermal, 1, 0, thermal);
  EXPECT_EQ(thermal.finds, (std::vector<std::array<int, 4>>{{1, 2, 1, 1}, {1, 2, 2, 2}}));

  Recorder first_only(1);  // false from the visitor ends the walk
  walk_thermal_conductors(lists, 0, s.NCSEQ, s.NCSP, 1, 7, pm::kFluid, pm::kThermal, 1, 0, first_only);
  EXPECT_EQ(first_only.finds.size(), 1u);

  // Links from fluid node 1 (PARMOD 7) to fluid node 2.
  const std::vector<int> inlet = {pm::kInlet}, pipe = {pm::kPipe};
  Recorder links;
  walk_fluid_conductors({inlet, 1, pipe, 1}, 0, s.FNPAIR, s.FCSEQ, s.FCSP, 1, 4, 1,
                        s.FLAGS(flag::kFcseqLength), mdir::kLinks, 4, pm::kFluid, pm::kThermal, s.STATUS,
                        links);
  EXPECT_EQ(links.finds, (std::vector<std::array<int, 4>>{{pm::kInlet, pm::kPipe, 1, 1}}));

  // GV: the runs of equal pairs are numbered; failed searches are told.
  const std::vector<int> a = {pm::kSub11}, b = {pm::kSub12};
  Recorder gv;
  EXPECT_EQ(walk_gv_conductors({a, 1, b, 1}, 0, s.VSEQ, 1, 4, gv), 0);
  EXPECT_EQ(gv.finds, (std::vector<std::array<int, 4>>{{pm::kSub11, pm::kSub12, 3, 1},
                                                       {pm::kSub11, pm::kSub12, 4, 2}}));
  Recorder none;
  EXPECT_EQ(walk_gv_conductors({a, 1, b, 1}, 0, s.VSEQ, 1, 0, none), 1);
  EXPECT_EQ(none.failed, (std::vector<std::pair<int, int>>{{pm::kSub11, pm::kSub12}}));
}

TEST_F(ParamModelTest, TheOwnerRuleRestartsTheCountAtAnOwnerChange) {
  // A node whose GL sublist holds two conductors to node 2: GL 5 (held by
  // PARMOD) and GL 6 (held by SUB). Compact sequences of our own: node 1
  // only, sublist GL.
  Block<int> ncsp, ncseq;
  ncsp.allocate(ncsp::ncsp_length(pm::kThermal), 0);
  ncseq.allocate(4, 0);
  ncsp(ncsp::start_word(1, Section::GL)) = 1;
  ncsp(ncsp::count_word(1, Section::GL)) = 2;
  ncseq(1) = 2;
  ncseq(2) = 5;
  ncseq(3) = 2;
  ncseq(4) = 6;
  const std::vector<int> one = {1}, two = {2};
  const NodeLists lists{one, 1, two, 1};

  Recorder by_neighbour, by_owner;
  walk_thermal_conductors(lists, 0, ncseq, ncsp, 1, 7, pm::kFluid, pm::kThermal, 1, 0, by_neighbour);
  walk_thermal_conductors(lists, 0, ncseq, ncsp, 1, 7, pm::kFluid, pm::kThermal, 1, mdir::kGL, by_owner);
  EXPECT_EQ(by_neighbour.finds, (std::vector<std::array<int, 4>>{{1, 2, 5, 1}, {1, 2, 6, 2}}));
  EXPECT_EQ(by_owner.finds, (std::vector<std::array<int, 4>>{{1, 2, 5, 1}, {1, 2, 6, 1}}));

  Recorder second_by_neighbour, second_by_owner;
  walk_thermal_conductors(lists, 2, ncseq, ncsp, 1, 7, pm::kFluid, pm::kThermal, 1, 0, second_by_neighbour);
  walk_thermal_conductors(lists, 2, ncseq, ncsp, 1, 7, pm::kFluid, pm::kThermal, 1, mdir::kGL,
                          second_by_owner);
  EXPECT_EQ(second_by_neighbour.finds, (std::vector<std::array<int, 4>>{{1, 2, 6, 2}}));
  EXPECT_TRUE(second_by_owner.finds.empty());
}

}  // namespace
}  // namespace tnet
