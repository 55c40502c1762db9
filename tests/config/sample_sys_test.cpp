// The sample system file shipped beside the executable: it is kept in UTF-8
// with LF and converted by the build, so it is read here the same way.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/styles.h"
#include "config/system_file.h"
#include "config/target_keys.h"
#include "config/wait_time.h"
#include "tests/config/sys_fixture.h"

namespace kivra {
namespace {

using testing::RecordingMessages;
using testing::Sj;
using testing::SjList;

std::string SampleAsShipped() {
  std::ifstream in(KIVRA_SAMPLE_SYS, std::ios::binary);
  EXPECT_TRUE(in.good()) << KIVRA_SAMPLE_SYS;
  std::string bytes;
  for (std::string line; std::getline(in, line);) bytes += Sj(line.c_str()) + "\r\n";
  return bytes;
}

TEST(SampleSystemFile, ListsItsStylesAndWaitTime) {
  const std::string bytes = SampleAsShipped();
  const SystemFileLists lists = ListSystemFile(bytes);
  EXPECT_EQ(lists.styles,
            SjList({"記号見出し", "章と節", "Markdown", "番号見出し", "知子の情報"}));
  ASSERT_FALSE(lists.targets.empty());
  EXPECT_EQ(lists.targets.back(), Sj("クリップボード"));
  EXPECT_EQ(WaitTimeFromBytes(bytes), 1000);
}

// The editors whose blocks the end-to-end suite proves (tests/e2e); each
// block must give a way to read and the two scripts a jump needs.
TEST(SampleSystemFile, EveryTargetCanReadAndJump) {
  const std::string bytes = SampleAsShipped();
  const SystemFileLists lists = ListSystemFile(bytes);
  EXPECT_EQ(lists.targets, SjList({"- Mousepad", "- gedit", "- Text Editor", "- KWrite", "- Kate",
                                   "- Pluma", "- VIM", "- Emacs", "- FeatherPad", "クリップボード"}));
  for (size_t i = 0; i + 1 < lists.targets.size(); ++i) {
    const std::string& name = lists.targets[i];
    const auto read = TargetKeysFromBytes(bytes, name, SjList({"全範:", "複写:", "open:"}));
    EXPECT_TRUE(!read[0].empty() || !read[2].empty()) << i;
    const auto jump = TargetKeysFromBytes(bytes, name, SjList({"行頭:", "検索:", "繰返:", "後処:"}));
    EXPECT_FALSE(jump[0].empty()) << i;
    EXPECT_FALSE(jump[1].empty()) << i;
    EXPECT_FALSE(jump[2].empty()) << i;  // every one of them can search again
  }
  // The scripts that only some editors understand stay with them.
  EXPECT_EQ(TargetKeysFromBytes(bytes, Sj("- VIM"), SjList({"検索:"}))[0], "/\\V^r{+}~");
  EXPECT_EQ(TargetKeysFromBytes(bytes, Sj("- Emacs"), SjList({"検索:"}))[0], "^s^y");
}

TEST(SampleSystemFile, EveryStyleGivesCleanCommands) {
  const std::string bytes = SampleAsShipped();
  const size_t styles = ListSystemFile(bytes).styles.size();
  for (size_t i = 0; i < styles; ++i) {
    RecordingMessages messages;
    StyleState st;
    st.SelectedStyleIndex = static_cast<int32_t>(i);
    ReadStyleBlockFromBytes(st, bytes, messages);
    EXPECT_TRUE(messages.shown.empty()) << i;
    ASSERT_GE(st.Memo1.size(), 3u) << i;
    EXPECT_EQ(st.Memo1.back(), Sj("終了:")) << i;
    for (size_t k = 1; k + 1 < st.Memo1.size(); ++k) {
      // Marks only: no empty entries, no comment lines taken for marks.
      EXPECT_EQ(st.Memo1[k].substr(0, 1), "^") << i << ":" << k;
    }
  }
}

TEST(SampleSystemFile, MarkdownAndNumberedStyles) {
  const std::string bytes = SampleAsShipped();
  RecordingMessages messages;
  StyleState st;
  st.SelectedStyleIndex = 2;
  ReadStyleBlockFromBytes(st, bytes, messages);
  EXPECT_EQ(st.Memo1, SjList({"表題:Markdown", "^#[ 　]", "^##[ 　]", "^###[ 　]",
                              "^####[ 　]", "^#####[ 　]", "^######[ 　]", "終了:"}));
  EXPECT_TRUE(st.TreeDiagramFlag);
  st.SelectedStyleIndex = 1;
  ReadStyleBlockFromBytes(st, bytes, messages);
  EXPECT_EQ(st.InitialLevel, 2);
  EXPECT_EQ(st.Memo1.size(), 5u);
}

}  // namespace
}  // namespace kivra
