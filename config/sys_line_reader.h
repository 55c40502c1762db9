// Lines of the system file. Texts are code page 932 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kivra {

// Lines by the system file's rule: a CR ends a line and an LF right after it
// belongs to the line end; a bare LF stays in the line; 0x1A ends the file;
// reading past the end gives an empty line.
class SysLineReader {
 public:
  explicit SysLineReader(std::string bytes);
  std::string ReadLine();
  bool Eof() const;

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

// A line begins with a key when its first bytes are the key's bytes.
bool BeginsWith(std::string_view line, std::string_view key);

}  // namespace kivra
