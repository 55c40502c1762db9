// The keystroke script language, event by event against the recording fake
// (US layout). Key log: D/U = key down/up with the virtual key in hex,
// C = a character typed without a key.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_desktop.h"
#include "tests/support/param_names.h"
#include "vbfunc/key_name_table.h"
#include "vbfunc/send_key_script.h"

namespace kivra {
namespace {

struct ScriptCase {
  const char* script;
  const char* sent;
};

void PrintTo(const ScriptCase& c, std::ostream* os) {
  *os << '"' << testing::Escaped(c.script) << "\" -> \"" << c.sent << '"';
}

std::string Send(const std::string& script, FakeDesktop& d) {
  d.ClearKeyLog();
  SendKeyScript(d, script);
  return d.KeyLog();
}

std::string Send(const std::string& script) {
  FakeDesktop d;
  std::string log = Send(script, d);
  EXPECT_TRUE(d.KeysHeld().empty()) << "a key stays down after " << script;
  return log;
}

class ScriptTable : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptTable, SendsTheseEvents) {
  EXPECT_EQ(Send(GetParam().script), GetParam().sent) << "script: " << GetParam().script;
}

// The documented examples of the language, then the quoting forms.
INSTANTIATE_TEST_SUITE_P(
    DocumentedExamples, ScriptTable,
    ::testing::Values(
        ScriptCase{"{LEFT}{RIGHT}", "D25 U25 D27 U27"},
        ScriptCase{"{ENTER}", "D0d U0d"},
        ScriptCase{"~", "D0d U0d"},
        ScriptCase{"^{HOME}", "D11 D24 U24 U11"},
        ScriptCase{"{DOWN 3}", "D28 U28 D28 U28 D28 U28"},
        ScriptCase{"+{END}", "D10 D23 U23 U10"},
        ScriptCase{"%f", "D12 D46 U46 U12"},
        ScriptCase{"^a", "D11 D41 U41 U11"},
        ScriptCase{"^A", "D11 D10 D41 U41 U10 U11"},
        ScriptCase{"{a 3}", "D41 U41 D41 U41 D41 U41"},
        ScriptCase{"{A 3}", "D10 D41 U41 D41 U41 D41 U41 U10"},
        ScriptCase{"{left}", "D25 U25"},
        ScriptCase{"{NOSUCHKEY}x", "D58 U58"},
        ScriptCase{"{LEFT", ""},
        ScriptCase{"{} 3}", "D10 Ddd Udd Ddd Udd Ddd Udd U10"},
        ScriptCase{"{LEFT x}", ""},
        ScriptCase{"{LEFT 0}", ""},
        ScriptCase{"{LEFT  3}", "D25 U25 D25 U25 D25 U25"},
        ScriptCase{"{+}", "D10 Dbb Ubb U10"},
        ScriptCase{"{^}", "D10 D36 U36 U10"},
        ScriptCase{"{%}", "D10 D35 U35 U10"},
        ScriptCase{"{~}", "D10 Dc0 Uc0 U10"},
        ScriptCase{"{{}", "D10 Ddb Udb U10"},
        ScriptCase{"{(}", "D10 D39 U39 U10"},
        ScriptCase{"{)}", "D10 D30 U30 U10"},
        ScriptCase{"{}}", "D10 Ddd Udd U10"}),
    testing::NameByField<&ScriptCase::script>());

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ScriptTable,
    ::testing::Values(
        ScriptCase{"", ""},
        // Prefixes nest: Shift pressed first, released last.
        ScriptCase{"+^x", "D10 D11 D58 U58 U11 U10"},
        // A group keeps the prefix held over all its elements; its ")" is
        // part of the group and not typed.
        ScriptCase{"^(ac)x", "D11 D41 U41 D43 U43 U11 D58 U58"},
        ScriptCase{"(ab", "D41 U41 D42 U42"},
        ScriptCase{"((a)b)c", "D41 U41 D42 U42 D43 U43"},
        // A prefix in front of the group's ")" acts on that ")", which is
        // typed, and the group goes on.
        ScriptCase{"(+)a)", "D10 D10 D30 U30 U10 U10 D41 U41"},
        ScriptCase{"a)", "D41 U41 D10 D30 U30 U10"},
        // A prefix at the end has nothing to act on and sends nothing.
        ScriptCase{"a^", "D41 U41"},
        ScriptCase{"+", ""},
        ScriptCase{"^(", "D11 U11"},
        // After "{}" the key is "}", whatever follows up to the closer.
        ScriptCase{"{}abc}x", "D10 Ddd Udd U10 D58 U58"},
        ScriptCase{"{LEFT -2}", ""},
        ScriptCase{"{LEFT $A}", "D25 U25 D25 U25 D25 U25 D25 U25 D25 U25 D25 U25 D25 U25 D25 U25 D25 U25 D25 U25"},
        ScriptCase{"{LEFT +2}", "D25 U25 D25 U25"},
        ScriptCase{"{LEFT 2 }", ""},
        ScriptCase{"{LEFT }", ""},
        ScriptCase{"{LEFT 99999999999}", ""},
        ScriptCase{"{LEFT 3", ""},
        ScriptCase{"{LE FT}", ""},
        ScriptCase{"{F16}{f1}{SCROLLOCK}{scrolllock}", "D7f U7f D70 U70 D91 U91"},
        ScriptCase{"{BS}{BKSP}{BACKSPACE}", "D08 U08 D08 U08 D08 U08"},
        ScriptCase{"{IME}{KANJI}{KANA}", "D19 U19 D19 U19 D15 U15"},
        // Double-byte characters are typed as characters; their trail byte
        // is never a special character (0x7B "{" here).
        ScriptCase{"\x8C\xA9", "C8ca9"},
        ScriptCase{"\x83{a", "C837b D41 U41"},
        ScriptCase{"a\x8C", "D41 U41"},
        // A double-byte character whose trail byte is "}" ends a braced name.
        ScriptCase{"{\x81}}", "D10 Ddd Udd U10"}),
    testing::NameByField<&ScriptCase::script>());

TEST(SendKeyScript, ScriptEndsAtItsFirstNulByte) {
  EXPECT_EQ(Send(std::string("a\0b", 3)), "D41 U41");
}

TEST(SendKeyScript, LocksAreSwitchedOffAroundTheScriptAndBackOn) {
  FakeDesktop d;
  d.capsLock = true;
  EXPECT_EQ(Send("a", d), "D14 U14 D41 U41 D14 U14");
  EXPECT_TRUE(d.capsLock);

  d.kanaLock = true;
  EXPECT_EQ(Send("", d), "D15 U15 D14 U14 D14 U14 D15 U15");
  EXPECT_TRUE(d.capsLock);
  EXPECT_TRUE(d.kanaLock);
}

TEST(SendKeyScript, LockHeldDownCountsAsOn) {
  FakeDesktop d;
  d.KeyDown(vk::kCapital);
  d.ClearKeyLog();
  SendKeyScript(d, "a");
  EXPECT_EQ(d.KeyLog(), "D14 U14 D41 U41 D14 U14");
}

TEST(SendKeyScript, HalfWidthKatakanaOfTheKanaStateIsWrappedInKanaTaps) {
  FakeDesktop d;
  d.SetKeyScan(0xB1, kKanaBit | 0x33);               // ｱ on the 3 key
  d.SetKeyScan(0xB2, kKanaBit | kShiftBit | 0x45);   // a shifted one
  EXPECT_EQ(Send("\xB1\xB2", d), "D15 U15 D33 U33 D15 U15 D15 U15 D10 D45 U45 U10 D15 U15");
}

TEST(SendKeyScript, ByteWithoutAKeyIsTypedAsACharacterOrSkipped) {
  FakeDesktop d;
  // Half-width katakana is not on the US layout.
  EXPECT_EQ(Send("a\xB1" "b", d), "D41 U41 Cb1 D42 U42");
  EXPECT_EQ(Send("{\xB1 2}", d), "Cb1 Cb1");
  d.typingFails = true;
  EXPECT_EQ(Send("a\xB1" "b", d), "D41 U41 D42 U42");
  // A control byte without a key is skipped as well.
  d.typingFails = false;
  EXPECT_EQ(Send(std::string("a\x01"), d), "D41 U41 C01");
}

TEST(SendKeyScript, HugeCountIsBounded) {
  FakeDesktop d;
  SendKeyScript(d, "{a 2000000000}");
  const std::string log = d.KeyLog();
  EXPECT_EQ(static_cast<size_t>(kMaxKeyRepeat) * 8, log.size() + 1);
}

TEST(SendKeyScript, DeepNestingNeitherOverflowsNorLeavesKeysDown) {
  FakeDesktop d;
  std::string script(200000, '(');
  script += std::string(100000, '+') + "a";
  SendKeyScript(d, script);
  EXPECT_TRUE(d.KeysHeld().empty());
  // 100000 Shift downs, the tap, 100000 Shift ups: nothing lost.
  const std::string log = d.KeyLog();
  EXPECT_EQ(log.size(), 200002u * 4 - 1);
  EXPECT_NE(log.find("D10 D41 U41 U10"), std::string::npos);
}

TEST(SendScriptElement, ReturnsThePositionAfterTheElement) {
  FakeDesktop d;
  const std::string script = "(ab)c{LEFT 2}+x\x8C\xA9{LEFT";
  const ScriptCursor cur{d, script};
  EXPECT_EQ(SendScriptElement(cur, 0), 4u);
  EXPECT_EQ(SendScriptElement(cur, 4), 5u);
  EXPECT_EQ(SendScriptElement(cur, 5), 13u);
  EXPECT_EQ(SendBracedKey(cur, 6), 13u);
  EXPECT_EQ(SendScriptElement(cur, 13), 15u);
  EXPECT_EQ(SendScriptElement(cur, 15), 17u);
  EXPECT_EQ(SendScriptElement(cur, 17), script.size());
}

TEST(KeyNameTable, HasTheFortyFourNamesInOrder) {
  ASSERT_EQ(KeyNameTable.size(), 44u);
  EXPECT_EQ(KeyNameTable.front().name, "CAPSLOCK");
  EXPECT_EQ(KeyNameTable[2].name, "SCROLLOCK");
  EXPECT_EQ(KeyNameTable.back().name, "KANJI");
  uint8_t key = 0;
  EXPECT_TRUE(LookUpKeyName("pgdn", key));
  EXPECT_EQ(key, 0x22);
  EXPECT_FALSE(LookUpKeyName("SCROLLLOCK", key));
  EXPECT_FALSE(LookUpKeyName("", key));
}

TEST(ParseRepeatCount, ReadsSignedDecimalAndDollarHex) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {{"3", 3},       {"  12", 12},  {"-4", -4},          {"+5", 5},
               {"$1F", 31},     {"$ff", 255},  {"", 0},            {" ", 0},
               {"3x", 0},       {"3 ", 0},     {"2147483647", 2147483647},
               {"2147483648", 0}, {"-2147483648", INT32_MIN}, {"$FFFFFFFF", -1},
               {"$100000000", 0}, {"-", 0},    {"$", 0}};
  for (const auto& c : cases) EXPECT_EQ(ParseRepeatCount(c.text), c.value) << c.text;
}

TEST(QuoteForScript, EveryByteIsTypedAsItIs) {
  const std::string path = "/tmp/a+b^c%d~e{f}g(h)i \x8C\xA9\x83{.tmp";
  const std::string quoted = QuoteForScript(path);
  EXPECT_EQ(quoted, "/tmp/a{+}b{^}c{%}d{~}e{{}f{}}g{(}h{)}i \x8C\xA9\x83{.tmp");
  // Typed, the quoted path gives the same keys as typing each byte alone.
  FakeDesktop plain;
  std::string expected;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(path[i]);
    if (b >= 0x81 && b <= 0x9F) {
      plain.TypeCharacter(std::string_view(path).substr(i, 2));
      ++i;
      continue;
    }
    const uint16_t scan = plain.KeyScan(b);
    if (scan & kShiftBit) plain.KeyDown(vk::kShift);
    plain.KeyDown(static_cast<uint8_t>(scan));
    plain.KeyUp(static_cast<uint8_t>(scan));
    if (scan & kShiftBit) plain.KeyUp(vk::kShift);
  }
  FakeDesktop sent;
  SendKeyScript(sent, quoted);
  EXPECT_EQ(sent.KeyLog(), plain.KeyLog());
}

}  // namespace
}  // namespace kivra
