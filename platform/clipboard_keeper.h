// Keeps the user's clipboard while the program borrows it: every format is
// saved when the keeper is made and put back, byte for byte, when it ends,
// on every path (an error or an exception included), but only when the
// clipboard still holds what the program put or asked for there. If the user
// or another program took the clipboard meanwhile, theirs stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports.h"

namespace kivra {

class ClipboardKeeper {
 public:
  // What is kept in all; larger formats are left out and named by TooLarge.
  static constexpr size_t kLimitBytes = size_t{64} << 20;

  ClipboardKeeper(IClipboard& clipboard, size_t limitBytes = kLimitBytes);
  ~ClipboardKeeper();
  ClipboardKeeper(const ClipboardKeeper&) = delete;
  ClipboardKeeper& operator=(const ClipboardKeeper&) = delete;

  // The content now is the program's doing (it cleared or set it, or an
  // application copied into it at the program's request).
  void MarkOurs();
  // Puts the saved formats back if the content is still the marked one;
  // nothing when nothing was marked. Runs once.
  void Restore();
  // The clipboard is left as it is now (the heading copied on purpose).
  void Release() { pending_ = false; }

  bool HadContent() const { return !saved_.empty() || !tooLarge_.empty(); }
  const std::vector<ClipboardFormat>& Saved() const { return saved_; }
  // Formats too large to keep, by mime type.
  const std::vector<std::string>& TooLarge() const { return tooLarge_; }

 private:
  IClipboard& clipboard_;
  std::vector<ClipboardFormat> saved_;
  std::vector<std::string> tooLarge_;
  std::optional<uint64_t> ours_;
  bool pending_ = true;
};

}  // namespace kivra
