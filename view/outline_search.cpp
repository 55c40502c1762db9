#include "view/outline_search.h"

#include <string>
#include <vector>

#include "config/messages.h"
#include "jString/codec.h"
#include "jString/jstring.h"
#include "jString/sjis_case.h"

namespace kivra {

namespace {

bool RowMatches(const IListBox& list, int row, const std::string& foldedText) {
  return CharPos(foldedText, SearchFoldCp932(list.Row(row))) > 0;
}

// First pass from the row after the start towards the end in the direction
// of the search; second pass (after the question beep) from the other end
// back to the start row inclusive.
int FindRow(const IListBox& list, int start, SearchDirection direction,
            const std::string& foldedText, IUserMessages& messages) {
  const int count = list.Count();
  if (direction == SearchDirection::Down) {
    for (int r = start + 1; r < count; ++r)
      if (RowMatches(list, r, foldedText)) return r;
    messages.SoundBeep(Beep::Question);
    for (int r = 0; r <= start; ++r)
      if (RowMatches(list, r, foldedText)) return r;
  } else {
    for (int r = start - 1; r >= 0; --r)
      if (RowMatches(list, r, foldedText)) return r;
    messages.SoundBeep(Beep::Question);
    for (int r = count - 1; r >= start && r >= 0; --r)
      if (RowMatches(list, r, foldedText)) return r;
  }
  return -1;
}

}  // namespace

void SearchOutlineList(IListBox& list, SearchBoxState& box,
                       SearchDirection direction, IUserMessages& messages,
                       const std::function<void()>& redisplay) {
  const std::string text = box.text;
  if (text.empty()) return;
  AddToSearchHistory(box, text);

  const int count = list.Count();
  if (count < 2) return;

  int start = list.ItemIndex();
  if (direction == SearchDirection::Down) {
    if (start < 0 || start >= count - 1) start = -1;
  } else {
    if (start <= 0 || start >= count) start = count;
  }

  const int found = FindRow(list, start, direction, SearchFoldCp932(text), messages);
  if (found >= 0) {
    list.SetItemIndex(found);
    if (redisplay) redisplay();
    return;
  }
  messages.ShowMessage(MessageWith(Msg::kNotFound, {text}), Topmost::Keep);
}

void CopyOutlineList(const IListBox& list, IClipboard& clipboard,
                     IUserMessages& messages) {
  // The rows as they are shown: a UTF-8 document's headings as written.
  std::string joined;
  for (int r = 0; r < list.Count(); ++r) {
    joined += list.RowUtf8(r);
    joined += "\r\n";
  }
  clipboard.SetTextUtf8(joined);
  messages.ShowMessage(Message(Msg::kListCopied), Topmost::Suspend);
}

}  // namespace kivra
