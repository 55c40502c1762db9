/*
 * Checks how bytes are cut into lines and how the start of a line is compared with a key. A CR
 * ends a line and takes a following LF with it, an LF alone is ordinary text, and the byte 0x1A
 * ends the file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/sys_line_reader.h"
#include "tests/jstring/cp932_literal.h"

namespace kivra {
namespace {

std::vector<std::string> AllLines(const std::string& bytes) {
  // Eof is asked before each read, so an empty file gives no lines and a final CR LF adds no empty
  // one.
  SysLineReader reader(bytes);
  std::vector<std::string> lines;
  while (!reader.Eof()) lines.push_back(reader.ReadLine());
  return lines;
}

TEST(SysLineReader, LineRules) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // The literals are split after \x1A because a following c or a would be read as another hex
  // digit. In "a\r\r\nb" the first CR ends "a" and the CR LF ends an empty line.
  const Case cases[] = {
      {"empty file", "", {}},
      {"cr lf", "a\r\nb\r\n", {"a", "b"}},
      {"last line without end", "a\r\nb", {"a", "b"}},
      {"bare cr", "a\rb", {"a", "b"}},
      {"bare lf stays in the line", "a\nb\r\nc", {"a\nb", "c"}},
      {"lf only file is one line", "a\nb\nc\n", {"a\nb\nc\n"}},
      {"empty lines", "\r\n\r\nx", {"", "", "x"}},
      {"ctrl-z ends the file", "a\r\nb\x1A" "c\r\nd", {"a", "b"}},
      {"ctrl-z first", "\x1A" "a", {}},
      {"cr then cr lf", "a\r\r\nb", {"a", "", "b"}},
      {"double-byte with trail 0x5C", kivra::testing::Sj("ソ表\r\n"),
       {kivra::testing::Sj("ソ表")}},
  };
  for (const auto& c : cases) EXPECT_EQ(AllLines(c.bytes), c.lines) << c.what;
}

TEST(SysLineReader, ReadingPastTheEndGivesEmptyLines) {
  SysLineReader reader("only\r\n");
  EXPECT_FALSE(reader.Eof());
  EXPECT_EQ(reader.ReadLine(), "only");
  EXPECT_TRUE(reader.Eof());
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_TRUE(reader.Eof());
}

TEST(BeginsWith, BytesCompareWithNothingTrimmed) {
  using kivra::testing::Sj;
  struct Case {
    std::string line;
    std::string key;
    bool begins;
  };
  const Case cases[] = {
      {Sj("対象:エディタ"), Sj("対象:"), true},
      {Sj(" 対象:エディタ"), Sj("対象:"), false},
      {Sj("対象：エディタ"), Sj("対象:"), false},  // full-width colon
      {Sj("対象"), Sj("対象:"), false},
      {Sj("[飛び先指定] 注釈"), Sj("[飛び先指定]"), true},
      {"", Sj("終了:"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(BeginsWith(c.line, c.key), c.begins) << c.line;
}

}  // namespace
}  // namespace kivra
