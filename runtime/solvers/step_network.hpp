// StepNetwork: the network a solver's step was taken with, as model code
// left it in the store, kept before model code sets the network of the steps
// after it (VARIABLES2), and exchanged with the store's around what is to
// show the step's network (an output of a Gear solver inside the step).
#pragma once

#include <vector>

#include "store/store.hpp"

namespace tnet::solver {

// The temperatures of the nodes that are not diffusion nodes (the
// boundaries), every conductance with its letter, and the thermal nodes'
// loads. Sized for the store's network, so that keeping and exchanging
// allocate nothing.
class StepNetwork {
 public:
  void size(const ModelStore& s);
  // Copies the store's values.
  void keep(const ModelStore& s);
  // Whether the store holds other values than those kept (bit for bit);
  // notes whether the conductances are among them.
  [[nodiscard]] bool differs(const ModelStore& s);
  // Exchanges the kept values with the store's; the first exchange chooses
  // the nodes whose temperature is exchanged (those that are not diffusion
  // nodes now), and the exchange back takes the same, so that two exchanges
  // give the store back exactly. The conductances are exchanged only when
  // differs() found them changed, so that the neighbour tables, which copy
  // them again after any write, do not copy for nothing.
  void exchange(ModelStore& s, bool first);

 private:
  std::vector<double> temp_, qalb_, qear_, qint_, qres_, qsol_, glin_, gflo_, grad_;
  std::vector<char> glst_, gfst_, grst_, swapped_;
  bool conductances_differ_ = false;
};

}  // namespace tnet::solver
