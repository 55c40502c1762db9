// A byte range of a source handed out as blocks of whole lines, so that the
// line walk of a block numbers lines exactly as a walk of the whole range
// would. From memory the block is the range itself; from a file it is what
// a buffer of a few hundred kilobytes holds up to its last line end that is
// certain (a CR at the buffer's end may be the first half of a CR LF); a
// line longer than the buffer is found to its end first and then held whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "grep/byte_source.h"
#include "grep/line_splitter.h"

namespace kivra {

inline constexpr size_t kDefaultBlockBytes = size_t{256} << 10;
// The longest line held whole; a longer one ends the reading with an error
// rather than with all the memory there is (a device such as /dev/zero as
// a file, say).
inline constexpr size_t kMaxLineBytes = size_t{1} << 30;

// A buffer for one line longer than a block, in huge pages where the
// kernel offers them.
class LongLineBuffer {
 public:
  LongLineBuffer() = default;
  LongLineBuffer(const LongLineBuffer&) = delete;
  LongLineBuffer& operator=(const LongLineBuffer&) = delete;
  ~LongLineBuffer() { Release(); }
  // A buffer of `size` bytes that begins with the `keepBytes` at `keep`,
  // which may lie in this buffer's old storage: that goes only after the
  // copy. Throws std::bad_alloc (the old storage then stays).
  char* Regrow(size_t size, const char* keep, size_t keepBytes);
  void Release();

 private:
  void* map_ = nullptr;
  size_t mapSize_ = 0;
};

class LineBlocks {
 public:
  LineBlocks(const ByteSource& source, uint64_t from, uint64_t to,
             size_t blockBytes = kDefaultBlockBytes, size_t maxLineBytes = kMaxLineBytes);
  // The next block and the offset of its first byte; false at the end. The
  // block stays valid until the next call. Throws FileError for a line
  // longer than maxLineBytes.
  bool Next(std::string_view& block, uint64_t& offset);

 private:
  const ByteSource& source_;
  uint64_t next_;  // the source offset of the first byte not yet read
  uint64_t to_;
  size_t blockBytes_;
  size_t maxLineBytes_;
  std::unique_ptr<char[]> buffer_;
  size_t bufferSize_ = 0;
  LongLineBuffer long_;
  char* data_ = nullptr;  // the last block's storage: buffer_ or long_
  size_t carried_ = 0;    // bytes of a part line left from the last block
  size_t tailAt_ = 0;     // where they are in that storage
  bool done_ = false;
};

// Walks the source's lines as the grep numbers them (line_splitter.h):
// onLine(lineNo, line) for each, until it returns false or the document
// ends. Returns the number of the last line given.
template <class OnLine>
int32_t WalkLines(const ByteSource& source, OnLine&& onLine) {
  LineBlocks blocks(source, 0, source.Size());
  std::string_view block;
  uint64_t offset = 0;
  int32_t lineNo = 0;
  while (blocks.Next(block, offset)) {
    // Blocks hold whole lines; a 0x1A ends the document within its block.
    LineSplitter lines(block);
    std::string_view line;
    while (lines.Next(line))
      if (!onLine(++lineNo, line)) return lineNo;
    if (lines.Position() < block.data() + block.size()) break;
  }
  return lineNo;
}

// Where a chunk of the source that should begin near `at` begins: after the
// first line end at or after `at`, so chunks hold whole lines; the source's
// size when a 0x1A (the document's end) or nothing comes first.
uint64_t LineStartAfter(const ByteSource& source, uint64_t at);

}  // namespace kivra
