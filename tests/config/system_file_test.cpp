/*
 * Turns system-file bytes into a list of targets and a list of styles, and checks the start-up
 * step that finds, reads and lists the file. The ListSystemFile tests pass bytes straight in,
 * while the LoadSystemFile tests put real files into the scratch directory. Listing adds the
 * clipboard after the file's own targets; loading adds a fixed entry after the styles as well.
 * Loading reports its failures in fatalMessage, which is empty on success.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/kivra_error.h"
#include "config/system_file.h"
#include "tests/config/sys_fixture.h"

namespace kivra {
namespace {

using testing::Sj;
using testing::SjList;
using testing::SysBytes;

// The complete example file of the format description.
std::string ExampleFile() {
  return SysBytes({"[待ち時間(msec)]", "1000", "[飛び先指定]", "対象:エディタ",
                   "全範:^a", "複写:^c", "行頭:^{HOME}", "検索:^f^v{ENTER}",
                   "繰返:{F3}", "後処:{ESC}", "終了:", "[飛び先指定終了]",
                   "表題:記号見出し", "枝図:", "初階:2", "^●", "^◎", "^○", "終了:",
                   "表題:章と節", "^第[0-9０-９]+章", "^第[0-9０-９]+節", "終了:",
                   "表題:知子の情報", "知子", "終了:"});
}

TEST(ListSystemFile, ExampleFile) {
  const SystemFileLists lists = ListSystemFile(ExampleFile());
  EXPECT_EQ(lists.targets, SjList({"エディタ", "クリップボード"}));
  EXPECT_EQ(lists.styles, SjList({"記号見出し", "章と節", "知子の情報"}));
}

TEST(ListSystemFile, EdgeCases) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> targets;
    std::vector<std::string> styles;
  };
  // A title counts only when another line follows it: with 表題:A, 終了: and then 表題:B at the very
  // end, only A is listed. Section markers must start the line but may have text after them.
  // Titles are found inside an unclosed target section too, so S and Z are both listed there.
  // Lines end with CR LF, so a file with bare line feeds is one long line without any title line,
  // and byte 0x1A ends the text.
  const Case cases[] = {
      {"no target section",
       SysBytes({"対象:A", "表題:S", "終了:"}),
       SjList({"クリップボード"}), SjList({"S"})},
      {"duplicate targets are both listed",
       SysBytes({"[飛び先指定]", "対象:A", "終了:", "対象:A", "終了:",
                 "[飛び先指定終了]", "表題:S", "終了:"}),
       SjList({"A", "A", "クリップボード"}), SjList({"S"})},
      {"targets after the section end are not listed",
       SysBytes({"[飛び先指定]", "対象:A", "[飛び先指定終了]", "対象:B",
                 "表題:S", "終了:"}),
       SjList({"A", "クリップボード"}), SjList({"S"})},
      {"full-width colon is no target line, blanks are kept",
       SysBytes({"[飛び先指定]注釈", "対象：A", "対象: B", "[飛び先指定終了]",
                 "表題: S", "終了:"}),
       SjList({" B", "クリップボード"}), SjList({" S"})},
      {"marker with a leading blank does not count",
       SysBytes({" [飛び先指定]", "対象:A", "表題:S", "終了:"}),
       SjList({"クリップボード"}), SjList({"S"})},
      {"section without its end runs to the end of the file",
       SysBytes({"[飛び先指定]", "表題:S", "終了:", "対象:Z"}),
       SjList({"Z", "クリップボード"}), SjList({"S"})},
      {"only title is the last line", SysBytes({"注釈", "表題:S"}),
       SjList({"クリップボード"}), {}},
      {"last line title without line end",
       SysBytes({"表題:A", "終了:"}) + Sj("表題:B"),
       SjList({"クリップボード"}), SjList({"A"})},
      {"line-feed-only file is one line",
       Sj("[飛び先指定]\n対象:A\n表題:S\n^●\n終了:\n"),
       SjList({"クリップボード"}), {}},
      {"ctrl-z hides the rest",
       SysBytes({"表題:A", "終了:"}) + "\x1A" + SysBytes({"表題:B", "終了:"}),
       SjList({"クリップボード"}), SjList({"A"})},
      {"lines outside blocks are comments",
       SysBytes({"見出しの説明", "表題:A", "^●", "終了:", "注釈", "表題:B",
                 "終了:"}),
       SjList({"クリップボード"}), SjList({"A", "B"})},
      {"block without end line hides nothing after a new title",
       SysBytes({"表題:A", "^●", "表題:B", "^○", "終了:", "表題:C", "終了:"}),
       SjList({"クリップボード"}), SjList({"A", "B", "C"})},
      {"empty file", "", SjList({"クリップボード"}), {}},
  };
  for (const auto& c : cases) {
    const SystemFileLists lists = ListSystemFile(c.bytes);
    EXPECT_EQ(lists.targets, c.targets) << c.what;
    EXPECT_EQ(lists.styles, c.styles) << c.what;
  }
}

TEST(ListSystemFile, ManyStylesAreAllListed) {
  std::string bytes;
  std::vector<std::string> expected;
  // Builds S0 to S199 and expects them in file order, which would show a fixed limit on the list
  // below 200 entries. The names are ASCII and so need no conversion.
  for (int i = 0; i < 200; ++i) {
    const std::string name = "S" + std::to_string(i);
    bytes += Sj("表題:") + name + "\r\n^x\r\n" + Sj("終了:") + "\r\n";
    expected.push_back(name);
  }
  EXPECT_EQ(ListSystemFile(bytes).styles, expected);
}

class LoadSystemFileTest : public testing::SysDirTest {};

TEST_F(LoadSystemFileTest, ListsTargetsAndStylesWithTheFixedEntries) {
  WriteSys(ExampleFile());
  const LoadSystemFileResult r = LoadSystemFile(Dir());
  EXPECT_EQ(r.fatalMessage, "");
  EXPECT_EQ(r.SystemFilePath, Dir() + "kivra.sys");
  EXPECT_EQ(r.lists.targets, SjList({"エディタ", "クリップボード"}));
  // The last entry is not in the file; loading appends it, which makes four styles where
  // ListSystemFile gives three for the same bytes.
  EXPECT_EQ(r.lists.styles,
            SjList({"記号見出し", "章と節", "知子の情報", "文字列読み込み"}));
}

TEST_F(LoadSystemFileTest, MissingFileEndsTheProgramWithItsPath) {
  // The scratch directory starts out empty, so nothing needs to be deleted to make the file
  // missing.
  const LoadSystemFileResult r = LoadSystemFile(Dir());
  EXPECT_EQ(r.fatalMessage, Dir() + "kivra.sys" + Sj(" Kivraシステムファイルがありません"));
}

TEST_F(LoadSystemFileTest, FolderInPlaceOfTheFileCountsAsMissing) {
  // Start-up gives the same words as for a missing file, although ReadSystemFileBytes has a
  // message of its own for a folder.
  std::filesystem::create_directory(SysPath());
  const LoadSystemFileResult r = LoadSystemFile(Dir());
  EXPECT_EQ(r.fatalMessage, Dir() + "kivra.sys" + Sj(" Kivraシステムファイルがありません"));
}

TEST_F(LoadSystemFileTest, NoListableStyleEndsTheProgram) {
  // Empty text, targets without a style, a title on the last line and a file with bare line feeds
  // all list no style. The entry that loading appends does not make up for that: the file must
  // bring a style of its own. WriteSys truncates, so each round replaces the text before it.
  for (const std::string& bytes :
       {std::string(), SysBytes({"[飛び先指定]", "対象:A", "[飛び先指定終了]"}),
        SysBytes({"表題:S"}), Sj("表題:S\n^●\n終了:\n")}) {
    WriteSys(bytes);
    const LoadSystemFileResult r = LoadSystemFile(Dir());
    EXPECT_EQ(r.fatalMessage, Sj("Kivraのデータがありません")) << bytes;
  }
}

TEST_F(LoadSystemFileTest, NonAsciiProgramDirIsShownInCp932) {
  const std::string sub = Dir() + "日本語/";
  std::filesystem::create_directory(sub);
  const LoadSystemFileResult r = LoadSystemFile(sub);
  EXPECT_EQ(r.SystemFilePath, sub + "kivra.sys") << "the path stays as on disk";
  // The whole message is converted, path included, while SystemFilePath keeps the UTF-8 bytes that
  // are needed to open the file.
  EXPECT_EQ(r.fatalMessage, Sj((sub + "kivra.sys Kivraシステムファイルがありません").c_str()));
}

TEST_F(LoadSystemFileTest, TheFirstFileOfSeveralPlacesIsLoaded) {
  namespace fs = std::filesystem;
  const std::string user = Dir() + "user/kivra.sys";
  const std::string sample = Dir() + "share/kivra.sys";
  fs::create_directories(Dir() + "user");
  fs::create_directories(Dir() + "share");
  std::ofstream(sample, std::ios::binary) << ExampleFile();
  fs::create_directory(user);  // a folder in the user's place is passed over
  // The order is the priority. At first the program's place is empty and the user's place holds a
  // folder, so the search reaches the sample.
  const std::vector<std::string> places = {Dir() + "kivra.sys", user, sample};
  LoadSystemFileResult r = LoadSystemFile(Dir(), places);
  EXPECT_EQ(r.fatalMessage, "");
  EXPECT_EQ(r.SystemFilePath, sample);
  // Three styles from the example file and the appended one.
  EXPECT_EQ(r.lists.styles.size(), 4u);

  // The folder has to go before a file of the same name can be created. The sample stays in place,
  // so the second load shows that the user's file wins over it.
  fs::remove(user);
  std::ofstream(user, std::ios::binary) << Sj("表題:私の\r\n^x\r\n終了:\r\n");
  r = LoadSystemFile(Dir(), places);
  EXPECT_EQ(r.SystemFilePath, user);
  EXPECT_EQ(r.lists.styles, SjList({"私の", "文字列読み込み"}));
}

TEST_F(LoadSystemFileTest, MissingEverywhereKeepsTheWordsAndListsThePlaces) {
  const std::vector<std::string> places = {Dir() + "kivra.sys", Dir() + "設定/kivra.sys",
                                           "/nonexistent/share/kivra/kivra.sys"};
  const LoadSystemFileResult r = LoadSystemFile(Dir(), places);
  // The first line names the file in the program's directory, as it does without a list of places.
  // A blank line, a heading and the places in search order follow, with no line end after the
  // last.
  EXPECT_EQ(r.fatalMessage,
            Sj((Dir() + "kivra.sys Kivraシステムファイルがありません\r\n\r\n探した場所:\r\n" +
                Dir() + "kivra.sys\r\n" + Dir() + "設定/kivra.sys\r\n" +
                "/nonexistent/share/kivra/kivra.sys")
                   .c_str()));
}

TEST(ProgramDir, IsTheTestExecutablesFolder) {
  const std::string dir = ProgramDir();
  ASSERT_FALSE(dir.empty());
  // The final slash matters because LoadSystemFile is given directories in this form and the file
  // name follows directly.
  EXPECT_EQ(dir.back(), '/');
  // Tied to the name of the test executable, so renaming that build target breaks this check.
  EXPECT_TRUE(std::filesystem::exists(dir + "kivra_config_tests"));
}

}  // namespace
}  // namespace kivra
