// Arbitrary bytes as a keystroke script: the sender must not crash, must not
// read past the script, and must release every key it presses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/fake_desktop.h"
#include "vbfunc/send_key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kivra::FakeDesktop desktop;
  // The first byte chooses the lock states, so the lock taps are covered too.
  if (size > 0) {
    desktop.capsLock = (data[0] & 1) != 0;
    desktop.kanaLock = (data[0] & 2) != 0;
  }
  // A copy of exactly `size` bytes on the heap: a read past it is caught.
  std::string script(reinterpret_cast<const char*>(data), size);
  kivra::SendKeyScript(desktop, script);
  if (!desktop.KeysHeld().empty()) std::abort();
  return 0;
}
