// The wait time: the line after the first "[待ち時間(msec)]" line, strictly
// an integer; 1000 when the file has no such section. Only the jump waits
// it: once its last script has been typed, the heading stays on the
// clipboard this long for the editor to paste before the user's clipboard
// comes back (a reading only reads the value for the jumps after it). Hence
// the cap at one minute: a slip such as 100000000 would keep the user's
// clipboard away for a day.
#include "config/wait_time.h"

#include "common/kivra_error.h"
#include "config/messages.h"
#include "config/sys_integer.h"
#include "config/sys_keys.h"
#include "config/sys_scan.h"
#include "config/system_file_snapshot.h"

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
      throw ConversionError(MessageWith(Msg::kNotAnInteger, {line}));
    }
    if (waitTime > kMaxWaitTime) waitTime = kMaxWaitTime;
  }
  return waitTime;
}

int32_t ReadWaitTime(const std::string& systemFilePath) {
  return WaitTimeFromBytes(SystemFileBytes(systemFilePath));
}

}  // namespace kivra
