// Where a new TMD file is made and how it takes its name: created under a
// temporary name beside the file it replaces, then renamed over it in one
// step once its creation is on disk, unless another process writes that
// file. A file that never took its name is removed when it is closed; a
// process killed meanwhile leaves it (NAME.<pid>.new), and the existing
// file as it was.
#include <unistd.h>

#include <string>

#include "io/folders.hpp"
#include "results/tmd_writer.hpp"
#include "results/tmd_writer_impl.hpp"

namespace tnet::results::TmdThermalModelDataFile {

std::string begin_file(std::string_view name, TmdFileState& f, int& status) {
  end_file(f);
  io::Place place;
  if (io::place_of(name, place) != 0) {
    status = -1;
    return {};
  }
  f.folder = place.folder;
  f.target = place.name;
  f.temporary = place.name + "." + std::to_string(::getpid()) + ".new";
  return io::path_in(place, f.temporary);
}

void end_file(TmdFileState& f) {
  if (!f.temporary.empty()) (void)io::remove_in(f.folder, f.temporary);
  io::close_folder(f.folder);
  f.folder = -1;
  f.target.clear();
  f.temporary.clear();
}

Publish publish_file(int index) {
  TmdFileState& f = file_state(index);
  if (io::in_use(f.folder, f.target) == io::kLockHeld) return Publish::InUse;
  if (io::rename_in(f.folder, f.temporary, f.target) != 0) return Publish::Failed;
  f.temporary.clear();
  end_file(f);
  if (tmd_state().created_observer) tmd_state().created_observer();
  return Publish::Done;
}

}  // namespace tnet::results::TmdThermalModelDataFile
