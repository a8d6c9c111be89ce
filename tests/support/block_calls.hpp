// A record of the calls a solver makes of the model's blocks VARIABLES1,
// VARIABLES2 and OUTPUTS: the times, step, LOOPCT and SOLTYP each call saw,
// and what the test's probe read at that moment (a node's temperature ...).
//
//   BlockRecorder rec;
//   rec.probe = [] { return store().TEMP(1); };
//   rec.on_variables1 = [] { store().QINT(1) = cc::TIMEM() > 2.0 ? 5.0 : 0.0; };
//   SLCRNC();
//   EXPECT_EQ(rec.step_ends(), (std::vector<double>{4, 7, 10}));
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace tnet::test {

struct BlockCall {
  char block;  // '1' VARIABLES1, '2' VARIABLES2, 'O' OUTPUTS
  double timem, timen, timeo, dtimeu;
  int loopct;
  std::string soltyp{};  // without trailing blanks
  double probe = 0.0;    // what the recorder's probe returned (0 without one)
  friend bool operator==(const BlockCall&, const BlockCall&) = default;
};
void PrintTo(const BlockCall& c, std::ostream* os);

// While alive, the stub model's three blocks record every call and then run
// the test's hook for that block, if set; the hooks are cleared at the end.
class BlockRecorder {
 public:
  BlockRecorder();
  ~BlockRecorder();
  BlockRecorder(const BlockRecorder&) = delete;
  BlockRecorder& operator=(const BlockRecorder&) = delete;

  std::function<void()> on_variables1, on_variables2, on_output;
  std::function<double()> probe;

  const std::vector<BlockCall>& calls() const { return calls_; }
  void clear() { calls_.clear(); }
  std::vector<BlockCall> of(char block) const;
  // TIMEN at each call of `block`: the step ends VARIABLES2 saw, the output
  // times.
  std::vector<double> times(char block) const;
  std::vector<double> step_ends() const { return times('2'); }
  std::vector<double> output_times() const { return times('O'); }
  // SOLTYP at each VARIABLES1 call.
  std::vector<std::string> soltyps() const;

  // The chosen fields of every call, for comparing a sequence of calls on
  // what a test looks at: seen(&BlockCall::block, &BlockCall::timen).
  template <class... T>
  std::vector<std::tuple<T...>> seen(T BlockCall::*... fields) const {
    std::vector<std::tuple<T...>> r;
    for (const BlockCall& c : calls_) r.emplace_back(c.*fields...);
    return r;
  }

 private:
  std::vector<BlockCall> calls_;
};

}  // namespace tnet::test
