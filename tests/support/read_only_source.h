// Bytes in memory served the way a file is: only by copying pieces out, so
// a search over it takes the path of a document read from disk, through a
// buffer that can be made as small as a test wants.
#pragma once

#include <string_view>

#include "grep/byte_source.h"

namespace kivra::testing {

class ReadOnlySource final : public ByteSource {
 public:
  explicit ReadOnlySource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  const std::string_view* Memory() const override { return nullptr; }
  size_t ReadAt(uint64_t offset, char* out, size_t size) const override {
    return MemorySource(bytes_).ReadAt(offset, out, size);
  }

 private:
  std::string_view bytes_;
};

}  // namespace kivra::testing
