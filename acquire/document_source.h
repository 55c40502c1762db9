// Where the document of a Start comes from, as the user chose it.
#pragma once

namespace kivra {

enum class DocumentSource {
  Application,  // the jump target's own text, read by its scripts
  Clipboard,    // the clipboard's text
  File,         // a file the user picks
};

}  // namespace kivra
