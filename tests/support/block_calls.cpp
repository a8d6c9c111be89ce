/*
 * Installs recording closures into the stub model's VARIABLES1, VARIABLES2 and OUTPUTS slots while
 * a recorder is alive, and clears them when it is destroyed. Each block call appends a BlockCall
 * snapshot of the control constants and the probe, then runs the test's hook. The query methods
 * filter that one shared vector by block letter, keeping call order.
 */
#include "support/block_calls.hpp"

#include "store/control_constants.hpp"
#include "support/stub_model.hpp"

namespace tnet::test {

void PrintTo(const BlockCall& c, std::ostream* os) {
  *os << c.block << "(M " << c.timem << ", N " << c.timen << ", O " << c.timeo << ", U " << c.dtimeu << ", L "
      << c.loopct;
  if (!c.soltyp.empty()) *os << ", '" << c.soltyp << "'";
  if (c.probe != 0.0) *os << ", probe " << c.probe;
  *os << ")";
}

BlockRecorder::BlockRecorder() {
  // The hook is captured by address, so a hook the test sets after construction is still the one
  // that runs.
  auto record = [this](char block, std::function<void()>* hook) {
    return [this, block, hook] {
      calls_.push_back({block, cc::TIMEM(), cc::TIMEN(), cc::TIMEO(), cc::DTIMEU(), cc::LOOPCT(),
                        std::string(cc::SOLTYP().trim()), probe ? probe() : 0.0});
      if (*hook) (*hook)();
    };
  };
  stub_model().variables1 = record('1', &on_variables1);
  stub_model().variables2 = record('2', &on_variables2);
  stub_model().outputs = record('O', &on_output);
}

BlockRecorder::~BlockRecorder() {
  // Nulling the slots keeps a later solver call from reaching a destroyed recorder.
  stub_model().variables1 = nullptr;
  stub_model().variables2 = nullptr;
  stub_model().outputs = nullptr;
}

std::vector<BlockCall> BlockRecorder::of(char block) const {
  std::vector<BlockCall> r;
  for (const BlockCall& c : calls_)
    if (c.block == block) r.push_back(c);
  return r;
}

std::vector<double> BlockRecorder::times(char block) const {
  std::vector<double> r;
  for (const BlockCall& c : calls_)
    if (c.block == block) r.push_back(c.timen);
  return r;
}

std::vector<std::string> BlockRecorder::soltyps() const {
  std::vector<std::string> r;
  for (const BlockCall& c : calls_)
    if (c.block == '1') r.push_back(c.soltyp);
  return r;
}

}  // namespace tnet::test
