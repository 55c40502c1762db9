/*
 * Looks up the key scripts of one target in the system file. The caller passes the key prefixes it
 * wants and gets one value for each in the same order, with "" for a key that was not found. The
 * table works on bytes in memory; the last test goes through a real file, where a missing file
 * throws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/kivra_error.h"
#include "config/target_keys.h"
#include "tests/config/sys_fixture.h"

namespace kivra {
namespace {

using testing::Sj;
using testing::SjList;
using testing::SysBytes;

// The order here fixes the order of the expected values: three per case, with open: last.
std::vector<std::string> AcquireKeys() { return SjList({"全範:", "複写:", "open:"}); }
std::vector<std::string> JumpKeys() {
  return SjList({"行頭:", "検索:", "繰返:", "後処:"});
}

TEST(TargetKeys, Lookups) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* target;
    std::vector<std::string> keys;
    std::vector<std::string> values;
  };
  // Blocks of the same name are merged key by key: the first E gives ^a and ^c, F is skipped, and
  // the second E replaces only the copy script, so the result is ^a, ^x and "". Only an end line
  // closes a block: in the case without one, 対象:F does not start a new block, so b still goes to
  // E, while open:c comes after the end line and is left out.
  const Case cases[] = {
      {"jump keys",
       SysBytes({"[飛び先指定]", "対象:エディタ", "行頭:^{HOME}", "検索:^f^v{ENTER}",
                 "繰返:{F3}", "後処:{ESC}", "終了:", "[飛び先指定終了]"}),
       "エディタ", JumpKeys(), SjList({"^{HOME}", "^f^v{ENTER}", "{F3}", "{ESC}"})},
      {"acquisition keys with open: and free text",
       SysBytes({"[飛び先指定]", "対象:E", "説明の行", "全範:^a", "open:^s",
                 "終了:", "[飛び先指定終了]"}),
       "E", AcquireKeys(), SjList({"^a", "", "^s"})},
      {"later block wins key by key",
       SysBytes({"[飛び先指定]", "対象:E", "全範:^a", "複写:^c", "終了:",
                 "対象:F", "全範:F", "終了:", "対象:E", "複写:^x", "終了:",
                 "[飛び先指定終了]"}),
       "E", AcquireKeys(), SjList({"^a", "^x", ""})},
      {"key twice in a block takes the last value",
       SysBytes({"[飛び先指定]", "対象:E", "全範:1", "全範:2", "終了:"}),
       "E", AcquireKeys(), SjList({"2", "", ""})},
      {"blank after the colon stays in the value",
       SysBytes({"[飛び先指定]", "対象:E", "全範: ^a", "終了:"}),
       "E", AcquireKeys(), SjList({" ^a", "", ""})},
      {"name is the whole line, not a prefix",
       SysBytes({"[飛び先指定]", "対象:E2", "全範:x", "終了:"}),
       "E", AcquireKeys(), SjList({"", "", ""})},
      {"name with a leading blank needs that blank",
       SysBytes({"[飛び先指定]", "対象: E", "全範:x", "終了:"}),
       "E", AcquireKeys(), SjList({"", "", ""})},
      {"... and is found with it",
       SysBytes({"[飛び先指定]", "対象: E", "全範:x", "終了:"}),
       " E", AcquireKeys(), SjList({"x", "", ""})},
      {"full-width colon is no target line",
       SysBytes({"[飛び先指定]", "対象：E", "全範:x", "終了:"}),
       "E", AcquireKeys(), SjList({"", "", ""})},
      {"no section", SysBytes({"対象:E", "全範:x", "終了:"}),
       "E", AcquireKeys(), SjList({"", "", ""})},
      {"block after the section end is not read",
       SysBytes({"[飛び先指定]", "[飛び先指定終了]", "対象:E", "全範:x", "終了:"}),
       "E", AcquireKeys(), SjList({"", "", ""})},
      {"block without end line runs on",
       SysBytes({"[飛び先指定]", "対象:E", "全範:a", "対象:F", "複写:b",
                 "終了:", "open:c", "[飛び先指定終了]"}),
       "E", AcquireKeys(), SjList({"a", "b", ""})},
      {"ctrl-z hides the rest",
       SysBytes({"[飛び先指定]", "対象:E", "全範:a"}) + "\x1A" +
           SysBytes({"複写:b", "終了:"}),
       "E", AcquireKeys(), SjList({"a", "", ""})},
  };
  for (const auto& c : cases) {
    // Only the target's name is converted here; the key lists are in code page 932 already.
    EXPECT_EQ(TargetKeysFromBytes(c.bytes, Sj(c.target), c.keys), c.values)
        << c.what;
  }
}

class ReadTargetKeysTest : public testing::SysDirTest {};

TEST_F(ReadTargetKeysTest, ReadsTheFileOrThrows) {
  const std::string path = WriteSys(
      SysBytes({"[飛び先指定]", "対象:E", "検索:^f", "終了:", "[飛び先指定終了]"}));
  // A key that the block lacks gives "", and so does an unknown target in the table above; only an
  // unreadable file is an error.
  EXPECT_EQ(ReadTargetKeys(path, Sj("E"), JumpKeys()), SjList({"", "^f", "", ""}));
  std::filesystem::remove(path);
  EXPECT_THROW(ReadTargetKeys(path, Sj("E"), JumpKeys()), FileError);
}

}  // namespace
}  // namespace kivra
