// System files for tests, written from readable UTF-8 text the way the
// program expects them: code page 932 with CR LF line ends.
#pragma once

#include <filesystem>
#include <string>

namespace kivra::testing {

// The UTF-8 text in code page 932, every LF preceded by CR.
std::string Cp932Crlf(const std::string& utf8);

void WriteSystemFile(const std::filesystem::path& path, const std::string& utf8);

// A system file named kivra.sys in a fresh temporary directory, removed
// with the object.
class TempSystemFile {
 public:
  explicit TempSystemFile(const std::string& utf8Body);
  ~TempSystemFile();
  TempSystemFile(const TempSystemFile&) = delete;
  TempSystemFile& operator=(const TempSystemFile&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_, path_;
};

}  // namespace kivra::testing
