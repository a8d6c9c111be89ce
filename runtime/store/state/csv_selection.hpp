// What each item of the CSV entity list selects, fixed when the CSV file's
// header is written and kept while that file is open: every row then writes
// the cells of exactly the nodes, conductors, array elements and constants
// whose titles the header carries, with their current values, so that a
// case that changes a label used by a label selection (or the text of a
// named node set) cannot shift the columns under the wrong titles.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tnet {

namespace cc {
struct Info;
}

enum class CsvItemKind : unsigned char { Node, Conductor, Array, Constant };

// The kind of a constant item.
enum class CsvConstantKind : unsigned char { Real, Integer, Text, Control };

struct CsvItemSelection {
  CsvItemKind kind = CsvItemKind::Constant;
  std::string item;  // the item's text, for messages
  // Node: the entity code (minus the running index of a user defined
  // entity); Conductor: the conductor type's entity code.
  int code = 0;
  // Node: the internal numbers of the nodes that have a column, ascending;
  // Conductor: the conductor indices in title order.
  std::vector<int> members;
  // Array: kind (1 integer, 2 real, 3 character), data start, extents and
  // the index ranges of the selected elements.
  int array_kind = 0;
  int data_start = 0;
  std::array<int, 3> dims{};
  std::array<std::array<int, 2>, 3> ranges{};
  bool section = false;  // an index was "*"
  // Constant: where its value lies.
  CsvConstantKind constant = CsvConstantKind::Real;
  int index = 0;   // Real: UCNR element; Integer: UCNI element; Text: position in UCNC
  int length = 0;  // Text: the stored text's length
  int model = 1;   // Control: the submodel whose NODES and NODESM count
  const cc::Info* control = nullptr;
};

struct CsvSelection {
  bool kept = false;  // the header has resolved the list below
  std::string list;   // CSVENT up to its last non-blank character
  std::vector<CsvItemSelection> items;
};

}  // namespace tnet
