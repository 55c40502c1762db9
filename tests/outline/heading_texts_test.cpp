#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outline/extraction.h"

namespace kivra {
namespace {

OutlineModel ModelWithItems(const std::vector<int32_t>& codes) {
  OutlineModel m;
  m.OutlineItemCount = static_cast<int32_t>(codes.size());
  for (size_t k = 0; k < codes.size(); ++k) m.OutlineCodes[k + 1] = codes[k];
  m.OutlineCodes[codes.size() + 1] = -1;
  return m;
}

std::vector<std::string> Texts(const OutlineModel& m) {
  return {m.ItemTexts().begin() + 1, m.ItemTexts().begin() + 1 + m.OutlineItemCount};
}

TEST(ReadHeadingTexts, EveryLineEndCountsTheSame) {
  struct Case { const char* what; std::string doc; };
  const Case cases[] = {
      {"CR LF", "title\r\nbody\r\n#one\r\nbody\r\n#two"},
      {"LF only", "title\nbody\n#one\nbody\n#two\n"},
      {"CR only", "title\rbody\r#one\rbody\r#two\r"},
      {"mixed", "title\r\nbody\n#one\rbody\r\n#two"},
  };
  for (const auto& c : cases) {
    OutlineModel m = ModelWithItems({11, 32, 52});
    const int32_t last = ReadHeadingTexts(m, c.doc);
    EXPECT_EQ(Texts(m), (std::vector<std::string>{"title", "#one", "#two"})) << c.what;
    EXPECT_EQ(last, 5) << c.what;
  }
}

TEST(ReadHeadingTexts, KeepsTheLineBytesAsStored) {
  // Blanks, a tab, a NUL and a double-byte character whose trail byte is a
  // backslash (ソ) all stay; nothing is trimmed.
  const std::string line2 = std::string("  \x83\x5C\t x ", 7) + std::string(1, '\0') + "end  ";
  OutlineModel m = ModelWithItems({11, 21});
  ReadHeadingTexts(m, "t\r\n" + line2 + "\r\nrest");
  EXPECT_EQ(m.ItemTexts()[2], line2);
}

TEST(ReadHeadingTexts, StopsAtTheLastHeadingAndAtCtrlZ) {
  OutlineModel m = ModelWithItems({11, 31});
  EXPECT_EQ(ReadHeadingTexts(m, "a\nb\nc\nd\ne\nf\n"), 3);

  // A FixedEntry beyond the end: the whole document is read, and the item that
  // was not found gets no text of an earlier outline.
  OutlineModel beyond = ModelWithItems({21, 42, 1001});
  beyond.SizeTextTables(3);
  beyond.ItemTexts()[3] = "stale";
  EXPECT_EQ(ReadHeadingTexts(beyond, "a\nb\nc\nd\x1A" "e\nf\ng\nh\ni\nj\n"), 4);
  EXPECT_EQ(Texts(beyond), (std::vector<std::string>{"b", "d", ""}));
}

}  // namespace
}  // namespace kivra
