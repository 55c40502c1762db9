// The editors that the sample kivra.sys drives, one row each: how to start
// one on a file, how to tell its window is up, which target block of the
// sample drives it, and how an independent hand (xdotool) types a marker at
// the start of the caret's line and saves, so that where a jump left the
// caret can be read back from the file. The next editor is one more row.
#pragma once

#include <string>
#include <vector>

namespace kivra::e2e {

struct EditorRow {
  std::string name;                  // the ctest name: e2e_editor_<name>
  std::vector<std::string> command;  // "{file}" stands for the document's path
  // ECMAScript pattern of the whole window title (UTF-8) once the file is
  // open; "{path}", "{name}", "{dir}" and "{tildeDir}" (the folder with the
  // home folder as "~") stand for the document's.
  std::string titlePattern;
  std::string target;  // the block of the sample kivra.sys (its 対象: name, UTF-8)
  // xdotool command lines (without "xdotool") that type "{mark}" at the
  // start of the caret's line and save the file.
  std::vector<std::string> markAndSave;
  // Whether the saved file ends with the newline the document had; editors
  // that add or drop one are read without the difference.
  bool keepsFinalNewline = true;
  // A file-output script to try as well ("" for none): it must open the
  // editor's save dialog, and the row then also checks Kivra's reading by file.
  std::string saveAsScript;
  std::vector<std::string> programs;  // what must be installed
  // As a native Wayland client: the title pattern there (the same
  // placeholders, "{tildePath}" for the path with the home folder as "~")
  // and its name on the accessibility bus, where the test reads the caret.
  std::string waylandTitlePattern = "";
  std::string accessibleName = "";
  // Whether the window's title shows the file before its text is in the
  // view: the test then waits until the user's own select-all and copy
  // gives the document, as a user looks before pressing Start.
  bool titleBeforeText = false;
  // The Wayland desktops it has a row on (tests/e2e/e2e_desktop.h).
  std::vector<std::string> waylandDesktops = {};
};

// The marker typed at the start of the caret's line in editors where Home
// goes there and Ctrl+S saves.
inline std::vector<std::string> HomeTypeCtrlS() {
  return {"key --clearmodifiers Home", "type --delay 20 '{mark}'", "key --clearmodifiers ctrl+s"};
}

inline const std::vector<EditorRow>& EditorRows() {
  // Every editor starts on a private display with a fresh HOME (its
  // defaults) and a UTF-8 locale, as a Japanese user's desktop has one.
  static const std::vector<EditorRow> rows = {
      {"mousepad",
       {"env", "LANG=C.UTF-8", "mousepad", "--disable-server", "{file}"},
       "\\*?{path} - Mousepad",
       "- Mousepad",
       HomeTypeCtrlS(),
       true,
       "^+s",
       {"mousepad"},
       // The path with "~" for the home folder, or whole where the
       // program runs as root (KWin's session).
       "\\*?({tildePath}|{path}) - Mousepad",
       "mousepad",
       false,
       {"sway", "gnome", "kwin"}},
      {"gedit",
       {"env", "LANG=C.UTF-8", "gedit", "--standalone", "{file}"},
       "\\*?{name} \\({tildeDir}\\) - gedit",
       "- gedit",
       HomeTypeCtrlS(),
       false,  // it keeps the final newline out of the text
       "",
       {"gedit"},
       "\\*?{name} \\({tildeDir}\\) - gedit",
       "gedit",
       false,
       {"sway", "gnome"}},
      // GNOME's default editor since GNOME 42 (GTK 4); a process of its
      // own keeps it out of any instance already running.
      {"gnome-text-editor",
       {"env", "LANG=C.UTF-8", "gnome-text-editor", "--standalone", "{file}"},
       "\\*?{name} \\({tildeDir}\\) - Text Editor",
       "- Text Editor",
       HomeTypeCtrlS(),
       false,  // it keeps the final newline out of the text
       "",
       {"gnome-text-editor"},
       "\\*?{name} \\({tildeDir}\\) - Text Editor",
       "gnome-text-editor",
       true,
       {"gnome"}},
      {"kwrite",
       {"env", "LANG=C.UTF-8", "kwrite", "{file}"},
       // An em dash, not "-"; read through code page 932 it is U+2015.
       "{name} +\xE2\x80\x95 KWrite",
       "- KWrite",
       HomeTypeCtrlS(),
       true,
       "",
       {"kwrite"},
       "{name} +\xE2\x80\x95 KWrite",
       "kwrite",
       false,
       {"kwin"}},
      {"pluma",
       {"env", "LANG=C.UTF-8", "pluma", "{file}"},
       "\\*?{name} \\({tildeDir}\\) - Pluma",
       "- Pluma",
       HomeTypeCtrlS(),
       false,  // it keeps the final newline out of the text
       "",
       {"pluma"}},
      {"gvim",
       {"env", "LANG=C.UTF-8", "gvim", "-f", "{file}"},
       "{name} (\\+ )?\\({tildeDir}\\) - VIM",
       "- VIM",
       {"key --clearmodifiers Escape", "type --delay 20 '0i{mark}'", "key --clearmodifiers Escape",
        "type --delay 20 ':w'", "key --clearmodifiers Return"},
       true,
       "",
       {"gvim"}},
      {"emacs",
       {"env", "LANG=C.UTF-8", "emacs", "{file}"},
       "{name} - GNU Emacs at .*",
       "- Emacs",
       {"key --clearmodifiers ctrl+g", "key --clearmodifiers Home", "type --delay 20 '{mark}'",
        "key --clearmodifiers ctrl+x ctrl+s"},
       true,
       "",
       {"emacs"}},
      {"featherpad",
       {"env", "LANG=C.UTF-8", "featherpad", "-s", "{file}"},
       "\\*?{path}",
       "- FeatherPad",
       HomeTypeCtrlS(),
       true,
       "",
       {"featherpad"}},
      // Kate: KWrite's editing part in a larger window; a new process
      // (-n) keeps it out of any Kate already running.
      {"kate",
       {"env", "LANG=C.UTF-8", "kate", "-n", "{file}"},
       "{name} +\xE2\x80\x95 Kate",
       "- Kate",
       HomeTypeCtrlS(),
       true,
       "",
       {"kate"},
       "{name} +\xE2\x80\x95 Kate",
       "kate",
       false,
       {"kwin"}},
  };
  return rows;
}

}  // namespace kivra::e2e
