// The nodes of a deliverable in file order (ascending user numbers):
//   1-808      eight faces of 101 panel nodes (a 10 x 10 grid and an insert)
//   809-818    electronics boxes 901-910
//   819-910    radiators 1001-1080 (four 4 x 5 grids), appendages 1081-1092
//              (two solar array wings of six nodes each)
//   911-       internal structure up to 1239, the cold interface 1240 and
//              structure 1241-1299
//   then       dissipating units 2001-2007, the harness 9998 and space 9999.
#include "modelgen/layout.hpp"

#include <stdexcept>

#include "modelgen/deliverable.hpp"

namespace tnet::modelgen {

// The structure chain is the nodes before the cold interface, the interface and 59 after it. With
// ashvel's 20 that is 80 nodes at 911-990, cold interface 931, units 991, harness 998 and space
// 999.
Layout::Layout(const Description& d)
    : structure_first(911),
      structure_count(d.structure_before + 1 + 59),
      cold(d.cold_interface()),
      unit_first(911 + d.structure_before + 1 + 59),
      harness(d.nodes() - 1),
      space(d.nodes()) {}

namespace {

std::string text(const char* prefix, int a) { return prefix + std::to_string(a); }

}  // namespace

void build_nodes(Deliverable& m) {
  const Description& d = *m.d;
  const Layout L(d);
  // Exactly seven units must fit between the structure and the harness, or the node count and
  // structure_before disagree.
  if (L.unit_first + 7 != L.harness)
    throw std::runtime_error(d.name + ": node count does not fit the layout");
  m.nodes.assign(static_cast<std::size_t>(d.nodes()), Node{});
  for (int p = 1; p <= d.nodes(); ++p) {
    Node& x = m.node(p);
    if (p <= 808) {
      // Each face holds 101 positions. For example p = 102 gives face 1 index 0, and p = 101 gives
      // face 0 index 100, its insert.
      const int f = (p - 1) / 101, i = (p - 1) % 101;
      x.user = p;
      x.face = f;
      if (i < 100) {
        x.role = Role::Panel;
        x.index = i;
        x.label = "FACE " + std::to_string(f + 1) + " ROW " + std::to_string(i / 10 + 1) + " COL " +
                  std::to_string(i % 10 + 1);
      } else {
        x.role = Role::Insert;
        x.index = f;
        x.label = text("FACE ", f + 1) + " INSERT";
      }
    } else if (p <= 818) {
      x.role = Role::Box;
      x.index = p - 809;
      x.user = 901 + x.index;
      x.label = text("ELECTRONICS BOX ", x.index + 1);
    } else if (p <= 910) {
      // For example p = 859 gives r = 40, so radiator 3 on face 5 (radiator_face(2)), row 1,
      // column 1.
      const int r = p - 819;
      x.user = 1001 + r;
      if (r < 80) {
        x.role = Role::Radiator;
        x.index = r;
        x.face = Layout::radiator_face(r / 20);
        const int cell = r % 20;
        x.label = "RADIATOR " + std::to_string(r / 20 + 1) + " ROW " + std::to_string(cell / 5 + 1) +
                  " COL " + std::to_string(cell % 5 + 1);
      } else {
        x.role = Role::Appendage;
        x.index = r - 80;
        // Indices 0-5 form wing A and 6-11 wing B; each is numbered 1-6.
        x.label = (x.index < 6 ? "SOLAR ARRAY A " : "SOLAR ARRAY B ") + std::to_string(x.index % 6 + 1);
      }
    } else if (p < L.unit_first) {
      const int s = p - L.structure_first;
      x.index = s;
      // s = structure_before lands on 1240, at the cold interface's position; ashvel's s = 0 gives
      // user 1220.
      x.user = 1240 - d.structure_before + s;
      if (p == L.cold) {
        x.role = Role::ColdInterface;
        x.label = "COLD INTERFACE";
      } else {
        x.role = Role::Structure;
        x.label = text("STRUCTURE ", x.user);
      }
    } else if (p < L.harness) {
      x.role = Role::Unit;
      x.index = p - L.unit_first;
      x.user = 2001 + x.index;
      x.label = text("UNIT ", x.user);
    } else if (p == L.harness) {
      x.role = Role::Harness;
      x.user = 9998;
      x.label = "HARNESS";
    } else {
      x.role = Role::Space;
      x.user = 9999;
      x.label = "SPACE";
      x.type = 'B';
      x.T = -269.15;
    }
  }
  // Loaded nodes: 1-808 and 819 to N + 10.
  m.loaded.clear();
  // Loaded positions are the 808 panels, then 819 onwards; N loaded nodes end at 819 + (N - 808) -
  // 1 = N + 10, for example 990 for ashvel's 980.
  for (int p = 1; p <= d.nodes(); ++p)
    if (p <= 808 || (p >= 819 && p <= d.loaded() + 10)) {
      m.node(p).loaded = true;
      m.loaded.push_back(p);
    }
  // The loaded run must cover exactly N nodes and stop just before the first unit.
  if (static_cast<int>(m.loaded.size()) != d.loaded() || m.node(d.loaded() + 10).role == Role::Unit ||
      m.node(d.loaded() + 11).role != Role::Unit)
    throw std::runtime_error(d.name + ": the loaded nodes do not end with the internal structure");
  if (m.node(L.cold).user != 1240) throw std::runtime_error(d.name + ": node 1240 is not at its position");
}

}  // namespace tnet::modelgen
