/*
 * Saves a clipboard's formats on construction and writes them back at most once, provided the
 * owner stamp still equals the one recorded by MarkOurs.
 */
#include "platform/clipboard_keeper.h"

namespace kivra {

ClipboardKeeper::ClipboardKeeper(IClipboard& clipboard, size_t limitBytes)
    : clipboard_(clipboard) {
  size_t total = 0;
  for (const std::string& mime : clipboard_.Formats()) {
    std::string bytes = clipboard_.FormatBytes(mime);
    // total never exceeds the limit, so the subtraction cannot wrap; a later, smaller format may
    // still fit.
    if (bytes.size() > limitBytes - total) {
      tooLarge_.push_back(mime);
      continue;
    }
    total += bytes.size();
    saved_.push_back({mime, std::move(bytes)});
  }
}

ClipboardKeeper::~ClipboardKeeper() {
  try {
    Restore();
  } catch (...) {
    // Unwinding already; the clipboard stays as it is.
  }
}

void ClipboardKeeper::MarkOurs() { ours_ = clipboard_.OwnerStamp(); }

void ClipboardKeeper::Restore() {
  if (!pending_) return;
  pending_ = false;
  if (!ours_ || clipboard_.OwnerStamp() != *ours_) return;
  clipboard_.SetFormats(saved_);
}

}  // namespace kivra
