/*
 * Splits a buffer held in memory into lines, with pos_ marking the next unread byte.
 */
#include <algorithm>

#include "config/sys_line_reader.h"

namespace kivra {

SysLineReader::SysLineReader(std::string bytes) : bytes_(std::move(bytes)) {
  // Ctrl-Z ends the file: what follows it is never read.
  const size_t eofMark = bytes_.find('\x1A');
  if (eofMark != std::string::npos) bytes_.resize(eofMark);
}

// "a\r\r\nb" gives "a", an empty line and "b". An empty result can also mean the end, so loops
// must ask Eof.
std::string SysLineReader::ReadLine() {
  if (pos_ >= bytes_.size()) return {};
  const size_t cr = bytes_.find('\r', pos_);
  if (cr == std::string::npos) {
    std::string line = bytes_.substr(pos_);
    pos_ = bytes_.size();
    return line;
  }
  std::string line = bytes_.substr(pos_, cr - pos_);
  pos_ = cr + 1;
  if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
  return line;
}

bool SysLineReader::Eof() const { return pos_ >= bytes_.size(); }

// substr stops at the line's end, so a line shorter than the key simply compares unequal.
bool BeginsWith(std::string_view line, std::string_view key) {
  return line.substr(0, key.size()) == key;
}

}  // namespace kivra
