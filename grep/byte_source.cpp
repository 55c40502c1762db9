/*
 * Serves reads from memory; the offset test comes first so that the subtraction after it cannot
 * wrap.
 */
#include "grep/byte_source.h"

#include <algorithm>
#include <cstring>

namespace kivra {

size_t MemorySource::ReadAt(uint64_t offset, char* out, size_t size) const {
  if (offset >= bytes_.size()) return 0;
  const size_t n = std::min<uint64_t>(size, bytes_.size() - offset);
  std::memcpy(out, bytes_.data() + offset, n);
  return n;
}

}  // namespace kivra
