// The virtual keyboard's layout lookup over its own US keymap: the bytes of
// a key script become the keys and Shift states VkKeyScanA would give, and
// virtual keys land on the keycodes of a real keyboard.
#include <gtest/gtest.h>

#include "platform/desktop/desktop.h"
#include "platform/wayland/wayland_keymap.h"

namespace kivra::wayland {
namespace {

constexpr uint32_t kEvdevOffset = 8;

TEST(WaylandKeymap, BytesBecomeKeysAndShiftStates) {
  Keymap keymap;
  ASSERT_TRUE(keymap.Valid());
  struct Case {
    uint8_t byte;
    uint16_t expected;
  };
  const Case cases[] = {
      {'a', 'A'},
      {'A', kShiftBit | 'A'},
      {'7', '7'},
      {'!', kShiftBit | '1'},
      {' ', vk::kSpace},
      {';', 0xBA},
      {':', kShiftBit | 0xBA},
      {'~', kShiftBit | 0xC0},
      {'\\', 0xDC},
      {'|', kShiftBit | 0xDC},
      {'\t', vk::kTab},
      {'\r', vk::kReturn},
      {'\n', kCtrlBit | vk::kReturn},
      {0x1B, vk::kEscape},
      {0x01, kNoKey},  // a control character without a key
      {0xB1, kNoKey},  // half-width katakana: no key on the layout
  };
  for (const Case& c : cases) EXPECT_EQ(keymap.ScanByte(c.byte), c.expected) << "byte " << int(c.byte);
}

TEST(WaylandKeymap, VirtualKeysLandOnTheKeyboardsKeycodes) {
  Keymap keymap;
  ASSERT_TRUE(keymap.Valid());
  // evdev codes of a PC keyboard (linux/input-event-codes.h).
  struct Case {
    uint8_t virtualKey;
    uint32_t evdev;
  };
  const Case cases[] = {{'A', 30},           {'1', 2},          {vk::kReturn, 28},
                        {vk::kControl, 29},  {vk::kShift, 42},  {vk::kMenu, 56},
                        {vk::kEscape, 1},    {0x24 /*HOME*/, 102}, {0x70 /*F1*/, 59},
                        {0xBA /*;*/, 39}};
  for (const Case& c : cases)
    EXPECT_EQ(keymap.KeycodeForVirtualKey(c.virtualKey), c.evdev + kEvdevOffset)
        << "virtual key " << int(c.virtualKey);
  EXPECT_EQ(keymap.KeycodeForVirtualKey(0x07), 0u) << "a virtual key Win32 leaves unassigned";
  // The whole keymap is what the compositor is given.
  EXPECT_NE(keymap.Text().find("xkb_keycodes"), std::string::npos);
}

}  // namespace
}  // namespace kivra::wayland
