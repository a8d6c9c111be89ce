// Entity codes and names: the 58 fixed codes (node quantities, conductor
// kinds and node status letters) and the user defined entities of the model,
// and the translations between names and codes.
//
// A user defined entity of kind t (1 real, 2 integer, 3 character) and entry
// i has the code 100 t + i; its 18-character name is SPRNOD((t - 1) SPRSIZ(1)
// + i). SPRSIZ(5), (4) and (3) count the real, integer and character entries.
#pragma once

#include <string_view>

#include "store/store.hpp"
#include "store/text.hpp"

namespace tnet {

inline constexpr int kEntityCodes = 58;
// The last code that names a node or conductor quantity ("G"); the status
// letters D ... S follow it.
inline constexpr int kLastQuantityCode = 48;

// The text of fixed code ICODE (blank-padded to 3); blanks outside 1..58.
[[nodiscard]] FStr<3> ENTNAM(int ICODE);

// The value class of an entity code: 1 real, 2 integer, 3 character.
[[nodiscard]] int ENTRIC(int ICODE);

// The node kind of an entity code: 1 thermal nodes only, -1 fluid nodes
// only (conductor codes and status letters included), 0 both.
[[nodiscard]] int ENTYP(int ICODE);

// The longest entity name STR begins with, among the fixed codes (in table
// order) and then the user defined entities (real, integer, character). A
// later candidate wins only when strictly longer. CODE receives its text,
// ICODE the fixed code or minus the running user entity index (real entries
// first, then integer, then character), LEN the characters matched; no
// match: CODE blank, ICODE 0, LEN 0.
void ENTFND(std::string_view STR, TextRef CODE, int& ICODE, int& LEN);

// The code 100 t + i of the user defined entity whose whole name is NAME
// (real kind first, then integer, then character); 0 when there is none.
void SPRENT(std::string_view NAME, int& ICODE);

// Decodes a user defined entity code into its kind, entry and name; KIND 0,
// INDEX 0 and a blank NAME when the code names no entity.
void SPRNAM(int ICODE, int& KIND, int& INDEX, TextRef NAME);

// A whole entity name as the routines offered to model code match it: the
// first of the fixed codes 1..48 whose text equals NAME (blank-padded), else
// the user defined entity of that name (SPRENT); 0 when neither.
[[nodiscard]] int node_entity_code(std::string_view NAME);

// The value of entity CODE at internal node NODE (thermal 1..NND, fluid
// NND + 1..NND + NFN): the node's element of the block that holds the code
// for its kind of node, or of the user defined entity's values; nullptr
// when the code has no value for that kind of node. real_entity_value
// answers the real fixed codes and real user defined entities;
// int_entity_value the integer user defined entities.
[[nodiscard]] double* real_entity_value(int CODE, int NODE);
[[nodiscard]] int* int_entity_value(int CODE, int NODE);

// The block that holds the real fixed entity CODE for thermal nodes (FLUID
// false) or fluid nodes (FLUID true), element i for the i-th node of that
// kind; nullptr when the code has no real value for that kind of node.
[[nodiscard]] Block<double>* real_entity_block(int CODE, bool FLUID);

}  // namespace tnet
