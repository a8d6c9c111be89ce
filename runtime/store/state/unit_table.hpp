// The connections of the numbered units: part of the run state, so that one
// reset closes and forgets them all. Only the file layer (io/units.cpp)
// reads or changes them.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "store/state/unit_numbers.hpp"

namespace tnet::io {

enum class Form { Formatted, Unformatted };

inline constexpr int kMaxUnit = 99;

struct Connection {
  std::FILE* f = nullptr;
  bool is_std = false;  // connected to standard output
  Form form = Form::Formatted;
  std::string name;                // as given to open, relative to the run folder
  bool truncate_on_write = false;  // positioned before the end: a write cuts the rest
  bool last_was_read = false;
  bool read_only = false;  // opened for reading only (input files)
  int failure = 0;         // the status of the first write or flush on it that failed
  // Records written whole (io::write_records_whole): the record being made,
  // handed to the file in one write when it ends. Its room is kept from
  // record to record.
  bool whole_records = false;
  std::string record;
};

// Test seam: the n-th record write (or flush, or read) on a unit, counted from when
// the fault is set, fails with the given status and does nothing.
struct UnitFault {
  int unit = 0;  // 0: no fault
  long long countdown = 0;
  int status = 0;
};

struct UnitTable {
  UnitTable() { connect_listing(); }
  UnitFault write_fault;
  UnitFault flush_fault;
  UnitFault read_fault;
  // Where "standard output" goes; tests capture the listing by changing it.
  // A reset of the run state keeps it.
  std::FILE* standard_output = stdout;
  std::array<Connection, kMaxUnit + 1> units;  // index 0 unused
  // The first failure of a listing connection that has ended since (a
  // case's listing file closed, standard output left for one).
  int listing_failure = 0;
  // The run folder: a directory descriptor taken at start-up, against which
  // files are opened and deleted by name, so that a folder renamed during
  // the run is still the one its files live in; -1: the current directory.
  int folder = -1;
  // A descriptor of the locked progress file, which holds its lock to the
  // end of the process; -1: none.
  int lock = -1;
  // Descriptors of their own of the run's scratch files, each holding its
  // file's exclusive lock until the run end has removed the file.
  std::vector<int> file_locks;
  // The owner of the last symbolic link a lookup refused (a link of another
  // user than the run's and its folder's owner), for the refusal's text.
  long long foreign_link_owner = -1;

  // The listing unit on standard output, as at the start of a run.
  void connect_listing() {
    Connection& c = units[unit::kListing];
    c = Connection{};
    c.f = standard_output;
    c.is_std = true;
    c.name = "stdout";
  }
};

}  // namespace tnet::io
