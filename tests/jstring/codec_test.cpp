/*
 * Checks the codec against expectations written out by hand: whole documents stored in both
 * encodings, tables of single cases for each direction, and a round trip over the double-byte
 * codes. The last two tests cover the rule that decides whether a document is UTF-8, first by its
 * verdict and the converted bytes, then by the counts of good and stray sequences behind such a
 * verdict. The rows are independent and use EXPECT, so one failing row does not hide the others.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "jString/codec.h"
#include "jString/jstring.h"

namespace kivra {
namespace {

// Binary mode keeps the CR LF that the tests compare. A file that cannot be opened fails the
// expectation but still returns an empty string, so the caller has to check for that.
std::string ReadTestData(const std::string& name) {
  std::ifstream in(std::string(KIVRA_TESTDATA_DIR) + "/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string WithoutCr(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

const std::string kMark = kNoCp932Mark;      // 〓 in CP932
const std::string kFffd = "\xEF\xBF\xBD";     // U+FFFD in UTF-8

TEST(Codec, RealDocumentsAgreeInBothEncodings) {
  for (const char* name : {"kenpo-plain", "kenpo-md"}) {
    const std::string sjis = ReadTestData(std::string(name) + ".sjis.txt");
    const std::string utf8 = ReadTestData(std::string(name) + ".utf8.txt");
    ASSERT_FALSE(sjis.empty());
    // The CP932 file has CR LF, the UTF-8 one LF; the text is the same.
    EXPECT_EQ(Utf8ToCp932(utf8), WithoutCr(sjis)) << name;
    // This direction holds only while the UTF-8 files use the forms CP932 decodes to: a U+301C in
    // them would come back as U+FF5E.
    EXPECT_EQ(WithoutCr(Cp932ToUtf8(sjis)), utf8) << name;
    EXPECT_TRUE(LooksLikeUtf8Document(utf8));
    EXPECT_FALSE(LooksLikeUtf8Document(sjis));
    EXPECT_EQ(DocumentToCp932(utf8), WithoutCr(sjis));
    EXPECT_EQ(DocumentToCp932(sjis), sjis) << "CP932 stays as it is";
  }
}

TEST(Codec, Utf8ToCp932Table) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string cp932;
  };
  // A well-formed character without a CP932 form costs one mark whatever its length, so the four
  // bytes of the emoji give one. Broken input costs one mark per byte: ED A0 80 gives three.
  // Literals such as "\xFF" "b" are split because the hex escape would otherwise take the b as
  // another digit.
  const Case cases[] = {
      {"ascii", "abc\r\n", "abc\r\n"},
      {"kanji", "第一章", "\x91\xE6\x88\xEA\x8F\xCD"},
      {"wave dash U+301C", "〜", "\x81\x60"},
      {"fullwidth tilde", "～", "\x81\x60"},
      {"minus sign U+2212", "−", "\x81\x7C"},
      {"fullwidth minus", "－", "\x81\x7C"},
      {"double vertical line", "‖", "\x81\x61"},
      {"em dash", "—", "\x81\x5C"},
      {"cent pound not", "¢£¬", "\x81\x91\x81\x92\x81\xCA"},
      {"half-width katakana", "ｱｲ", "\xB1\xB2"},
      {"no cp932 form", "a😀b", "a" + kMark + "b"},
      {"hangul", "한", kMark},
      {"invalid byte keeps the rest", "a\xFF" "b", "a" + kMark + "b"},
      {"truncated sequence", "a\xE7\xAC", "a" + kMark + kMark},
      {"overlong slash", "\xC0\xAF" "x", kMark + kMark + "x"},
      {"surrogate", "\xED\xA0\x80", kMark + kMark + kMark},
      {"lone continuation", "\x80" "章", kMark + "\x8F\xCD"},
      {"nul kept", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.what;
}

TEST(Codec, Cp932ToUtf8Table) {
  struct Case {
    const char* what;
    std::string cp932;
    std::string utf8;
  };
  // In 83 5C 5C the first 5C is the trail of ソ and only the second is a backslash. An unassigned
  // pair gives one U+FFFD for both bytes, while a lead before a line end is replaced alone.
  const Case cases[] = {
      {"ascii", "abc\r\n", "abc\r\n"},
      {"kanji", "\x91\xE6\x88\xEA\x8F\xCD", "第一章"},
      {"tilde reads as fullwidth", "\x81\x60", "～"},
      {"minus reads as fullwidth", "\x81\x7C", "－"},
      {"so with trail 0x5C", "\x83\x5C\\", "ソ\\"},
      {"half-width katakana", "\xB1", "ｱ"},
      {"unassigned pair", "\x85\x40x", kFffd + "x"},
      {"lone lead at the end", "ab\x81", "ab" + kFffd},
      {"lead before line end", "\x81\n" "z", kFffd + "\nz"},
      {"bytes never used", "\x80\xA0\xFD\xFE\xFF.", kFffd + kFffd + kFffd + kFffd + kFffd + "."},
      {"nul kept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.what;
}

TEST(Codec, RoundTripIsStableOnEveryDoubleByteCode) {
  // Every valid CP932 character converts and comes back to a character that
  // converts to itself (duplicate codes settle on one form).
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      // The braces make a string of these two characters; parentheses would mean a repeat count
      // and a character.
      const std::string c{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string utf8 = Cp932ToUtf8(c);
      if (utf8 == kFffd) continue;  // unassigned
      const std::string once = Utf8ToCp932(utf8);
      ASSERT_EQ(once.size(), 2u) << std::hex << lead << trail;
      // Compared with once and not with c: where two codes decode to the same character, only one
      // of them can come back, and the other would fail.
      EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(once)), once) << std::hex << lead << trail;
    }
  }
}

TEST(DocumentRule, WhichBytesAreConverted) {
  struct Case {
    const char* what;
    std::string bytes;
    bool utf8;
    std::string cp932;
  };
  const std::string sjisKanji = "\x91\xE6\x88\xEA";  // 第一 in CP932
  // Where utf8 is false, the cp932 column repeats the bytes, since such a document passes through
  // unchanged. A BOM is dropped from the result. Strays are tolerated by proportion: six good
  // characters outweigh one FF, but two do not.
  const Case cases[] = {
      {"bom and ascii", "\xEF\xBB\xBF" "abc", true, "abc"},
      {"bom and kanji", "\xEF\xBB\xBF第一", true, sjisKanji},
      {"only bom", "\xEF\xBB\xBF", true, ""},
      {"plain ascii", "# title\n", false, "# title\n"},
      {"utf8 kanji", "第一\n", true, sjisKanji + "\n"},
      {"cp932 kanji", sjisKanji, false, sjisKanji},
      {"utf8 with a bad byte", "第一\xFF", false, "第一\xFF"},
      {"empty", "", false, ""},
      // A few stray bytes in plenty of UTF-8: still UTF-8, each stray
      // byte one 〓 in the CP932 view.
      {"cut last character", "# 見出し〜一\xE3\x81", true,
       "# " + Utf8ToCp932("見出し～一") + kNoCp932Mark + kNoCp932Mark},
      {"a pasted byte", "第一章\xFF第二章", true,
       Utf8ToCp932("第一章") + kNoCp932Mark + Utf8ToCp932("第二章")},
      {"too many strays", "第一\xFF第\xFF", false, "第一\xFF第\xFF"},
      // Half-width katakana in CP932 happens to form a two-byte sequence.
      {"cp932 kana", "\xC3\xBD\xC4", false, "\xC3\xBD\xC4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LooksLikeUtf8Document(c.bytes), c.utf8) << c.what;
    EXPECT_EQ(DocumentToCp932(c.bytes), c.cp932) << c.what;
  }
}

TEST(DocumentRule, TallyCountsGoodAndStraySequences) {
  // ASCII counts as neither good nor stray. A cut-off sequence is one stray however many of its
  // bytes are there, so the CP932 row has four: 91, E6 88, EA 8F and CD. Three good to one stray
  // is neither clearly nor partly UTF-8, four to one is clearly, and four to three is partly.
  struct Case {
    const char* what;
    std::string bytes;
    uint64_t good, stray;
    bool clearly, partly;
  } cases[] = {
      {"ascii", "abc", 0, 0, false, false},
      {"cut at the end", "見出し\xE3\x81", 3, 1, false, false},
      {"lone continuation bytes", "\x81\x82", 0, 2, false, false},
      {"cp932 text", "\x91\xE6\x88\xEA\x8F\xCD", 0, 4, false, false},
      {"four good per stray", "一二三四\xFF", 4, 1, true, false},
      {"half good", "一二三四\xFF\xFF\xFF", 4, 3, false, true},
  };
  for (const Case& c : cases) {
    Utf8Tally t;
    TallyUtf8(c.bytes, t);
    EXPECT_EQ(t.good, c.good) << c.what;
    EXPECT_EQ(t.stray, c.stray) << c.what;
    EXPECT_EQ(ClearlyUtf8(t), c.clearly) << c.what;
    EXPECT_EQ(PartlyUtf8(t), c.partly) << c.what;
  }
}

}  // namespace
}  // namespace kivra
