// Search in the outline list (both directions, wrapping around, ignoring
// letter case) and copy of the whole list to the clipboard.
#pragma once

#include <functional>

#include "common/user_messages.h"
#include "view/search_box_state.h"
#include "platform/ports.h"
#include "view/list_box.h"

namespace kivra {

enum class SearchDirection { Down, Up };

// Searches the rows for box.text from the selected row on; the text joins
// the history first. A found row becomes the selected row and `redisplay`
// runs (the list keeps its rows, view and the new selection).
void SearchOutlineList(IListBox& list, SearchBoxState& box,
                       SearchDirection direction, IUserMessages& messages,
                       const std::function<void()>& redisplay);

// Every row followed by CR LF, on the clipboard as text; then the message.
void CopyOutlineList(const IListBox& list, IClipboard& clipboard,
                     IUserMessages& messages);

}  // namespace kivra
