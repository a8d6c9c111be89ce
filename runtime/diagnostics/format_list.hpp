// Parenthesised lists of edit descriptors read at run time: the row formats
// of node tables (built or given by the model), the value format of group
// summaries, the GFF writer's record formats. A list is parsed once and then
// writes any number of records, each from a sequence of items (reals,
// integers, texts) taken in order by its value descriptors.
//
// Notation (blanks and tabs anywhere are ignored, letters in either case):
//   Iw, Fw.d, Ew.d, Dw.d (as E with the letter D), 1PEw.d, 1PDw.d, Gw.d
//                      value descriptors
//   A, Aw              text descriptors
//   nX, Tc             move n columns on, continue at column c
//   /                  end of record
//   r(...)             a group, repeated r times
// A repeat count r may stand before a value, text or "/" descriptor and
// before a group (1P comes first: 1P3E12.4). Items are separated by commas;
// "/" needs none around it. The whole list stands in one pair of
// parentheses. Anything else cannot be parsed, nor can a list without any
// value descriptor (text descriptors alone take no number: a model's row
// format of moves or texts only is refused, not written as asterisks).
//
// Writing: each item takes the next value or text descriptor. When the items
// outrun the list, the record ends and the list goes on from the last group
// in parentheses at its outer level (with its repeat count), or from its
// start when it has none. A list may begin with head items that are written
// once (a node table's leading blank, row mark and blank before a model's
// own row format): then only a group after them counts, and without one the
// list goes on from the first item after them. When the items run out, the write stops at the
// next value or text descriptor or at the end of the list (moves and "/"
// before it are still done). An item that does not suit its descriptor (a
// text under a number descriptor, a number under A) fills the field with
// asterisks (one for A without a width). Moves write blanks only where text
// follows on the same record (edit.hpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/edit.hpp"

namespace tnet::edit {

class FormatList {
 public:
  // Nothing when the text cannot be parsed. The first `head_items` items of
  // the outer level are written once (above).
  [[nodiscard]] static std::optional<FormatList> parse(std::string_view text, int head_items = 0);

  enum class Op : unsigned char { Value, Text, Skip, Tab, Slash, Open, Close };
  struct Node {
    Op op;
    int n = 0;           // Text: width (0: the text's own); Skip: columns; Tab: column;
                         // Open: repeat count; Close: index of its Open
    bool paren = false;  // Open of a group written in parentheses
    Descriptor d{};      // Value
  };
  const std::vector<Node>& nodes() const { return nodes_; }
  // Where writing goes on when the items outrun the list.
  std::size_t reversion() const { return revert_; }

 private:
  std::vector<Node> nodes_;
  std::size_t revert_ = 0;
};

// One write through a list: put the items in order, then finish.
//
// Bounds: an edit step is each column an X moves on (nX is n steps), each
// T and "/" done and each pass of a group begun. A write that would take
// more than kMaxIdleSteps steps without reaching a value or text
// descriptor, or make more than kMaxRecords records (reversions included),
// stops at that point. `fits` tells beforehand, without writing, whether a
// write of a given number of items keeps within both, so that readers of a
// model's format can refuse one that does not (a group of moves or "/"
// repeated thousands of times over, or moves of thousands of columns).
class FormatWriter {
 public:
  static constexpr long long kMaxIdleSteps = 10'000;
  static constexpr long long kMaxRecords = 1'000;

  explicit FormatWriter(const FormatList& list) : list_(list) {}
  // Whether every write of at most `items` items (each then finished)
  // through `list` keeps within the bounds. The steps counted are those of
  // a write of `items` items, so the cost is at most items + 1 times
  // kMaxIdleSteps.
  [[nodiscard]] static bool fits(const FormatList& list, int items);
  FormatWriter& put(double v);
  FormatWriter& put(long long v);
  FormatWriter& put(int v) { return put(static_cast<long long>(v)); }
  FormatWriter& put(std::string_view text);
  // Ends the write and returns its records (at least one).
  std::vector<std::string> finish();

 private:
  struct Frame {
    std::size_t open;
    int left;
  };
  // Runs moves, "/" and group marks up to the next value or text descriptor
  // (true) or the end of the list (false; also once past a bound).
  bool advance();
  // Counts `count` edit steps, and a record when `record`; false once past
  // a bound.
  bool step(bool record, int count = 1);
  // The descriptor for the next item, reverting at the end of the list;
  // nullptr when the list's reversion part takes no items.
  const FormatList::Node* next_descriptor();

  const FormatList& list_;
  Record record_;
  std::vector<Frame> stack_;
  std::size_t pc_ = 0;
  bool taken_since_revert_ = true;
  bool dry_ = false;       // counts the steps and records, writes nothing
  bool over_ = false;      // past a bound: nothing more is done
  long long idle_ = 0;     // steps since the last value or text descriptor
  long long records_ = 1;  // records begun
};

}  // namespace tnet::edit
