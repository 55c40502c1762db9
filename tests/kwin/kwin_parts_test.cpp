// The KWin driver's parts that need no compositor: the script's report read
// from its JSON (anyone could send one; only the script's shape counts), and
// the keys of a layout as KWin would type them (its keymap, not a fixed US
// one: on AZERTY the letter a is the key evdev calls Q).
#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <string>

#include "platform/desktop/desktop.h"
#include "platform/kwin/kwin_keymap.h"
#include "platform/kwin/kwin_window_report.h"

namespace kivra::kwin {
namespace {

TEST(KWinWindowReport, ReadsTheScriptsReport) {
  const auto report = ParseWindowReport(
      R"({"seq":7,"ok":true,"plasma6":false,"active":"{b}","windows":[)"
      R"({"id":"{b}","caption":"b.txt — KWrite","resourceClass":"org.kde.kwrite",)"
      R"("desktopFile":"org.kde.kwrite","pid":4242,"active":true,"minimized":false,"keepAbove":true},)"
      R"({"id":"{a}","caption":"a","resourceClass":"mousepad","desktopFile":"","pid":0,)"
      R"("active":false,"minimized":true,"keepAbove":false}]})");
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->seq, 7);
  EXPECT_TRUE(report->ok);
  EXPECT_EQ(report->active, "{b}");
  ASSERT_EQ(report->windows.size(), 2u);
  EXPECT_EQ(report->windows[0].caption, "b.txt — KWrite");
  EXPECT_EQ(report->windows[0].resourceClass, "org.kde.kwrite");
  EXPECT_EQ(report->windows[0].pid, 4242u);
  EXPECT_TRUE(report->windows[0].keepAbove);
  EXPECT_TRUE(report->windows[1].minimized);
}

TEST(KWinWindowReport, RefusesWhatIsNotTheScriptsShape) {
  for (const char* text : {"", "not json", "[]", R"({"windows":[]})", R"({"seq":"1","windows":[]})",
                           R"({"seq":1})", R"({"seq":1,"windows":[1]})",
                           R"({"seq":1,"windows":[{"caption":"no id"}]})"})
    EXPECT_FALSE(ParseWindowReport(text).has_value()) << text;
  // A process id out of range is no process.
  const auto report = ParseWindowReport(R"({"seq":1,"windows":[{"id":"x","pid":-5}]})");
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->windows[0].pid, 0u);
}

// The keymap text of a layout, as KWin would send it.
std::string LayoutText(const char* layout) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
  const xkb_rule_names names{"evdev", "pc105", layout, "", ""};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  std::string text;
  if (keymap != nullptr) {
    char* s = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    text = s;
    std::free(s);
    xkb_keymap_unref(keymap);
  }
  xkb_context_unref(context);
  return text;
}

constexpr uint32_t kEvdevQ = 16, kEvdevA = 30, kEvdev3 = 4, kEvdevEnter = 28, kEvdevLeftShift = 42,
                   kEvdevSemicolon = 39;

TEST(KWinKeymap, KeysComeFromTheLayoutKWinUses) {
  struct Case {
    const char* layout;
    uint8_t byte;
    bool shifted;
    uint32_t evdev;
  };
  const Case cases[] = {
      {"us", 'a', false, kEvdevA}, {"us", 'A', true, kEvdevA}, {"us", '#', true, kEvdev3},
      {"fr", 'a', false, kEvdevQ},  // AZERTY
      {"fr", '3', true, kEvdev3},   // digits are shifted there
      {"jp", '#', true, kEvdev3},
  };
  for (const Case& c : cases) {
    KWinKeymap keymap;
    ASSERT_TRUE(keymap.Set(LayoutText(c.layout))) << c.layout;
    const uint16_t scan = keymap.ScanByte(c.byte);
    ASSERT_NE(scan, kNoKey) << c.layout << " " << c.byte;
    EXPECT_EQ((scan & kShiftBit) != 0, c.shifted) << c.layout << " " << c.byte;
    EXPECT_EQ(keymap.EvdevForVirtualKey(static_cast<uint8_t>(scan & 0xFF)), c.evdev)
        << c.layout << " " << c.byte;
  }
}

TEST(KWinKeymap, NamedKeysAndWhatTheLayoutLacks) {
  KWinKeymap keymap;
  EXPECT_EQ(keymap.EvdevForVirtualKey(vk::kReturn), 0u) << "no keymap yet";
  ASSERT_TRUE(keymap.Set(LayoutText("us")));
  EXPECT_EQ(keymap.EvdevForVirtualKey(vk::kReturn), kEvdevEnter);
  EXPECT_EQ(keymap.EvdevForVirtualKey(vk::kShift), kEvdevLeftShift);
  EXPECT_EQ(keymap.ScanByte('\r'), vk::kReturn);
  EXPECT_EQ(keymap.ScanByte(0x80), kNoKey);
  // A script may name Win32's code of a US punctuation key before any byte
  // of it has been typed.
  EXPECT_EQ(keymap.EvdevForVirtualKey(0xBA), kEvdevSemicolon);
  EXPECT_FALSE(keymap.Set("not a keymap"));
  EXPECT_EQ(keymap.EvdevForVirtualKey(vk::kReturn), kEvdevEnter) << "the last good one stays";
}

}  // namespace
}  // namespace kivra::kwin
