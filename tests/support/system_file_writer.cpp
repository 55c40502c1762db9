/*
 * Turns readable text into the bytes of a system file and puts them at a given path or in a
 * temporary directory.
 */
#include "tests/support/system_file_writer.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "jString/codec.h"

namespace kivra::testing {

std::string Cp932Crlf(const std::string& utf8) {
  std::string crlf;
  // Going byte by byte is possible because no second byte of a CP932 character equals LF. The
  // input should have bare LFs: one already preceded by CR gets another.
  for (char c : Utf8ToCp932(utf8)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

void WriteSystemFile(const std::filesystem::path& path, const std::string& utf8) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << Cp932Crlf(utf8);
  // Flushing here brings out write errors that the stream's destructor would swallow.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
  // Whatever the umask: the program refuses a system file others may write.
  std::filesystem::permissions(path, std::filesystem::perms(0644));
}

TempSystemFile::TempSystemFile(const std::string& utf8Body) {
  std::string templ = (std::filesystem::temp_directory_path() / "kivra-sys-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = templ;
  path_ = dir_ + "/kivra.sys";
  WriteSystemFile(path_, utf8Body);
}

TempSystemFile::~TempSystemFile() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

}  // namespace kivra::testing
