// Where a search reads a document from: bytes already in memory, or a file
// read a piece at a time. A large mapped file costs more to touch for the
// first time (a fault, and on a virtual machine a trap to the host, per few
// pages) than its bytes cost to copy through a small buffer that stays in
// the processor's cache; so a file is read, as grep reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kivra {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // The bytes themselves when they are in memory, else nullptr.
  virtual const std::string_view* Memory() const = 0;
  // Copies up to `size` bytes from `offset` to `out`; fewer only at the end
  // (a file that shrank meanwhile simply ends sooner). Throws a KivraError
  // when the bytes cannot be read.
  virtual size_t ReadAt(uint64_t offset, char* out, size_t size) const = 0;
};

// Bytes the caller keeps alive.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  const std::string_view* Memory() const override { return &bytes_; }
  size_t ReadAt(uint64_t offset, char* out, size_t size) const override;

 private:
  std::string_view bytes_;
};

}  // namespace kivra
