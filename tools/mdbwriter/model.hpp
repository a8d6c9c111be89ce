// A model described in a few lines, written as a model data file.
//
//   mdb::Model m("CUBE");
//   mdb::Submodel& top = m.main();
//   mdb::Submodel& panel = top.add_submodel("PANEL");
//   top.node(1, {.T = 20, .C = 5, .label = "inner"});
//   top.node(2, {.T = -270, .type = 'B'});
//   top.gl(1, 2, 0.5);
//   panel.node(7, {.T = 0});
//   top.gr({top, 1}, {panel, 7}, 1e-3);   // an inter-model conductor of top
//   top.real_array("QSUN", {2, 3}, {0, 0, 45, 10, 90, 0});
//   m.cc("TIMEND", 5400.0);
//   m.write("CUBE.MDB");
//   std::array<int, 41> flags = m.flags();   // FLAGS words 1..41 at [0..40]
//
// The writer keeps the input rules the loader relies on: submodels numbered
// depth-first; node numbers ascending within a submodel; conductor pairs in
// ascending order of their first node with the smaller number first in GL
// and GR pairs (values and letters in the same order); a two-way GF written
// with a negative second number; constant and alias names ascending; lists
// 66 and 68 in every submodel and list 35 in the main model. Whatever is not
// set takes its default: node values 0.0, type "D", status letters "A",
// control constants undefined.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mdbwriter/format.hpp"

namespace tnet::mdb {

// The undefined double: both 32-bit words 2147483647 (a quiet NaN).
double undefined();
inline constexpr int32_t kUndefinedInt = 2147483647;
bool is_undefined(double x);

class Submodel;
class Model;

// A node named by its submodel and user number.
struct NodeRef {
  const Submodel* sub = nullptr;
  int number = 0;
  NodeRef() = default;
  NodeRef(const Submodel& s, int n) : sub(&s), number(n) {}
};

struct ThermalNode {
  double T = 0, C = 0, QA = 0, QE = 0, QI = 0, QS = 0, QR = 0, A = 0, ALP = 0, EPS = 0;
  double QAI = 0, QEI = 0, QSI = 0, FX = 0, FY = 0, FZ = 0;
  std::string label = "";  // 24 characters
  char type = 'D';
};

struct FluidNode {
  double A = 0, FD = 0, FL = 0, P = 0, FE = 0, T = 0, FF = 0, FQ = 0, FM = 0, FH = 0, FR = 0;
  double FX = 0, FY = 0, FZ = 0;
  double VQ = 0, FLA = 0, VOL = 0, PHI = 0, FW = 0, CMP = 0, VDT = 0;
  std::string fluid = "";  // fluid type name, 24 characters ("WATER", "AIR" ...)
  std::string label = "";  // 24 characters
  char status = 'F';
  std::string FRG = "";  // flow-regime word, 4 characters
  std::string FST = "";  // fluid-state word, 4 characters
};

enum class CondKind { GL, GR, GF, GV };

struct Conductor {
  CondKind kind = CondKind::GL;
  NodeRef a, b;  // for GF: a upstream, acts on b (both when two_way)
  double value = 0.0;
  char status = 'A';
  bool two_way = false;  // GF only
  bool inter = false;    // an inter-model conductor (lists 22-32)
};

struct Link {
  NodeRef a, b;  // positive flow from a to b
  double mflow = 0.0;
  double gp = 0.0;
  char status = 'A';
  bool inter = false;
};

// User arrays and tables. kind: 1 integer, 2 real, 3 character, 4 table,
// 5 and 6 event-time arrays (real).
struct Array {
  std::string name;  // 18 characters
  int kind = 2;
  std::vector<int> dims;  // 1 to 3 extents (tables: unused)
  int size = 0;           // elements reserved; 0: the element count
  std::vector<int32_t> ints;
  std::vector<double> reals;
  std::vector<std::string> texts;  // character elements, or a table's texts
  std::vector<int32_t> structure;  // a table's structure words
};

class Submodel {
 public:
  Submodel(Model& model, Submodel* parent, std::string name);
  Submodel(const Submodel&) = delete;
  Submodel& operator=(const Submodel&) = delete;

  const std::string& name() const { return name_; }
  Submodel* parent() const { return parent_; }
  Model& model() const { return model_; }
  Submodel& add_submodel(std::string name);
  const std::vector<std::unique_ptr<Submodel>>& children() const { return children_; }

  // Thermal and fluid nodes: node(n) creates the node with default values
  // on first use and returns it; node(n, values) sets all its values.
  ThermalNode& node(int number);
  ThermalNode& node(int number, ThermalNode values);
  FluidNode& fnode(int number);
  FluidNode& fnode(int number, FluidNode values);
  const std::map<int, ThermalNode>& nodes() const { return nodes_; }
  const std::map<int, FluidNode>& fnodes() const { return fnodes_; }

  // Conductors between nodes of this submodel (thermal or fluid).
  Conductor& gl(int a, int b, double g);
  Conductor& gr(int a, int b, double g);
  Conductor& gf(int from, int to, double g);  // one-way: acts on `to`
  Conductor& gf2(int a, int b, double g);     // two-way
  Conductor& gv(int a, int b, double g);
  // Inter-model conductors held by this submodel (a one-way GF acts on b).
  Conductor& gl(NodeRef a, NodeRef b, double g);
  Conductor& gr(NodeRef a, NodeRef b, double g);
  Conductor& gf(NodeRef from, NodeRef to, double g);
  const std::deque<Conductor>& conductors() const { return conductors_; }

  // Mass flow links between fluid nodes of this submodel, and inter-model
  // links held by it.
  Link& link(int from, int to, double mflow = 0.0);
  Link& link(NodeRef from, NodeRef to, double mflow = 0.0);
  const std::deque<Link>& links() const { return links_; }

  // User constants.
  void real_const(std::string_view name, double v);
  void int_const(std::string_view name, int32_t v);
  void char_const(std::string_view name, std::string_view text);

  // Arrays and tables; element order is first index fastest.
  Array& int_array(std::string_view name, std::vector<int> dims, std::vector<int32_t> values);
  Array& real_array(std::string_view name, std::vector<int> dims, std::vector<double> values);
  // A real array of (x, y) pairs: dimensions (2, n).
  Array& doublet_array(std::string_view name, const std::vector<std::pair<double, double>>& points);
  Array& char_array(std::string_view name, std::vector<int> dims, std::vector<std::string> texts);
  // kind 5 (step ends) or 6 (output times): one time, or a start time and a
  // repeat interval.
  Array& event_array(std::string_view name, int kind, std::vector<double> times);
  // A one-dimensional table of y over x; texts: one per dimension (a blank
  // text when not given).
  Array& table1(std::string_view name, std::vector<double> x, std::vector<double> y,
                std::vector<std::string> texts = {});
  // A two-dimensional table: f(r, x) for each row value r and x value,
  // row by row (f holds rows.size() x x.size() values).
  Array& table2(std::string_view name, std::vector<double> rows, std::vector<double> x, std::vector<double> f,
                std::vector<std::string> texts = {});
  // A table given by its structure words, real data and texts (one per
  // dimension).
  Array& raw_table(std::string_view name, std::vector<int32_t> structure, std::vector<double> data,
                   std::vector<std::string> texts);
  const std::deque<Array>& arrays() const { return arrays_; }
  // Position of an array among the submodel's arrays and tables as the
  // loader numbers them (integer, real, character arrays, then tables, each
  // in the order given); 0 when none has the name.
  int array_position(std::string_view name) const;

  void alias(std::string_view name, int node);

  // Local control constants (NODES, NODESM) of this submodel, or any other
  // of the 76 numeric control constants written in its list 68.
  void cc(std::string_view name, double v);

  // Row 3 of column k (1..43) of the trailing-section table in list 66: the
  // trailing section after this submodel's marker gets 2*ceil(c/25)+1
  // records per non-zero column.
  void trailing(int column, int count);

  // Position (1-based) of a conductor of this submodel among those of its
  // kind as written (after sorting; inter-model ones follow the own ones);
  // 0 when not found. Pairs are named as given to gl/gr/gf/gv.
  int conductor_index(CondKind kind, int a, int b) const;

 private:
  friend class Model;
  friend class Builder;
  Conductor& add_conductor(CondKind kind, NodeRef a, NodeRef b, double g, bool inter);

  Model& model_;
  Submodel* parent_;
  std::string name_;
  std::vector<std::unique_ptr<Submodel>> children_;
  std::map<int, ThermalNode> nodes_;
  std::map<int, FluidNode> fnodes_;
  std::deque<Conductor> conductors_;
  std::deque<Link> links_;
  std::vector<std::pair<std::string, double>> real_consts_;
  std::vector<std::pair<std::string, int32_t>> int_consts_;
  std::vector<std::pair<std::string, std::string>> char_consts_;
  std::deque<Array> arrays_;
  std::vector<std::pair<std::string, int>> aliases_;
  std::map<int, double> cc_;  // position 1..76 in list 68
  std::array<int32_t, 43> trailing_{};
};

class Model {
 public:
  explicit Model(std::string name);
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  Submodel& main() { return *main_; }
  const Submodel& main() const { return *main_; }

  // Header fields (fixed, so that output is reproducible).
  std::string header_name;  // default: the model name
  std::string date = "01-JAN-2000 00:00";
  std::string time = "00:00:00";
  int32_t version = kVersion;

  // When list 34 holds GV conductors the GR pair list carries n(n-1)/2 extra
  // pairs; when set, the GR values and letters carry as many entries (0.0,
  // "A") so that every GR index the loader derives from them is valid.
  bool gv_extra_values = true;

  // FLAGS word 28 (DYSTOR) = dystor_base + 14 x nodes + GL + GR, and at
  // least what loading needs.
  long long dystor_base = 1'000'000;

  // Global (and the main model's local) control constants: any of the 76
  // numeric ones; the character ones are not in the file.
  void cc(std::string_view name, double v);

  // A merged-node group: the members take the master's temperature.
  void merge(NodeRef master, std::vector<NodeRef> members);
  // The merged-node groups in the order given.
  const std::vector<std::pair<NodeRef, std::vector<NodeRef>>>& merges() const { return merges_; }

  // Submodels in depth-first order (index 1 is the main model).
  std::vector<const Submodel*> submodels() const;
  int index_of(const Submodel& s) const;
  // Number of an array over the whole model (MDIR(14, m) + position).
  int array_number(const Submodel& s, std::string_view name) const;

  File file() const;
  void write(const std::filesystem::path& path) const;
  std::array<int, 41> flags() const;
  // Things the loader would reject or that break the input rules (a
  // conductor naming a node that does not exist, a node number used twice).
  std::vector<std::string> problems() const;

 private:
  friend class Builder;
  std::unique_ptr<Submodel> main_;
  std::vector<std::pair<NodeRef, std::vector<NodeRef>>> merges_;
};

// Position (1..76) of a numeric control constant in list 68; 0 for a name
// that is not one (also for the character constants).
int list68_position(std::string_view name);
// Whether position p of list 68 holds an integer constant.
bool list68_is_integer(int p);

}  // namespace tnet::mdb
