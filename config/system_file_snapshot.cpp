#include "config/system_file_snapshot.h"

#include "config/system_file_bytes.h"

namespace kivra {
namespace {
// Only the user-interface thread reads the file; a snapshot is never seen by
// another thread's readers.
thread_local SystemFileSnapshot* innermost = nullptr;
}  // namespace

SystemFileSnapshot::SystemFileSnapshot(std::string path)
    : path_(std::move(path)), outer_(innermost) {
  innermost = this;
}

SystemFileSnapshot::~SystemFileSnapshot() { innermost = outer_; }

std::string SystemFileBytes(const std::string& path) {
  for (SystemFileSnapshot* s = innermost; s != nullptr; s = s->outer_) {
    if (s->path_ != path) continue;
    if (!s->bytes_) s->bytes_ = ReadSystemFileBytes(path);
    return *s->bytes_;
  }
  return ReadSystemFileBytes(path);
}

}  // namespace kivra
