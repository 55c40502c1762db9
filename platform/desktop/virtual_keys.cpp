/*
 * Translates between X keysyms and Win32 virtual-key codes, in both directions. Keys whose code
 * does not depend on the layout come from fixed rules and tables; the layout's other keys get
 * spare codes from VirtualKeyAssigner, which remembers the keycode each one went to.
 * ScanLayoutFreeByte answers the bytes that need no layout lookup and leaves the rest to the
 * caller.
 */
#include "platform/desktop/virtual_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace kivra::keys {
namespace {

// Win32's names for the punctuation keys of a US keyboard, by the keysym on
// the key's unshifted level; other layouts' keys get an unassigned code.
struct OemKey {
  uint32_t keysym;
  uint8_t virtualKey;
};
constexpr OemKey kOemKeys[] = {
    {XKB_KEY_semicolon, 0xBA},    {XKB_KEY_equal, 0xBB},       {XKB_KEY_comma, 0xBC},
    {XKB_KEY_minus, 0xBD},        {XKB_KEY_period, 0xBE},      {XKB_KEY_slash, 0xBF},
    {XKB_KEY_grave, 0xC0},        {XKB_KEY_bracketleft, 0xDB}, {XKB_KEY_backslash, 0xDC},
    {XKB_KEY_bracketright, 0xDD}, {XKB_KEY_apostrophe, 0xDE},  {XKB_KEY_less, 0xE2}};

// Virtual keys Win32 leaves unassigned, handed out to the layout's other keys.
constexpr uint8_t kUnassignedVirtualKeys[] = {0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
                                              0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E,
                                              0x9F, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE};

// The virtual key a key has on every layout (letters, digits, space) or as
// US punctuation; 0 for any other key.
uint8_t OwnVirtualKey(uint32_t base) {
  // Only the lower-case keysyms match, as found on an unshifted level: XKB_KEY_c gives 'A' + 2 =
  // 0x43, while XKB_KEY_C ends as 0.
  if (base >= XKB_KEY_a && base <= XKB_KEY_z) return static_cast<uint8_t>('A' + (base - XKB_KEY_a));
  if (base >= XKB_KEY_0 && base <= XKB_KEY_9) return static_cast<uint8_t>('0' + (base - XKB_KEY_0));
  if (base == XKB_KEY_space) return vk::kSpace;
  for (const OemKey& k : kOemKeys)
    if (k.keysym == base) return k.virtualKey;
  return 0;
}

}  // namespace

uint32_t KeysymForFixedVirtualKey(uint8_t v) {
  if (v >= '0' && v <= '9') return XKB_KEY_0 + (v - '0');
  if (v >= 'A' && v <= 'Z') return XKB_KEY_a + (v - 'A');
  // For example, 0x74 gives XKB_KEY_F1 + 4, which is F5.
  if (v >= 0x70 && v <= 0x7F) return XKB_KEY_F1 + (v - 0x70);  // F1–F16
  switch (v) {
    case 0x03: return XKB_KEY_Break;
    case 0x08: return XKB_KEY_BackSpace;
    case 0x09: return XKB_KEY_Tab;
    case 0x0C: return XKB_KEY_Clear;
    case 0x0D: return XKB_KEY_Return;
    case 0x10: return XKB_KEY_Shift_L;
    case 0x11: return XKB_KEY_Control_L;
    case 0x12: return XKB_KEY_Alt_L;
    case 0x13: return XKB_KEY_Pause;
    case 0x14: return XKB_KEY_Caps_Lock;
    case 0x15: return XKB_KEY_Hiragana_Katakana;
    case 0x19: return XKB_KEY_Kanji;
    case 0x1B: return XKB_KEY_Escape;
    case 0x20: return XKB_KEY_space;
    case 0x21: return XKB_KEY_Prior;
    case 0x22: return XKB_KEY_Next;
    case 0x23: return XKB_KEY_End;
    case 0x24: return XKB_KEY_Home;
    case 0x25: return XKB_KEY_Left;
    case 0x26: return XKB_KEY_Up;
    case 0x27: return XKB_KEY_Right;
    case 0x28: return XKB_KEY_Down;
    case 0x2C: return XKB_KEY_Print;
    case 0x2D: return XKB_KEY_Insert;
    case 0x2E: return XKB_KEY_Delete;
    case 0x2F: return XKB_KEY_Help;
    case 0x90: return XKB_KEY_Num_Lock;
    case 0x91: return XKB_KEY_Scroll_Lock;
    default: return 0;
  }
}

uint32_t KeysymForVirtualKey(uint8_t virtualKey) {
  if (const uint32_t fixed = KeysymForFixedVirtualKey(virtualKey)) return fixed;
  // Codes from kUnassignedVirtualKeys, such as 0x88, end as 0 here: their keysym depends on the
  // layout.
  for (const OemKey& k : kOemKeys)
    if (k.virtualKey == virtualKey) return k.keysym;
  return 0;
}

// nullopt sends the caller to the layout; kNoKey is a final answer, given for the other control
// bytes, 0x7F and everything above.
std::optional<uint16_t> ScanLayoutFreeByte(uint8_t byte) {
  switch (byte) {
    case '\t': return vk::kTab;
    case '\r': return vk::kReturn;
    // A line feed becomes Ctrl+Return: 0x200 | 0x0D = 0x20D.
    case '\n': return kCtrlBit | vk::kReturn;
    case '\b': return vk::kBack;
    case 0x1B: return vk::kEscape;
    default: break;
  }
  if (byte < 0x20 || byte > 0x7E) return kNoKey;
  return std::nullopt;
}

uint8_t VirtualKeyAssigner::Assign(uint32_t keycode, uint32_t baseKeysym) {
  uint8_t v = OwnVirtualKey(baseKeysym);
  for (const uint8_t unassigned : kUnassignedVirtualKeys) {
    if (v != 0) break;
    // A spare code is taken if it is free (0) or already held by this keycode, so repeated calls
    // for one key give the same code. With 0x88 held by keycode 94, keycode 97 gets 0x89 if that
    // is free. When other keys hold all the spares, v stays 0 and nothing is recorded.
    if (keycode_[unassigned] == 0 || keycode_[unassigned] == keycode) v = unassigned;
  }
  // Two keys whose base keysym has the same own code share it, and the later keycode replaces the
  // earlier one in the table.
  if (v != 0) keycode_[v] = keycode;
  return v;
}

}  // namespace kivra::keys
