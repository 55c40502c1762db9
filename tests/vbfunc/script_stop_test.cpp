// A stop request (the program ending) ends a running script before its next
// key. The request lasts for the rest of the process, so this test has a
// process of its own.
#include <gtest/gtest.h>

#include "tests/support/fake_desktop.h"
#include "vbfunc/script_stop.h"
#include "vbfunc/send_key_script.h"

namespace kivra {
namespace {

TEST(ScriptStop, EndsTheScriptBeforeItsNextKeyWithEveryKeyReleased) {
  FakeDesktop d;
  d.capsLock = true;
  int downs = 0;
  d.onKeyDown = [&](uint8_t) {
    if (++downs == 4) RequestScriptStop();  // as the signal handler does
  };
  EXPECT_EQ(SendKeyScript(d, "^{DOWN 10000}"), ScriptStatus::kProgramEnding);
  // Caps off, Ctrl, two DOWNs, the releases, Caps back on.
  EXPECT_EQ(d.KeyLog(), "D14 U14 D11 D28 U28 D28 U28 U11 D14 U14");
  EXPECT_TRUE(d.KeysHeld().empty());
  EXPECT_TRUE(d.capsLock);
  // Later scripts send nothing.
  d.ClearKeyLog();
  EXPECT_EQ(SendKeyScript(d, "abc"), ScriptStatus::kProgramEnding);
  EXPECT_EQ(d.KeyLog(), "");
}

}  // namespace
}  // namespace kivra
