// One reading of the system file per operation. A Start reads a style block,
// the wait time and a target's scripts; a jump reads a target's scripts. Each
// reader takes the file as it is at the time, so an edit takes effect at the
// next Start or jump. While a snapshot is open on this thread, the readers of
// its path share the bytes the first of them read: the file is opened once
// per operation, and an edit saved halfway through one never mixes an old
// style with new scripts.
//
//   void Start() {
//     const SystemFileSnapshot oneReading(systemFilePath);
//     ... ReadStyleBlock, ReadWaitTime, ReadTargetKeys ...
//   }
#pragma once

#include <optional>
#include <string>

namespace kivra {

class SystemFileSnapshot {
 public:
  // Nothing is read until a reader asks, so an operation that needs no
  // system file does not fail on one.
  explicit SystemFileSnapshot(std::string path);
  ~SystemFileSnapshot();
  SystemFileSnapshot(const SystemFileSnapshot&) = delete;
  SystemFileSnapshot& operator=(const SystemFileSnapshot&) = delete;

 private:
  friend std::string SystemFileBytes(const std::string& path);
  std::string path_;
  std::optional<std::string> bytes_;
  SystemFileSnapshot* outer_;
};

// The bytes a reader scans: those of the innermost open snapshot of `path`
// (read now if it has none yet), else the file read now. Throws FileError.
std::string SystemFileBytes(const std::string& path);

}  // namespace kivra
