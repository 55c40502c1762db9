// The bytes of a document that can only be read once, front to back
// (standard input, a pipe, a device), held in memory up to a cap. The buffer
// grows by remapping its pages, never by copying them, so holding n bytes
// never takes more than n bytes at any moment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kivra {

// The most a document read from a stream may hold.
inline constexpr size_t kMaxStreamDocumentBytes = size_t{1} << 30;

class StreamBytes {
 public:
  StreamBytes() = default;
  StreamBytes(StreamBytes&& other) noexcept;
  StreamBytes& operator=(StreamBytes&& other) noexcept;
  StreamBytes(const StreamBytes&) = delete;
  StreamBytes& operator=(const StreamBytes&) = delete;
  ~StreamBytes();

  // Reads `fd` to its end. Throws FileError naming `name` when it cannot be
  // read or holds more than `cap` bytes, std::bad_alloc without memory.
  static StreamBytes ReadAll(int fd, const std::string& name, size_t cap = kMaxStreamDocumentBytes);

  std::string_view View() const { return {data_, size_}; }

 private:
  void Grow(size_t atLeast);
  void Release();

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;  // the mapping's size
};

}  // namespace kivra
