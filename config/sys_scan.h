// Small steps shared by the system file readers.
#pragma once

#include <string>

#include "config/sys_line_reader.h"

namespace kivra::sysscan {

// Every key is five bytes; its value is the rest of the line.
constexpr size_t kKeyBytes = 5;

// Value of a line from its sixth byte.
inline std::string ValueAfterKey(const std::string& line) {
  return line.size() > kKeyBytes ? line.substr(kKeyBytes) : std::string();
}

// Reads lines until one begins with key or the file ends; true when found.
inline bool SkipToLineBeginning(SysLineReader& reader, const std::string& key,
                                std::string& line) {
  while (!reader.Eof()) {
    line = reader.ReadLine();
    if (BeginsWith(line, key)) return true;
  }
  return false;
}

}  // namespace kivra::sysscan
