// What kivra-outline prints of a document's text: a UTF-8 document's own
// bytes in every output (matching keeps its CP932 view, where 〜 and ～ are
// one character), a UTF-8 document with a stray byte still read as UTF-8, a
// reading as CP932 of one that looked partly UTF-8 said on stderr, and input
// from a pipe.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "jString/codec.h"
#include "tests/tools/run_process.h"

namespace kivra {
namespace {

namespace fs = std::filesystem;
using testing::ProcessInput;
using testing::ProcessResult;
using testing::RunProcess;

const std::string kKivraOutline = KIVRA_OUTLINE_BIN;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Characters that CP932 spells otherwise (〜 U+301C, − U+2212) or lacks
// (Armenian և U+0587), beside the ones it has (～, －).
const char kDocument[] =
    "題名〜副題\n"
    "# 一 〜 二\n"
    "本文 − と － と և\n"
    "# 符号 −1 と －1\n"
    "## 亜 և 〓\n";

class KivraOutlineText : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) /
          ("kivra_text_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir);
    systemFile = Write("fixture.sys", Utf8ToCp932("表題:見出し\r\n^# \r\n^## \r\n終了:\r\n"));
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  ProcessResult Outline(std::vector<std::string> args, const ProcessInput& input = {}) {
    args.insert(args.begin(), {"--system-file", systemFile, "--style", "見出し"});
    return RunProcess(kKivraOutline, args, input);
  }
  fs::path dir;
  std::string systemFile;
};

TEST_F(KivraOutlineText, Utf8DocumentComesOutAsWrittenInEveryOutput) {
  const std::string doc = Write("doc.txt", kDocument);
  const std::vector<std::string> headings = {"1\t1\t題名〜副題", "2\t1\t# 一 〜 二",
                                             "4\t1\t# 符号 −1 と －1", "5\t2\t## 亜 և 〓"};
  const ProcessResult tsv = Outline({doc});
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  EXPECT_EQ(Lines(tsv.out), headings);
  EXPECT_EQ(tsv.err, "");

  // The tree's prefix is the program's own; the heading behind it is not.
  const ProcessResult tree = Outline({"--tree", doc});
  ASSERT_EQ(Lines(tree.out).size(), 4u);
  EXPECT_TRUE(Lines(tree.out)[3].ends_with("## 亜 և 〓")) << tree.out;

  const ProcessResult json = Outline({"--format", "json", doc});
  EXPECT_NE(json.out.find("\"text\": \"# 一 〜 二\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("## 亜 և 〓\"}"), std::string::npos) << json.out;

  // The same from a pipe.
  ProcessInput in;
  in.stdinBytes = kDocument;
  EXPECT_EQ(Outline({"-"}, in).out, tsv.out);

  // --grep: 〜 and ～, − and － match alike, and each line is printed as it
  // stands.
  const struct {
    const char* pattern;
    std::vector<std::string> lines;
  } greps[] = {
      {"～", {"1:題名〜副題", "2:# 一 〜 二"}},
      {"〜", {"1:題名〜副題", "2:# 一 〜 二"}},
      {"－1", {"4:# 符号 −1 と －1"}},
      {"と և", {"3:本文 − と － と և"}},  // և is 〓 in the CP932 view: it matches 〓 too
      {"亜 〓 〓", {"5:## 亜 և 〓"}},
  };
  for (const auto& g : greps) {
    const ProcessResult r = RunProcess(kKivraOutline, {"--grep", g.pattern, doc});
    EXPECT_EQ(r.status, 0) << g.pattern << r.err;
    EXPECT_EQ(Lines(r.out), g.lines) << g.pattern;
  }
}

TEST_F(KivraOutlineText, StrayBytesKeepUtf8AndAFallbackIsSaid) {
  // A cut last character: still UTF-8, the headings as written, no remark.
  const std::string cut = Write("cut.txt", std::string(kDocument) + "# 見出し〜一\xE3\x81");
  const ProcessResult r = Outline({cut});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Lines(r.out).size(), 5u);
  EXPECT_EQ(Lines(r.out)[1], "2\t1\t# 一 〜 二");
  EXPECT_EQ(Lines(r.out)[4], "6\t1\t# 見出し〜一\xE3\x81");  // its own bytes, stray ones too
  EXPECT_EQ(r.err, "");

  // As many stray bytes as characters: read as CP932, and said so.
  const std::string mixed = Write("mixed.txt", "# 一二三四\n# \xFF\xFF\xFF\xFF\n");
  const std::string fallback = "シフトJIS (コードページ 932) として読みました";
  const ProcessResult m = Outline({mixed});
  EXPECT_NE(m.err.find(fallback), std::string::npos) << m.err;
  EXPECT_EQ(Lines(m.out).size(), 2u);
  const ProcessResult g = RunProcess(kKivraOutline, {"--grep", "^#", mixed});
  EXPECT_NE(g.err.find(fallback), std::string::npos) << g.err;
  // A CP932 document is no fallback.
  const std::string sjis = Write("sjis.txt", Utf8ToCp932(kDocument));
  EXPECT_EQ(Outline({sjis}).err, "");
}

}  // namespace
}  // namespace kivra
