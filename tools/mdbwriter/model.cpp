/*
 * Builds an in-memory thermal and fluid network (a tree of submodels with thermal and fluid nodes,
 * conductors, mass-flow links, user constants, arrays and tables, control constants and node
 * merges) and turns it into a File of numbered lists, one Section per submodel. Model owns the
 * main Submodel, and each Submodel owns its children. submodels() walks the tree depth-first in
 * preorder, and a submodel's 1-based position in that walk is its index everywhere in the file.
 * Builder snapshots that order, runs a fixed sequence of list-producing steps per submodel and
 * then stable-sorts the lists by number. write() encodes the built file, flags() derives sizing
 * words from it, and problems() checks references and shapes, returning messages instead of
 * throwing.
 */
#include "mdbwriter/model.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <stdexcept>

#include "store/text.hpp"

namespace tnet::mdb {

// Builds the marker value from a 64-bit pattern whose high and low 32-bit halves are both
// 0x7FFFFFFF. memcpy reinterprets the bits without breaking aliasing rules. Array pools and list
// 68 use this value for reals that were never set.
double undefined() {
  const uint64_t bits = (uint64_t{0x7FFFFFFFu} << 32) | uint64_t{0x7FFFFFFFu};
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// Tests only the low 32 bits, so any double whose low word is 0x7FFFFFFF counts as undefined
// whatever its high word. A bit test is used rather than comparing with undefined() by value.
bool is_undefined(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return static_cast<uint32_t>(bits & 0xFFFFFFFFu) == 0x7FFFFFFFu;
}

namespace {

// One numeric control constant: its name as written in the .def file, and whether list 68 holds it
// as an integer (rendered as a whole-number double).
struct CcEntry {
  const char* name;
  bool integer;
};

// The 76 numeric control constants in list-68 order (the order of NAMC).
constexpr CcEntry kList68[] = {
#define CC_LOCI(n, i) {#n, true},
#define CC_GLOI(n, i) {#n, true},
#define CC_GLOR(n, i) {#n, false},
#include "store/control_constants.def"
#undef CC_LOCI
#undef CC_GLOI
#undef CC_GLOR
};
// Derived from the table itself. The static_assert below stops the build if the .def entries do
// not total 76, which control_constants relies on through its literal 76.
constexpr int kList68Count = static_cast<int>(sizeof kList68 / sizeof kList68[0]);
static_assert(kList68Count == 76);

// Fits s to width n through text::padded. array_position uses it so that names are compared at 18
// characters.
std::string cut(std::string_view s, std::size_t n) { return text::padded(s, n); }

}  // namespace

// Linear search that returns the 1-based position in list-68 order, or 0 when the name is not a
// numeric control constant. Submodel::cc treats 0 as a rejection.
int list68_position(std::string_view name) {
  for (int p = 0; p < kList68Count; ++p)
    if (text::equal(kList68[p].name, name)) return p + 1;
  return 0;
}

// The range guard makes any p outside 1..kList68Count, including 0 from a failed lookup, yield
// false instead of reading outside the table.
bool list68_is_integer(int p) { return p >= 1 && p <= kList68Count && kList68[p - 1].integer; }

// ---------------------------------------------------------------------------
// Submodel

Submodel::Submodel(Model& model, Submodel* parent, std::string name)
    : model_(model), parent_(parent), name_(std::move(name)) {}

// Children are held through unique_ptr, so the returned reference stays valid when later children
// make the vector grow. submodels() visits children in the order they were added.
Submodel& Submodel::add_submodel(std::string name) {
  children_.push_back(std::make_unique<Submodel>(model_, this, std::move(name)));
  return *children_.back();
}

// The map's operator[] creates a default node when the number is absent, so this both looks up and
// creates. Nodes stay ordered by number, and that order fixes every per-node list.
ThermalNode& Submodel::node(int number) { return nodes_[number]; }

// Replaces any node already stored under that number with the given values.
ThermalNode& Submodel::node(int number, ThermalNode values) { return nodes_[number] = std::move(values); }

// Same look-up-or-create behaviour as node(), for the fluid-node map.
FluidNode& Submodel::fnode(int number) { return fnodes_[number]; }

FluidNode& Submodel::fnode(int number, FluidNode values) { return fnodes_[number] = std::move(values); }

// Common path for every conductor builder. The order of conductors_ matters: own_sorted's stable
// sort keeps insertion order among conductors with the same written first node, and inter_of keeps
// insertion order outright.
Conductor& Submodel::add_conductor(CondKind kind, NodeRef a, NodeRef b, double g, bool inter) {
  Conductor c;
  c.kind = kind;
  c.a = a;
  c.b = b;
  c.value = g;
  c.inter = inter;
  conductors_.push_back(c);
  return conductors_.back();
}

// The int overloads build both NodeRefs on this submodel and set inter to false, so the conductor
// goes to the own lists 14-21 and 69-71. The NodeRef overloads further down set inter to true and
// go to lists 22-32.
Conductor& Submodel::gl(int a, int b, double g) {
  return add_conductor(CondKind::GL, {*this, a}, {*this, b}, g, false);
}
Conductor& Submodel::gr(int a, int b, double g) {
  return add_conductor(CondKind::GR, {*this, a}, {*this, b}, g, false);
}
Conductor& Submodel::gf(int from, int to, double g) {
  return add_conductor(CondKind::GF, {*this, from}, {*this, to}, g, false);
}
// A two-way GF is written with its second node negated, so gf2(3, 7) appears as the pair (3, -7).
// problems() rejects two-way GFs that are inter-model, and those in a submodel that has
// thermal-fluid conductors.
Conductor& Submodel::gf2(int a, int b, double g) {
  Conductor& c = add_conductor(CondKind::GF, {*this, a}, {*this, b}, g, false);
  c.two_way = true;
  return c;
}
// GV exists only for nodes of this submodel. Its pairs go to list 34 as given: not reordered and
// not sorted.
Conductor& Submodel::gv(int a, int b, double g) {
  return add_conductor(CondKind::GV, {*this, a}, {*this, b}, g, false);
}
Conductor& Submodel::gl(NodeRef a, NodeRef b, double g) { return add_conductor(CondKind::GL, a, b, g, true); }
Conductor& Submodel::gr(NodeRef a, NodeRef b, double g) { return add_conductor(CondKind::GR, a, b, g, true); }
Conductor& Submodel::gf(NodeRef from, NodeRef to, double g) {
  return add_conductor(CondKind::GF, from, to, g, true);
}

// An own link: both ends are on this submodel. Builder::links writes links with inter false to
// lists 219-223, sorted by first node.
Link& Submodel::link(int from, int to, double mflow) {
  Link l;
  l.a = {*this, from};
  l.b = {*this, to};
  l.mflow = mflow;
  links_.push_back(l);
  return links_.back();
}

// Inter-model link. Builder::links writes its ends as submodel offsets relative to the holding
// submodel, and problems() requires both ends to be in this submodel or a later one.
Link& Submodel::link(NodeRef from, NodeRef to, double mflow) {
  Link l;
  l.a = from;
  l.b = to;
  l.mflow = mflow;
  l.inter = true;
  links_.push_back(l);
  return links_.back();
}

// Constants of each kind are kept in call order and duplicates are not merged. user_constants
// sorts them by name with a stable sort, so duplicates keep call order.
void Submodel::real_const(std::string_view name, double v) {
  real_consts_.emplace_back(std::string(name), v);
}
void Submodel::int_const(std::string_view name, int32_t v) { int_consts_.emplace_back(std::string(name), v); }
void Submodel::char_const(std::string_view name, std::string_view t) {
  char_consts_.emplace_back(std::string(name), std::string(t));
}

// Kind 1 marks the integer group. If fewer values than the product of dims are given, ArrayPools
// fills the rest with kUndefinedInt, and problems() reports the mismatch.
Array& Submodel::int_array(std::string_view name, std::vector<int> dims, std::vector<int32_t> values) {
  Array a;
  a.name = name;
  a.kind = 1;
  a.dims = std::move(dims);
  a.ints = std::move(values);
  arrays_.push_back(std::move(a));
  return arrays_.back();
}

Array& Submodel::real_array(std::string_view name, std::vector<int> dims, std::vector<double> values) {
  Array a;
  a.name = name;
  a.kind = 2;
  a.dims = std::move(dims);
  a.reals = std::move(values);
  arrays_.push_back(std::move(a));
  return arrays_.back();
}

// Interleaves the points as x1, y1, x2, y2 into a real array with dims {2, count}. For example,
// three points give six reals and dims {2, 3}.
Array& Submodel::doublet_array(std::string_view name, const std::vector<std::pair<double, double>>& points) {
  std::vector<double> v;
  for (const auto& [x, y] : points) {
    v.push_back(x);
    v.push_back(y);
  }
  return real_array(name, {2, static_cast<int>(points.size())}, std::move(v));
}

// Kind 3 marks the character group. Missing texts are packed as a single blank by ArrayPools.
Array& Submodel::char_array(std::string_view name, std::vector<int> dims, std::vector<std::string> texts) {
  Array a;
  a.name = name;
  a.kind = 3;
  a.dims = std::move(dims);
  a.texts = std::move(texts);
  arrays_.push_back(std::move(a));
  return arrays_.back();
}

// Stored as a real array of dims {n}, after which the kind is overwritten with the caller's kind.
// array_group places every kind other than 1, 3 and 4 in the real group, and problems() accepts
// kinds up to 6.
Array& Submodel::event_array(std::string_view name, int kind, std::vector<double> times) {
  const auto n = static_cast<int>(times.size());
  Array& a = real_array(name, {n}, std::move(times));
  a.kind = kind;
  return a;
}

// Example: x = {0, 1, 2} and y = {5, 6, 7} give n = 3, structure {1, 1, 2, 3, 1, 4} and data {0,
// 1, 2, 5, 6, 7}, so y starts at 1-based offset 4. Empty texts become one blank, because
// problems() reports a table without texts.
Array& Submodel::table1(std::string_view name, std::vector<double> x, std::vector<double> y,
                        std::vector<std::string> texts) {
  const auto n = static_cast<int32_t>(x.size());
  // Structure: dimension count, the order of the dimensions, the first level
  // (relative to the words before it), then the level: count, offset of the
  // x values, offset of the y values (offsets 1-based in the real data).
  std::vector<int32_t> t = {1, 1, 2, n, 1, n + 1};
  std::vector<double> data = std::move(x);
  data.insert(data.end(), y.begin(), y.end());
  if (texts.empty()) texts = {" "};
  return raw_table(name, std::move(t), std::move(data), std::move(texts));
}

// Example: rows = {10, 20} and x = {0, 1, 2} give n1 = 2 and n2 = 3, so structure is {2, 1, 2, 2,
// 2, 1, 3, 3, 6, 3, 3, 9}. Every row shares x at offset n1 + 1 = 3, and row k's values start at 6
// + (k - 1) * 3. f must therefore hold n1 * n2 values, row by row.
Array& Submodel::table2(std::string_view name, std::vector<double> rows, std::vector<double> x,
                        std::vector<double> f, std::vector<std::string> texts) {
  const auto n1 = static_cast<int32_t>(rows.size());
  const auto n2 = static_cast<int32_t>(x.size());
  // First level at word 5: the row count and the offset of the row values,
  // then one (count, x offset, f offset) triple per row.
  std::vector<int32_t> t = {2, 1, 2, 2, n1, 1};
  for (int32_t k = 1; k <= n1; ++k) {
    t.push_back(n2);
    t.push_back(n1 + 1);
    t.push_back(n1 + n2 + 1 + (k - 1) * n2);
  }
  std::vector<double> data = std::move(rows);
  data.insert(data.end(), x.begin(), x.end());
  data.insert(data.end(), f.begin(), f.end());
  if (texts.empty()) texts = {" ", " "};
  return raw_table(name, std::move(t), std::move(data), std::move(texts));
}

// Kind 4 marks a table. ArrayPools puts the structure words in the integer pool and the data in
// the real pool. The structure is not checked against the data here.
Array& Submodel::raw_table(std::string_view name, std::vector<int32_t> structure, std::vector<double> data,
                           std::vector<std::string> texts) {
  Array a;
  a.name = name;
  a.kind = 4;
  a.structure = std::move(structure);
  a.reals = std::move(data);
  a.texts = std::move(texts);
  arrays_.push_back(std::move(a));
  return arrays_.back();
}

namespace {
// Group of an array in the loader's numbering: integer, real, character,
// table.
int array_group(int kind) {
  // Any kind other than 1, 3 or 4 (2 and the event kinds) falls into the real group, 1.
  switch (kind) {
    case 1:
      return 0;
    case 3:
      return 2;
    case 4:
      return 3;
    default:
      return 1;
  }
}
}  // namespace

int Submodel::array_position(std::string_view name) const {
  int pos = 0;
  for (int g = 0; g < 4; ++g)
    for (const Array& a : arrays_)
      if (array_group(a.kind) == g) {
        ++pos;
        if (text::equal(cut(a.name, 18), cut(name, 18))) return pos;
      }
  return 0;
}

// Not checked here. problems() reports an alias whose number is neither a thermal nor a fluid node
// of this submodel.
void Submodel::alias(std::string_view name, int node) { aliases_.emplace_back(std::string(name), node); }

// Stored under its 1-based list-68 position, so a later call for the same name overwrites the
// earlier value. An unknown name throws std::invalid_argument and nothing is stored.
void Submodel::cc(std::string_view name, double v) {
  const int p = list68_position(name);
  if (p == 0) throw std::invalid_argument("not a numeric control constant: " + std::string(name));
  cc_[p] = v;
}

// Column c is stored at index c - 1. id_card copies these counts into list 66, and
// trailing_section expands each non-zero one into records.
void Submodel::trailing(int column, int count) {
  if (column < 1 || column > 43) throw std::invalid_argument("trailing-section column outside 1..43");
  trailing_[static_cast<std::size_t>(column - 1)] = count;
}

namespace {

// The pair as written in the pair list of its kind.
std::pair<int, int> written_pair(const Conductor& c) {
  // GL and GR are undirected and written smaller number first, so (9, 4) becomes (4, 9). A two-way
  // GF negates its second node. One-way GF and GV pairs are returned unchanged.
  int a = c.a.number, b = c.b.number;
  if (c.kind == CondKind::GL || c.kind == CondKind::GR) {
    if (a > b) std::swap(a, b);
  } else if (c.kind == CondKind::GF && c.two_way) {
    b = -b;
  }
  return {a, b};
}

// Own conductors of one kind in the order written.
std::vector<const Conductor*> own_sorted(const Submodel& s, CondKind kind) {
  // The stable sort on the written first node keeps insertion order among equal keys. GV stays in
  // insertion order. conductor_index and own_conductors both use this function, so the index a
  // caller gets matches the written position.
  std::vector<const Conductor*> v;
  for (const Conductor& c : s.conductors())
    if (c.kind == kind && !c.inter) v.push_back(&c);
  if (kind != CondKind::GV)
    std::stable_sort(v.begin(), v.end(), [](const Conductor* x, const Conductor* y) {
      return written_pair(*x).first < written_pair(*y).first;
    });
  return v;
}

// Inter-model conductors of one kind, in insertion order, unsorted.
std::vector<const Conductor*> inter_of(const Submodel& s, CondKind kind) {
  std::vector<const Conductor*> v;
  for (const Conductor& c : s.conductors())
    if (c.kind == kind && c.inter) v.push_back(&c);
  return v;
}

}  // namespace

// Returns the 1-based position among own conductors in written order, followed by inter
// conductors. GL and GR match in either direction. Matching is on node numbers only. With
// gv_extra_values and a GV present, GR numbering skips the n(n-1)/2 generated pairs: for example,
// 4 nodes and 2 own GR put the first inter GR at 2 + 6 + 1 = 9. Returns 0 when nothing matches.
int Submodel::conductor_index(CondKind kind, int a, int b) const {
  int k = 0;
  auto same = [&](const Conductor& c) {
    if (c.a.number == a && c.b.number == b) return true;
    return (kind == CondKind::GL || kind == CondKind::GR) && c.a.number == b && c.b.number == a;
  };
  for (const Conductor* c : own_sorted(*this, kind)) {
    ++k;
    if (same(*c)) return k;
  }
  if (kind == CondKind::GR && model_.gv_extra_values && !own_sorted(*this, CondKind::GV).empty()) {
    const auto n = static_cast<int>(nodes_.size());
    k += n * (n - 1) / 2;
  }
  for (const Conductor* c : inter_of(*this, kind)) {
    ++k;
    if (same(*c)) return k;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Model

Model::Model(std::string name)
    : header_name(name), main_(std::make_unique<Submodel>(*this, nullptr, std::move(name))) {}

// Control constants set on the model go to the main submodel, which is section 1.
void Model::cc(std::string_view name, double v) { main_->cc(name, v); }

// Groups are kept in call order. problems() relies on that order when it checks that a master
// placed in another group comes first.
void Model::merge(NodeRef master, std::vector<NodeRef> members) {
  merges_.emplace_back(master, std::move(members));
}

// Preorder depth-first walk, main submodel first and children in insertion order. Position + 1 is
// the submodel index used throughout the file. The vector is rebuilt on every call.
std::vector<const Submodel*> Model::submodels() const {
  std::vector<const Submodel*> out;
  std::function<void(const Submodel&)> walk = [&](const Submodel& s) {
    out.push_back(&s);
    for (const auto& c : s.children()) walk(*c);
  };
  walk(*main_);
  return out;
}

// Returns the 1-based preorder index, or 0 when s is not in this model's tree. Each call rewalks
// the tree.
int Model::index_of(const Submodel& s) const {
  const auto subs = submodels();
  for (std::size_t i = 0; i < subs.size(); ++i)
    if (subs[i] == &s) return static_cast<int>(i) + 1;
  return 0;
}

// Model-wide array number: the arrays of every submodel before s in preorder, plus the position
// within s. Example: main has 3 arrays and the name is at position 2 in the second submodel,
// giving 5. Returns 0 when the name or the submodel is not found.
int Model::array_number(const Submodel& s, std::string_view name) const {
  int before = 0;
  for (const Submodel* x : submodels()) {
    if (x == &s) {
      const int p = s.array_position(name);
      return p == 0 ? 0 : before + p;
    }
    before += static_cast<int>(x->arrays().size());
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Building the file

class Builder {
 public:
  // subs_ is a preorder snapshot taken once. section(i) and index() both use it, so all relative
  // offsets inside one build agree.
  explicit Builder(const Model& m) : m_(m), subs_(m.submodels()) {}
  File build();

 private:
  using Lists = std::vector<List>;

  // Submodel i's section, one group of lists per step; each step appends its
  // lists, and the section holds them in ascending list numbers.
  Section section(int i) const;
  static void thermal_nodes(const Submodel& s, Lists& out);
  void own_conductors(const Submodel& s, Lists& out) const;
  void inter_conductors(const Submodel& s, int i, Lists& out) const;
  static void user_constants(const Submodel& s, Lists& out);
  static void arrays(const Submodel& s, Lists& out);
  static void id_card(const Submodel& s, Lists& out);
  static void control_constants(const Submodel& s, Lists& out);
  static void aliases(const Submodel& s, Lists& out);
  static void fluid_nodes(const Submodel& s, Lists& out);
  void links(const Submodel& s, int i, Lists& out) const;
  static std::vector<Record> trailing_section(const Submodel& s);

  // Same numbering as Model::index_of but on the snapshot. Returns 0 for null or for a submodel
  // outside this model.
  int index(const Submodel* s) const {
    for (std::size_t k = 0; k < subs_.size(); ++k)
      if (subs_[k] == s) return static_cast<int>(k) + 1;
    return 0;
  }
  std::vector<int32_t> list35() const;

  const Model& m_;
  std::vector<const Submodel*> subs_;
};

namespace {

// Number of ancestors, so the main submodel is at depth 0.
int depth(const Submodel& s) {
  int d = 0;
  for (const Submodel* p = s.parent(); p != nullptr; p = p->parent()) ++d;
  return d;
}

// Size of the subtree, counting s itself. Together with depth, written in preorder, this describes
// the tree shape in the master table.
int subtree(const Submodel& s) {
  int n = 1;
  for (const auto& c : s.children()) n += subtree(*c);
  return n;
}

std::string letter(char c) { return std::string(1, c); }

// Packs texts one after another, each closed by a NUL; returns the 1-based
// start of each.
int pack(std::string& store, std::string_view t) {
  const int start = static_cast<int>(store.size()) + 1;
  store.append(t);
  store.push_back('\0');
  return start;
}

// Slices the packed text into 133-character records, padding the last one. For example, 300
// characters give 3 records. Empty input gives no records.
std::vector<std::string> records133(const std::string& packed) {
  std::vector<std::string> r;
  for (std::size_t p = 0; p < packed.size(); p += 133) r.push_back(text::padded(packed.substr(p, 133), 133));
  return r;
}

// Returns a sorted copy, comparing names padded to 18 with text::compare. The stable sort keeps
// duplicates in call order.
template <class T>
std::vector<std::pair<std::string, T>> by_name(std::vector<std::pair<std::string, T>> v) {
  std::stable_sort(v.begin(), v.end(), [](const auto& x, const auto& y) {
    return text::compare(text::padded(x.first, 18), text::padded(y.first, 18)) < 0;
  });
  return v;
}

// One field of every node of a map (ascending node numbers) as a real list.
template <class Node>
List node_reals(int number, const std::map<int, Node>& nodes, double Node::*f) {
  std::vector<double> v;
  v.reserve(nodes.size());
  for (const auto& [k, nd] : nodes) v.push_back(nd.*f);
  return real_list(number, std::move(v));
}

// One text of every fluid node as a character list of items of len.
template <class Get>
List fluid_texts(int number, int len, const std::map<int, FluidNode>& nodes, Get get) {
  std::vector<std::string> v;
  v.reserve(nodes.size());
  for (const auto& [k, nd] : nodes) v.push_back(get(nd));
  return char_list(number, len, std::move(v));
}

// The index k into this table selects the list offsets 14 + k, 18 + k, 22 + k and so on.
// inter_conductors uses only the first three kinds.
const CondKind kOwnKinds[4] = {CondKind::GL, CondKind::GR, CondKind::GF, CondKind::GV};

// The array data of a submodel as the loader reads it: the descriptors
// (11 words each), the integer, real and character pools.
struct ArrayPools {
  // ainf holds descriptors, arri integers, arrr reals and arrc NUL-terminated texts. The pools are
  // shared by all arrays of one submodel, so every start recorded in a descriptor is a 1-based
  // position in the combined pool.
  std::vector<int32_t> ainf, arri;
  std::vector<double> arrr;
  std::string arrc;

  // Adds a's data to the pools and its descriptor to ainf.
  void add(const Array& a) {
    // Only descriptors shorter than 11 words are padded with zeros. Builder::arrays records each
    // descriptor's start from ainf.size() before the call, so positions follow the actual lengths.
    std::vector<int32_t> d = a.kind == 4 ? add_table(a) : add_array(a);
    if (d.size() < 11) d.resize(11, 0);  // descriptors take 11 words
    ainf.insert(ainf.end(), d.begin(), d.end());
  }

 private:
  // Descriptor: 4, structure length, its start in arri, real count, its start in arrr, text count,
  // then each text's start in arrc. The starts are read before the inserts so that they point at
  // this table's own data.
  std::vector<int32_t> add_table(const Array& a) {
    std::vector<int32_t> d = {4,
                              static_cast<int32_t>(a.structure.size()),
                              static_cast<int32_t>(arri.size()) + 1,
                              static_cast<int32_t>(a.reals.size()),
                              static_cast<int32_t>(arrr.size()) + 1,
                              static_cast<int32_t>(a.texts.size())};
    arri.insert(arri.end(), a.structure.begin(), a.structure.end());
    arrr.insert(arrr.end(), a.reals.begin(), a.reals.end());
    for (const std::string& t : a.texts) d.push_back(pack(arrc, t));
    return d;
  }

  // An integer, real or character array: its size words, the values given
  // and undefined ones (blanks for texts) to the end.
  std::vector<int32_t> add_array(const Array& a) {
    int count = 1;
    for (int x : a.dims) count *= x;
    const int size = a.size > 0 ? a.size : count;
    int pos = 0;
    if (a.kind == 1) {
      pos = static_cast<int>(arri.size()) + 1;
      for (int e = 0; e < size; ++e)
        arri.push_back(e < static_cast<int>(a.ints.size()) ? a.ints[static_cast<std::size_t>(e)]
                                                           : kUndefinedInt);
    } else if (a.kind == 3) {
      pos = static_cast<int>(arrc.size()) + 1;
      for (int e = 0; e < size; ++e)
        pack(arrc, e < static_cast<int>(a.texts.size())
                       ? std::string_view(a.texts[static_cast<std::size_t>(e)])
                       : std::string_view(" "));
    } else {
      pos = static_cast<int>(arrr.size()) + 1;
      for (int e = 0; e < size; ++e)
        arrr.push_back(e < static_cast<int>(a.reals.size()) ? a.reals[static_cast<std::size_t>(e)]
                                                            : undefined());
    }
    std::vector<int32_t> d = {a.kind, size, pos, static_cast<int32_t>(a.dims.size())};
    d.insert(d.end(), a.dims.begin(), a.dims.end());
    return d;
  }
};

}  // namespace

// Per group: the master as (negated zero-based submodel index, negated number), then (member
// count, 0), then each member as (zero-based index, number). Example: master (sub 1, 5) with
// members (1, 7) and (2, 3) gives len 6 and {12, 0, 1, 0, 0, -5, 2, 0, 0, 7, 1, 3}. With no merges
// the result is {4, 0, 0, 0}.
std::vector<int32_t> Builder::list35() const {
  std::vector<std::pair<int32_t, int32_t>> entries;
  for (const auto& [master, members] : m_.merges_) {
    entries.push_back({-(index(master.sub) - 1), -master.number});
    entries.push_back({static_cast<int32_t>(members.size()), 0});
    for (const NodeRef& r : members) entries.push_back({index(r.sub) - 1, r.number});
  }
  const auto len = static_cast<int32_t>(entries.size()) + 2;
  std::vector<int32_t> v = {2 * len, 0, static_cast<int32_t>(m_.merges_.size()), 0};
  for (const auto& [x, y] : entries) {
    v.push_back(x);
    v.push_back(y);
  }
  return v;
}

// Because the sort is stable, call order matters only among lists with the same number. List 35 is
// written only in section 1. The trailing records are kept apart from the lists.
Section Builder::section(int i) const {
  const Submodel& s = *subs_[static_cast<std::size_t>(i - 1)];
  Section sec;
  Lists& out = sec.lists;
  thermal_nodes(s, out);
  own_conductors(s, out);
  inter_conductors(s, i, out);
  if (i == 1) out.push_back(int_list(35, list35()));
  user_constants(s, out);
  arrays(s, out);
  id_card(s, out);
  control_constants(s, out);
  aliases(s, out);
  fluid_nodes(s, out);
  links(s, i, out);
  std::stable_sort(out.begin(), out.end(), [](const List& x, const List& y) { return x.number < y.number; });
  sec.trailing = trailing_section(s);
  return sec;
}

// Thermal nodes (ascending numbers: the map's order): numbers, values,
// labels and types 1-13, the initial loads 72-74 and the positions 96-98.
void Builder::thermal_nodes(const Submodel& s, Lists& out) {
  const auto& nodes = s.nodes();
  if (nodes.empty()) return;
  std::vector<int32_t> nums;
  std::vector<std::string> labels, types;
  for (const auto& [k, nd] : nodes) {
    nums.push_back(k);
    labels.push_back(nd.label);
    types.push_back(letter(nd.type));
  }
  out.push_back(int_list(1, nums));
  int l = 2;
  for (double ThermalNode::*f :
       {&ThermalNode::T, &ThermalNode::C, &ThermalNode::QA, &ThermalNode::QE, &ThermalNode::QI,
        &ThermalNode::QS, &ThermalNode::QR, &ThermalNode::A, &ThermalNode::ALP, &ThermalNode::EPS})
    out.push_back(node_reals(l++, nodes, f));
  out.push_back(char_list(12, 24, labels));
  out.push_back(char_list(13, 1, types));
  out.push_back(node_reals(72, nodes, &ThermalNode::QAI));
  out.push_back(node_reals(73, nodes, &ThermalNode::QEI));
  out.push_back(node_reals(74, nodes, &ThermalNode::QSI));
  out.push_back(node_reals(96, nodes, &ThermalNode::FX));
  out.push_back(node_reals(97, nodes, &ThermalNode::FY));
  out.push_back(node_reals(98, nodes, &ThermalNode::FZ));
}

// Own conductors: values 14-17, letters 18-21, node pairs 69-71 and 34 (GV).
// With a GV conductor, GR holds a radiative pair for every two nodes.
void Builder::own_conductors(const Submodel& s, Lists& out) const {
  const auto& nodes = s.nodes();
  const auto n = static_cast<int>(nodes.size());
  const bool has_gv = !own_sorted(s, CondKind::GV).empty();
  const int nv = has_gv ? n * (n - 1) / 2 : 0;
  for (int k = 0; k < 4; ++k) {
    std::vector<double> vals;
    std::vector<std::string> lets;
    std::vector<int32_t> pairs;
    for (const Conductor* c : own_sorted(s, kOwnKinds[k])) {
      vals.push_back(c->value);
      lets.push_back(letter(c->status));
      const auto [a, b] =
          kOwnKinds[k] == CondKind::GV ? std::pair{c->a.number, c->b.number} : written_pair(*c);
      pairs.push_back(a);
      pairs.push_back(b);
    }
    if (kOwnKinds[k] == CondKind::GR && nv > 0) {
      for (auto p = nodes.begin(); p != nodes.end(); ++p)
        for (auto q = std::next(p); q != nodes.end(); ++q) {
          pairs.push_back(p->first);
          pairs.push_back(q->first);
        }
      if (m_.gv_extra_values) {
        vals.insert(vals.end(), static_cast<std::size_t>(nv), 0.0);
        lets.insert(lets.end(), static_cast<std::size_t>(nv), "A");
      }
    }
    if (!vals.empty()) {
      out.push_back(real_list(14 + k, vals));
      out.push_back(char_list(18 + k, 1, lets));
    }
    if (!pairs.empty()) out.push_back(int_list(k < 3 ? 69 + k : 34, pairs));
  }
}

// Inter-model conductors: values 22-24, letters 26-28, node pairs 30-32
// (each node as the submodel's distance from i and its number).
void Builder::inter_conductors(const Submodel& s, int i, Lists& out) const {
  for (int k = 0; k < 3; ++k) {
    std::vector<double> vals;
    std::vector<std::string> lets;
    std::vector<int32_t> quads;
    for (const Conductor* c : inter_of(s, kOwnKinds[k])) {
      vals.push_back(c->value);
      lets.push_back(letter(c->status));
      quads.insert(quads.end(), {index(c->a.sub) - i, c->a.number, index(c->b.sub) - i, c->b.number});
    }
    if (vals.empty()) continue;
    out.push_back(real_list(22 + k, vals));
    out.push_back(char_list(26 + k, 1, lets));
    out.push_back(int_list(30 + k, quads));
  }
}

// User constants, names ascending within each kind: integers 45-46, reals
// 47-48, texts 49-51 (packed in 133-character records).
void Builder::user_constants(const Submodel& s, Lists& out) {
  const auto ic = by_name(s.int_consts_);
  const auto rc = by_name(s.real_consts_);
  const auto zc = by_name(s.char_consts_);
  if (!ic.empty()) {
    std::vector<std::string> names;
    std::vector<int32_t> vals;
    for (const auto& [k, v] : ic) {
      names.push_back(k);
      vals.push_back(v);
    }
    out.push_back(char_list(45, 18, names));
    out.push_back(int_list(46, vals));
  }
  if (!rc.empty()) {
    std::vector<std::string> names;
    std::vector<double> vals;
    for (const auto& [k, v] : rc) {
      names.push_back(k);
      vals.push_back(v);
    }
    out.push_back(char_list(47, 18, names));
    out.push_back(real_list(48, vals));
  }
  if (!zc.empty()) {
    std::vector<std::string> names;
    std::vector<int32_t> starts;
    std::string packed;
    for (const auto& [k, v] : zc) {
      names.push_back(k);
      starts.push_back(pack(packed, v));
    }
    out.push_back(char_list(49, 18, names));
    out.push_back(int_list(50, starts));
    out.push_back(char_list(51, 133, records133(packed)));
  }
}

// Arrays and tables, group by group: names 52-54 and 64, descriptors 55,
// descriptor positions 56-58 and 65, the pools 59-61.
void Builder::arrays(const Submodel& s, Lists& out) {
  // Groups form the outer loop, so names, descriptor starts and pool order match array_position's
  // numbering. Table names and descriptor starts go to 64 and 65 rather than continuing 52-58.
  std::vector<std::string> names[4];
  std::vector<int32_t> arpt[4];
  ArrayPools pools;
  for (int g = 0; g < 4; ++g)
    for (const Array& a : s.arrays()) {
      if (array_group(a.kind) != g) continue;
      names[g].push_back(a.name);
      arpt[g].push_back(static_cast<int32_t>(pools.ainf.size()) + 1);
      pools.add(a);
    }
  for (int g = 0; g < 3; ++g)
    if (!names[g].empty()) out.push_back(char_list(52 + g, 18, names[g]));
  if (!pools.ainf.empty()) out.push_back(int_list(55, pools.ainf));
  for (int g = 0; g < 3; ++g)
    if (!arpt[g].empty()) out.push_back(int_list(56 + g, arpt[g]));
  if (!pools.arri.empty()) out.push_back(int_list(59, pools.arri));
  if (!pools.arrr.empty()) out.push_back(real_list(60, pools.arrr));
  if (!pools.arrc.empty()) out.push_back(char_list(61, 133, records133(pools.arrc)));
  if (!names[3].empty()) {
    out.push_back(char_list(64, 18, names[3]));
    out.push_back(int_list(65, arpt[3]));
  }
}

// ID card list 66: thermal-fluid conductor counts and the trailing-section
// table (3 x 43, column by column; only row 3 is read).
void Builder::id_card(const Submodel& s, Lists& out) {
  // Words 69-71 (0-based) count, per kind, own GL, GR and GF conductors with exactly one end that
  // is a fluid node and not a thermal node. Trailing counts go to word 76 + 3k + 2: column 1 at
  // word 78, column 43 at 204, the last of 205.
  std::vector<int32_t> id(205, 0);
  for (int k = 0; k < 3; ++k) {
    int tf = 0;
    for (const Conductor* c : own_sorted(s, kOwnKinds[k])) {
      const bool fa = s.nodes().count(c->a.number) == 0 && s.fnodes().count(c->a.number) != 0;
      const bool fb = s.nodes().count(c->b.number) == 0 && s.fnodes().count(c->b.number) != 0;
      if (fa != fb) ++tf;
    }
    id[static_cast<std::size_t>(69 + k)] = tf;
  }
  for (int k = 0; k < 43; ++k)
    id[static_cast<std::size_t>(76 + 3 * k + 2)] = s.trailing_[static_cast<std::size_t>(k)];
  out.push_back(int_list(66, id));
}

// Control constants 68: integers as whole-number doubles, undefined unless set.
void Builder::control_constants(const Submodel& s, Lists& out) {
  // Unset integer entries get kUndefinedInt as a double and unset real entries get undefined().
  // Values set through cc (keyed by 1-based position) then override them.
  std::vector<double> v(76);
  for (int p = 1; p <= 76; ++p)
    v[static_cast<std::size_t>(p - 1)] = list68_is_integer(p) ? double(kUndefinedInt) : undefined();
  for (const auto& [p, x] : s.cc_) v[static_cast<std::size_t>(p - 1)] = x;
  out.push_back(real_list(68, v));
}

// Node aliases 107-108, names ascending.
void Builder::aliases(const Submodel& s, Lists& out) {
  // Copied into a vector of pairs so by_name can sort it. An empty alias set writes neither list.
  std::vector<std::pair<std::string, int>> al(s.aliases_.begin(), s.aliases_.end());
  al = by_name(al);
  if (al.empty()) return;
  std::vector<std::string> nm;
  std::vector<int32_t> v;
  for (const auto& [k, x] : al) {
    nm.push_back(k);
    v.push_back(x);
  }
  out.push_back(char_list(107, 18, nm));
  out.push_back(int_list(108, v));
}

// Fluid nodes: numbers, values and texts 201-218, the further values and
// texts 231-239.
void Builder::fluid_nodes(const Submodel& s, Lists& out) {
  // Lists 202-215 take the 14 fields in the order shown, 216-218 the texts, and 231-239 the
  // further values and texts. 219-228 are left to links().
  const auto& fl = s.fnodes();
  if (fl.empty()) return;
  std::vector<int32_t> nums;
  nums.reserve(fl.size());
  for (const auto& [k, nd] : fl) nums.push_back(k);
  out.push_back(int_list(201, nums));
  int l = 202;
  for (double FluidNode::*f : {&FluidNode::A, &FluidNode::FD, &FluidNode::FL, &FluidNode::P, &FluidNode::FE,
                               &FluidNode::T, &FluidNode::FF, &FluidNode::FQ, &FluidNode::FM, &FluidNode::FH,
                               &FluidNode::FR, &FluidNode::FX, &FluidNode::FY, &FluidNode::FZ})
    out.push_back(node_reals(l++, fl, f));
  out.push_back(fluid_texts(216, 24, fl, [](const FluidNode& x) { return x.fluid; }));
  out.push_back(fluid_texts(217, 24, fl, [](const FluidNode& x) { return x.label; }));
  out.push_back(fluid_texts(218, 1, fl, [](const FluidNode& x) { return letter(x.status); }));
  out.push_back(node_reals(231, fl, &FluidNode::VQ));
  out.push_back(fluid_texts(232, 4, fl, [](const FluidNode& x) { return x.FRG; }));
  l = 233;
  for (double FluidNode::*f :
       {&FluidNode::FLA, &FluidNode::VOL, &FluidNode::PHI, &FluidNode::FW, &FluidNode::CMP, &FluidNode::VDT})
    out.push_back(node_reals(l++, fl, f));
  out.push_back(fluid_texts(239, 4, fl, [](const FluidNode& x) { return x.FST; }));
}

// Mass flow links: own ones 219-223 in ascending order of their first node,
// inter-model ones 224-228 (each node as the submodel's distance from i and
// its number).
void Builder::links(const Submodel& s, int i, Lists& out) const {
  // Own links are stable-sorted by first node, and inter links keep insertion order. put writes
  // nodes at first, mass flows at first + 1, GP at first + 3 and states at first + 4. first + 2
  // (221 or 226) is not written.
  std::vector<const Link*> own, inter;
  for (const Link& l : s.links()) (l.inter ? inter : own).push_back(&l);
  std::stable_sort(own.begin(), own.end(),
                   [](const Link* x, const Link* y) { return x->a.number < y->a.number; });
  // The nodes, mass flows, GP values and states of links from list `first`.
  auto put = [&](int first, const std::vector<const Link*>& ls, auto nodes_of) {
    if (ls.empty()) return;
    std::vector<int32_t> p;
    std::vector<double> mf, gp;
    std::vector<std::string> st;
    for (const Link* l : ls) {
      nodes_of(p, *l);
      mf.push_back(l->mflow);
      gp.push_back(l->gp);
      st.push_back(letter(l->status));
    }
    out.push_back(int_list(first, p));
    out.push_back(real_list(first + 1, mf));
    out.push_back(real_list(first + 3, gp));
    out.push_back(char_list(first + 4, 1, st));
  };
  put(219, own, [](std::vector<int32_t>& p, const Link& l) { p.insert(p.end(), {l.a.number, l.b.number}); });
  put(224, inter, [&](std::vector<int32_t>& p, const Link& l) {
    p.insert(p.end(), {index(l.a.sub) - i, l.a.number, index(l.b.sub) - i, l.b.number});
  });
}

// The trailing section (read only for submodels before the last): for each
// trailing count c of the 43, 2 ceil(c / 25) + 1 records.
std::vector<Record> Builder::trailing_section(const Submodel& s) {
  // Example: c = 30 gives 2 * ceil(30 / 25) + 1 = 5 records, each (column, c, j, 0) for j = 1..5.
  // Using int64 keeps the count from overflowing for large c. Columns with 0 give no records.
  std::vector<Record> trailing;
  for (int k = 0; k < 43; ++k) {
    const int32_t c = s.trailing_[static_cast<std::size_t>(k)];
    if (c == 0) continue;
    const int64_t count = 2 * ((int64_t{c} + 24) / 25) + 1;
    for (int64_t j = 1; j <= count; ++j)
      trailing.push_back(RecordBuilder().i32(k + 1).i32(c).i32(static_cast<int32_t>(j)).i32(0).take());
  }
  return trailing;
}

// The header's second integer is the submodel count. Master entries (depth, subtree size, 0) are
// written in preorder. Sections are built for i = 1..nsub, because section(i) uses i for relative
// offsets and for placing list 35.
File Builder::build() {
  File f;
  const auto nsub = static_cast<int32_t>(subs_.size());
  f.header.model_name = m_.header_name;
  f.header.ints = {0, nsub, 0, 0, 0};
  f.header.date = m_.date;
  f.header.time = m_.time;
  f.header.version = m_.version;
  for (const Submodel* s : subs_) {
    f.master.push_back({depth(*s), subtree(*s), 0});
    f.names.push_back(s->name());
  }
  f.skipped1 = RecordBuilder().i32(0).take();
  f.skipped2 = RecordBuilder().i32(0).take();
  for (int i = 1; i <= nsub; ++i) f.sections.push_back(section(i));
  return f;
}

// Builds a new File on every call. write() and flags() each rebuild it.
File Model::file() const { return Builder(*this).build(); }

void Model::write(const std::filesystem::path& path) const { write_bytes(path, encode(file()).bytes()); }

// Sizes are counted from the built file. w is indexed 1..41 (w[0] is unused), then copied to out[k
// - 1] and clamped to the int32 range.
std::array<int, 41> Model::flags() const {
  const File f = file();
  auto items = [](const Section& s, int l) {
    const List* x = s.find(l);
    return x == nullptr ? 0LL : static_cast<long long>(x->items());
  };
  long long w[42] = {};
  long long gr_pairs = 0;
  for (const Section& s : f.sections) {
    w[1] += items(s, 1);
    w[2] += items(s, 14) + items(s, 22);
    w[3] += items(s, 16) + items(s, 24);
    w[4] += items(s, 15) + items(s, 23);
    gr_pairs = std::max(gr_pairs, items(s, 70) / 2);
    w[5] += items(s, 17);
    w[6] += items(s, 48);
    w[7] += items(s, 46);
    w[8] += items(s, 51);
    w[9] += items(s, 50);
    w[18] += items(s, 55);
    w[19] += items(s, 52) + items(s, 53) + items(s, 54) + items(s, 64);
    w[20] += items(s, 60);
    w[21] += items(s, 59);
    w[22] += items(s, 61);
    w[32] += items(s, 201);
    w[33] += items(s, 220) + items(s, 224) / 4;
    w[40] += items(s, 107);
  }
  // The GR count is raised to at least the largest list-70 pair count, which includes generated GV
  // pairs that may have no values.
  w[4] = std::max(w[4], gr_pairs);
  w[10] = 0;
  w[11] = 2;
  w[12] = 0;
  w[13] = 49;
  w[14] = 25;
  w[15] = 16;
  w[16] = w[6] + w[7] + w[9];
  w[17] = 92;
  // Takes the list-35 length word halved; 2 matches the {4, 0, 0, 0} written when there are no
  // merges.
  w[25] = f.sections.empty() || f.sections[0].find(35) == nullptr ? 2 : f.sections[0].find(35)->ints[0] / 2;
  w[24] = 4 * (w[2] + w[3] + w[4]) + 6 * w[1] + w[25] + 20;
  w[26] = static_cast<long long>(f.sections.size());
  w[27] = 133;
  // Fluid sequences: five words per fluid node, four per link, two per
  // conductor end at a fluid node.
  long long fluid_ends = 0;
  // Counts, across all submodels and both own and inter conductors except GV, each end whose
  // number is a fluid node of its submodel and not a thermal node.
  for (const Submodel* s : submodels())
    for (const Conductor& c : s->conductors()) {
      if (c.kind == CondKind::GV) continue;
      for (const NodeRef* r : {&c.a, &c.b})
        if (r->sub != nullptr && r->sub->nodes().count(r->number) == 0 &&
            r->sub->fnodes().count(r->number) != 0)
          ++fluid_ends;
    }
  w[35] = 22 + 5 * w[32] + 4 * w[33] + 2 * fluid_ends;
  // DYSTOR: room for the solvers, and at least the loading scratch.
  long long inter = 0;
  for (const Section& s : f.sections) inter += items(s, 22) + items(s, 23) + items(s, 24);
  const long long loading = 12 + 5 * inter + 205 + 5 * w[33] + 3 * w[1] + w[2] + w[3] + w[4] + 6 + 2 * w[25] +
                            6 * (w[1] + w[32]) + 100;
  // Takes the larger of the solver estimate built on dystor_base and the loading estimate.
  w[28] = std::max(dystor_base + 14 * w[1] + w[2] + w[4], loading);
  w[29] = 1;
  w[36] = 1;
  w[39] = 2 * w[4];
  std::array<int, 41> out{};
  for (int k = 1; k <= 41; ++k)
    out[static_cast<std::size_t>(k - 1)] =
        static_cast<int>(std::clamp<long long>(w[k], INT32_MIN, INT32_MAX));
  return out;
}

// Collects messages without throwing and stops at nothing; an empty result means none of these
// checks fired. Checks cover names, nodes, conductors, links, aliases, arrays and merges.
std::vector<std::string> Model::problems() const {
  std::vector<std::string> out;
  const auto subs = submodels();
  auto where = [&](const Submodel& s) {
    return "submodel " + s.name() + " (" + std::to_string(index_of(s)) + ")";
  };
  // A reference counts only if its submodel is in this model's tree, so is_thermal and is_fluid
  // are false for null or foreign submodels.
  auto known = [&](const NodeRef& r) { return r.sub != nullptr && index_of(*r.sub) != 0; };
  auto is_thermal = [&](const NodeRef& r) { return known(r) && r.sub->nodes().count(r.number) != 0; };
  auto is_fluid = [&](const NodeRef& r) { return known(r) && r.sub->fnodes().count(r.number) != 0; };
  std::set<std::string> names;
  for (const Submodel* s : subs) {
    // Names are compared after padding to 24, so two names that match once padded are reported as
    // a duplicate.
    if (!names.insert(text::padded(s->name(), 24)).second) out.push_back(where(*s) + ": name used twice");
    for (const auto& [k, nd] : s->nodes())
      if (s->fnodes().count(k))
        out.push_back(where(*s) + ": node " + std::to_string(k) + " is thermal and fluid");
    bool tf = false;
    for (const Conductor& c : s->conductors()) {
      const std::string what =
          where(*s) + ": conductor " + std::to_string(c.a.number) + "-" + std::to_string(c.b.number);
      // GV conductors and own conductors must have both ends on the submodel that holds them.
      if (c.kind == CondKind::GV || !c.inter) {
        if (c.a.sub != s || c.b.sub != s) out.push_back(what + " names another submodel's node");
      }
      const bool ok_a = c.kind == CondKind::GV ? is_thermal(c.a) : is_thermal(c.a) || is_fluid(c.a);
      const bool ok_b = c.kind == CondKind::GV ? is_thermal(c.b) : is_thermal(c.b) || is_fluid(c.b);
      if (!ok_a || !ok_b) out.push_back(what + " names a node that does not exist");
      // Marks the submodel as having an own conductor with exactly one fluid end. The two-way GF
      // check after the loop depends on this flag.
      if (!c.inter && is_fluid(c.a) != is_fluid(c.b)) tf = true;
      if (!c.inter && ok_a && ok_b && is_fluid(c.a) && is_fluid(c.b))
        out.push_back(what + " joins two fluid nodes within a submodel");
      if (c.inter && c.kind == CondKind::GF && c.two_way)
        out.push_back(what + ": an inter-model GF is one-way");
    }
    if (tf)
      for (const Conductor& c : s->conductors())
        if (c.kind == CondKind::GF && c.two_way && !c.inter)
          out.push_back(where(*s) + ": a two-way GF in a submodel with thermal-fluid conductors");
    for (const Link& l : s->links()) {
      const std::string what =
          where(*s) + ": link " + std::to_string(l.a.number) + "-" + std::to_string(l.b.number);
      if (!is_fluid(l.a) || !is_fluid(l.b) || (!l.inter && (l.a.sub != s || l.b.sub != s)))
        out.push_back(what + " names a node that is not a fluid node");
      // The loader resolves a link's ends as each submodel is loaded, from
      // the one that holds the link on.
      else if (l.inter && (index_of(*l.a.sub) < index_of(*s) || index_of(*l.b.sub) < index_of(*s)))
        out.push_back(what + " has an end in an earlier submodel");
    }
    for (const auto& [k, v] : s->aliases_)
      if (!s->nodes().count(v) && !s->fnodes().count(v))
        out.push_back(where(*s) + ": alias " + k + " names no node");
    for (const Array& a : s->arrays()) {
      if (a.kind < 1 || a.kind > 6) out.push_back(where(*s) + ": array " + a.name + " of unknown kind");
      if (a.kind == 4) {
        if (a.texts.empty()) out.push_back(where(*s) + ": table " + a.name + " without texts");
        continue;
      }
      // Empty dims give a count of 0, so such an array is reported both for bad dimensions and for
      // a value mismatch.
      long long count = a.dims.empty() ? 0 : 1;
      for (int x : a.dims) count *= x;
      if (a.dims.empty() || a.dims.size() > 3 || count < 1)
        out.push_back(where(*s) + ": array " + a.name + " with bad dimensions");
      const long long have = a.kind == 1   ? static_cast<long long>(a.ints.size())
                             : a.kind == 3 ? static_cast<long long>(a.texts.size())
                                           : static_cast<long long>(a.reals.size());
      if (have != count)
        out.push_back(where(*s) + ": array " + a.name + " values do not match its dimensions");
      // An explicit size may exceed the element count (ArrayPools pads the extra slots) but may
      // not be smaller than it.
      if (a.size != 0 && a.size < count)
        out.push_back(where(*s) + ": array " + a.name + " size below its elements");
    }
  }
  auto same = [](const NodeRef& x, const NodeRef& y) { return x.sub == y.sub && x.number == y.number; };
  // Each group's master is compared only with the members of the groups before it.
  for (std::size_t g = 0; g < merges_.size(); ++g) {
    const auto& [master, members] = merges_[g];
    if (!is_thermal(master))
      out.push_back("merged master " + std::to_string(master.number) + " is not a thermal node");
    for (const NodeRef& r : members)
      if (!is_thermal(r))
        out.push_back("merged member " + std::to_string(r.number) + " is not a thermal node");
    // A master that is a member of another group stands before that group.
    for (std::size_t e = 0; e < g; ++e)
      for (const NodeRef& r : merges_[e].second)
        if (same(r, master))
          out.push_back("merged master " + std::to_string(master.number) +
                        " stands after the group it is a member of");
  }
  return out;
}

}  // namespace tnet::mdb
