// What the loader tests share (used by the whole-model tests, the deliverable
// tests and the tests of later subsystems that load a model): writing a
// model data file with the writer,
// setting FLAGS as the generated program would, loading it through SCOMLD,
// the box of a refused load (read with support/boxes.hpp), and probes that
// tell whether the sequence and link builders are still the provisional ones.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "mdbwriter/format.hpp"
#include "mdbwriter/model.hpp"
#include "startup/loader/loader.hpp"
#include "startup/sequences/links.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/program_flags.hpp"

namespace tnet::test {

class LoaderTest : public RuntimeTest {
 protected:
  // The file name of a model name: its stem and ".MDB".
  static std::string file_of(const std::string& model) {
    std::string stem = model.substr(0, 8);
    stem = stem.substr(0, stem.find(' '));
    return stem + ".MDB";
  }

  // FLAGS as the generated program sets them, the store sized from them and
  // the job's model name.
  static void program(const Flags& flags, const std::string& model) {
    set_flags(flags);
    store().allocate();
    store().JOBINF.model = model;
  }

  // Loads the bytes as the model data file of `model`; SCOMLD's status.
  static int load_bytes(const std::vector<unsigned char>& bytes, const Flags& flags,
                        const std::string& model) {
    mdb::write_bytes(file_of(model), bytes);
    program(flags, model);
    int ierr = -1;
    SCOMLD(10, ierr);
    return ierr;
  }

  // Writes and loads a model; `edit` may change the FLAGS first.
  static int load(const mdb::Model& m, const std::function<void(Flags&)>& edit = {}) {
    Flags f = m.flags();
    if (edit) edit(f);
    return load_bytes(mdb::encode(m.file()).bytes(), f, m.main().name());
  }

  // Loads bytes that must end the run with a FATAL message; returns the last
  // box printed.
  Box fatal_bytes(const std::vector<unsigned char>& bytes, const Flags& flags, const std::string& model) {
    expect_fatal([&] { load_bytes(bytes, flags, model); });
    const auto b = boxes_in(listing_.lines());
    if (b.empty()) {
      ADD_FAILURE() << "no message box in:\n" << listing_.text();
      return {};
    }
    return b.back();
  }
  Box fatal(const mdb::File& f, const Flags& flags, const std::string& model) {
    return fatal_bytes(mdb::encode(f).bytes(), flags, model);
  }
  Box fatal(const mdb::Model& m, const std::function<void(Flags&)>& edit = {}) {
    Flags f = m.flags();
    if (edit) edit(f);
    return fatal(m.file(), f, m.main().name());
  }
};

// The text of message 5 of LOADB.
inline std::string load_error(const std::string& submodel, const std::string& index3,
                              const std::string& stage, const std::string& zerror2) {
  std::string name = submodel;
  name.resize(24, ' ');
  std::string st = stage;
  st.resize(24, ' ');
  return "Error in reading model " + name + "(" + index3 + ")@" + st + "  Zerror = " + zerror2;
}

}  // namespace tnet::test
