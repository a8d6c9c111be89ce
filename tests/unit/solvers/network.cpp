#include "network.hpp"

#include <gtest/gtest.h>

#include "diagnostics/undefined.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/seq_walk.hpp"
#include "support/tree_fixture.hpp"

namespace tnet::test {

void load_network(const Network& net) {
  ModelData model;
  SubmodelData m;
  m.name = "MAIN";
  m.nodes = net.nodes;
  for (const Conductor& c : net.gl) m.gl.push_back({c.a, c.b});
  for (const Conductor& c : net.gr) m.gr.push_back({c.a, c.b});
  for (const Conductor& c : net.gf) m.gf.push_back({c.a, c.b});
  model.subs = {m};
  model.list35 = net.list35;
  model.dystor = net.dystor;
  const LoadOutcome r = load_sequences(model);
  ASSERT_EQ(r.ierr, 0) << r.stage;
  ModelStore& s = store();
  s.MDIR(1, 1) = 0;  // the main model alone: level 0, a subtree of itself
  s.MDIR(2, 1) = 1;
  s.STATM(1) = 'A';
  for (long long i = 1; i <= s.FLAGS(1); ++i) {
    if (s.STATUS(i) != 'C') s.STATUS(i) = 'D';
    s.NUMBR(i) = net.nodes[static_cast<std::size_t>(i - 1)];
  }
  for (std::size_t k = 0; k < net.gl.size(); ++k) {
    s.GLIN(static_cast<long long>(k + 1)) = net.gl[k].value;
    s.GLST(static_cast<long long>(k + 1)) = 'A';
  }
  for (std::size_t k = 0; k < net.gr.size(); ++k) {
    s.GRAD(static_cast<long long>(k + 1)) = net.gr[k].value;
    s.GRST(static_cast<long long>(k + 1)) = 'A';
  }
  for (std::size_t k = 0; k < net.gf.size(); ++k) {
    s.GFLO(static_cast<long long>(k + 1)) = net.gf[k].value;
    s.GFST(static_cast<long long>(k + 1)) = 'A';
  }
  s.FLAGS(29) = 1;
  s.FLAGS(36) = 1;
  cc::STEFAN() = 5.67e-8;
  cc::TABS() = 0.0;
  start_listing();
}

std::vector<Message> messages(const std::string& listing) {
  std::vector<Message> out;
  std::vector<std::string> lines;
  std::string cur;
  for (char c : listing) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  const std::string problem = "@     Problem............: ";
  const std::string reference = "@     Reference..........: (";
  const std::size_t column = problem.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.rfind("@@@@  ", 0) == 0) {
      Message m;
      m.severity = l.substr(6);
      while (!m.severity.empty() && m.severity.back() == ' ') m.severity.pop_back();
      out.push_back(m);
    } else if (l.rfind(problem, 0) == 0 && !out.empty()) {
      std::string text = l.substr(column);
      for (std::size_t k = i + 1; k < lines.size(); ++k) {
        const std::string& c = lines[k];
        if (c.size() <= column || c.substr(0, column) != "@" + std::string(column - 1, ' ')) break;
        text += (text.empty() || text.back() == ' ') ? "" : "@";
        text += c.substr(column);
      }
      while (!text.empty() && text.back() == ' ') text.pop_back();
      out.back().text = text;
    } else if (l.rfind(reference, 0) == 0 && !out.empty()) {
      const std::string r = l.substr(reference.size());
      const std::size_t comma = r.find(',');
      out.back().routine = r.substr(0, comma);
      out.back().number = std::stoi(r.substr(comma + 1));
    }
  }
  return out;
}

void undefined_controls() {
  ModelStore& s = store();
  for (long long i = 1; i <= s.GLOR.size(); ++i) SETUND(s.GLOR(i));
  for (long long i = 1; i <= s.GLOI.size(); ++i) s.GLOI(i) = SKUNDF();
  cc::STEFAN() = 5.67e-8;
  cc::TABS() = 273.15;
  cc::DAMPT() = 1.0;
  cc::ARITH() = 0.0;
  cc::METHOD() = 0;
  cc::TRACE() = 0;
  cc::MLEVEL() = 0;
  cc::MSHORT() = 0;
  cc::WIDTH() = 80;
  cc::LENGTH() = 60;
  cc::STEPCT() = 0;
  cc::PRGFBK() = 0;
  cc::LOOPCT() = 0;
  cc::MODEL() = 1;
  cc::OUTIME() = "ALL";
  cc::SOLVER() = "";
  cc::MODULE() = "";
}

}  // namespace tnet::test
