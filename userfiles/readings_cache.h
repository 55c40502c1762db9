// Where a reading by file output puts the document. The editor goes on
// editing the copy it saved, so every reading gets a new name and no copy is
// ever overwritten; old copies are pruned conservatively. The path is typed
// into the editor's save dialog, so it must be one that every keyboard layout
// can type: plain ASCII.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "userfiles/user_environment.h"

namespace kivra {

inline constexpr size_t kReadingsKeptNewest = 20;
inline constexpr std::time_t kReadingsKeptYoungerThan = 7 * 24 * 60 * 60;

// Printable ASCII only (no control characters, nothing above 0x7E).
bool TypeableOnAnyLayout(const std::string& path);

// $XDG_CACHE_HOME/kivra (default ~/.cache/kivra) when its path is typeable;
// else $XDG_RUNTIME_DIR/kivra-readings, the user's own, when that one is;
// else empty. No trailing '/'.
std::string ReadingsDir(const UserEnvironment& env);

// A path for the next reading: ReadingsDir (created 0700 when missing) +
// reading-YYYYMMDD-HHMMSS[-N].txt of the local time `now`, a name no file
// has. The file itself is not created: the editor's save dialog would ask
// whether to replace it. Old readings are pruned first. Throws FileError,
// with a message saying what to do, when no typeable directory can be used;
// nothing has been typed by then.
std::string NewReadingPath(const UserEnvironment& env, std::time_t now);

struct ReadingFile {
  std::string name;
  std::time_t modified = 0;
};

// The readings to delete: those beyond the newest kReadingsKeptNewest that
// are also older than kReadingsKeptYoungerThan. Names not made by
// NewReadingPath are never chosen.
std::vector<std::string> ReadingsToPrune(std::vector<ReadingFile> files, std::time_t now);

// Deletes what ReadingsToPrune chooses among the files of dir.
void PruneReadings(const std::string& dir, std::time_t now);

}  // namespace kivra
