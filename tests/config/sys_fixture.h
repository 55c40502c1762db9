// Helpers for system-file tests: files are written as code page 932 with
// CR LF from readable UTF-8 lines, into a scratch directory of their own;
// messages are recorded instead of shown (RecordingMessages).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/jstring/cp932_literal.h"
#include "tests/support/recording_messages.h"

namespace kivra::testing {

// The lines in CP932, each ended by CR LF.
inline std::string SysBytes(std::initializer_list<const char*> utf8Lines) {
  std::string bytes;
  for (const char* line : utf8Lines) bytes += Sj(line) + "\r\n";
  return bytes;
}

inline std::vector<std::string> SjList(std::initializer_list<const char*> utf8) {
  std::vector<std::string> out;
  for (const char* s : utf8) out.push_back(Sj(s));
  return out;
}

// A scratch directory that plays the program's directory.
class SysDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ =
        (std::filesystem::temp_directory_path() / "kivra-sys-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ + "/";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Mode 0644 whatever the umask: a file others may write is refused.
  std::string WriteSys(const std::string& bytes) {
    {
      std::ofstream out(SysPath(), std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    std::filesystem::permissions(SysPath(), std::filesystem::perms(0644));
    return SysPath();
  }
  std::string SysPath() const { return dir_ + "kivra.sys"; }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
};

}  // namespace kivra::testing
