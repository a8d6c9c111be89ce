// What PRTGRP shares with the group functions: its selection, made once per
// summary and kept as one mark byte per internal node, so that the group
// functions and the flows it calls neither parse ZLABEL again for every node
// nor search the group list for every conductor.
#pragma once

#include <string_view>

namespace tnet {

namespace group_mark {
// NDOFZL selects the node (what the group functions reduce over).
inline constexpr unsigned char kSelected = 1;
// The node is in PRTGRP's group list (selected, and not a thermal node of
// status "X").
inline constexpr unsigned char kMember = 2;
}  // namespace group_mark

enum class GroupReduce { Max, Min, Sum };

// GRPMAX, GRPMIN or GRPSUM. With `marks` (indexed by internal node, 1..NT)
// the nodes of the scope are taken from their kSelected marks instead of
// being tested one by one; the marks must be what NDOFZL gives for ZLABEL
// and MODEL without an error, so that the walk reports nothing it would
// have reported.
[[nodiscard]] double group_reduce(GroupReduce how, std::string_view ZLABEL, std::string_view ZENT, int MODEL,
                                  const unsigned char* marks);

}  // namespace tnet
