// Moving the target application's caret to a heading: the heading goes on
// the clipboard, the target comes to the front, and the target's jump
// scripts are typed into it (to the top, search, search again once for every
// earlier list row with the same text, finish); the user's clipboard text is
// put back afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "common/user_messages.h"
#include "jump/jump_target.h"
#include "outline/outline_model.h"
#include "outline/shown_rows.h"
#include "platform/desktop/desktop.h"
#include "platform/ports.h"

namespace kivra {

struct JumpContext {
  IDesktop& desktop;
  IClipboard& clipboard;
  IWaiter& waiter;
  IUserMessages& messages;
  std::string systemFilePath;
  int32_t WaitTime;  // from the last ReadFromApplication; negative → 0
  // Where the target's caret is, for a target whose find must be waited
  // for; null: not seen.
  ICaretReader* carets = nullptr;
};

// Pauses after the to-the-top and the search scripts: one run of the
// program's events each (the target's paste of the heading is answered, and
// the keyboard and the foreground are watched as the keys do), no more. The
// wait a paste needs is the desktop's, after the chord that pastes (on X11:
// until the target has fetched the heading); with these at 1 ms every jump
// of the latency benchmark (bench/latency) and of the end-to-end suites
// landed in all seven editors of the sample.
inline constexpr int kAfterHeadScriptMs = 1;
inline constexpr int kAfterSearchScriptMs = 1;

// rows: the list as shown, with the item of every row; row: the selected
// row. Throws FileError when the system file cannot be read.
void JumpToHeading(JumpContext& ctx, const ShownRows& rows, int row, const JumpTarget& target,
                   const std::string& TargetWindowTitle);

// How many rows from 0 up to and including `row` contain `text` in their
// text as shown, byte-wise; an empty text is in no row.
int CountRowsContaining(const ShownRows& rows, int row, const std::string& text);

// The UTF-8 text for the clipboard of `cp932` (a row, a heading or a cut of
// one). When the document was UTF-8, `asWritten` is the heading as it wrote
// it: a text that is that heading (after a tree prefix) or its cut gets the
// document's own characters, which the editor's literal search finds where
// the CP932 round trip would give 〜 back as ～. Otherwise, or null, the
// conversion.
std::string ClipboardTextFor(const std::string& cp932, const std::string* asWritten);

// The cut for a search box of `bytes` bytes: the first `bytes` bytes, or one
// fewer when the last of them begins a double-byte character.
std::string CutForSearchBox(const std::string& text, size_t bytes);

}  // namespace kivra
