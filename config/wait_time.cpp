// The wait time: the line after the first "[待ち時間(msec)]" line, strictly
// an integer; 1000 when the file has no such section. It is capped at one
// minute: the program waits this long, its window frozen, several times per
// reading, and a slip such as 100000000 would hold it for a day.
#include "common/kivra_error.h"
#include "config/sys_keys.h"
#include "config/sys_scan.h"
#include "config/system_file.h"
#include "jString/codec.h"

namespace kivra {

using sysscan::SkipToLineBeginning;

namespace {
constexpr int32_t kDefaultWaitTime = 1000;
constexpr int32_t kMaxWaitTime = 60000;
}  // namespace

int32_t WaitTimeFromBytes(const std::string& bytes) {
  SysLineReader reader(bytes);
  std::string line;
  SkipToLineBeginning(reader, syskeys::Get().waitTimeSection, line);
  int32_t waitTime = kDefaultWaitTime;
  if (!reader.Eof()) {
    line = reader.ReadLine();
    if (!StrictInteger(line, waitTime)) {
      throw ConversionError("'" + line + Utf8ToCp932("' は整数ではありません"));
    }
    if (waitTime > kMaxWaitTime) waitTime = kMaxWaitTime;
  }
  return waitTime;
}

int32_t ReadWaitTime(const std::string& systemFilePath) {
  return WaitTimeFromBytes(ReadFileBytes(systemFilePath));
}

}  // namespace kivra
