#include "jump/clipboard_too_large.h"

#include <string>

#include "config/messages.h"

namespace kivra {

void TellClipboardTooLarge(const ClipboardKeeper& keeper, IUserMessages& messages) {
  if (keeper.TooLarge().empty()) return;
  std::string mimes;
  for (const std::string& m : keeper.TooLarge()) mimes += (mimes.empty() ? "" : ", ") + m;
  messages.ShowMessage(MessageWith(Msg::kClipboardTooLarge, {mimes}), Topmost::Suspend);
}

}  // namespace kivra
