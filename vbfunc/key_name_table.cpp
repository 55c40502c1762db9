/*
 * Turns the braced key names of a script into virtual-key codes by scanning one constant table
 * from its first row.
 */
#include "vbfunc/key_name_table.h"

namespace kivra {

const std::array<KeyName, 44> KeyNameTable = {{
    {"CAPSLOCK", 0x14}, {"NUMLOCK", 0x90},  {"SCROLLOCK", 0x91}, {"ESCAPE", 0x1B},
    {"ESC", 0x1B},      {"ENTER", 0x0D},    {"HELP", 0x2F},      {"PRTSC", 0x2C},
    {"TAB", 0x09},      {"BREAK", 0x03},    {"CLEAR", 0x0C},     {"BACKSPACE", 0x08},
    {"BS", 0x08},       {"BKSP", 0x08},     {"DELETE", 0x2E},    {"DEL", 0x2E},
    {"INSERT", 0x2D},   {"LEFT", 0x25},     {"RIGHT", 0x27},     {"UP", 0x26},
    {"DOWN", 0x28},     {"PGUP", 0x21},     {"PGDN", 0x22},      {"HOME", 0x24},
    {"END", 0x23},      {"F1", 0x70},       {"F2", 0x71},        {"F3", 0x72},
    {"F4", 0x73},       {"F5", 0x74},       {"F6", 0x75},        {"F7", 0x76},
    {"F8", 0x77},       {"F9", 0x78},       {"F10", 0x79},       {"F11", 0x7A},
    {"F12", 0x7B},      {"F13", 0x7C},      {"F14", 0x7D},       {"F15", 0x7E},
    {"F16", 0x7F},      {"IME", 0x19},      {"KANA", 0x15},      {"KANJI", 0x19},
}};

bool LookUpKeyName(std::string_view name, uint8_t& virtualKey) {
  for (const KeyName& row : KeyNameTable) {
    // Skipping names of another length also keeps row.name[i] within bounds in the loop below.
    if (row.name.size() != name.size()) continue;
    bool equal = true;
    for (size_t i = 0; i < name.size() && equal; ++i) {
      char c = name[i];
      // Only the caller's letter is folded, so the rows must stay upper-case to match: "PgUp" is
      // compared as "PGUP" and gives 0x21.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      equal = c == row.name[i];
    }
    if (equal) {
      virtualKey = row.virtualKey;
      return true;
    }
  }
  // virtualKey keeps its old value here; SendBracedKey then tries a one-byte name as a character
  // of the layout.
  return false;
}

}  // namespace kivra
