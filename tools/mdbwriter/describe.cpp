/*
 * Reads a line-based text description into a Model plus a list of break specs, then renders the
 * model's file bytes with those specs applied. run sends each input line through split_words. line
 * dispatches on the first word, and parse_line splits the remaining words into positional words
 * and key=value options. Each handler consumes its options with take, so done can reject any that
 * are left over. The Reader keeps the current submodel in cur_ and a name-to-submodel map in
 * subs_. The model line must come first because it creates the model and seeds both, and every
 * later line acts on cur_; run rethrows any error with the source name and line number.
 */
#include "mdbwriter/describe.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

namespace tnet::mdb {

namespace {

// Thrown by the parsing helpers; run catches it like any other std::exception and prefixes the
// source and line number.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Splits a line into words at blanks outside double quotes; a "#" outside
// quotes starts a comment. Quotes stay in the words.
std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> w;
  std::string cur;
  // any marks that cur holds a word, so runs of blanks make no empty words; a quoted empty text
  // still counts, because its quote characters are kept, e.g. label="" gives the word label="".
  bool quoted = false, any = false;
  for (char c : line) {
    // The quote toggles before the '#' test, so in a="x#y" # note the first '#' stays in the word
    // and the second ends the line.
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '#') break;
    if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (any) w.push_back(cur);
      cur.clear();
      any = false;
      continue;
    }
    cur.push_back(c);
    any = true;
  }
  // Reached also when the line ends inside quotes, since a '#' only stops the scan outside them.
  if (quoted) throw Error("unclosed quote");
  if (any) w.push_back(cur);
  return w;
}

// Splits a value at commas outside quotes and removes the quotes.
std::vector<std::string> split_items(const std::string& v) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (char c : v) {
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && c == ',') {
      out.push_back(cur);
      cur.clear();
      continue;
    }
    cur.push_back(c);
  }
  // The last item is always pushed, so "" gives one empty item, "1,,2" gives three with an empty
  // middle, and a trailing comma gives a trailing empty item; "a,b",c gives a,b and c.
  out.push_back(cur);
  return out;
}

std::string unquote(const std::string& v) {
  const auto items = split_items(v);
  // A quoted comma keeps the value one item: "a,b" yields a,b, while a,b unquoted fails.
  if (items.size() != 1) throw Error("expected one text, not a list: " + v);
  return items[0];
}

double to_real(const std::string& s) {
  // U and undef are checked before parsing and stand for the undefined value.
  if (s == "U" || s == "undef") return undefined();
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // end must reach the terminator, so "3.5x" fails at 'x'; ERANGE rejects values such as 1e400
  // that do not fit a double.
  if (s.empty() || *end != '\0' || errno == ERANGE) throw Error("not a number: '" + s + "'");
  return v;
}

int32_t to_int(const std::string& s) {
  if (s == "U" || s == "undef") return kUndefinedInt;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  // strtoll takes 64-bit values, so 2147483648 parses but is rejected by the int32 bounds.
  if (s.empty() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
    throw Error("not an integer: '" + s + "'");
  return static_cast<int32_t>(v);
}

char to_letter(const std::string& s) {
  // The letter may be quoted or bare: "A" and A both yield A; "" or "AB" throw.
  const std::string t = unquote(s);
  if (t.size() != 1) throw Error("expected one letter: " + s);
  return t[0];
}

template <class T, class F>
std::vector<T> list_of(const std::string& v, F conv) {
  std::vector<T> out;
  // Each comma item goes through conv, so one bad item throws for the whole list, and an empty
  // value gives one empty item that to_int or to_real rejects.
  for (const std::string& x : split_items(v)) out.push_back(conv(x));
  return out;
}

// Positional words and key=value options of one line.
struct Line {
  // Words after the keyword that are not options, in input order.
  std::vector<std::string> pos;
  // Keyed by option name; a repeated key keeps only its last value.
  std::map<std::string, std::string> opt;

  const std::string& at(std::size_t k, const char* what) const {
    if (k >= pos.size()) throw Error(std::string("missing ") + what);
    return pos[k];
  }
  bool has(const std::string& k) const { return opt.count(k) != 0; }
  // Removes the option it returns, which is what lets done find options no handler asked for.
  std::string take(const std::string& k) {
    auto it = opt.find(k);
    if (it == opt.end()) throw Error("missing " + k + "=");
    std::string v = it->second;
    opt.erase(it);
    return v;
  }
  // Called after a handler has taken every option it knows, so a misspelled key is reported rather
  // than ignored.
  void done() const {
    if (!opt.empty()) throw Error("unknown option " + opt.begin()->first + "=");
  }
};

Line parse_line(const std::vector<std::string>& words) {
  Line l;
  // Starts at 1 because words[0] is the keyword that line dispatches on.
  for (std::size_t k = 1; k < words.size(); ++k) {
    const std::string& w = words[k];
    const auto eq = w.find('=');
    // A word is an option only with an '=' after its first character and no leading quote, so
    // "a=b" and =x stay positional.
    if (eq != std::string::npos && w[0] != '"' && eq > 0)
      l.opt[w.substr(0, eq)] = w.substr(eq + 1);
    else
      l.pos.push_back(w);
  }
  return l;
}

class Reader {
 public:
  Description run(std::istream& in, std::string_view source);

 private:
  void line(const std::vector<std::string>& words);
  NodeRef ref(const std::string& s);
  Submodel& find(const std::string& name);
  void conductor(const std::string& kind, Line& l);
  void array(Line& l);

  // Owns the model tree; cur_ and the pointers in subs_ point into it.
  Description d_;
  // The submodel that node, conductor, constant and table lines go to; set by the model line and
  // changed by submodel lines.
  Submodel* cur_ = nullptr;
  // Unquoted names, including the model's own name for the main submodel.
  std::map<std::string, Submodel*> subs_;
};

Submodel& Reader::find(const std::string& name) {
  auto it = subs_.find(name);
  if (it == subs_.end()) throw Error("no submodel " + name);
  return *it->second;
}

// "N" (a node of the current submodel) or "SUB:N".
NodeRef Reader::ref(const std::string& s) {
  // The last colon splits, so PIPE:12 names node 12 of submodel PIPE, and a bare 12 names node 12
  // of cur_.
  const auto colon = s.rfind(':');
  if (colon == std::string::npos) return {*cur_, to_int(s)};
  return {find(s.substr(0, colon)), to_int(s.substr(colon + 1))};
}

void Reader::conductor(const std::string& kind, Line& l) {
  const std::string& a = l.at(0, "first node");
  const std::string& b = l.at(1, "second node");
  const double g = to_real(l.at(2, "value"));
  // A colon in either node selects the NodeRef overloads, which can join nodes of different
  // submodels.
  const bool inter = a.find(':') != std::string::npos || b.find(':') != std::string::npos;
  Conductor* c = nullptr;
  if (inter) {
    if (kind == "gl")
      c = &cur_->gl(ref(a), ref(b), g);
    else if (kind == "gr")
      c = &cur_->gr(ref(a), ref(b), g);
    else if (kind == "gf")
      c = &cur_->gf(ref(a), ref(b), g);
    else
      throw Error(kind + " takes nodes of the current submodel only");
  } else {
    // Any kind other than gl, gr, gf and gf2 falls to gv; line only sends these five kinds.
    const int x = to_int(a), y = to_int(b);
    if (kind == "gl")
      c = &cur_->gl(x, y, g);
    else if (kind == "gr")
      c = &cur_->gr(x, y, g);
    else if (kind == "gf")
      c = &cur_->gf(x, y, g);
    else if (kind == "gf2")
      c = &cur_->gf2(x, y, g);
    else
      c = &cur_->gv(x, y, g);
  }
  // c is set by every branch that does not throw, so the status applies to the conductor just
  // made.
  if (l.has("status")) c->status = to_letter(l.take("status"));
  l.done();
}

void Reader::array(Line& l) {
  const std::string& kind = l.at(0, "array kind");
  const std::string& name = unquote(l.at(1, "array name"));
  std::vector<int> dims;
  // Without dims, each non-event kind gets one dimension equal to its item count, e.g.
  // values=1,2,3 gives dims {3}.
  if (l.has("dims")) dims = list_of<int>(l.take("dims"), to_int);
  Array* a = nullptr;
  if (kind == "int") {
    auto v = list_of<int32_t>(l.take("values"), to_int);
    if (dims.empty()) dims = {static_cast<int>(v.size())};
    a = &cur_->int_array(name, dims, std::move(v));
  } else if (kind == "real") {
    auto v = list_of<double>(l.take("values"), to_real);
    if (dims.empty()) dims = {static_cast<int>(v.size())};
    a = &cur_->real_array(name, dims, std::move(v));
  } else if (kind == "char") {
    auto v = split_items(l.take("values"));
    if (dims.empty()) dims = {static_cast<int>(v.size())};
    a = &cur_->char_array(name, dims, std::move(v));
  } else if (kind == "event5" || kind == "event6") {
    // Event arrays get no default dims here; given dims only replace what event_array set, and the
    // item width is 5 or 6 from the kind word.
    a = &cur_->event_array(name, kind == "event5" ? 5 : 6, list_of<double>(l.take("values"), to_real));
    if (!dims.empty()) a->dims = dims;
  } else {
    throw Error("unknown array kind " + kind);
  }
  // size=, when given, overwrites the array's size after creation.
  if (l.has("size")) a->size = to_int(l.take("size"));
  l.done();
}

void Reader::line(const std::vector<std::string>& words) {
  const std::string& k = words[0];
  Line l = parse_line(words);
  if (k == "model") {
    // A second model line would replace the tree that cur_ and subs_ point into, so it is refused.
    if (d_.model) throw Error("model given twice");
    const std::string name = unquote(l.at(0, "model name"));
    d_.model = std::make_unique<Model>(name);
    cur_ = &d_.model->main();
    // Registering the main submodel under the model name lets submodel lines reselect it and
    // NAME:N refer to its nodes.
    subs_[name] = cur_;
    l.done();
    return;
  }
  // Every other keyword needs cur_, which only the model line sets.
  if (!d_.model) throw Error("the first line must be: model NAME");
  Model& m = *d_.model;
  if (k == "header") {
    if (l.has("name")) m.header_name = unquote(l.take("name"));
    if (l.has("date")) m.date = unquote(l.take("date"));
    if (l.has("time")) m.time = unquote(l.take("time"));
    if (l.has("version")) m.version = to_int(l.take("version"));
    l.done();
  } else if (k == "option") {
    // Any nonzero integer turns the option on.
    if (l.has("gv_extra_values")) m.gv_extra_values = to_int(l.take("gv_extra_values")) != 0;
    if (l.has("dystor_base")) m.dystor_base = to_int(l.take("dystor_base"));
    l.done();
  } else if (k == "submodel") {
    const std::string name = unquote(l.at(0, "submodel name"));
    auto it = subs_.find(name);
    if (it != subs_.end()) {
      // Reselecting an existing submodel cannot move it under another parent.
      if (l.has("parent")) throw Error("submodel " + name + " exists already");
      cur_ = it->second;
    } else {
      // The parent must already be registered; without parent= the new submodel goes under the
      // main one.
      Submodel& parent = l.has("parent") ? find(unquote(l.take("parent"))) : m.main();
      cur_ = &parent.add_submodel(name);
      subs_[name] = cur_;
    }
    l.done();
  } else if (k == "node") {
    ThermalNode& n = cur_->node(to_int(l.at(0, "node number")));
    // Maps option keys to double members, so each key present is parsed as a real into its field
    // and removed before done.
    const std::pair<const char*, double ThermalNode::*> fields[] = {
        {"T", &ThermalNode::T},     {"C", &ThermalNode::C},     {"QA", &ThermalNode::QA},
        {"QE", &ThermalNode::QE},   {"QI", &ThermalNode::QI},   {"QS", &ThermalNode::QS},
        {"QR", &ThermalNode::QR},   {"A", &ThermalNode::A},     {"ALP", &ThermalNode::ALP},
        {"EPS", &ThermalNode::EPS}, {"QAI", &ThermalNode::QAI}, {"QEI", &ThermalNode::QEI},
        {"QSI", &ThermalNode::QSI}, {"FX", &ThermalNode::FX},   {"FY", &ThermalNode::FY},
        {"FZ", &ThermalNode::FZ}};
    for (const auto& [key, f] : fields)
      if (l.has(key)) n.*f = to_real(l.take(key));
    if (l.has("label")) n.label = unquote(l.take("label"));
    if (l.has("type")) n.type = to_letter(l.take("type"));
    l.done();
  } else if (k == "fnode") {
    FluidNode& n = cur_->fnode(to_int(l.at(0, "node number")));
    const std::pair<const char*, double FluidNode::*> fields[] = {
        {"A", &FluidNode::A},     {"FD", &FluidNode::FD},   {"FL", &FluidNode::FL}, {"P", &FluidNode::P},
        {"FE", &FluidNode::FE},   {"T", &FluidNode::T},     {"FF", &FluidNode::FF}, {"FQ", &FluidNode::FQ},
        {"FM", &FluidNode::FM},   {"FH", &FluidNode::FH},   {"FR", &FluidNode::FR}, {"FX", &FluidNode::FX},
        {"FY", &FluidNode::FY},   {"FZ", &FluidNode::FZ},   {"VQ", &FluidNode::VQ}, {"FLA", &FluidNode::FLA},
        {"VOL", &FluidNode::VOL}, {"PHI", &FluidNode::PHI}, {"FW", &FluidNode::FW}, {"CMP", &FluidNode::CMP},
        {"VDT", &FluidNode::VDT}};
    for (const auto& [key, f] : fields)
      if (l.has(key)) n.*f = to_real(l.take(key));
    if (l.has("fluid")) n.fluid = unquote(l.take("fluid"));
    if (l.has("label")) n.label = unquote(l.take("label"));
    if (l.has("status")) n.status = to_letter(l.take("status"));
    if (l.has("FRG")) n.FRG = unquote(l.take("FRG"));
    if (l.has("FST")) n.FST = unquote(l.take("FST"));
    l.done();
  } else if (k == "gl" || k == "gr" || k == "gf" || k == "gf2" || k == "gv") {
    conductor(k, l);
  } else if (k == "link") {
    const std::string& a = l.at(0, "first node");
    const std::string& b = l.at(1, "second node");
    const bool inter = a.find(':') != std::string::npos || b.find(':') != std::string::npos;
    // The same colon rule as conductor chooses between same-submodel and NodeRef links.
    Link& x = inter ? cur_->link(ref(a), ref(b)) : cur_->link(to_int(a), to_int(b));
    if (l.has("mflow")) x.mflow = to_real(l.take("mflow"));
    if (l.has("gp")) x.gp = to_real(l.take("gp"));
    if (l.has("status")) x.status = to_letter(l.take("status"));
    l.done();
  } else if (k == "real") {
    cur_->real_const(unquote(l.at(0, "name")), to_real(l.at(1, "value")));
  } else if (k == "int") {
    cur_->int_const(unquote(l.at(0, "name")), to_int(l.at(1, "value")));
  } else if (k == "char") {
    cur_->char_const(unquote(l.at(0, "name")), unquote(l.at(1, "text")));
  } else if (k == "array") {
    array(l);
  } else if (k == "table") {
    const std::string name = unquote(l.at(0, "table name"));
    auto x = list_of<double>(l.take("x"), to_real);
    auto y = list_of<double>(l.take("y"), to_real);
    std::vector<std::string> texts;
    if (l.has("texts")) texts = split_items(l.take("texts"));
    // done runs before table1, so a line with an unknown option leaves the submodel unchanged;
    // table2 and rawtable follow the same order.
    l.done();
    cur_->table1(name, std::move(x), std::move(y), std::move(texts));
  } else if (k == "table2") {
    const std::string name = unquote(l.at(0, "table name"));
    auto rows = list_of<double>(l.take("rows"), to_real);
    auto x = list_of<double>(l.take("x"), to_real);
    auto f = list_of<double>(l.take("f"), to_real);
    std::vector<std::string> texts;
    if (l.has("texts")) texts = split_items(l.take("texts"));
    l.done();
    cur_->table2(name, std::move(rows), std::move(x), std::move(f), std::move(texts));
  } else if (k == "rawtable") {
    const std::string name = unquote(l.at(0, "table name"));
    auto t = list_of<int32_t>(l.take("structure"), to_int);
    auto data = list_of<double>(l.take("data"), to_real);
    auto texts = split_items(l.take("texts"));
    l.done();
    cur_->raw_table(name, std::move(t), std::move(data), std::move(texts));
  } else if (k == "alias") {
    cur_->alias(unquote(l.at(0, "alias name")), to_int(l.at(1, "node number")));
  } else if (k == "merge") {
    // The master and every member go through ref, so they may come from other submodels.
    const NodeRef master = ref(l.at(0, "master node"));
    std::vector<NodeRef> members;
    for (std::size_t j = 1; j < l.pos.size(); ++j) members.push_back(ref(l.pos[j]));
    if (members.empty()) throw Error("merge needs at least one member");
    m.merge(master, std::move(members));
  } else if (k == "cc") {
    const std::string& name = l.at(0, "control constant");
    // The name is accepted only when list68_position returns nonzero for it.
    if (list68_position(name) == 0) throw Error("not a numeric control constant: " + name);
    cur_->cc(name, to_real(l.at(1, "value")));
  } else if (k == "trailing") {
    const int col = to_int(l.at(0, "column"));
    // Columns 1 to 43 are accepted, both ends included.
    if (col < 1 || col > 43) throw Error("trailing column outside 1..43");
    cur_->trailing(col, to_int(l.at(1, "count")));
  } else if (k == "break") {
    std::string spec;
    // The raw words are rejoined with single blanks, so quotes and key=value words stay as
    // written; comments were already dropped and blank runs collapse to one.
    for (std::size_t j = 1; j < words.size(); ++j) spec += (j > 1 ? " " : "") + words[j];
    d_.spoilers.push_back(spec);
  } else {
    throw Error("unknown line: " + k);
  }
}

Description Reader::run(std::istream& in, std::string_view source) {
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    // Blank and comment lines are counted too, so error numbers match lines of the file.
    ++number;
    try {
      const auto words = split_words(text);
      if (!words.empty()) line(words);
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string(source) + ":" + std::to_string(number) + ": " + e.what());
    }
  }
  // An input with no model line, including an empty one, gives no model to return.
  if (!d_.model) throw std::runtime_error(std::string(source) + ": no model line");
  return std::move(d_);
}

}  // namespace

// A fresh Reader per call, so no submodel state carries from one description to the next.
Description parse_description(std::istream& in, std::string_view source) { return Reader().run(in, source); }

Description read_description(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  return parse_description(in, path);
}

// d.model is set whenever run returned normally.
std::vector<unsigned char> render(const Description& d) { return spoiled(d.model->file(), d.spoilers); }

}  // namespace tnet::mdb
