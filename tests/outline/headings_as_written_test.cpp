// A UTF-8 document keeps each heading as it wrote it beside its CP932 text:
// characters that share one CP932 code (〜/～, −/－, ‖/∥, ¢/￠, £/￡, ¬/￢,
// —/―) cannot be told apart after the conversion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jString/codec.h"
#include "outline/document.h"
#include "outline/extraction.h"
#include "tests/support/recording_messages.h"

namespace kivra {
namespace {

const std::vector<std::string> kCommands = {"header", Utf8ToCp932("^●"), Utf8ToCp932("^○")};

// Line 1 (the fixed line) matches no level; the text is read for it alone.
const std::string kDoc =
    "題名〜副題\r\n"
    "●第1章〜序\r\n"
    "本文 〜 も ～ も\r\n"
    "○A−B\r\n"
    "●C～D\r\n"
    "○E－F‖∥¢￠£￡¬￢—―\r\n";
const std::vector<std::string> kHeadings = {"題名〜副題", "●第1章〜序", "○A−B", "●C～D",
                                            "○E－F‖∥¢￠£￡¬￢—―"};

struct Outline {
  std::vector<int32_t> codes;
  std::vector<std::string> texts, tree, asWritten;
};

Outline Extract(OutlineModel& m, const Document& doc) {
  m.FixedLineNumber = 1;
  testing::RecordingMessages msgs;
  EXPECT_EQ(RunExtraction(m, kCommands, doc, msgs), ExtractionResult::Completed);
  EXPECT_TRUE(msgs.shown.empty());
  Outline o;
  for (int32_t k = 1; k <= m.OutlineItemCount; ++k) {
    o.codes.push_back(m.OutlineCodes[k]);
    o.texts.push_back(m.ItemTexts()[k]);
    o.tree.push_back(m.TreeTexts()[k]);
    if (static_cast<size_t>(k) < m.Utf8ItemTexts.size()) o.asWritten.push_back(m.Utf8ItemTexts[k]);
  }
  return o;
}

TEST(HeadingsAsWritten, Utf8DocumentKeepsItsOwnCharactersAndTheSameOutline) {
  OutlineModel m;
  const Document utf8 = Document::FromBytes(kDoc);
  ASSERT_EQ(utf8.encoding(), Document::Encoding::kUtf8);
  const Outline fromUtf8 = Extract(m, utf8);
  EXPECT_EQ(fromUtf8.asWritten, kHeadings);

  // The outline itself is that of the converted document, which has none.
  OutlineModel other;
  const std::string cp932 = DocumentToCp932(kDoc);
  const Outline fromCp932 = Extract(other, Document::ViewCp932(cp932));
  EXPECT_EQ(fromUtf8.codes, fromCp932.codes);
  EXPECT_EQ(fromUtf8.texts, fromCp932.texts);
  EXPECT_EQ(fromUtf8.tree, fromCp932.tree);
  EXPECT_TRUE(fromCp932.asWritten.empty());
  ASSERT_EQ(fromUtf8.texts.size(), kHeadings.size());
  for (size_t i = 0; i < kHeadings.size(); ++i) EXPECT_EQ(fromUtf8.texts[i], Utf8ToCp932(kHeadings[i]));
  // The conversion is what loses them: 〜 comes back as ～.
  EXPECT_EQ(Cp932ToUtf8(fromUtf8.texts[1]), "●第1章～序");
}

TEST(HeadingsAsWritten, ACp932DocumentAfterAUtf8OneLeavesNoneBehind) {
  OutlineModel m;
  const Document utf8 = Document::FromBytes(kDoc);
  ASSERT_FALSE(Extract(m, utf8).asWritten.empty());
  const std::string cp932 = DocumentToCp932(kDoc);
  Extract(m, Document::ViewCp932(cp932));
  EXPECT_TRUE(m.Utf8ItemTexts.empty());
}

// A few stray bytes keep a document UTF-8, its headings as written; one as
// much stray as UTF-8 is read as CP932, and the extraction says so first.
TEST(HeadingsAsWritten, StrayBytesAndAReadingAsCp932) {
  const struct {
    const char* name;
    std::string bytes;
    Document::Encoding encoding;
    bool told;
  } cases[] = {
      {"cut last character", kDoc + "●終\xE3\x81", Document::Encoding::kUtf8, false},
      {"stray as often as not", "●一二三四\r\n●\xFF\xFF\xFF\xFF\r\n", Document::Encoding::kCp932, true},
      {"cp932", DocumentToCp932(kDoc), Document::Encoding::kCp932, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Document doc = Document::FromBytes(c.bytes);
    EXPECT_EQ(doc.encoding(), c.encoding);
    EXPECT_EQ(doc.ReadAsCp932Although(), c.told);
    OutlineModel m;
    m.FixedLineNumber = 1;
    testing::RecordingMessages msgs;
    RunExtraction(m, kCommands, doc, msgs);
    const bool told = !msgs.shown.empty() && msgs.shown[0].utf8.find("として読みました") != std::string::npos;
    EXPECT_EQ(told, c.told);
    if (c.encoding == Document::Encoding::kUtf8) {
      ASSERT_EQ(static_cast<size_t>(m.OutlineItemCount) + 1, m.Utf8ItemTexts.size());
      EXPECT_EQ(m.Utf8ItemTexts[2], "●第1章〜序");
      EXPECT_EQ(m.Utf8ItemTexts.back(), "●終\xE3\x81");
    }
  }
}

}  // namespace
}  // namespace kivra
