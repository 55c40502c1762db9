// The table-driven codec against the one-character-at-a-time iconv
// reference, over every code and over random bytes, so that any drift
// between the tables and iconv shows up.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "codec_reference.h"
#include "jString/codec.h"

namespace kivra {
namespace {

std::string Hex(const std::string& bytes) {
  std::ostringstream out;
  for (unsigned char b : bytes) {
    out << std::hex << std::setw(2) << std::setfill('0') << int(b) << ' ';
  }
  return out.str();
}

std::string Utf8Of(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | cp >> 18);
    s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

std::string Join(std::initializer_list<std::string> parts) {
  std::string joined;
  for (const std::string& part : parts) joined += part;
  return joined;
}

// Compares both directions and the document rule on the same bytes.
void ExpectSameAsReference(const std::string& bytes) {
  ASSERT_EQ(Utf8ToCp932(bytes), reference::Utf8ToCp932(bytes)) << Hex(bytes);
  ASSERT_EQ(Cp932ToUtf8(bytes), reference::Cp932ToUtf8(bytes)) << Hex(bytes);
  ASSERT_EQ(IsStrictUtf8Document(bytes), reference::LooksLikeUtf8Document(bytes)) << Hex(bytes);
}

TEST(CodecAgainstIconv, EveryBmpCodePoint) {
  for (char32_t cp = 0; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // no UTF-8 form
    const std::string utf8 = Utf8Of(cp);
    // Alone, and between neighbours, so a wrong length shows in the rest.
    ASSERT_EQ(Utf8ToCp932(utf8), reference::Utf8ToCp932(utf8)) << std::hex << static_cast<uint32_t>(cp);
    ASSERT_EQ(Utf8ToCp932(Join({"a", utf8, "\xE7\xAB\xA0"})),
              Join({"a", reference::Utf8ToCp932(utf8), "\x8F\xCD"}))
        << std::hex << static_cast<uint32_t>(cp);
  }
}

TEST(CodecAgainstIconv, NothingOutsideTheBmpHasACp932Form) {
  // Including the tag characters U+E0000..U+E007F, which iconv would drop
  // without a trace.
  const std::string mark = kNoCp932Mark;
  for (char32_t cp = 0x10000; cp <= 0x10FFFF; ++cp) {
    ASSERT_EQ(Utf8ToCp932(Join({"x", Utf8Of(cp), "y"})), Join({"x", mark, "y"}))
        << std::hex << static_cast<uint32_t>(cp);
  }
}

TEST(CodecAgainstIconv, EverySingleByteAndBytePair) {
  for (int first = 0; first < 0x100; ++first) {
    const std::string one(1, static_cast<char>(first));
    ASSERT_EQ(Cp932ToUtf8(one), reference::Cp932ToUtf8(one)) << std::hex << first;
    ASSERT_EQ(Cp932ToUtf8(one + "A"), reference::Cp932ToUtf8(one + "A")) << std::hex << first;
    for (int second = 0; second < 0x100; ++second) {
      // The trailing "\x81" shows how many bytes each step consumed: it is
      // a lone lead at the end only when it was not swallowed as a trail.
      const std::string two = one + static_cast<char>(second) + "\x81";
      ASSERT_EQ(Cp932ToUtf8(two), reference::Cp932ToUtf8(two)) << Hex(two);
    }
  }
}

// Sequences that straddle the boundaries where the converters hand over
// from one block of output to the next.
TEST(CodecAgainstIconv, CharactersAcrossBlockBoundaries) {
  const std::string tails[] = {
      "\xE7\xAB\xA0",          // 章 in UTF-8
      "\xF0\x9F\x98\x80",      // an astral character
      "\xE7\xAB",              // cut-off UTF-8
      "\x8F\xCD",              // 章 in CP932
      "\x81",                  // a lone lead byte
      "\x85\x40\xFF\xB1",      // unassigned pair, never-used byte, kana
  };
  for (size_t block : {size_t{4096}, size_t{8192}, size_t{16384}}) {
    for (size_t pad = block - 9; pad <= block + 3; ++pad) {
      for (const std::string& tail : tails) {
        ExpectSameAsReference(std::string(pad, 'a') + tail + tail + "z");
      }
    }
  }
}

TEST(CodecAgainstIconv, RandomBytes) {
  std::mt19937 random(932);
  // Pieces that make the random text likely to hit every path: valid and
  // broken UTF-8, CP932 pairs of each kind, and plain noise.
  const std::vector<std::string> pieces = {
      "a", " ", "\n", "\r\n", "\xE7\xAB\xA0", "\xE3\x80\x9C", "\xC2\xA2", "\xEF\xBD\x9E",
      "\xF0\x9F\x98\x80", "\xED\xA0\x80", "\xC0\xAF", "\xE0\x80\x80", "\xF4\x90\x80\x80",
      "\xEF\xBB\xBF", "\x8F\xCD", "\x81\x60", "\x85\x40", "\x81\x0A", "\xB1", "\x80", "\xA0",
      "\xFD", "\x81", "\xEF", "\xBF",
  };
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 24);
    for (int k = 0; k < length; ++k) {
      if (random() % 3 == 0) {
        text += static_cast<char>(random() & 0xFF);
      } else {
        text += pieces[random() % pieces.size()];
      }
    }
    ExpectSameAsReference(text);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace kivra
