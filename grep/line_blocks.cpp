#include "grep/line_blocks.h"

#include <algorithm>
#include <cstring>

#include "grep/line_ends.h"

namespace kivra {

size_t MemorySource::ReadAt(uint64_t offset, char* out, size_t size) const {
  if (offset >= bytes_.size()) return 0;
  const size_t n = std::min<uint64_t>(size, bytes_.size() - offset);
  std::memcpy(out, bytes_.data() + offset, n);
  return n;
}

namespace {

// Where the last certain line end of buf[0, size) ends, or 0: after its last
// LF, else after its last CR when another byte follows that CR.
size_t CutAfterLastLineEnd(const char* buf, size_t size) {
  const void* lf = memrchr(buf, '\n', size);
  const void* cr = size > 1 ? memrchr(buf, '\r', size - 1) : nullptr;
  const char* last = std::max(static_cast<const char*>(lf), static_cast<const char*>(cr));
  return last == nullptr ? 0 : static_cast<size_t>(last - buf) + 1;
}

}  // namespace

LineBlocks::LineBlocks(const ByteSource& source, uint64_t from, uint64_t to, size_t blockBytes)
    : source_(source), next_(from), to_(std::min(to, source.Size())),
      blockBytes_(std::max<size_t>(blockBytes, 2)) {}

bool LineBlocks::Next(std::string_view& block, uint64_t& offset) {
  if (done_) return false;
  if (const std::string_view* memory = source_.Memory()) {
    done_ = true;
    if (next_ >= to_) return false;
    offset = next_;
    block = memory->substr(next_, to_ - next_);
    return true;
  }
  // The part line the last block left behind moves to the front.
  if (carried_ > 0 && tailAt_ > 0) std::memmove(buffer_.data(), buffer_.data() + tailAt_, carried_);
  tailAt_ = 0;
  offset = next_ - carried_;
  if (buffer_.size() < blockBytes_) buffer_.resize(blockBytes_);
  size_t filled = carried_;
  for (;;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer_.size() - filled, to_ - next_));
    const size_t got = want == 0 ? 0 : source_.ReadAt(next_, buffer_.data() + filled, want);
    next_ += got;
    filled += got;
    if (got < want) to_ = next_;  // the file ended sooner than it said
    // Nothing after a 0x1A is a line: the walk of this block stops there.
    const bool documentEnds = std::memchr(buffer_.data() + carried_, kDocumentEnd, filled - carried_) != nullptr;
    carried_ = filled;  // what is known to hold no 0x1A
    if (next_ >= to_ || documentEnds) {
      done_ = true;
      carried_ = 0;
      block = std::string_view(buffer_.data(), filled);
      return filled > 0;
    }
    if (const size_t cut = CutAfterLastLineEnd(buffer_.data(), filled)) {
      block = std::string_view(buffer_.data(), cut);
      carried_ = filled - cut;
      tailAt_ = cut;
      return true;
    }
    // One line longer than the buffer: room for more of it.
    buffer_.resize(buffer_.size() * 2);
  }
}

uint64_t LineStartAfter(const ByteSource& source, uint64_t at) {
  const uint64_t size = source.Size();
  if (const std::string_view* memory = source.Memory()) {
    const char* begin = memory->data();
    const char* end = begin + memory->size();
    return static_cast<uint64_t>(AfterLineEnd(FindLineEnd(begin + std::min(at, size), end), end) - begin);
  }
  char window[4096];
  for (uint64_t p = at; p < size;) {
    const size_t got = source.ReadAt(p, window, sizeof window);
    if (got == 0) break;
    const char* end = window + got;
    const char* eol = FindLineEnd(window, end);
    if (eol < end) {
      if (*eol == kDocumentEnd) return size;
      const uint64_t eolAt = p + static_cast<uint64_t>(eol - window);
      if (*eol == '\n') return eolAt + 1;
      // A CR: a LF right after it belongs to the same line end.
      char after = 0;
      return source.ReadAt(eolAt + 1, &after, 1) == 1 && after == '\n' ? eolAt + 2 : eolAt + 1;
    }
    p += got;
  }
  return size;
}

}  // namespace kivra
