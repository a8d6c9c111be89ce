// PARGFF, the entry of the GFF writer, and GZBLKS, the block flags of its
// entity list.
#include <algorithm>
#include <array>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "io/units.hpp"
#include "results/gff/gff.hpp"
#include "results/gff/gff_impl.hpp"
#include "results/gff/gff_layout.hpp"
#include "runfiles/files.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/work.hpp"

namespace tnet {

namespace {

constexpr std::string_view kRoutine = "PARGFF";

// The block names, each at the index of its flag.
std::array<FStr<10>, gff::kBlockFlags> block_names() { return {"", "NODES", "CONDUCTORS", "CONSTANTS"}; }

// The name of file fcnt of a case: the base name, ".GFF" and, from the
// second file on, the counter with all its digits.
std::string file_name(std::string_view casebase, int fcnt) {
  std::string name(text::rtrim(casebase));
  name += ".GFF";
  if (fcnt > 1) name += std::to_string(fcnt);
  return name;
}

}  // namespace

void GZBLKS(std::string_view LIST, int LENGTH, TextList NAMES, int N, std::span<int> FLAGS, int& STATUS) {
  STATUS = 0;
  if (text::is_blank(LIST)) {
    std::fill(FLAGS.begin(), FLAGS.begin() + N, 1);
    return;
  }
  FLAGS[0] = 0;
  const std::string_view searched =
      LIST.substr(0, std::min(static_cast<std::size_t>(std::max(LENGTH, 0)), LIST.size()));
  PassGuard guard("GZBLKS");
  for (int i = 2; i <= N; ++i) {
    guard.pass();
    const std::string_view name = NAMES(i).trim();
    FLAGS[static_cast<std::size_t>(i) - 1] = searched.find(name) != std::string_view::npos ? 1 : 0;
  }
}

void PARGFF(std::string_view GFFENT, std::string_view CASEBASE, int ICASE, int IUNIT) {
  ModelStore& s = store();
  gff::GffRunState& st = run_state().gff;

  // Work space: the sequence counters of the conductor writers.
  const int n = std::max(1, s.FLAGS(flag::kThermalNodes)) + std::max(1, s.FLAGS(flag::kFluidNodes));
  if (static_cast<long long>(s.FLAGS(flag::kDystor)) - s.FLAGS(flag::kWorkiTop) < n)
    fatal(
        "Insufficient space to generate parameter case GFF file@ Reserve more memory using DYSTOR on the $EXECUTION line of the model file.",
        1, kRoutine);
  WorkMark mark;
  const int first_counter = mark.take_int(n);
  const std::span<int> counters(&s.WORKI(first_counter), static_cast<std::size_t>(n));

  const double timen = cc::TIMEN();
  const bool new_case = st.first || ICASE > st.parnumold;
  if (new_case || (ICASE == st.parnumold && !(timen > st.prvtim))) {
    io::close(IUNIT, true);
    st.fcnt = new_case ? 1 : st.fcnt + 1;
    const std::string name = file_name(CASEBASE, st.fcnt);
    st.filename = name;
    int ierr = 0;
    SOPSQ(st.filename.view(), "FORMATTED", "UNKNOWN", IUNIT, ierr);
    if (ierr != 0)
      fatal("Cannot open GFF file " + message_value(name) + "@" + gff::io_status_text(ierr), 2, kRoutine);
    int status = 0;
    std::array<FStr<10>, gff::kBlockFlags> names = block_names();
    GZBLKS(GFFENT, static_cast<int>(GFFENT.size()), TextList(std::span<FStr<10>>(names)), gff::kBlockFlags,
           st.lblks, status);
    FStr<100> description;
    description = "Parameter case " + edit::I(4, ICASE) + " " + std::string(cc::PARNAM().view());
    GHEADB(IUNIT, s.JOBINF.date.view(), s.JOBINF.model.view(), s.JOBINF.time.view(), description.view(),
           st.lblks, s.MDIR, mdir::kRows, gff::kBlockFlags, s.FLAGS(flag::kUserTexts),
           s.FLAGS(flag::kUserInts), s.FLAGS(flag::kSubmodels), s.FLAGS(flag::kFluidNodes),
           s.FLAGS(flag::kUserReals), TextList(s.NAMM), TextList(s.SPRNOD), s.SPRSIZ.all());
  }

  GRECDB(IUNIT, st.lblks, counters);

  st.parnumold = ICASE;
  st.prvtim = timen;
  st.first = false;
  // Every data block is on disk when the call returns; a buffered write that
  // fails shows here.
  if (const int status = io::flush(IUNIT); status != 0)
    fatal("Cannot write GFF file " + message_value(st.filename.trim()) + "@" + gff::io_status_text(status), 3,
          kRoutine);
}

}  // namespace tnet
