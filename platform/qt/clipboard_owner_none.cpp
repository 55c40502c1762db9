/*
 * Reports no clipboard owner, so QtClipboard::OwnerStamp falls back on counting change notices.
 */
#include "platform/qt/clipboard_owner.h"

namespace kivra {

std::optional<uint64_t> ClipboardSelectionOwner() { return std::nullopt; }

void WatchClipboardRequests() {}

}  // namespace kivra
