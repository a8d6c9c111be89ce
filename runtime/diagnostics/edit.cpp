// Provisional formatter; to be replaced by the full edit-descriptor rules.
#include "diagnostics/edit.hpp"

#include <cstdio>
#include <string>

namespace tnet::edit {

namespace {
std::string fit(int w, std::string s) {
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}
}  // namespace

std::string I(int w, long long v) { return fit(w, std::to_string(v)); }
std::string F(int w, int d, double v) {
  char b[512];
  std::snprintf(b, sizeof b, "%.*f", d, v);
  return fit(w, b);
}
std::string E(int w, int d, double v) { return PE(w, d, v); }
std::string PE(int w, int d, double v) {
  char b[512];
  std::snprintf(b, sizeof b, "%.*E", d, v);
  return fit(w, b);
}
std::string G(int w, int d, double v) { return PE(w, d, v); }
std::string Aw(int w, std::string_view s) {
  if (static_cast<int>(s.size()) >= w) return std::string(s.substr(0, static_cast<std::size_t>(w)));
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + std::string(s);
}
bool format_real(std::string_view, double v, std::string& out) {
  out = G(12, 6, v);
  return true;
}

void Record::put(std::string_view s) {
  if (cur_.size() < pos_) cur_.resize(pos_, ' ');
  cur_.replace(pos_, std::min(s.size(), cur_.size() - pos_), s);
  pos_ += s.size();
}
Record& Record::I(int w, long long v) { put(edit::I(w, v)); return *this; }
Record& Record::F(int w, int d, double v) { put(edit::F(w, d, v)); return *this; }
Record& Record::E(int w, int d, double v) { put(edit::E(w, d, v)); return *this; }
Record& Record::PE(int w, int d, double v) { put(edit::PE(w, d, v)); return *this; }
Record& Record::G(int w, int d, double v) { put(edit::G(w, d, v)); return *this; }
Record& Record::D(std::string_view desc, double v) {
  std::string s;
  format_real(desc, v, s);
  put(s);
  return *this;
}
Record& Record::A(std::string_view s) { put(s); return *this; }
Record& Record::A(int w, std::string_view s) { put(edit::Aw(w, s)); return *this; }
Record& Record::X(int n) { pos_ += static_cast<std::size_t>(n); return *this; }
Record& Record::T(int c) { pos_ = static_cast<std::size_t>(c - 1); return *this; }
Record& Record::slash() {
  done_.push_back(cur_);
  cur_.clear();
  pos_ = 0;
  return *this;
}
std::vector<std::string> Record::records() const {
  auto r = done_;
  r.push_back(cur_);
  return r;
}

}  // namespace tnet::edit
