#include "grep/line_blocks.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "common/kivra_error.h"
#include "config/messages.h"
#include "grep/line_ends.h"

namespace kivra {

namespace {

// Where the last certain line end of buf[0, size) ends, or 0: after its last
// LF, else after its last CR when another byte follows that CR.
size_t CutAfterLastLineEnd(const char* buf, size_t size) {
  const void* lf = memrchr(buf, '\n', size);
  const void* cr = size > 1 ? memrchr(buf, '\r', size - 1) : nullptr;
  const char* last = std::max(static_cast<const char*>(lf), static_cast<const char*>(cr));
  return last == nullptr ? 0 : static_cast<size_t>(last - buf) + 1;
}

// The first line end (CR, LF or 0x1A) at or after `from`, read ahead a
// window at a time without keeping what was read: its offset and byte, or
// `to` and 0 when there is none before it.
struct LineEnd {
  uint64_t at;
  char byte;
};
LineEnd FirstLineEnd(const ByteSource& source, uint64_t from, uint64_t to) {
  char window[64 * 1024];
  for (uint64_t p = from; p < to;) {
    // A line end is usually near: a small first look, then whole windows.
    const size_t want = p == from ? size_t{4096} : sizeof window;
    const size_t got = source.ReadAt(p, window, static_cast<size_t>(std::min<uint64_t>(want, to - p)));
    if (got == 0) break;
    const char* end = window + got;
    const char* eol = FindLineEnd(window, end);
    if (eol < end) return {p + static_cast<uint64_t>(eol - window), *eol};
    p += got;
  }
  return {to, 0};
}

// Where the line that goes on at `from` ends: just past its LF or 0x1A, or
// past the byte after its CR (so that the CR is no longer a block's last
// byte); `to` when it runs to the end.
uint64_t EndOfLongLine(const ByteSource& source, uint64_t from, uint64_t to) {
  const LineEnd eol = FirstLineEnd(source, from, to);
  if (eol.byte == 0) return to;
  return std::min(to, eol.byte == '\r' ? eol.at + 2 : eol.at + 1);
}

}  // namespace

char* LongLineBuffer::Regrow(size_t size, const char* keep, size_t keepBytes) {
  // Fresh memory faults a page at a time; in huge pages a line of a hundred
  // megabytes costs fifty faults instead of twenty-five thousand.
  constexpr size_t kHugePage = size_t{2} << 20;
  const size_t mapSize = (size + 2 * kHugePage - 1) & ~(kHugePage - 1);
  void* map = mmap(nullptr, mapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) throw std::bad_alloc();
  const auto aligned = (reinterpret_cast<uintptr_t>(map) + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
  madvise(reinterpret_cast<void*>(aligned), mapSize - (aligned - reinterpret_cast<uintptr_t>(map)),
          MADV_HUGEPAGE);
  char* data = reinterpret_cast<char*>(aligned);
  // The kept bytes may be in the old mapping (a line that grew again while
  // it was read): they are copied before it is unmapped, never after.
  if (keepBytes > 0) std::memcpy(data, keep, keepBytes);
  Release();
  map_ = map;
  mapSize_ = mapSize;
  return data;
}

void LongLineBuffer::Release() {
  if (map_ != nullptr) munmap(map_, mapSize_);
  map_ = nullptr;
  mapSize_ = 0;
}

LineBlocks::LineBlocks(const ByteSource& source, uint64_t from, uint64_t to, size_t blockBytes,
                       size_t maxLineBytes)
    : source_(source), next_(from), to_(std::min(to, source.Size())),
      blockBytes_(std::max<size_t>(blockBytes, 2)), maxLineBytes_(maxLineBytes) {}

bool LineBlocks::Next(std::string_view& block, uint64_t& offset) {
  if (done_) return false;
  if (const std::string_view* memory = source_.Memory()) {
    done_ = true;
    if (next_ >= to_) return false;
    offset = next_;
    block = memory->substr(next_, to_ - next_);
    return true;
  }
  // The part line the last block left behind moves to the front of the
  // ordinary buffer (from a long line's, which then goes). The buffer holds
  // no more than what is left to read: a small document needs no block's
  // worth of fresh memory. It is not cleared, as every byte handed out is
  // read into it first.
  const size_t room = std::max(
      carried_, static_cast<size_t>(std::min<uint64_t>(blockBytes_, carried_ + (to_ - next_))));
  if (room == 0) {  // nothing left to read, nor carried
    done_ = true;
    return false;
  }
  if (bufferSize_ < room) {
    std::unique_ptr<char[]> grown(new char[room]);
    if (carried_ > 0) std::memcpy(grown.get(), data_ + tailAt_, carried_);
    buffer_ = std::move(grown);
    bufferSize_ = room;
  } else if (carried_ > 0 && data_ + tailAt_ != buffer_.get()) {
    std::memmove(buffer_.get(), data_ + tailAt_, carried_);
  }
  long_.Release();
  char* data = buffer_.get();
  size_t capacity = bufferSize_;
  offset = next_ - carried_;
  size_t filled = carried_;
  size_t checked = carried_;  // bytes known to hold no 0x1A
  for (;;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(capacity - filled, to_ - next_));
    const size_t got = want == 0 ? 0 : source_.ReadAt(next_, data + filled, want);
    next_ += got;
    filled += got;
    if (got < want) to_ = next_;  // the file ended sooner than it said
    // Nothing after a 0x1A is a line: the walk of this block stops there.
    const bool documentEnds = std::memchr(data + checked, kDocumentEnd, filled - checked) != nullptr;
    checked = filled;
    data_ = data;
    if (next_ >= to_ || documentEnds) {
      done_ = true;
      carried_ = 0;
      block = std::string_view(data, filled);
      return filled > 0;
    }
    if (const size_t cut = CutAfterLastLineEnd(data, filled)) {
      block = std::string_view(data, cut);
      carried_ = filled - cut;
      tailAt_ = cut;
      return true;
    }
    // One line longer than the buffer: held whole, in a buffer of its size.
    // A file that changed since its end was found may need this again.
    const uint64_t need = filled + (EndOfLongLine(source_, next_, to_) - next_);
    if (need > maxLineBytes_)
      throw FileError(MessageWith(Msg::kLineTooLong, {std::to_string(maxLineBytes_ >> 20)}));
    data = long_.Regrow(static_cast<size_t>(need), data, filled);
    capacity = static_cast<size_t>(need);
  }
}

uint64_t LineStartAfter(const ByteSource& source, uint64_t at) {
  const uint64_t size = source.Size();
  const LineEnd eol = FirstLineEnd(source, at, size);
  if (eol.byte == 0 || eol.byte == kDocumentEnd) return size;
  if (eol.byte == '\n') return eol.at + 1;
  // A CR: a LF right after it belongs to the same line end.
  char after = 0;
  return source.ReadAt(eol.at + 1, &after, 1) == 1 && after == '\n' ? eol.at + 2 : eol.at + 1;
}

}  // namespace kivra
