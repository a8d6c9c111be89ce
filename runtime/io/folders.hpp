// Files named in the run folder that are not record units: where a file
// that is about to be replaced lives (its symbolic links followed), what
// stands there when it is no regular file, whether this process could
// write it, the test of whether another
// process writes a file, a folder's names, the path under which a
// library that opens files by path reaches a file of a folder descriptor,
// and the rename and removal of such files by name in their folder.
//
// Statuses as in units.hpp: 0, or kPlatformBase + errno.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/units.hpp"

namespace tnet::io {

// The run folder's descriptor (units.hpp: take_run_folder), AT_FDCWD while
// none is taken.
[[nodiscard]] int run_folder();

// The absolute path of the run folder as the system names it now (also
// after the folder was renamed), the current directory while none is taken;
// "." when neither can be read. For messages.
[[nodiscard]] std::string run_folder_path();

// Where a file lives: a descriptor of its folder (the caller's to close
// with close_folder), its name there, and the same folder as a path
// (relative to the current directory, empty for it, or absolute) for when
// the folder cannot be reached through its descriptor (no /proc).
struct Place {
  int folder = -1;
  std::string name;
  std::string path;
};

// The place of the file NAME names (relative to the run folder, or
// absolute; trailing blanks not part of it), walked one component at a
// time from folder descriptor to folder descriptor, never through a name
// looked up twice. A symbolic link met on the way (the name itself, a
// folder of it, a link's target or its folders) is followed, up to 40
// links deep, each relative target taken from the folder of its link, only
// when it belongs to the run's user (the effective one) or to the owner of
// the folder that holds it: a link of another user returns kForeignLink
// (its owner kept for system_text), nothing opened through it; so does a
// folder entered on the way through a name when it belongs to neither the
// run's user, nor the owner of the folder that holds it, nor root. The last
// component is not followed when it is no link: the place is its folder
// and name, whether a file stands there or not. 0, kForeignLink, or the
// status of the first step that failed (a missing folder, a link to a
// folder). Whoever opens the place opens its name without following a link
// (O_NOFOLLOW), and looks again when one was put there since.
[[nodiscard]] int place_of(std::string_view name, Place& place);

// Whether anything stands at the place of NAME (place_of's walk, a file,
// folder or anything else; a link of another user that place_of refuses
// stands there too, and its open is refused): FOUND. 0, also where a folder
// on the way is missing (nothing stands), or the status of a failed look.
[[nodiscard]] int exists(std::string_view name, bool& found);

// Closes a folder descriptor of a Place; nothing for -1.
void close_folder(int folder);

// Whether /proc shows the folder of descriptor FOLDER (/proc/self/fd/N
// leads to it): a library that opens files by path reaches that folder,
// however it is named now, only through it; false where /proc is missing.
[[nodiscard]] bool shown_by_proc(int folder);

// What a file of MODE is when it is no regular file: "a FIFO", "a
// directory", "a character device" and so on; empty for a regular file.
[[nodiscard]] std::string kind_of(unsigned mode);

// What stands at NAME in FOLDER (a final symbolic link not followed) when
// it is something a new file must never replace, as kind_of says it; empty
// when nothing stands there or a regular file does.
[[nodiscard]] std::string not_replaceable(int folder, std::string_view name);

// Whether NAME in FOLDER is an existing file that this process could not
// open for writing (faccessat W_OK with the effective ids: a file's mode
// does not stop root), so that a new file must not replace it either;
// false when nothing stands there.
[[nodiscard]] bool write_protected(int folder, std::string_view name);

// Whether another process writes the file NAME of FOLDER, as a writer that
// holds its file's exclusive lock (flock) does: only a regular file is
// opened (a device, FIFO or link never), for reading only (never created,
// never cut, never waited for), its shared lock tried without waiting, and
// closed. kLockHeld when the lock is refused; 0 otherwise, also when there
// is no such file, it is no regular file, or the file system takes no locks.
[[nodiscard]] int in_use(int folder, std::string_view name);
// The same for the file NAME names (relative to the run folder, or
// absolute), its symbolic links followed as place_of follows them; 0 where
// place_of refuses a link.
[[nodiscard]] int in_use(std::string_view name);

// The names of the entries of FOLDER ("." and ".." left out); none when it
// cannot be read.
[[nodiscard]] std::vector<std::string> names_in(int folder);

// Renames FROM to TO within FOLDER (an existing TO is replaced at once, as
// one step); removes NAME from FOLDER. 0 or the failure's status.
[[nodiscard]] int rename_in(int folder, std::string_view from, std::string_view to);
[[nodiscard]] int remove_in(int folder, std::string_view name);

}  // namespace tnet::io
