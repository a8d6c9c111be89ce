// mdbwrite: writes a model data file from a plain-text description.
//
//   mdbwrite [--flags] [--check] [--break SPEC]... DESCRIPTION OUTPUT
//
// --flags prints the 41 FLAGS words a generated main program needs for the
// model on standard output, one line, separated by blanks. --check refuses
// to write a model with problems (a conductor naming a missing node ...);
// without it problems are only reported on standard error. --break adds a
// spoiler as a "break" line of the description would.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "mdbwriter/describe.hpp"

int main(int argc, char** argv) {
  using namespace tnet::mdb;
  bool flags = false, check = false;
  std::vector<std::string> pos, breaks;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--flags") {
      flags = true;
    } else if (a == "--check") {
      check = true;
    } else if (a == "--break" && k + 1 < argc) {
      breaks.emplace_back(argv[++k]);
    } else if (a.rfind("--", 0) == 0) {
      std::cerr << "mdbwrite: unknown option " << a << "\n";
      return 2;
    } else {
      pos.push_back(a);
    }
  }
  if (pos.size() != 2) {
    std::cerr << "usage: mdbwrite [--flags] [--check] [--break SPEC]... DESCRIPTION OUTPUT\n";
    return 2;
  }
  try {
    Description d = read_description(pos[0]);
    d.spoilers.insert(d.spoilers.end(), breaks.begin(), breaks.end());
    const auto problems = d.model->problems();
    for (const std::string& p : problems) std::cerr << "mdbwrite: " << pos[0] << ": " << p << "\n";
    if (check && !problems.empty()) return 1;
    write_bytes(pos[1], render(d));
    if (flags) {
      const auto f = d.model->flags();
      for (std::size_t k = 0; k < f.size(); ++k) std::cout << (k ? " " : "") << f[k];
      std::cout << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "mdbwrite: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
