// Cuts a document into lines: a line ends at CR LF, at a lone CR or at a
// lone LF; a byte 0x1A ends the document; the last line needs no line end,
// and an empty remainder after the last line end is no line. DocumentLines
// and the grep runner both use this, so they number lines alike.
#pragma once

#include <cstring>
#include <string_view>

namespace kivra {

class LineSplitter {
 public:
  explicit LineSplitter(std::string_view document) {
    const char* begin = document.data();
    p_ = begin;
    end_ = begin + document.size();
    if (const void* eof = document.empty() ? nullptr : std::memchr(begin, 0x1A, document.size()))
      end_ = static_cast<const char*>(eof);
    nextCr_ = Find('\r');
    nextLf_ = Find('\n');
  }

  // Gives the next line without its line end; false at the end.
  bool Next(std::string_view& line) {
    if (p_ >= end_) return false;
    // The next CR and LF are remembered, so a document without one of them
    // is searched for it once, not once per line.
    if (nextCr_ < p_) nextCr_ = Find('\r');
    if (nextLf_ < p_) nextLf_ = Find('\n');
    const char* eol = nextCr_ < nextLf_ ? nextCr_ : nextLf_;
    line = std::string_view(p_, static_cast<size_t>(eol - p_));
    if (eol == end_) {
      p_ = end_;
    } else if (*eol == '\r' && eol + 1 < end_ && eol[1] == '\n') {
      p_ = eol + 2;
    } else {
      p_ = eol + 1;
    }
    return true;
  }

  // Where the next line begins (or the end of the document).
  const char* Position() const { return p_; }

 private:
  const char* Find(char c) const {
    const void* hit = std::memchr(p_, c, static_cast<size_t>(end_ - p_));
    return hit ? static_cast<const char*>(hit) : end_;
  }

  const char* p_;
  const char* end_;
  const char* nextCr_;
  const char* nextLf_;
};

}  // namespace kivra
