/*
 * Creates a CP932 system file in its own temporary directory and removes both on destruction.
 */
#include "tests/jump/fake_ports.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "jString/codec.h"

namespace kivra::fakes {

SystemFile::SystemFile(const std::string& utf8Body) {
  // mkdtemp replaces the X's in place, so this must be a writable array.
  char dir[] = "/tmp/kivra-jump-XXXXXX";
  dir_ = mkdtemp(dir);
  path_ = dir_ + "/kivra.sys";
  std::string crlf;
  for (char c : Utf8ToCp932(utf8Body)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::ofstream(path_, std::ios::binary) << crlf;
}

SystemFile::~SystemFile() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

}  // namespace kivra::fakes
