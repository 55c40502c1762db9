// How long converting a long quoted search text takes (a style's mark or
// the search box's text): prints the time for quoted texts of growing
// length, so that linear growth can be seen.
#include <chrono>
#include <cstdio>
#include <string>

#include "config/styles.h"
#include "common/user_messages.h"
#include "jString/codec.h"

namespace {

class NoMessages : public kivra::IUserMessages {
 public:
  void ShowMessage(const std::string&, kivra::Topmost) override {}
  void SoundBeep(kivra::Beep) override {}
};

}  // namespace

int main() {
  NoMessages messages;
  const std::string kanji = kivra::Utf8ToCp932("見");
  for (int length : {25000, 50000, 100000, 200000, 400000}) {
    std::string mark = "^'";
    for (int i = 0; i < length; ++i) mark += (i % 3 == 0) ? std::string("k") : kanji;
    mark += "'";
    std::string escaped;  // as many escaped quotes as characters
    for (int i = 0; i < length; ++i) escaped += "\\'";
    const auto t0 = std::chrono::steady_clock::now();
    const size_t a = kivra::MarkToPattern(mark, messages).size();
    const auto t1 = std::chrono::steady_clock::now();
    const size_t b = kivra::MarkToPattern(escaped, messages).size();
    const auto t2 = std::chrono::steady_clock::now();
    using ms = std::chrono::duration<double, std::milli>;
    std::printf("%7d characters: quoted text %8.2f ms (%zu bytes out), escaped quotes %8.2f ms (%zu bytes out)\n",
                length, ms(t1 - t0).count(), a, ms(t2 - t1).count(), b);
  }
  return 0;
}
