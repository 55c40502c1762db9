/*
 * Checks that a document file is loaded as CP932 text whether it is stored as UTF-8 or CP932, and
 * that its outline does not depend on which. Bytes go from a file through LoadDocument, and the
 * result is compared with DocumentToCp932 of the same bytes or passed to OutlineOf, which runs an
 * extraction on it. The in-place conversion is also driven directly with chosen slice sizes. Files
 * that tests write live in a folder made before each test and removed after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/kivra_error.h"
#include "jString/codec.h"
#include "outline/extraction.h"
#include "outline/utf8_in_place.h"
#include "tests/support/recording_messages.h"

namespace kivra {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, with no error.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DocumentFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, so tests of this fixture do not meet each other's files.
    dir = fs::path(::testing::TempDir()) /
          ("kivra_outline_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // the path is handed out.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path dir;
};

const fs::path kTestData = KIVRA_TESTDATA_DIR;

TEST_F(DocumentFile, Cp932IsTakenAsStoredAndTheFileIsLeftAlone) {
  const fs::path p = kTestData / "kenpo-plain.sjis.txt";
  const std::string before = ReadBytes(p);
  // The test data itself is loaded here, not a copy.
  EXPECT_EQ(LoadDocument(p.string()), before);
  EXPECT_EQ(ReadBytes(p), before);
}

// UTF-8 text with characters of every length, line ends, JIS variants and
// characters that CP932 lacks.
std::string MixedUtf8(size_t bytes) {
  const std::string pieces[] = {"あ", "x", "漢字", "\r\n", "ｶﾅ", "〜", "é", "😀", "－"};
  std::string text;
  // 7 and 9 share no factor, so nine steps put every piece in both places of a pair: step 1 adds
  // "x😀", step 2 "漢字〜". The text may run past the size asked for, but ends on a whole character.
  for (size_t i = 0; text.size() < bytes; ++i) text += pieces[i % 9] + pieces[(i * 7) % 9];
  return text;
}

TEST_F(DocumentFile, Utf8IsConvertedLikeTheWholeTextConversion) {
  struct Case { const char* name; std::string bytes; };
  const Case cases[] = {
      {"small.txt", "見出し\n本文 text\n"},
      {"bom.txt", "\xEF\xBB\xBF# 見出し\r\n本文\r\n"},
      {"mixed.txt", MixedUtf8(20'000)},
  };
  for (const auto& c : cases) {
    const fs::path p = Write(c.name, c.bytes);
    // Makes sure the case is one that needs converting.
    ASSERT_TRUE(LooksLikeUtf8Document(c.bytes)) << c.name;
    EXPECT_EQ(LoadDocument(p.string()), DocumentToCp932(c.bytes)) << c.name;
    EXPECT_EQ(ReadBytes(p), c.bytes) << c.name;
  }
}

TEST(ConvertUtf8InPlace, SlicesNeverSplitACharacter) {
  // Small slices put a slice boundary inside characters of every length.
  const std::string mixed = MixedUtf8(30'000);
  // After a byte-order mark stray bytes may follow; each becomes a two-byte
  // mark, so the converted text outgrows its source.
  const std::string stray = "\xEF\xBB\xBF" + mixed.substr(0, 5'000) + std::string(3'000, '\xFF') + "end";
  for (const std::string* text : {&mixed, &stray}) {
    const std::string expected = DocumentToCp932(*text);
    // The last size is larger than either text, so it converts all in one slice.
    for (size_t slice : {1, 4, 5, 7, 64, 4096, 1 << 20}) {
      // The conversion overwrites its input, so each slice size starts from a fresh copy.
      std::string s = *text;
      ConvertUtf8InPlace(s, slice);
      EXPECT_TRUE(s == expected) << "slice " << slice << (text == &stray ? " with stray bytes" : "");
    }
  }
}

TEST_F(DocumentFile, UnreadableFilesNameThePath) {
  const std::string missing = (dir / "無い.txt").string();
  try {
    LoadDocument(missing);
    FAIL() << "no error for a missing file";
  } catch (const FileError& e) {
    const std::string text = e.message();
    EXPECT_NE(text.find(Utf8ToCp932(missing)), std::string::npos);
    // The message has to begin with this sentence: rfind from position 0 matches only there.
    EXPECT_EQ(text.rfind(Utf8ToCp932("ファイルがありません"), 0), 0u);
  }
  try {
    LoadDocument(dir.string());
    FAIL() << "no error for a directory";
  } catch (const FileError& e) {
    EXPECT_NE(e.message().find(Utf8ToCp932(dir.string())), std::string::npos);
  }
}

std::vector<std::string> OutlineOf(const std::string& doc, const std::vector<std::string>& commands) {
  OutlineModel m;
  m.FixedLineNumber = 1;
  testing::RecordingMessages msgs;
  EXPECT_EQ(RunExtraction(m, commands, doc, msgs), ExtractionResult::Completed);
  std::vector<std::string> out;
  for (int32_t k = 1; k <= m.OutlineItemCount; ++k)
    out.push_back(std::to_string(m.OutlineCodes[k]) + " " + m.TreeTexts()[k]);
  return out;
}

TEST_F(DocumentFile, Utf8WithLfAndCp932WithCrLfGiveTheSameOutline) {
  const std::vector<std::string> commands = {"header", Utf8ToCp932("^第[一二三四五六七八九十]+章"),
                                             Utf8ToCp932("^第[一二三四五六七八九十百]+条")};
  const auto fromUtf8 = OutlineOf(LoadDocument((kTestData / "kenpo-plain.utf8.txt").string()), commands);
  const auto fromSjis = OutlineOf(LoadDocument((kTestData / "kenpo-plain.sjis.txt").string()), commands);
  EXPECT_EQ(fromUtf8, fromSjis);
  // The checks below index the first three items.
  ASSERT_GE(fromUtf8.size(), 3u);
  // The title, then chapter one on line 7 and its first article on line 8.
  EXPECT_EQ(fromUtf8[0], "11 " + Utf8ToCp932("┏昭和二十一年憲法"));
  EXPECT_EQ(fromUtf8[1], "71 " + Utf8ToCp932("┣第一章　天皇"));
  EXPECT_EQ(fromUtf8[2].substr(0, 3), "82 ");
}

TEST_F(DocumentFile, LfOnlyDocumentKeepsTextsOnTheirLines) {
  const fs::path p = Write("lf.txt", Utf8ToCp932("表題\n本文\n●一\n本文\n◎二\n●三\n"));
  const auto outline = OutlineOf(LoadDocument(p.string()),
                                 {"header", Utf8ToCp932("^●"), Utf8ToCp932("^◎")});
  EXPECT_EQ(outline, (std::vector<std::string>{
                         "11 " + Utf8ToCp932("┏表題"), "31 " + Utf8ToCp932("┣●一"),
                         "52 " + Utf8ToCp932("┃┗◎二"), "61 " + Utf8ToCp932("┗●三")}));
}

}  // namespace
}  // namespace kivra
