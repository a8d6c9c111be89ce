// Node selection by label: the one test that decides whether a node is in a
// model scope and matches a selection string ZLABEL, the list built from it,
// the "#" node lists, the submodel paths they (and entity references) use,
// and the node aliases.
//
// ZLABEL: blank selects every node of the scope; "#..." is a node list of
// groups "path:items;path:items..." whose items are user numbers, ranges
// "a-b" and aliases of the group's submodel; any other text selects the
// nodes whose 24-character label contains it (trailing blanks included).
//
// The model number: m > 0 is submodel m and its descendants, -m submodel m
// alone; any other number is illegal and selects nothing.
//
// IREPORT != 0 reports failures as FAILURE boxes headed by the caller's name
// ROUTIN; IREPORT = 0 only returns the error code.
#pragma once

#include <span>
#include <string_view>

#include "store/store.hpp"

namespace tnet {

// Fixed limits of the parsers: a "#" list counted without trailing blanks,
// one item of a list, the names of one path, one path name, a STATST
// reference.
inline constexpr int kMaxNodeList = 512;
inline constexpr int kMaxListItem = 40;
inline constexpr int kMaxPathNames = 99;
inline constexpr int kMaxPathName = 24;

// True when internal node NODE is in MODEL's scope and matches ZLABEL. NMOD
// is the submodel count (NUMSUB), NNT the thermal node count (NND). IERR 0;
// 1 illegal model number; 2 "#" list too long; else the "#" list's code.
[[nodiscard]] bool NDOFZL(int MODEL, int NMOD, int NNT, int NODE, int IREPORT, std::string_view ROUTIN,
                          std::string_view ZLABEL, int& IERR);

// LIST(1..N) = the nodes of MSCOPE's node range (the sign as for a model
// number) that NDOFZL(MODEL, ...) selects: thermal nodes first (those of
// status "X" only when INCLX != 0), then fluid nodes, each ascending. KIND
// is "THERMAL", "FLUID" or "BOTH"; MAXN the room in LIST. IERR 1 (with a
// box) when LIST is full, a test fails, or a model number is illegal.
void LSCHND(int MODEL, int MAXN, std::string_view KIND, int INCLX, std::string_view ROUTIN, int MSCOPE,
            std::string_view ZLABEL, int& IERR, std::span<int> LIST, int& N);

// Tests NODE against the "#" list ZLABEL. FLAG 1 selected, 0 not. IERR 0;
// 1 unrecognised alias (or an item beyond 40 characters); 2 range end below
// its start; 3 two dashes in a row; 4 range without an end; 5 list beyond
// 512 characters; or the path error 1 or 2 of LSMINT.
void LKFNUM(int MODEL, const Block2<int>& MDIR, int NROW, int NMOD, int NODE, int IREPORT,
            std::string_view ROUTIN, const Block<Name24>& NAMM, std::string_view ZLABEL, int& FLAG,
            int& IERR);

// Reads the submodel path at STR(IPOS:LAST) (names each followed by ":")
// and resolves it relative to MODEL. IPOS moves past the last ":"; MODOUT
// is the submodel named, unchanged when there is no path. IERR 0; 1 syntax
// error at ":" (an empty name or one beyond 24 characters); 2 invalid or
// ambiguous submodel (a path of more than 99 names among them).
void LSMINT(const Block2<int>& MDIR, int NROW, int NMOD, int IREPORT, int MODEL, const Block<Name24>& NAMM,
            std::string_view STR, int LAST, int& IPOS, int& MODOUT, int& IERR);

// Resolves the path NAMES(1..NNAME) relative to MODEL: "CURRENT" alone is
// MODEL; otherwise the first name is looked for among all descendants of
// MODEL and the rest followed down from each hit. A hit that is a direct
// child of MODEL wins alone. NFOUND counts the submodels the path can name;
// LIST holds as many of them as it has room for. IERR 0; -1 NROW or NMOD not
// positive; 1 MODEL outside 1..NMOD; 2 NNAME <= 0; 3 the walk down failed.
void SNMINC(const Block2<int>& MDIR, int NROW, int NMOD, const Block<Name24>& NAMM,
            std::span<const Name24> NAMES, int NNAME, int MODEL, int& NFOUND, std::span<int> LIST, int& IERR);

// Follows NAMES(1..NNAME) down from MODEL, one nesting level per name.
// RESULT is the submodel reached, 0 when a name is not found. IERR 0; -1
// NROW or NMOD not positive; 1 MODEL outside 1..NMOD; 2 NNAME <= 0.
void SNMLVX(const Block2<int>& MDIR, int NROW, int NMOD, const Block<Name24>& NAMM,
            std::span<const Name24> NAMES, int NNAME, int MODEL, int& RESULT, int& IERR);

// The first submodel in START..START + COUNT - 1 of nesting level LEVEL
// named NAME (blank-padded); 0 when none. IERR 0; -1 NROW or NMOD not
// positive; 1 START outside 1..NMOD or COUNT < 0; 2 LEVEL < 0.
void SNMLVL(const Block2<int>& MDIR, int NROW, int NMOD, const Block<Name24>& NAMM, int LEVEL, int START,
            std::string_view NAME, int COUNT, int& RESULT, int& IERR);

// The user node number that alias ALIAS names in submodel MODEL; 0 when not
// found. IERR 0, or 2 when MODEL is outside 1..NUMSUB.
void LGTALI(int MODEL, std::string_view ALIAS, int& NODE, int& IERR);

// The submodels a model number may name: NUMSUB, never beyond the columns
// of MDIR (the last column holds the totals).
[[nodiscard]] int submodels_known();

// True when MODEL names a submodel (1..submodels_known(), or its negative).
[[nodiscard]] bool legal_model_number(int MODEL);

// Reports ROUTIN ": Illegal current model number@Contact central support"
// as NDOFZL's message 1 (when IREPORT != 0).
void report_illegal_model(int IREPORT, std::string_view ROUTIN);

// The node range of a legal model number: the submodel m = |MODEL| and the
// submodel after its scope, e (thermal nodes MDIR(mdir::kThermalNodes, m) + 1
// .. MDIR(mdir::kThermalNodes, e), fluid nodes MDIR(mdir::kFluidNodes, m) + 1
// .. MDIR(mdir::kFluidNodes, e)).
void model_scope(int MODEL, int& m, int& e);

}  // namespace tnet
