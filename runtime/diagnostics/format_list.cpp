// Format lists: the parser and the writer.
#include "diagnostics/format_list.hpp"

#include <cstdio>

namespace tnet::edit {

namespace {

using Op = FormatList::Op;
using Node = FormatList::Node;

constexpr int kMaxNumber = 9999;

class Parser {
 public:
  Parser(std::string_view s, int head_items) : s_(s), head_items_(head_items) {}

  // The whole text: "(" items ")" and nothing after it. revert: the Open of
  // the last group in parentheses at the outer level after the head items,
  // else the first node after them.
  bool list(std::vector<Node>& out, std::size_t& revert) {
    if (!eat('(')) return false;
    std::size_t group = kNone;
    if (!items(out, 0, group)) return false;
    revert = group != kNone ? group : head_end_;
    return i_ == s_.size();
  }

 private:
  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  bool eat(char c) {
    if (peek() != c) return false;
    ++i_;
    return true;
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }
  // An unsigned number, or -1 when there is none (or it is too large).
  int number() {
    if (!digit(peek())) return -1;
    long long n = 0;
    while (digit(peek())) {
      n = n * 10 + (s_[i_++] - '0');
      if (n > kMaxNumber) return -1;
    }
    return static_cast<int>(n);
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // At the outer level: notes where the item about to be read starts, once
  // the head items are behind.
  void outer_item(const std::vector<Node>& out, int depth) {
    if (depth != 0) return;
    if (outer_count_ == head_items_) head_end_ = out.size();
    ++outer_count_;
  }

  // Items up to and including the ")" that closes the group. revert is set
  // (at depth 0) to the Open of the last group in parentheses after the
  // head items.
  bool items(std::vector<Node>& out, int depth, std::size_t& revert) {
    // need_sep: an item was read and a separator must follow; a "," may
    // also follow a "/".
    bool need_sep = false, after_comma = false, after_slash = false, any = false;
    for (;;) {
      const char c = peek();
      if (c == '\0') return false;
      if (c == ')') {
        ++i_;
        return any && !after_comma;
      }
      if (c == ',') {
        if (!need_sep && !after_slash) return false;  // an empty item
        ++i_;
        need_sep = after_slash = false;
        after_comma = true;
        continue;
      }
      if (c == '/') {
        outer_item(out, depth);
        ++i_;
        out.push_back({Op::Slash});
        need_sep = after_comma = false;
        after_slash = any = true;
        continue;
      }
      if (need_sep) return false;
      outer_item(out, depth);
      if (!item(out, depth, revert)) return false;
      any = true;
      after_comma = false;
      after_slash = out.back().op == Op::Slash;
      need_sep = !after_slash;
    }
  }

  // Wraps the nodes from `first` on in a group repeated r times.
  static void repeat(std::vector<Node>& out, std::size_t first, int r, bool paren) {
    if (r == 1 && !paren) return;
    Node open{Op::Open};
    open.n = r;
    open.paren = paren;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(first), open);
    Node close{Op::Close};
    close.n = static_cast<int>(first);
    out.push_back(close);
  }

  bool item(std::vector<Node>& out, int depth, std::size_t& revert) {
    int r = number();
    const bool counted = r >= 0;
    if (counted && r == 0 && peek() != 'X') return false;
    const std::size_t first = out.size();
    switch (peek()) {
      case '(': {
        ++i_;
        std::size_t inner = 0;
        if (!items(out, depth + 1, inner)) return false;
        repeat(out, first, counted ? r : 1, true);
        if (depth == 0 && outer_count_ > head_items_) revert = first;
        return true;
      }
      case 'X':
        if (!counted) return false;
        ++i_;
        out.push_back({Op::Skip, r});
        return true;
      case 'T': {
        if (counted) return false;
        ++i_;
        const int col = number();
        if (col < 1) return false;
        out.push_back({Op::Tab, col});
        return true;
      }
      case '/':
        ++i_;
        for (int k = 0; k < (counted ? r : 1); ++k) out.push_back({Op::Slash});
        return true;
      case 'A': {
        ++i_;
        Node n{Op::Text};
        if (digit(peek())) {
          n.n = number();
          if (n.n < 1) return false;
        }
        out.push_back(n);
        repeat(out, first, counted ? r : 1, false);
        return true;
      }
      case 'P': {
        // 1P, then an optional repeat count and E or D.
        if (r != 1) return false;
        ++i_;
        const int rr = number();
        if (rr == 0) return false;
        if (peek() != 'E' && peek() != 'D') return false;
        if (!value(out, 1)) return false;
        repeat(out, first, rr > 0 ? rr : 1, false);
        return true;
      }
      default:
        if (!value(out, 0)) return false;
        repeat(out, first, counted ? r : 1, false);
        return true;
    }
  }

  // Iw, or Fw.d, Ew.d, Dw.d, Gw.d, with scale factor k (E and D only).
  bool value(std::vector<Node>& out, int k) {
    const char letter = peek();
    if (letter != 'I' && letter != 'F' && letter != 'E' && letter != 'D' && letter != 'G') return false;
    ++i_;
    const int w = number();
    if (w < 1) return false;
    int d = 0;
    if (letter != 'I') {
      if (!eat('.')) return false;
      d = number();
      if (d < 0) return false;
    }
    char buf[32];
    int n = 0;
    if (k != 0) {
      buf[n++] = '1';
      buf[n++] = 'P';
    }
    buf[n++] = letter;
    n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), letter == 'I' ? "%d" : "%d.%d", w,
                       d);
    const auto desc = parse_descriptor(std::string_view(buf, static_cast<std::size_t>(n)));
    if (!desc) return false;
    Node node{Op::Value};
    node.d = *desc;
    out.push_back(node);
    return true;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  int head_items_ = 0;
  int outer_count_ = 0;       // items read at the outer level
  std::size_t head_end_ = 0;  // the first node after the head items
};

}  // namespace

std::optional<FormatList> FormatList::parse(std::string_view text, int head_items) {
  std::string s;
  s.reserve(text.size());
  for (const char c : text) {
    if (c == ' ' || c == '\t') continue;
    s.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  FormatList f;
  Parser p(s, head_items);
  if (!p.list(f.nodes_, f.revert_)) return std::nullopt;
  bool values = false;
  for (const Node& n : f.nodes_) values = values || n.op == Op::Value;
  if (!values) return std::nullopt;
  return f;
}

bool FormatWriter::step(bool record, int count) {
  idle_ += count;
  if (idle_ > kMaxIdleSteps) over_ = true;
  if (record && ++records_ > kMaxRecords) over_ = true;
  return !over_;
}

bool FormatWriter::advance() {
  const auto& nodes = list_.nodes();
  while (pc_ < nodes.size() && !over_) {
    const Node& n = nodes[pc_];
    switch (n.op) {
      case Op::Value:
      case Op::Text:
        return true;
      case Op::Skip:
        if (!step(false, n.n)) return false;  // nX is n moves of one column
        if (!dry_) record_.X(n.n);
        break;
      case Op::Tab:
        if (!step(false)) return false;
        if (!dry_) record_.T(n.n);
        break;
      case Op::Slash:
        if (!step(true)) return false;
        if (!dry_) record_.slash();
        break;
      case Op::Open:
        if (!step(false)) return false;  // the first pass
        stack_.push_back({pc_, n.n});
        break;
      case Op::Close:
        if (!stack_.empty() && --stack_.back().left > 0) {
          if (!step(false)) return false;  // one more pass
          pc_ = stack_.back().open + 1;
          continue;
        }
        if (!stack_.empty()) stack_.pop_back();
        break;
    }
    ++pc_;
  }
  return false;
}

const FormatList::Node* FormatWriter::next_descriptor() {
  if (advance()) {
    idle_ = 0;
    return &list_.nodes()[pc_++];
  }
  // The items outrun the list: a new record, from the reversion point.
  if (over_ || !taken_since_revert_) return nullptr;
  if (++records_ > kMaxRecords) {
    over_ = true;
    return nullptr;
  }
  if (!dry_) record_.slash();
  stack_.clear();
  pc_ = list_.reversion();
  taken_since_revert_ = false;
  if (advance()) {
    idle_ = 0;
    return &list_.nodes()[pc_++];
  }
  return nullptr;
}

bool FormatWriter::fits(const FormatList& list, int items) {
  // A finished write of k items does the first steps of the (k+1)th item's
  // search, so one write of `items` items covers the shorter ones.
  FormatWriter w(list);
  w.dry_ = true;
  for (int k = 0; k < items && !w.over_; ++k)
    if (w.next_descriptor() != nullptr) w.taken_since_revert_ = true;
  w.advance();
  return !w.over_;
}

FormatWriter& FormatWriter::put(double v) {
  const Node* n = next_descriptor();
  if (n == nullptr) return *this;
  taken_since_revert_ = true;
  if (n->op == Op::Value) {
    record_.put(n->d, v);
  } else {
    record_.A(std::string(static_cast<std::size_t>(n->n > 0 ? n->n : 1), '*'));
  }
  return *this;
}

FormatWriter& FormatWriter::put(long long v) {
  const Node* n = next_descriptor();
  if (n == nullptr) return *this;
  taken_since_revert_ = true;
  if (n->op == Op::Value) {
    record_.put(n->d, v);
  } else {
    record_.A(std::string(static_cast<std::size_t>(n->n > 0 ? n->n : 1), '*'));
  }
  return *this;
}

FormatWriter& FormatWriter::put(std::string_view text) {
  const Node* n = next_descriptor();
  if (n == nullptr) return *this;
  taken_since_revert_ = true;
  if (n->op == Op::Text) {
    if (n->n > 0) {
      record_.A(n->n, text);
    } else {
      record_.A(text);
    }
  } else {
    record_.A(std::string(static_cast<std::size_t>(n->d.w), '*'));
  }
  return *this;
}

std::vector<std::string> FormatWriter::finish() {
  advance();
  return record_.records();
}

}  // namespace tnet::edit
