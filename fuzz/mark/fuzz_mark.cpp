// Arbitrary mark lines through the quoting rule.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/styles.h"
#include "jString/jstring.h"

namespace {

void Fail(int line) {
  std::fprintf(stderr, "invariant broken at line %d\n", line);
  std::abort();
}
// A macro, so that __LINE__ is the line of the failed check and not one inside Fail.
#define Check(ok) ((ok) ? void() : Fail(__LINE__))

class CountingMessages : public kivra::IUserMessages {
 public:
  void ShowMessage(const std::string&, kivra::Topmost mode) override {
    Check(mode == kivra::Topmost::Suspend);
    ++count;
  }
  void SoundBeep(kivra::Beep) override {}
  int count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string mark(reinterpret_cast<const char*>(data), size);
  CountingMessages messages;
  const std::string pattern = kivra::MarkToPattern(mark, messages);
  Check(messages.count <= 1);
  // A mark that was reported must give an empty pattern, and one without a quote must come back
  // unchanged and so unreported.
  if (messages.count == 1) Check(pattern.empty());
  if (kivra::CharPos("'", mark) == 0) Check(pattern == mark);

  const std::string group = kivra::CaseInsensitiveLiteral(mark);
  Check(group.size() >= 2 && group.front() == '(' && group.back() == ')');
  bool hasLetter = false;
  // This looks at every byte, trail bytes and those after a NUL included: 0x83 0x41, one
  // double-byte character, counts as having a letter and skips the exact comparison.
  for (char c : mark) hasLetter = hasLetter || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  // c_str() ends the expected text at the first NUL: the bytes "1", NUL, "2" must give "(1)".
  if (!hasLetter) Check(group == "(" + std::string(mark.c_str()) + ")");
  return 0;
}
