// The keystroke script language: literal characters, the prefixes + ^ %
// (Shift, Ctrl, Alt around one element), ~ for Enter, braced key names with
// an optional repeat count, and groups in parentheses. A script is turned
// into key events for the focus window, as long as the key gate lets them
// through (key_gate.h: the target keeps the focus, the user presses no key,
// the program is not ending).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/desktop/desktop.h"
#include "vbfunc/key_gate.h"
#include "vbfunc/key_target.h"

namespace kivra {

// A braced count is bounded so that a slip in the system file such as
// "{DOWN 99999999}" cannot hold the program for hours.
inline constexpr int32_t kMaxKeyRepeat = 10000;

// One script being sent: the desktop and the bytes up to the first NUL, and
// the gate when `desktop` is one (the element walk then ends as soon as the
// gate has closed).
struct ScriptCursor {
  IDesktop& desktop;
  std::string_view script;
  const KeyGate* gate = nullptr;
};

// Sends a whole script through the operation's gate: Caps Lock and Kana
// off, the elements, the locks back as they were (on every way out). Before
// every key the gate asks whether the operation may go on; the first "no"
// ends the script at once, with every key it pressed released, and the gate
// stays closed for every later script. Nothing is sent when it cannot start.
ScriptStatus SendKeyScript(KeyGate& gate, const std::string& script);

// The same with a gate of its own, for a single script with `target` as the
// window the keys are for (no window: any foreground will do).
ScriptStatus SendKeyScript(IDesktop& desktop, const std::string& script,
                           const KeyTarget& target = {});

// Sends the element at `pos`; returns the position after it.
size_t SendScriptElement(const ScriptCursor& cursor, size_t pos);

// Sends the braced key whose name starts at `pos` (just after "{"); returns
// the position after its "}", or the end of the script when there is none.
size_t SendBracedKey(const ScriptCursor& cursor, size_t pos);

// The braced count: leading blanks, an optional sign, decimal or "$" hex;
// anything else (and overflow) gives 0.
int32_t ParseRepeatCount(std::string_view text);

// Writes `text` as a script that types every byte literally.
std::string QuoteForScript(std::string_view text);

}  // namespace kivra
