// Arbitrary bytes as the system file, through every reader. The style list
// and the style-block lookup must agree: the block found for the i-th listed
// style begins with that style's title line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/kivra_error.h"
#include "config/styles.h"
#include "config/system_file.h"
#include "config/target_keys.h"
#include "config/wait_time.h"
#include "jString/codec.h"

namespace {

void Fail(int line) {
  std::fprintf(stderr, "invariant broken at line %d\n", line);
  std::abort();
}
// __LINE__ expands where Check is written, so the message names the check that failed.
#define Check(ok) ((ok) ? void() : Fail(__LINE__))

class SilentMessages : public kivra::IUserMessages {
 public:
  void ShowMessage(const std::string&, kivra::Topmost) override {}
  void SoundBeep(kivra::Beep) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Converted once per process, not once per input; the comparisons below are on code page 932
  // bytes.
  static const std::string title = kivra::Utf8ToCp932("表題:");
  static const std::string target = kivra::Utf8ToCp932("対象:");
  static const std::vector<std::string> keys = {
      kivra::Utf8ToCp932("全範:"), kivra::Utf8ToCp932("複写:"), "open:",
      kivra::Utf8ToCp932("終了:")};
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const kivra::SystemFileLists lists = kivra::ListSystemFile(bytes);
  Check(!lists.targets.empty());
  // The last listed target is not looked up; with a single target the loop does not run.
  for (size_t i = 0; i + 1 < lists.targets.size(); ++i) {
    Check(kivra::TargetKeysFromBytes(bytes, lists.targets[i], keys).size() ==
          keys.size());
  }

  // A ConversionError is an accepted outcome for arbitrary bytes; an exception of another type
  // escapes and ends the run.
  try {
    kivra::WaitTimeFromBytes(bytes);
  } catch (const kivra::ConversionError&) {
  }

  SilentMessages messages;
  // The cap bounds the work per input, as each pass hands the whole file to the reader again.
  for (size_t i = 0; i < lists.styles.size() && i < 64; ++i) {
    kivra::StyleState st;
    st.SelectedStyleIndex = static_cast<int32_t>(i);
    kivra::ReadStyleBlockFromBytes(st, bytes, messages);
    // Must come before the next check, which indexes the first element.
    Check(!st.Memo1.empty());
    Check(st.Memo1[0] == title + lists.styles[i]);
    Check(st.FixedLineNumber != 0);
  }
  return 0;
}
