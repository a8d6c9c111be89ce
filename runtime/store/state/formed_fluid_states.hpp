// Which fluid nodes hold a formed state: an enthalpy, quality, regime and
// mass-source enthalpy made from the node's descriptor (FINITS), or a state
// a fluid solver stored. The model data file leaves a fluid node's enthalpy
// at 0; a solver that starts from the enthalpy completes first the nodes
// nobody formed. A single-phase solver stores a node's temperature,
// pressure and enthalpy but not its quality, regime nor a source's
// enthalpy: such a node is marked solved, and the two-phase solver
// completes those from the solved state. Beside the marks, what a fluid
// solver last stored in and last took from a node's held values (FTEMP,
// FENTH, FPRESS, FRSOR), so that a value model code changes between any two
// solver calls is told from one it merely writes again. Kept in the run
// state, cleared at load and at the restore of a parameter case.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <span>
#include <vector>

namespace tnet {

// A fluid node's held values: FTEMP, FENTH, FPRESS and FRSOR.
struct HeldValues {
  double temp = 0.0, enth = 0.0, press = 0.0, rsor = 0.0;
};

class FormedFluidStates {
 public:
  // Fluid node j (1-based) holds a formed state.
  void mark(int j) { set(j, kFormed); }
  [[nodiscard]] bool formed(int j) const { return state(j) == kFormed; }
  // A single-phase solver stored node j's temperature, pressure and
  // enthalpy; a formed state stays formed.
  void mark_solved(int j) {
    if (state(j) != kFormed) set(j, kSolved);
  }
  [[nodiscard]] bool solved(int j) const { return state(j) == kSolved; }
  // No fluid node holds a formed state nor a record. The marks and records
  // keep their room, so that the solvers' marking never allocates.
  void clear() {
    std::fill(formed_.begin(), formed_.end(), static_cast<unsigned char>(0));
    std::fill(recorded_.begin(), recorded_.end(), static_cast<unsigned char>(0));
  }

  // The enthalpies the model data file gave the fluid nodes (node j at
  // j - 1), kept so that one that model code set since can be told; room
  // for a mark and the records per node.
  void note_loaded(std::span<const double> enthalpies) {
    loaded_.assign(enthalpies.begin(), enthalpies.end());
    formed_.assign(enthalpies.size() + 1, 0);
    recorded_.assign(enthalpies.size() + 1, 0);
    stored_.assign(enthalpies.size() + 1, HeldValues{});
    taken_.assign(enthalpies.size() + 1, HeldValues{});
  }
  // Fluid node j's enthalpy `value` differs, bit for bit, from the loaded
  // one (false when none was noted).
  [[nodiscard]] bool changed_since_load(int j, double value) const {
    const auto at = static_cast<std::size_t>(j - 1);
    return j >= 1 && at < loaded_.size() &&
           std::bit_cast<unsigned long long>(loaded_[at]) != std::bit_cast<unsigned long long>(value);
  }

  // Node j's records: the values the two-phase solver last stored (or a
  // completion formed) and the ones it last took from model code.
  [[nodiscard]] bool recorded(int j) const { return in(j, recorded_.size()) && recorded_[at(j)] != 0; }
  // A record made from a node's temperature (a completion, a single-phase
  // solver's store, a temperature taken) holds it by its temperature;
  // hold_by_enthalpy(j) says that model code gave its enthalpy instead.
  void record(int j, const HeldValues& stored, const HeldValues& taken) {
    grow(j);
    recorded_[at(j)] = kRecorded;
    stored_[at(j)] = stored;
    taken_[at(j)] = taken;
  }
  void hold_by_enthalpy(int j, bool by_enthalpy) {
    if (recorded(j)) recorded_[at(j)] = by_enthalpy ? kByEnthalpy : kRecorded;
  }
  [[nodiscard]] bool held_by_enthalpy(int j) const { return recorded(j) && recorded_[at(j)] == kByEnthalpy; }
  // A single-phase solver stored node j's temperature, enthalpy and
  // pressure `v`: they are both records. Its source records stay (the
  // two-phase solver's FHSOR was formed from them, and a single-phase
  // solver neither reads nor forms it) unless the node has none yet.
  void note_solved(int j, const HeldValues& v) {
    if (!recorded(j)) {
      record(j, v, v);
      return;
    }
    for (HeldValues* r : {&stored_[at(j)], &taken_[at(j)]}) {
      r->temp = v.temp;
      r->enth = v.enth;
      r->press = v.press;
    }
    recorded_[at(j)] = kRecorded;
  }
  // Only after record(j, ...) or with recorded(j).
  [[nodiscard]] HeldValues& stored(int j) { return stored_[at(j)]; }
  [[nodiscard]] HeldValues& taken(int j) { return taken_[at(j)]; }

 private:
  static constexpr unsigned char kFormed = 1, kSolved = 2;
  static constexpr unsigned char kRecorded = 1, kByEnthalpy = 2;
  static std::size_t at(int j) { return static_cast<std::size_t>(j); }
  static bool in(int j, std::size_t size) { return j >= 1 && at(j) < size; }
  [[nodiscard]] unsigned char state(int j) const { return in(j, formed_.size()) ? formed_[at(j)] : 0; }
  void set(int j, unsigned char v) {
    if (j < 1) return;
    grow(j);
    formed_[at(j)] = v;
  }
  void grow(int j) {
    const std::size_t n = at(j) + 1;
    if (formed_.size() < n) formed_.resize(n, 0);
    if (recorded_.size() < n) {
      recorded_.resize(n, 0);
      stored_.resize(n);
      taken_.resize(n);
    }
  }

  std::vector<unsigned char> formed_;    // by fluid node number; index 0 unused
  std::vector<unsigned char> recorded_;  // the same: kRecorded, kByEnthalpy or 0
  std::vector<HeldValues> stored_, taken_;
  std::vector<double> loaded_;
};

}  // namespace tnet
