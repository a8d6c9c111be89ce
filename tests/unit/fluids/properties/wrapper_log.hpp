// Records the property wrappers reached, through the wrappers' test seam:
// their names ("QP0113") and arguments, in the order of entry. In stop mode
// the first wrapper reached throws Reached, so a test sees where a property
// function routes a request without running the correlation behind it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "fluids/properties/properties.hpp"

namespace tnet::test {

struct WrapperCall {
  std::string name;
  double P, T, H, X;
  int IFLUID, NODE;
};

struct Reached {};

class WrapperLog {
 public:
  explicit WrapperLog(bool stop = false) : stop_(stop) {
    set_wrapper_observer(
        [this](int fluid, int code, double P, double T, double H, double X, int IFLUID, int NODE) {
          char name[16];
          std::snprintf(name, sizeof name, "QP%02d%02d", fluid, code);
          calls_.push_back({name, P, T, H, X, IFLUID, NODE});
          if (stop_) throw Reached{};
        });
  }
  ~WrapperLog() { set_wrapper_observer({}); }
  WrapperLog(const WrapperLog&) = delete;
  WrapperLog& operator=(const WrapperLog&) = delete;

  const std::vector<WrapperCall>& calls() const { return calls_; }
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const WrapperCall& c : calls_) n.push_back(c.name);
    return n;
  }
  int count(const std::string& name) const {
    int n = 0;
    for (const WrapperCall& c : calls_) n += c.name == name;
    return n;
  }
  void clear() { calls_.clear(); }

 private:
  bool stop_;
  std::vector<WrapperCall> calls_;
};

}  // namespace tnet::test
