// Where a reading by file output puts the document. The editor goes on
// editing the copy it saved, and the user may save into it again, so every
// reading gets a name of its own (unique across running Kivras) and a copy
// is deleted only while it is still exactly what Kivra read. The path is
// typed into the editor's save dialog, so it must be one that every keyboard
// layout can type: plain ASCII.
//
// Each reading reading-<stamp>.txt has a hidden sibling .reading-<stamp>.claim:
// created exclusively when the name is handed out, so two instances never
// share a name, and later holding the size, modification time and inode of
// the copy as it was read.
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
// has, reserved by its claim. The copy itself is not created: the editor's
// save dialog would ask whether to replace it, and the typed path would not
// be saved. Old readings are pruned first. Throws FileError, with a message
// saying what to do, when no typeable directory can be used; nothing has
// been typed by then.
std::string NewReadingPath(const UserEnvironment& env, std::time_t now);

// Notes the copy at readingPath as Kivra read it, so that it can be deleted
// once old. Without this note (or once the copy has changed) it is kept. Does
// nothing for a path that NewReadingPath did not hand out.
void RecordReadingAsRead(const std::string& readingPath);

struct ReadingFile {
  std::string name;
  std::time_t modified = 0;
  // Still the size, time and inode noted when Kivra read it.
  bool unchangedSinceRead = false;
};

// The readings to delete: those beyond the newest kReadingsKeptNewest that
// are also older than kReadingsKeptYoungerThan and unchanged since read.
// Names not made by NewReadingPath are never chosen.
std::vector<std::string> ReadingsToPrune(std::vector<ReadingFile> files, std::time_t now);

// Deletes what ReadingsToPrune chooses among the files of dir, with their
// claims, and claims left by readings that never came (older than a week).
void PruneReadings(const std::string& dir, std::time_t now);

}  // namespace kivra
