// Node positions of the parts of a deliverable's network.
#pragma once

#include "modelgen/description.hpp"

namespace tnet::modelgen {

struct Layout {
  explicit Layout(const Description& d);

  static constexpr int kFaces = 8;
  static int panel(int face, int row, int col) { return 101 * face + 10 * row + col + 1; }
  static int insert(int face) { return 101 * face + 101; }
  static int box(int i) { return 809 + i; }
  static int radiator(int q, int row, int col) { return 819 + 20 * q + 5 * row + col; }
  static int appendage(int i) { return 899 + i; }  // 0-5 and 6-11: the two solar array wings
  // The face each radiator sits on.
  static int radiator_face(int q) { return 2 * q + 1; }

  int structure(int s) const { return structure_first + s; }  // s-th node of the structure chain
  int unit(int i) const { return unit_first + i; }

  int structure_first;
  int structure_count;  // the chain, the cold interface included
  int cold;             // the cold interface, user number 1240
  int unit_first;
  int harness;
  int space;
};

}  // namespace tnet::modelgen
