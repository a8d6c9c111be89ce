#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "mdbwriter/format.hpp"

namespace tnet::mdb {

namespace {

std::vector<std::string> words(const std::string& spec) {
  std::istringstream in(spec);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

int number(const std::vector<std::string>& w, std::size_t k, const std::string& spec) {
  if (k >= w.size()) throw std::invalid_argument("missing number in: " + spec);
  std::size_t used = 0;
  const int v = std::stoi(w[k], &used);
  if (used != w[k].size()) throw std::invalid_argument("not a number '" + w[k] + "' in: " + spec);
  return v;
}

Section& section(File& f, int s, const std::string& spec) {
  if (s < 1 || s > static_cast<int>(f.sections.size()))
    throw std::invalid_argument("no submodel in: " + spec);
  return f.sections[static_cast<std::size_t>(s - 1)];
}

List& list(File& f, int s, int l, const std::string& spec) {
  List* x = section(f, s, spec).find(l);
  if (x == nullptr) throw std::invalid_argument("no such list in: " + spec);
  return *x;
}

}  // namespace

std::vector<unsigned char> spoiled(File f, const std::vector<std::string>& specs) {
  struct Short {
    std::string label;
    std::size_t by;
  };
  std::vector<Short> shorts;
  std::vector<long long> cuts;
  for (const std::string& spec : specs) {
    const auto w = words(spec);
    if (w.empty()) continue;
    const std::string& k = w[0];
    if (k == "version") {
      f.header.version = number(w, 1, spec);
    } else if (k == "name") {
      f.header.model_name = w.size() > 1 ? w[1] : "";
    } else if (k == "nsub") {
      f.header.ints[1] = number(w, 1, spec);
    } else if (k == "swap") {
      Section& s = section(f, number(w, 1, spec), spec);
      List* a = s.find(number(w, 2, spec));
      List* b = s.find(number(w, 3, spec));
      if (a == nullptr || b == nullptr) throw std::invalid_argument("no such list in: " + spec);
      std::swap(*a, *b);
    } else if (k == "drop") {
      const int l = number(w, 2, spec);
      Section& s = section(f, number(w, 1, spec), spec);
      if (s.find(l) == nullptr) throw std::invalid_argument("no such list in: " + spec);
      s.remove(l);
      s.directory_set[l] = {0, 2};
    } else if (k == "blocks") {
      List& l = list(f, number(w, 1, spec), number(w, 2, spec), spec);
      if (w.size() < 4) throw std::invalid_argument("missing block counts in: " + spec);
      l.blocks.clear();
      std::istringstream in(w[3]);
      for (std::string c; std::getline(in, c, ',');) l.blocks.push_back(std::stoi(c));
    } else if (k == "kind") {
      list(f, number(w, 1, spec), number(w, 2, spec), spec).kind = number(w, 3, spec);
    } else if (k == "size") {
      list(f, number(w, 1, spec), number(w, 2, spec), spec).size = number(w, 3, spec);
    } else if (k == "nomarker") {
      section(f, number(w, 1, spec), spec).marker = false;
    } else if (k == "short") {
      const int s = number(w, 1, spec), l = number(w, 2, spec);
      list(f, s, l, spec);
      shorts.push_back(
          {list_label(s, l, "data"), w.size() > 3 ? static_cast<std::size_t>(number(w, 3, spec)) : 1u});
    } else if (k == "truncate") {
      cuts.push_back(number(w, 1, spec));
    } else {
      throw std::invalid_argument("unknown spoiler: " + spec);
    }
  }
  Encoded e = encode(f);
  for (const Short& s : shorts) {
    const int r = e.find(s.label);
    if (r < 0) throw std::invalid_argument("no record " + s.label);
    Record& rec = e.records[static_cast<std::size_t>(r)];
    rec.resize(rec.size() > s.by ? rec.size() - s.by : 0);
  }
  std::vector<unsigned char> b = e.bytes();
  for (long long c : cuts) {
    const auto n = static_cast<long long>(b.size());
    const long long keep = c >= 0 ? std::min(c, n) : std::max(0LL, n + c);
    b.resize(static_cast<std::size_t>(keep));
  }
  return b;
}

}  // namespace tnet::mdb
