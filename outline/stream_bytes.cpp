#include "outline/stream_bytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include "common/kivra_error.h"
#include "config/messages.h"
#include "jString/codec.h"

namespace kivra {

namespace {
constexpr size_t kFirstMapping = size_t{1} << 20;
constexpr size_t kReadPiece = size_t{1} << 20;
}  // namespace

StreamBytes::StreamBytes(StreamBytes&& other) noexcept { *this = std::move(other); }

StreamBytes& StreamBytes::operator=(StreamBytes&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

StreamBytes::~StreamBytes() { Release(); }

void StreamBytes::Release() {
  if (data_ != nullptr) munmap(data_, capacity_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

void StreamBytes::Grow(size_t atLeast) {
  // Doubling keeps the number of remaps small; a remap moves page tables,
  // not bytes, and untouched pages of the mapping cost nothing.
  const size_t capacity = std::max({atLeast, capacity_ * 2, kFirstMapping});
  void* map = data_ == nullptr
                  ? mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                  : mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
  if (map == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(map);
  capacity_ = capacity;
}

StreamBytes StreamBytes::ReadAll(int fd, const std::string& name, size_t cap) {
  StreamBytes bytes;
  for (;;) {
    if (bytes.size_ + kReadPiece > bytes.capacity_) bytes.Grow(bytes.size_ + kReadPiece);
    // One byte past the cap is asked for, to tell a stream of exactly the
    // cap from a longer one.
    const size_t want = std::min(kReadPiece, cap + 1 - bytes.size_);
    const ssize_t got = ::read(fd, bytes.data_ + bytes.size_, want);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(Message(Msg::kCannotReadDocument) + Utf8ToCp932(name));
    }
    bytes.size_ += static_cast<size_t>(got);
    if (bytes.size_ > cap)
      throw FileError(MessageWith(Msg::kDocumentTooLarge,
                                  {Utf8ToCp932(name), std::to_string(cap >> 20)}));
  }
  return bytes;
}

}  // namespace kivra
