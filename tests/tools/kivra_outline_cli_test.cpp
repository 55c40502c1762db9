// kivra-outline end to end: the real binary, a fixture system file in code
// page 932 with CR LF, and the test documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// The build passes both paths in as string literals. Constants in one source file are initialised
// from top to bottom, so this one must stay above kPlainSjis and the others built from it.
const fs::path kTestData = KIVRA_TESTDATA_DIR;
const std::string kKivraOutline = KIVRA_OUTLINE_BIN;

// The fixture system file, written readably; stored as the program reads it.
constexpr char kSystemFileText[] =
    "[待ち時間(msec)]\n"
    "1000\n"
    "表題:章と条\n"
    "^第[一二三四五六七八九十]+章\n"
    "^第[一二三四五六七八九十百]+条\n"
    "終了:\n"
    "表題:章と条と項\n"
    "初階:2\n"
    "^第[一二三四五六七八九十]+章\n"
    "^第[一二三四五六七八九十百]+条\n"
    "^○\n"
    "終了:\n"
    "表題:マークダウン\n"
    "枝図:\n"
    "初階:9\n"
    "^# \n"
    "^## \n"
    "^### \n"
    "^#### \n"
    "終了:\n"
    "表題:壊れた見出し\n"
    "^第\n"
    "a(b\n"
    "終了:\n"
    "表題:十段\n"
    "^a\n^b\n^c\n^d\n^e\n^f\n^g\n^h\n^i\n^j\n"
    "終了:\n"
    "表題:英語\n"
    "^'chapter'\n"
    "終了:\n";

// Turns readable UTF-8 into the bytes the program expects of a system file. Each LF becomes CR LF
// first, which is safe byte by byte because no multi-byte UTF-8 character contains 0x0A, and the
// result is then converted to code page 932.
std::string ToSystemFileBytes(const std::string& utf8) {
  std::string crlf;
  for (char c : utf8) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return Utf8ToCp932(crlf);
}

// Binary mode keeps CR and LF as stored, so bytes piped to the program equal those it would read
// from the file. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The LF that ends the last line adds no empty element, so size() is the number of lines printed.
// A CR would stay at the end of its element and make a comparison fail.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Gives each test its own directory with the fixture system file in it. Tests that want that file
// go through Outline or WithSystemFile; those that check the default search, or need no style,
// call RunProcess themselves.
class KivraOutlineCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the path keeps tests of this fixture from sharing files when they run in
    // parallel.
    dir = fs::path(::testing::TempDir()) /
          ("kivra_cli_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir);
    // Write does not create directories, so this has to follow create_directories.
    systemFile = Write("fixture.sys", ToSystemFileBytes(kSystemFileText));
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // program started afterwards sees the whole file.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // The option goes in front, leaving the caller's arguments in their order at the end, where a
  // document name or its absence matters.
  std::vector<std::string> WithSystemFile(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--system-file", systemFile});
    return args;
  }
  ProcessResult Outline(std::vector<std::string> args) {
    return RunProcess(kKivraOutline, WithSystemFile(std::move(args)));
  }

  fs::path dir;
  std::string systemFile;
};

const std::string kPlainSjis = (kTestData / "kenpo-plain.sjis.txt").string();
const std::string kPlainUtf8 = (kTestData / "kenpo-plain.utf8.txt").string();
const std::string kMarkdownUtf8 = (kTestData / "kenpo-md.utf8.txt").string();

TEST_F(KivraOutlineCli, EveryLevelByDefaultAndLevelFiltersLikeTheList) {
  // Without --level every item of every level: the title, the eleven
  // chapters and the 103 articles, in document order.
  const ProcessResult all = Outline({"--style", "章と条", kPlainSjis});
  // Status and line count are asserted rather than expected, because the indexing further down
  // would run past the end of a shorter list.
  ASSERT_EQ(all.status, 0) << all.err;
  const auto lines = Lines(all.out);
  ASSERT_EQ(lines.size(), 1u + 11u + 103u);
  EXPECT_EQ(lines[0], "1\t1\t昭和二十一年憲法");
  EXPECT_EQ(lines[1], "7\t1\t第一章　天皇");
  // rfind with position 0 can only match at the very start, so a result of 0 means "begins with".
  // Only the beginning of the long article line is compared.
  EXPECT_EQ(lines[2].rfind("8\t2\t第一条　天皇は、日本国の象徴であり", 0), 0u) << lines[2];
  EXPECT_EQ(lines.back().rfind("194\t2\t第百三条", 0), 0u) << lines.back();
  EXPECT_TRUE(all.err.empty()) << all.err;

  // --level 1: what the list shows at level 1, the title and the chapters.
  const ProcessResult top = Outline({"--style", "章と条", "--level", "1", kPlainSjis});
  ASSERT_EQ(top.status, 0);
  const auto chapters = Lines(top.out);
  ASSERT_EQ(chapters.size(), 12u);
  EXPECT_EQ(chapters[2], "28\t1\t第二章　戦争の放棄");
  // The style has two marks, so level 2 is its deepest and the filter must leave out nothing.
  EXPECT_EQ(Outline({"--style", "章と条", "--level", "2", kPlainSjis}).out, all.out);
}

TEST_F(KivraOutlineCli, Utf8DocumentWithLfGivesTheSameOutlineAsCp932WithCrLf) {
  for (const char* level : {"1", "3"}) {
    const ProcessResult sjis = Outline({"--style", "章と条と項", "--level", level, kPlainSjis});
    const ProcessResult utf8 = Outline({"--style", "章と条と項", "--level", level, kPlainUtf8});
    ASSERT_EQ(sjis.status, 0);
    ASSERT_EQ(utf8.status, 0);
    // The whole output is compared, so line numbers must agree across the two line endings and the
    // text must come out in the same encoding.
    EXPECT_EQ(utf8.out, sjis.out) << "level " << level;
  }
  const auto lines = Lines(Outline({"--style", "章と条と項", "--level", "3", kPlainUtf8}).out);
  // Title, chapters and articles as before, plus 57 paragraphs marked ○ on level 3: 172 lines in
  // all.
  EXPECT_EQ(lines.size(), 1u + 11u + 103u + 57u);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[6].rfind("12\t3\t○２　天皇は、法律の定めるところにより", 0), 0u) << lines[6];
}

TEST_F(KivraOutlineCli, TheStylesInitialLevelDoesNotLimitTheDefault) {
  // 初階:2 in a three-level outline: still all three levels.
  const auto three = Lines(Outline({"--style", "章と条と項", kPlainSjis}).out);
  EXPECT_EQ(three.size(), 1u + 11u + 103u + 57u);
  // An explicit --level 2 does cut: the 57 third-level items go and 115 of the 172 remain.
  EXPECT_EQ(Lines(Outline({"--style", "章と条と項", "--level", "2", kPlainSjis}).out).size(),
            1u + 11u + 103u);
  const auto md = Lines(Outline({"--style", "マークダウン", kMarkdownUtf8}).out);
  // Here 初階:9 is larger than the style's four marks, and still all 190 headings are listed.
  EXPECT_EQ(md.size(), 1u + 12u + 103u + 74u);
}

TEST_F(KivraOutlineCli, StandardInputWhenTheDocumentIsDashOrMissing) {
  const ProcessResult file = Outline({"--style", "章と条", kPlainUtf8});
  ASSERT_EQ(file.status, 0);
  ProcessInput piped;
  piped.stdinBytes = ReadFile(kPlainUtf8);
  // The first element spells out its type so that the element type of the list can be deduced; the
  // second pair of braces then converts to it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--style", "章と条", "-"}, {"--style", "章と条"}}) {
    const ProcessResult r = RunProcess(kKivraOutline, WithSystemFile(args), piped);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, file.out);
  }
  // A code page 932 document through the pipe too, and --grep.
  piped.stdinBytes = ReadFile(kPlainSjis);
  // The expected text came from the UTF-8 file, so this also shows that the encoding is recognised
  // on a pipe and that the output does not depend on it.
  EXPECT_EQ(RunProcess(kKivraOutline, WithSystemFile({"--style", "章と条", "-"}), piped).out,
            file.out);
  // No system file is passed, as --grep uses no style. Its lines have the form number, colon,
  // text, without a level.
  const ProcessResult grep = RunProcess(kKivraOutline, {"--grep", "^第二章"}, piped);
  EXPECT_EQ(grep.out, "28:第二章　戦争の放棄\n");
  // Nothing on standard input: nothing matched.
  piped.stdinBytes = "";
  // An empty string is not the same as no stdinBytes: the pipe is opened and closed at once, so
  // the program meets the end of its input. Without a value it would read the caller's standard
  // input and might wait there.
  EXPECT_EQ(RunProcess(kKivraOutline, WithSystemFile({"--style", "章と条"}), piped).status, 1);
}

// The JSON output, read back by Python's json module, carries exactly what
// the tab-separated output does, also for texts JSON must escape.
TEST_F(KivraOutlineCli, JsonIsReadBackByAJsonParser) {
  const std::string doc = Write("escapes.md",
                                "# Title \"quoted\" and \\back\\slash\n"
                                "text\n"
                                "## tab\there\n"
                                "### 第一条　日本語\n"
                                "## second\n");
  // Prints line, level, text and tree_text separated by tabs, so the result can be compared with
  // the tsv output. The type checks also refuse true and 1.0, which would pass a looser
  // comparison. A failed assert or invalid JSON ends Python with a non-zero status.
  const char kToTsv[] =
      "import json, sys\n"
      "items = json.load(sys.stdin)\n"
      "assert isinstance(items, list)\n"
      "for i in items:\n"
      "    assert sorted(i) == ['level', 'line', 'text', 'tree_text'], i\n"
      "    assert type(i['line']) is int and type(i['level']) is int\n"
      "    print('%d\\t%d\\t%s\\t%s' % (i['line'], i['level'], i['text'], i['tree_text']))\n";
  const ProcessResult json = Outline({"--style", "マークダウン", "--format", "json", doc});
  ASSERT_EQ(json.status, 0) << json.err;
  ProcessInput in;
  in.stdinBytes = json.out;
  const ProcessResult parsed = RunProcess("/usr/bin/python3", {"-c", kToTsv}, in);
  ASSERT_EQ(parsed.status, 0) << parsed.err << json.out;

  const auto plain = Lines(Outline({"--style", "マークダウン", doc}).out);
  const auto tree = Lines(Outline({"--style", "マークダウン", "--tree", doc}).out);
  ASSERT_EQ(plain.size(), 4u);
  std::string expected;
  // Each expected row is the plain line followed by the tree text, which begins after the second
  // tab of the --tree line. In "1\t1\t┏…" the tabs are at 0-based positions 1 and 3, so the text
  // starts at 4. Only two tabs are skipped, so the tab inside "## tab\there" stays part of its
  // heading.
  for (size_t i = 0; i < plain.size(); ++i)
    expected += plain[i] + "\t" + tree[i].substr(tree[i].find('\t', tree[i].find('\t') + 1) + 1) + "\n";
  EXPECT_EQ(parsed.out, expected);
  EXPECT_NE(parsed.out.find("1\t1\t# Title \"quoted\" and \\back\\slash\t"), std::string::npos)
      << parsed.out;

  // Nothing matched: exit 1 and no output at all, as with tsv.
  const ProcessResult none = Outline({"--search", "^zzz", "--format", "json", doc});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  // --level filters the JSON the same way.
  in.stdinBytes = Outline({"--style", "マークダウン", "--format=json", "--level", "1", doc}).out;
  EXPECT_EQ(Lines(RunProcess("/usr/bin/python3", {"-c", kToTsv}, in).out).size(), 1u);
}

TEST_F(KivraOutlineCli, ListStylesPrintsTheTitlesOfTheSystemFile) {
  const ProcessResult r = Outline({"--list-styles"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The titles come in file order. The style whose pattern is rejected when used is listed like
  // the others, so listing must not fail on it.
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"章と条", "章と条と項", "マークダウン",
                                                    "壊れた見出し", "十段", "英語"}));
  EXPECT_TRUE(r.err.empty());
}

TEST_F(KivraOutlineCli, VersionIsTheProgramsVersion) {
  const ProcessResult r = RunProcess(kKivraOutline, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("kivra-outline ") + KIVRA_VERSION + "\n");
}

// Without --system-file the tool looks where the window looks: beside
// itself, the user's configuration, the system's, then the installed sample.
TEST_F(KivraOutlineCli, SystemFileSearchOrderWithoutSystemFileOption) {
  // The program is copied because its build directory may hold a system file of its own, which
  // would be found first. Under prefix/bin, both the place beside the program and prefix/share lie
  // inside the test's directory.
  const fs::path bin = dir / "prefix/bin";
  fs::create_directories(bin);
  fs::copy_file(kKivraOutline, bin / "kivra-outline");
  const std::string copy = (bin / "kivra-outline").string();
  // Writes a system file whose only style is named after its place, so the output of --list-styles
  // tells which file was read.
  auto put = [&](const fs::path& at, const std::string& title) {
    fs::create_directories(at.parent_path());
    std::ofstream(at, std::ios::binary)
        << ToSystemFileBytes("表題:" + title + "\n^x\n終了:\n");
  };
  // These entries override the caller's settings, so no real configuration can be picked up. With
  // XDG_CONFIG_HOME empty, the user's place is expected under HOME/.config.
  const ProcessInput env{std::nullopt,
                         {"HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=",
                          "XDG_CONFIG_DIRS=" + (dir / "etc").string()}};
  auto styles = [&] { return RunProcess(copy, {"--list-styles"}, env); };

  // Run before any file is put anywhere: the message must name the place beside the program first
  // and then each other place on a line of its own.
  const ProcessResult missing = styles();
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find((bin / "kivra.sys").string() + " Kivraシステムファイルがありません"),
            std::string::npos) << missing.err;
  for (const fs::path& place : {dir / "home/.config/kivra/kivra.sys", dir / "etc/kivra/kivra.sys",
                                dir / "prefix/share/kivra/kivra.sys"})
    EXPECT_NE(missing.err.find("\n" + place.string()), std::string::npos) << missing.err;

  // The files are added from the last place searched to the first and none is removed. Each new
  // one must therefore win over all those already there; another order of these steps would prove
  // nothing about precedence.
  put(dir / "prefix/share/kivra/kivra.sys", "sample");
  EXPECT_EQ(styles().out, "sample\n");
  put(dir / "etc/kivra/kivra.sys", "system");
  EXPECT_EQ(styles().out, "system\n");
  put(dir / "home/.config/kivra/kivra.sys", "user");
  EXPECT_EQ(styles().out, "user\n");
  put(bin / "kivra.sys", "portable");
  EXPECT_EQ(styles().out, "portable\n");
}

TEST_F(KivraOutlineCli, TreeTexts) {
  const ProcessResult r = Outline({"--style", "マークダウン", "--tree", "--level", "3", kMarkdownUtf8});
  ASSERT_EQ(r.status, 0);
  const auto lines = Lines(r.out);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "1\t1\t┏# 昭和二十一年憲法");
  // One level-1 heading only: its column ends after it.
  EXPECT_EQ(lines[1], "3\t2\t　┣## 日本国憲法");
  EXPECT_EQ(lines[2], "14\t2\t　┣## 第一章　天皇");
  // One column for each level: blank for level 1, which has ended, ┃ for level 2, which goes on
  // below, and ┣ because more articles follow in this chapter.
  EXPECT_EQ(lines[3], "16\t3\t　┃┣### 第一条");
  // The very last heading: nothing follows on levels 1 and 2, so both columns are blank, and ┗
  // closes the third.
  EXPECT_TRUE(lines.back().ends_with("\t3\t　　┗### 第百三条")) << lines.back();
}

TEST_F(KivraOutlineCli, SearchTextIsTheOneMark) {
  const std::string doc = Write("en.txt", "Guide\nCHAPTER one\nchapter two\nnot a chapter\nChapTer 3\n");
  const ProcessResult r = Outline({"--search", "^'chapter'", doc});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"1\t1\tGuide", "2\t1\tCHAPTER one", "3\t1\tchapter two",
                                                    "5\t1\tChapTer 3"}));
  // The style of the same quoted mark agrees.
  EXPECT_EQ(Outline({"--style", "英語", doc}).out, r.out);
  // A Japanese search text is converted before it is used as a pattern.
  const ProcessResult ja = Outline({"--search", "^第[一二]章", kPlainUtf8});
  EXPECT_EQ(Lines(ja.out), (std::vector<std::string>{"1\t1\t昭和二十一年憲法", "7\t1\t第一章　天皇",
                                                     "28\t1\t第二章　戦争の放棄"}));
}

TEST_F(KivraOutlineCli, MessagesGoToStderrInUtf8) {
  const std::string doc = Write("abc.txt", "T\na\nb\nc\nd\ne\nf\ng\nh\ni\nj\n");
  // The style has ten marks, one more than is supported. That is a warning on standard error, not
  // a failure, so the status stays 0.
  const ProcessResult nine = Outline({"--style", "十段", "--level", "9", doc});
  ASSERT_EQ(nine.status, 0);
  EXPECT_EQ(nine.err, "kivra-outline: Kivraの水準数は９までです。\n１０以上の水準は無視します。\n");
  EXPECT_EQ(Lines(nine.out).size(), 10u);  // T and a..i; j is beyond the ninth level

  const ProcessResult none = Outline({"--search", "^zzz", doc});
  // The title line alone does not count as a result: with no heading matched nothing is printed,
  // not even "T".
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(none.out.empty());
  EXPECT_EQ(none.err, "kivra-outline: Kivraマークの該当行はありません\n");
}

TEST_F(KivraOutlineCli, TooManyHeadingsAreCutAtTheTableSize) {
  std::string doc = "title\n";
  // 50,500 headings and the title are more than the table takes.
  for (int i = 0; i < 50500; ++i) doc += "a" + std::to_string(i) + "\n";
  const ProcessResult r = Outline({"--search", "^a", Write("many.txt", doc)});
  ASSERT_EQ(r.status, 0);
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 49999u);
  EXPECT_EQ(lines.back(), "49999\t1\ta49997");
  EXPECT_NE(r.err.find("アウトラインを49,999項目で打ち切りました"), std::string::npos) << r.err;
}

TEST_F(KivraOutlineCli, FailuresExitWithTwoAndSayWhy) {
  // args is the complete command line, since several cases are about leaving --system-file or
  // another option out. errPart has to occur somewhere in the message, and what names the case
  // when a check fails.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string errPart;
  };
  // The name is not ASCII on purpose: the message has to repeat it in UTF-8 unchanged.
  const std::string missingDoc = (dir / "無い.txt").string();
  const Case cases[] = {
      {"rejected pattern", {"--system-file", systemFile, "--style", "壊れた見出し", kPlainSjis},
       "右(閉じ)括弧が必要です"},
      {"unknown style", {"--system-file", systemFile, "--style", "ない", kPlainSjis}, "ない"},
      {"missing document", {"--system-file", systemFile, "--style", "章と条", missingDoc},
       "ファイルがありません: " + missingDoc},
      {"missing system file", {"--system-file", (dir / "none.sys").string(), "--search", "x", kPlainSjis},
       (dir / "none.sys").string() + " Kivraシステムファイルがありません"},
      {"list-styles with a document", {"--list-styles", kPlainSjis}, "--list-styles"},
      {"unknown format", {"--search", "x", "--format", "xml", kPlainSjis}, "--format"},
      {"two documents", {"--search", "x", kPlainSjis, kPlainSjis}, "usage:"},
      {"style and search", {"--style", "a", "--search", "x", kPlainSjis}, "usage:"},
      {"neither style nor search", {kPlainSjis}, "usage:"},
      {"level zero", {"--search", "x", "--level", "0", kPlainSjis}, "--level"},
      {"level not a number", {"--search", "x", "--level", "2x", kPlainSjis}, "--level"},
      {"option without its value", {kPlainSjis, "--search"}, "--search"},
      {"unknown option", {"--search", "x", "--frobnicate", kPlainSjis}, "--frobnicate"},
      {"grep with a style", {"--grep", "x", "--style", "a", kPlainSjis}, "--grep"},
      {"grep with a rejected pattern", {"--grep", "[b-a]", kPlainSjis}, "不正なキャラクタ範囲です"},
      {"grep on a missing file", {"--grep", "x", missingDoc}, missingDoc},
  };
  for (const auto& c : cases) {
    const ProcessResult r = RunProcess(kKivraOutline, c.args);
    // Status 2 keeps failures apart from 1, which means that nothing matched. Standard output must
    // stay empty so that a caller never takes part of a result for a whole one.
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_TRUE(r.out.empty()) << c.what;
    EXPECT_NE(r.err.find(c.errPart), std::string::npos) << c.what << ": " << r.err;
  }
}

TEST_F(KivraOutlineCli, HelpPrintsUsage) {
  const ProcessResult r = RunProcess(kKivraOutline, {"--help"});
  EXPECT_EQ(r.status, 0);
  // Help that was asked for goes to standard output with status 0, while the same text after a
  // wrong command line belongs on standard error with status 2.
  EXPECT_EQ(r.out.rfind("usage: kivra-outline", 0), 0u);
  EXPECT_NE(r.out.find("--grep PATTERN [DOCUMENT | -]"), std::string::npos);
  EXPECT_NE(r.out.find("Exit status"), std::string::npos);
}

TEST_F(KivraOutlineCli, SystemFileBesideTheExecutableIsTheDefault) {
  const fs::path copy = dir / "kivra-outline";
  fs::copy_file(kKivraOutline, copy);
  // The name matters: the program looks for kivra.sys in its own directory, and before the user's
  // configuration, so the caller's environment cannot change the result.
  fs::copy_file(systemFile, dir / "kivra.sys");
  const ProcessResult r = RunProcess(copy.string(), {"--style", "章と条", "--level", "1", kPlainUtf8});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out).size(), 12u);
}

TEST_F(KivraOutlineCli, GrepPrintsNumberedLines) {
  const ProcessResult r = RunProcess(kKivraOutline, {"--grep", "^第[一二三]章", kPlainUtf8});
  ASSERT_EQ(r.status, 0) << r.err;
  // Unlike an outline, --grep adds no title: the first line of the document is missing here
  // because it does not match.
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"7:第一章　天皇", "28:第二章　戦争の放棄",
                                                    "31:第三章　国民の権利及び義務"}));
  EXPECT_EQ(RunProcess(kKivraOutline, {"--grep", "^第[一二三]章", kPlainSjis}).out, r.out);

  // Lines end at CR LF, lone CR and lone LF alike; 0x1A ends the document.
  const std::string doc = Write("ends.txt", "x1\r\ny\rx3\nx4\x1Ax5\n");
  const ProcessResult ends = RunProcess(kKivraOutline, {"--grep", "^x", doc});
  EXPECT_EQ(Lines(ends.out), (std::vector<std::string>{"1:x1", "3:x3", "4:x4"}));

  const ProcessResult none = RunProcess(kKivraOutline, {"--grep", "^zzz", kPlainUtf8});
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(none.out.empty());
}

// The sample system file the build puts beside the program, found there by
// default.
TEST(KivraOutlineSample, StylesOfTheSampleSystemFile) {
  // Runs the program where the build left it and without --system-file, so the sample beside it is
  // the one used.
  const ProcessResult md = RunProcess(kKivraOutline, {"--style", "Markdown", "--level", "4", kMarkdownUtf8});
  ASSERT_EQ(md.status, 0) << md.err;
  const auto lines = Lines(md.out);
  EXPECT_EQ(lines.size(), 1u + 12u + 103u + 74u);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "1\t1\t# 昭和二十一年憲法");
  EXPECT_EQ(lines[2], "14\t2\t## 第一章　天皇");

  // Chapters on level 1 and articles on level 3 (the document has no
  // sections): at level 2 the chapters alone.
  const ProcessResult plain = RunProcess(kKivraOutline, {"--style", "章と節", "--level", "2", kPlainSjis});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(Lines(plain.out).size(), 12u);
  const ProcessResult all = RunProcess(kKivraOutline, {"--style", "章と節", kPlainSjis});
  // Without --level the 103 articles on level 3 come back, although no heading uses level 2.
  EXPECT_EQ(Lines(all.out).size(), 1u + 11u + 103u);
}

}  // namespace
}  // namespace kivra
