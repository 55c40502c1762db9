/*
 * Reads the wait time in milliseconds from the line after its section marker. Without a section,
 * or with nothing after the marker, the result is 1000, and values over 60000 are cut to that. A
 * line that is not an integer throws a ConversionError, and a missing file a FileError.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/kivra_error.h"
#include "config/wait_time.h"
#include "tests/config/sys_fixture.h"

namespace kivra {
namespace {

using testing::Sj;
using testing::SysBytes;

TEST(WaitTime, Values) {
  struct Case {
    const char* what;
    std::string bytes;
    int32_t value;
  };
  const Case cases[] = {
      {"plain", SysBytes({"[待ち時間(msec)]", "1000"}), 1000},
      {"other value", SysBytes({"注釈", "[待ち時間(msec)]", "250", "表題:S"}), 250},
      {"leading blanks", SysBytes({"[待ち時間(msec)]", "  300"}), 300},
      {"text after the marker", SysBytes({"[待ち時間(msec)] 注釈", "40"}), 40},
      {"no section", SysBytes({"表題:S", "終了:"}), 1000},
      {"section on the last line", SysBytes({"[待ち時間(msec)]"}), 1000},
      {"first section counts",
       SysBytes({"[待ち時間(msec)]", "10", "[待ち時間(msec)]", "20"}), 10},
      {"full-width parentheses are another line",
       SysBytes({"[待ち時間（msec）]", "5", "[待ち時間(msec)]", "6"}), 6},
      {"empty file", "", 1000},
      // Capped at one minute.
      {"one minute", SysBytes({"[待ち時間(msec)]", "60000"}), 60000},
      {"just over a minute", SysBytes({"[待ち時間(msec)]", "60001"}), 60000},
      {"a slip of the finger", SysBytes({"[待ち時間(msec)]", "100000000"}), 60000},
      {"the largest integer", SysBytes({"[待ち時間(msec)]", "2147483647"}), 60000},
  };
  for (const auto& c : cases) EXPECT_EQ(WaitTimeFromBytes(c.bytes), c.value) << c.what;
}

TEST(WaitTime, NonIntegerLineIsAConversionError) {
  struct Case {
    std::string valueLine;
  };
  // Blanks before the number are accepted in the table above, but one after it is an error. The
  // empty value is a line of its own between two line ends, so it fails instead of giving the
  // default of 1000.
  const Case cases[] = {{"1000 "}, {""}, {"abc"}, {Sj("千")}, {"12ms"}};
  for (const auto& c : cases) {
    const std::string bytes =
        Sj("[待ち時間(msec)]") + "\r\n" + c.valueLine + "\r\n";
    try {
      WaitTimeFromBytes(bytes);
      ADD_FAILURE() << "no error for '" << c.valueLine << "'";
    } catch (const ConversionError& e) {
      EXPECT_EQ(e.message(), "'" + c.valueLine + Sj("' は整数ではありません"));
    }
  }
}

class ReadWaitTimeTest : public testing::SysDirTest {};

TEST_F(ReadWaitTimeTest, ReadsTheFileAtEveryCall) {
  const std::string path = WriteSys(SysBytes({"[待ち時間(msec)]", "700"}));
  EXPECT_EQ(ReadWaitTime(path), 700);
  // No snapshot is alive in this test, so the second call has to go back to the disk and find 800.
  WriteSys(SysBytes({"[待ち時間(msec)]", "800"}));
  EXPECT_EQ(ReadWaitTime(path), 800);
  std::filesystem::remove(path);
  EXPECT_THROW(ReadWaitTime(path), FileError);
}

}  // namespace
}  // namespace kivra
