// A document searched as it is stored: a UTF-8 one gives the outline of its
// CP932 conversion, a large one searched in chunks the outline of one walk,
// and the heading texts kept during the pass are those ReadHeadingTexts
// reads afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/kivra_error.h"
#include "jString/codec.h"
#include "outline/document.h"
#include "outline/extraction.h"
#include "tests/support/recording_messages.h"

namespace kivra {
namespace {

struct Outcome {
  ExtractionResult result;
  std::vector<int32_t> codes;
  std::vector<std::string> texts, tree;
  std::vector<std::string> messages;
  bool operator==(const Outcome&) const = default;
};

// The models are made once: a model is a large thing to build, and an
// extraction must not depend on what an earlier one left in it.
OutlineModel& Model(int which) {
  static OutlineModel models[3];
  return models[which];
}

Outcome Extract(const std::vector<std::string>& commands, const Document& doc, int32_t fixedLine,
                bool checkTexts = true, int which = 0) {
  OutlineModel& m = Model(which);
  m.FixedLineNumber = fixedLine;
  testing::RecordingMessages msgs;
  Outcome o;
  o.result = RunExtraction(m, commands, doc, msgs);
  for (const auto& s : msgs.shown) o.messages.push_back(s.text);
  for (int32_t k = 1; k <= m.OutlineItemCount + 1; ++k) o.codes.push_back(m.OutlineCodes[k]);
  for (int32_t k = 1; k <= m.OutlineItemCount; ++k) {
    o.texts.push_back(m.ItemTexts()[k]);
    o.tree.push_back(m.TreeTexts()[k]);
  }
  // A heading as written converts to the heading's text; a CP932 document
  // has none.
  if (doc.encoding() == Document::Encoding::kCp932) {
    EXPECT_TRUE(m.Utf8ItemTexts.empty());
  }
  for (int32_t k = 1; k <= m.OutlineItemCount && static_cast<size_t>(k) < m.Utf8ItemTexts.size(); ++k)
    EXPECT_EQ(Utf8ToCp932(m.Utf8ItemTexts[static_cast<size_t>(k)]), m.ItemTexts()[k]) << "item " << k;
  if (checkTexts && o.result == ExtractionResult::Completed) {
    // The texts read afterwards from the converted document are the same.
    OutlineModel& again = Model(2);
    std::copy(m.OutlineCodes.begin(), m.OutlineCodes.begin() + m.OutlineItemCount + 2,
              again.OutlineCodes.begin());
    again.OutlineItemCount = m.OutlineItemCount;
    ReadHeadingTexts(again, doc.WholeCp932());
    for (int32_t k = 1; k <= m.OutlineItemCount; ++k)
      EXPECT_EQ(again.ItemTexts()[k], m.ItemTexts()[k]) << "item " << k;
    // And so are those read from the document line by line.
    ReadHeadingTexts(again, doc);
    for (int32_t k = 1; k <= m.OutlineItemCount; ++k)
      EXPECT_EQ(again.ItemTexts()[k], m.ItemTexts()[k]) << "item " << k << ", read by lines";
  }
  return o;
}

// Random UTF-8 text from pieces that matter: headings, characters of every
// length, every line end, JIS variants, characters CP932 lacks, 0x1A.
std::string RandomUtf8(uint32_t& seed, size_t pieces, bool withEof) {
  static const std::vector<std::string> kPieces = {
      "●見出し", "第一章", "■", "本文です。", "x", "\r\n", "\n", "\r", "〜", "😀", "é",
      "ｶﾅ", "－", "\\", "あ", "【補足】", "\r\n●", "\n第二章　", " "};
  std::string s;
  for (size_t i = 0; i < pieces; ++i) {
    seed = seed * 1103515245u + 12345u;
    s += kPieces[(seed >> 16) % kPieces.size()];
    if (withEof && (seed >> 8) % 97 == 0) s += '\x1A';
  }
  return s;
}

const std::vector<std::string> kCommands = {
    "header", Utf8ToCp932("^●"), Utf8ToCp932("^第[一二三四五六七八九十]+章"), Utf8ToCp932("^■"),
    Utf8ToCp932("【[^】]+】"), Utf8ToCp932("〓"), Utf8ToCp932("x$")};

TEST(DocumentSearch, Utf8GivesTheOutlineOfItsConversion) {
  uint32_t seed = 2026;
  for (int round = 0; round < 300; ++round) {
    const std::string utf8 = RandomUtf8(seed, 1 + round % 60, round % 3 == 0);
    const bool bom = round % 5 == 0;
    const std::string bytes = bom ? "\xEF\xBB\xBF" + utf8 + (round % 10 == 0 ? "\xFF\xFE\r\n\xE3\x81" : "")
                                  : utf8;
    const Document doc = Document::FromBytes(bytes);
    ASSERT_EQ(doc.encoding() == Document::Encoding::kUtf8, LooksLikeUtf8Document(bytes));
    const std::string cp932 = DocumentToCp932(bytes);
    for (int32_t fixedLine : {1, 3, 40}) {
      const Outcome fromUtf8 = Extract(kCommands, doc, fixedLine);
      const Outcome fromCp932 = Extract(kCommands, Document::ViewCp932(cp932), fixedLine, true, 1);
      ASSERT_EQ(fromUtf8, fromCp932) << "round " << round << " fixed line " << fixedLine;
    }
  }
}

// Larger than a chunk: the search runs on two threads.
// The first character boundary of UTF-8 text at or after `at`.
size_t CharacterStart(const std::string& utf8, size_t at) {
  while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) ++at;
  return at;
}

TEST(DocumentSearch, LargeDocumentsInBothEncodings) {
  uint32_t seed = 7;
  std::string utf8;
  while (utf8.size() < (size_t{9} << 20)) utf8 += RandomUtf8(seed, 1000, false);
  const std::string cp932 = Utf8ToCp932(utf8);
  const Document doc = Document::FromBytes(utf8);
  ASSERT_EQ(doc.encoding(), Document::Encoding::kUtf8);
  const Outcome fromUtf8 = Extract(kCommands, doc, 2, false);
  const Outcome fromCp932 = Extract(kCommands, Document::ViewCp932(cp932), 2, false);
  EXPECT_EQ(fromUtf8, fromCp932);
  EXPECT_EQ(fromUtf8.result, ExtractionResult::Completed);
  EXPECT_GT(fromUtf8.texts.size(), 1000u);
  // A 0x1A in the second half ends the document there.
  std::string cut = cp932;
  cut[cut.size() * 3 / 4] = '\x1A';
  const std::string before = cut.substr(0, cut.size() * 3 / 4);
  EXPECT_EQ(Extract(kCommands, Document::ViewCp932(cut), 2, false),
            Extract(kCommands, Document::ViewCp932(before), 2, false));

  // The same documents as files, read a block at a time on two threads.
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / "kivra_document_large";
  fs::create_directories(dir);
  // Without a byte-order mark, so that all of it is checked, in two halves
  // and a buffer at a time, characters cut by every buffer's end.
  std::ofstream(dir / "u.txt", std::ios::binary) << utf8;
  std::ofstream(dir / "s.txt", std::ios::binary) << cut;
  // Every part is checked: in the first look, in the first half of the
  // rest, in the second. A stray byte there leaves it UTF-8 (a few stray
  // bytes do); a CP932 part there, as large as the rest, makes it CP932.
  const std::string cp932Part = Utf8ToCp932(utf8.substr(0, utf8.size() / 2));
  for (const size_t at : {size_t{1000}, utf8.size() / 3, utf8.size() * 7 / 8}) {
    struct Insert {
      std::string bytes;
      Document::Encoding encoding;
    } inserts[] = {{"\xFF", Document::Encoding::kUtf8}, {cp932Part, Document::Encoding::kCp932}};
    for (const Insert& insert : inserts) {
      std::string mixed = utf8;
      mixed.insert(CharacterStart(mixed, at), insert.bytes);
      std::ofstream(dir / "mixed.txt", std::ios::binary) << mixed;
      EXPECT_EQ(Document::Open((dir / "mixed.txt").string()).encoding(), insert.encoding)
          << insert.bytes.size() << " bytes inserted at " << at;
    }
  }
  const Document u = Document::Open((dir / "u.txt").string());
  ASSERT_EQ(u.encoding(), Document::Encoding::kUtf8);
  EXPECT_EQ(Extract(kCommands, u, 2), fromUtf8);
  const Document s = Document::Open((dir / "s.txt").string());
  ASSERT_EQ(s.encoding(), Document::Encoding::kCp932);
  EXPECT_EQ(Extract(kCommands, s, 2), Extract(kCommands, Document::ViewCp932(before), 2, false));
  fs::remove_all(dir);
}

TEST(DocumentSearch, OpenMapsFilesAndAppliesTheDocumentRule) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / "kivra_document_open";
  fs::create_directories(dir);
  const std::string utf8 = "\xEF\xBB\xBF●一\r\n本文\r\n";
  std::ofstream(dir / "u.txt", std::ios::binary) << utf8;
  std::ofstream(dir / "s.txt", std::ios::binary) << Utf8ToCp932("●一\r\n本文\r\n");
  std::ofstream(dir / "empty.txt", std::ios::binary) << "";
  const Document u = Document::Open((dir / "u.txt").string());
  EXPECT_EQ(u.encoding(), Document::Encoding::kUtf8);
  EXPECT_EQ(u.ReadAll(), utf8.substr(3));
  EXPECT_EQ(u.WholeCp932(), Utf8ToCp932("●一\r\n本文\r\n"));
  const Document s = Document::Open((dir / "s.txt").string());
  EXPECT_EQ(s.encoding(), Document::Encoding::kCp932);
  EXPECT_EQ(s.ReadAll(), Utf8ToCp932("●一\r\n本文\r\n"));
  EXPECT_TRUE(Document::Open((dir / "empty.txt").string()).ReadAll().empty());
  // Moved documents keep their bytes, mapped or owned (a short one in place).
  Document moved = Document::Open((dir / "u.txt").string());
  Document target = std::move(moved);
  EXPECT_EQ(target.ReadAll(), utf8.substr(3));
  Document small = Document::FromBytes("\xEF\xBB\xBF" "ab");
  Document smallMoved = std::move(small);
  EXPECT_EQ(smallMoved.ReadAll(), "ab");
  EXPECT_THROW(Document::Open((dir / "missing.txt").string()), FileError);
  EXPECT_THROW(Document::Open(dir.string()), FileError);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kivra
