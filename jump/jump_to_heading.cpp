#include "jump/jump_to_heading.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "config/messages.h"
#include "platform/clipboard_keeper.h"
#include "config/target_keys.h"
#include "jump/clipboard_too_large.h"
#include "jump/find_watch.h"
#include "vbfunc/key_gate.h"
#include "jString/codec.h"
#include "jString/jstring.h"
#include "vbfunc/activate_app_window.h"
#include "vbfunc/send_key_script.h"

namespace kivra {
namespace {

std::string Cp932(const char* utf8) { return Utf8ToCp932(utf8); }

// Whether byte i of s begins a double-byte character.
bool BeginsDoubleByteAt(const std::string& s, size_t i) {
  return i < s.size() && CharBoundaryAtOrBefore(s, i) == i && Cp932CharWidth(s, i) == 2;
}

// Whether a character of s begins at byte i.
bool IsCharBoundary(const std::string& s, size_t i) { return CharBoundaryAtOrBefore(s, i) == i; }

size_t CountCp932Chars(const std::string& s) {
  size_t chars = 0;
  for (size_t p = 0; p < s.size(); ++chars) p += Cp932CharWidth(s, p);
  return chars;
}

// The first `chars` characters of valid UTF-8.
std::string FirstUtf8Chars(const std::string& utf8, size_t chars) {
  size_t p = 0;
  for (; p < utf8.size() && chars > 0; --chars)
    do ++p;
    while (p < utf8.size() && (static_cast<unsigned char>(utf8[p]) & 0xC0) == 0x80);
  return utf8.substr(0, p);
}

// The heading a UTF-8 document wrote for `item`, or null for a CP932
// document (or an item the extraction did not reach).
const std::string* HeadingAsWritten(const OutlineModel& model, int item) {
  const auto& originals = model.Utf8ItemTexts;
  if (item < 0 || static_cast<size_t>(item) >= originals.size()) return nullptr;
  return &originals[static_cast<size_t>(item)];
}

}  // namespace

std::string ClipboardTextFor(const std::string& cp932, const std::string* asWritten) {
  if (asWritten == nullptr) return Cp932ToUtf8(cp932);
  const std::string heading = Utf8ToCp932(*asWritten);
  // The whole heading, perhaps behind the tree's prefix.
  if (cp932.ends_with(heading)) {
    const size_t prefix = cp932.size() - heading.size();
    if (IsCharBoundary(cp932, prefix)) return Cp932ToUtf8(cp932.substr(0, prefix)) + *asWritten;
  }
  // A cut of it: every character has one CP932 form, so the same number of
  // characters, provided they convert to the same bytes.
  if (heading.starts_with(cp932)) {
    std::string cut = FirstUtf8Chars(*asWritten, CountCp932Chars(cp932));
    if (Utf8ToCp932(cut) == cp932) return cut;
  }
  return Cp932ToUtf8(cp932);
}

int CountRowsContaining(const ShownRows& rows, int row, const std::string& text) {
  if (text.empty()) return 0;
  int count = 0;
  const int last = std::min(row, rows.Count() - 1);
  for (int r = 0; r <= last; ++r)
    if (rows.Text(r).find(text) != std::string::npos) ++count;
  return count;
}

std::string CutForSearchBox(const std::string& text, size_t bytes) {
  if (bytes == 0 || text.size() <= bytes) return text;
  std::string cut = text.substr(0, bytes);
  if (BeginsDoubleByteAt(text, bytes - 1)) cut.pop_back();
  return cut;
}

void JumpToHeading(JumpContext& ctx, const ShownRows& rows, int row, const JumpTarget& target,
                   const std::string& TargetWindowTitle) {
  const std::string& JumpTargetName = target.Name();
  if (row < 0 || row >= rows.Count()) return;
  const OutlineModel& model = rows.Outline();
  const int item = rows.Item(row);
  const std::string& rowText = rows.Text(row);
  const std::string* asWritten = HeadingAsWritten(model, item);

  if (target.IsClipboard()) {
    // The heading goes on the clipboard on purpose and stays there.
    ctx.clipboard.Clear();
    ctx.clipboard.SetTextUtf8(ClipboardTextFor(rowText, asWritten));
    ctx.messages.SoundBeep(Beep::Default);
    return;
  }

  // Every format of the user's clipboard; put back on every way out. One
  // that could not be kept stops the jump before anything is touched.
  ClipboardKeeper keeper(ctx.clipboard);
  if (TellClipboardTooLarge(keeper, ctx.messages, Borrower::kJump)) return;
  ctx.clipboard.Clear();
  keeper.MarkOurs();
  // The clipboard is back before a message is shown: the box lets the user
  // copy something meanwhile, which then stays.
  const auto fail = [&](const std::string& message) {
    keeper.Restore();
    ctx.messages.ShowMessage(message, Topmost::Suspend);
  };

  const std::vector<std::string> keys = ReadTargetKeys(
      ctx.systemFilePath, JumpTargetName,
      {Cp932("行頭:"), Cp932("検索:"), Cp932("繰返:"), Cp932("後処:")});
  const std::string& headScript = keys[0];
  const std::string& searchScript = keys[1];
  const std::string& repeatScript = keys[2];
  const std::string& afterScript = keys[3];
  if (headScript.empty() || searchScript.empty())
    return fail(MessageWith(Msg::kNoJumpScripts, {JumpTargetName}));
  std::string searchText = rowText;
  if (rows.Tree()) {
    const auto& items = model.ItemTexts();
    if (item >= 0 && static_cast<size_t>(item) < items.size()) searchText = items[static_cast<size_t>(item)];
  }
  searchText = CutForSearchBox(searchText, target.Quirks().searchBytes);
  const int n = CountRowsContaining(rows, row, searchText);

  // The heading goes on the clipboard while Kivra is still in front with the
  // user's click: a Wayland client may set the clipboard only then.
  ctx.clipboard.SetTextUtf8(ClipboardTextFor(searchText, asWritten));
  keeper.MarkOurs();
  const ActivatedWindow activated = ActivateAppWindow(ctx.desktop, TargetWindowTitle, "", 0);
  if (!activated) return fail(MessageWith(Msg::kWindowNotFound, {TargetWindowTitle}));

  // Every key of every script goes only to the window brought forward or to
  // another window of its process (a find dialog may be a top-level window
  // of its own); the first stop ends the whole jump.
  KeyGate gate(ctx.desktop, activated.target);
  FindWatch watch(ctx.carets, target.Quirks(), activated.target.processId);
  if (watch.Watching())
    watch.SendAndAwaitTop(gate, ctx.waiter, headScript);
  else
    SendKeyScript(gate, headScript);
  gate.Pause(ctx.waiter, kAfterHeadScriptMs);
  if (!watch.Watching()) {
    SendKeyScript(gate, searchScript);
  } else if (!watch.SendAndAwaitFound(gate, ctx.waiter, searchScript) && !gate.Stopped()) {
    // Nothing found: the keys went to a find bar still being built. Once
    // more from the top, so that a find that was only slow, and lands now,
    // does not move the new one on by a match.
    watch.SendAndAwaitTop(gate, ctx.waiter, headScript);
    watch.SendAndAwaitFound(gate, ctx.waiter, searchScript);
  }
  gate.Pause(ctx.waiter, kAfterSearchScriptMs);
  for (int i = 1; i < n && !gate.Stopped(); ++i) {
    if (watch.Watching()) {
      watch.SendAndAwaitFound(gate, ctx.waiter, repeatScript);
      continue;
    }
    if (target.Quirks().repeatPauseMs > 0) gate.Pause(ctx.waiter, target.Quirks().repeatPauseMs);
    SendKeyScript(gate, repeatScript);
  }
  SendKeyScript(gate, afterScript);
  if (gate.Stopped()) {
    const std::optional<std::string> why = StopMessage(gate.Reason(), Borrower::kJump, TargetWindowTitle);
    keeper.Restore();
    if (why) ctx.messages.ShowMessage(*why, Topmost::Suspend);
    return;
  }

  if (keeper.HadContent()) {
    // The target may still be pasting the heading: keep serving it.
    ctx.waiter.Wait(std::max(ctx.WaitTime, 0));
    keeper.Restore();
  } else {
    keeper.Release();  // nothing to put back: the heading stays, as before
  }
}

}  // namespace kivra
