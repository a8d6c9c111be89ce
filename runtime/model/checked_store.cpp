// The FATAL ERROR of checked_store() (checked_store.hpp): an index outside
// a block that model code reads or writes.
#include "model/checked_store.hpp"

#include <string>

#include "diagnostics/messages.hpp"
#include "store/control_constants.hpp"

namespace tnet::detail {

namespace {

constexpr std::string_view kRoutine = "STORE";

// The box's last field: the operation block whose code made the access,
// when the block says (the generated blocks set OPBLOK).
std::string in_operation_block() {
  const std::string_view block = cc::OPBLOK().trim();
  return block.empty() ? std::string() : "@In operation block " + message_value(block);
}

}  // namespace

void index_outside(std::string_view block, long long index, long long size) {
  const std::string name(block);
  fatal("Index outside a block of the model store@" + name + "(" + std::to_string(index) + "): " + name +
            " has elements 1 to " + std::to_string(size) + in_operation_block(),
        1, kRoutine);
}

void index_outside(std::string_view block, long long row, long long column, long long rows,
                   long long columns) {
  const std::string name(block);
  fatal("Index outside a block of the model store@" + name + "(" + std::to_string(row) + ", " +
            std::to_string(column) + "): " + name + " has rows 1 to " + std::to_string(rows) +
            " and columns 1 to " + std::to_string(columns) + in_operation_block(),
        1, kRoutine);
}

}  // namespace tnet::detail
