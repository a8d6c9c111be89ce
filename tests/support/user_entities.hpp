// The user defined entities of a model, set as a generated main program sets
// them before MAINA: the counts in SPRSIZ (word 5 real, 4 integer, 3
// character, word 2 the three kinds, word 1 the names per kind) and entry i
// of kind t named in SPRNOD((t - 1) SPRSIZ(1) + i), every other name blank.
// Header only, so that test model programs use it without the test library.
#pragma once

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/store.hpp"

namespace tnet::test {

struct UserEntities {
  std::vector<std::string> real{}, integer{}, text{};
  // Names per kind (SPRSIZ word 1); by default the longest list's length, at
  // least 1 (a generated program's 1 when there are none).
  std::optional<int> per_kind{};
};

inline void set_user_entities(const UserEntities& e) {
  ModelStore& s = store();
  const int per_kind =
      e.per_kind.value_or(std::max({1, static_cast<int>(e.real.size()), static_cast<int>(e.integer.size()),
                                    static_cast<int>(e.text.size())}));
  s.SPRSIZ(1) = per_kind;
  s.SPRSIZ(2) = 3;
  s.SPRSIZ(3) = static_cast<int>(e.text.size());
  s.SPRSIZ(4) = static_cast<int>(e.integer.size());
  s.SPRSIZ(5) = static_cast<int>(e.real.size());
  s.SPRNOD.fill(Name18{});
  int kind = 0;
  for (const std::vector<std::string>* names : {&e.real, &e.integer, &e.text}) {
    for (std::size_t i = 0; i < names->size(); ++i) {
      const long long slot = static_cast<long long>(kind) * per_kind + static_cast<long long>(i) + 1;
      if (slot > s.SPRNOD.size()) throw std::invalid_argument("more user defined entities than SPRNOD holds");
      s.SPRNOD(slot) = (*names)[i];
    }
    ++kind;
  }
}

}  // namespace tnet::test
