// Where the document of the last Start came from and where a jump goes: the
// state of one run, kept apart from the outline it produced.
#pragma once

#include <string>

namespace kivra {

struct RunState {
  // The document file: the chosen file, or the temporary file the clipboard
  // or the application's text was written to (file-system encoding, UTF-8).
  std::string TempFilePath;
  std::string JumpTargetName;     // CP932, the chosen jump target
  std::string TargetWindowTitle;  // CP932, the title the target is found by
};

}  // namespace kivra
