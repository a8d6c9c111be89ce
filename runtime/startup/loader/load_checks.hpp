// Checks of what the model data file brings, run by the loaders once a
// submodel's lists (or the whole model) are in the store. The file is outside
// input: a count, position, letter or order that later code would trust
// without looking is refused here, so that a broken file fails the load
// instead of giving a wrong result far from its cause.
#pragma once

#include <array>
#include <string_view>

#include "store/block.hpp"
#include "store/store.hpp"

namespace tnet::load_checks {

// Letters allowed in the status lists: thermal nodes (list 13; "C" only for
// nodes the merged-node table names as members), fluid nodes (list 218),
// conductors and mass flow links (lists 18-21, 26-28, 223, 228).
inline constexpr std::string_view kNodeLetters = "DBXC";
inline constexpr std::string_view kFluidLetters = "FJRHKQSUIOV";
inline constexpr std::string_view kSwitchLetters = "AI";

// Whether LETTERS(FIRST + 1 ... FIRST + COUNT) are all among `allowed`.
bool letters_known(const Block<char>& LETTERS, long long FIRST, long long COUNT, std::string_view allowed);

// Whether NAMES(FIRST + 1 ... FIRST + COUNT) ascend (equal neighbours are
// let through: a lookup by bisection still finds the name).
bool names_ascending(const Block<Name18>& NAMES, long long FIRST, long long COUNT);

// Submodel I's node pair lists against its own conductor values: L69, L70,
// L71 integers read from lists 69-71 must be twice the GL, GR (the values
// derived from GV pairs included) and GF values of lists 14-16. NG: the
// submodel's inter-model GL, GR, GF counts, which follow its own values.
bool pairs_match_values(int I, const std::array<int, 3>& NG, int L69, int L70, int L71);

// Submodel I's character constants: every position of UCPT lies within the
// submodel's records of UCNC and a NUL closes its text before they end.
bool texts_within_records(int I);

// After the merged-node table is written at CSEQ(TAB ...): the first thermal
// node whose letter is "C" but which the table does not name as a member
// (0 when there is none).
int stray_merged_letter(int TAB);

// The first FLAGS count of the generated program (nodes, conductors, user
// constants and their records, arrays, fluid nodes, links, aliases) that
// differs from the model data file's total in column NSUB + 1 of MDIR; 0 when
// they all agree.
int program_count_mismatch(int NSUB);

}  // namespace tnet::load_checks
