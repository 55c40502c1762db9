// What bounds the memory a document takes: a stream is held up to a cap,
// and a heading keeps at most kMaxHeadingBytes of its line, cut between
// characters.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "common/kivra_error.h"
#include "jString/codec.h"
#include "outline/document.h"
#include "outline/extraction.h"
#include "outline/stream_bytes.h"
#include "tests/support/recording_messages.h"

namespace kivra {
namespace {

TEST(StreamBytes, ADeviceWithoutEndStopsAtTheCapWithAMessage) {
  const int fd = ::open("/dev/zero", O_RDONLY);
  ASSERT_GE(fd, 0);
  try {
    StreamBytes::ReadAll(fd, "/dev/zero", size_t{4} << 20);
    ADD_FAILURE() << "read past the cap";
  } catch (const FileError& e) {
    EXPECT_EQ(Cp932ToUtf8(e.message()),
              "/dev/zero は 4 MB を超えるため読み込めません。\r\nファイルに保存してから読み込んでください");
  }
  ::close(fd);
}

TEST(StreamBytes, APipeUpToTheCapIsReadWhole) {
  for (const size_t size : {size_t{0}, size_t{1}, size_t{3} << 20, size_t{4} << 20}) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string sent(size, 'a');
    for (size_t i = 0; i < size; i += 4093) sent[i] = static_cast<char>('b' + i % 7);
    std::thread writer([&] {
      for (size_t at = 0; at < sent.size();) {
        const ssize_t n = ::write(fds[1], sent.data() + at, sent.size() - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      ::close(fds[1]);
    });
    const StreamBytes got = StreamBytes::ReadAll(fds[0], "pipe", size_t{4} << 20);
    writer.join();
    ::close(fds[0]);
    EXPECT_EQ(got.View(), sent) << size;
  }
}

// A heading line longer than the bound keeps its first characters, in
// either encoding; the CP932 text is that of the kept part.
TEST(HeadingBound, LongHeadingsAreCutBetweenCharacters) {
  std::string longUtf8 = "# ";
  while (longUtf8.size() < 3000) longUtf8 += "見出しと本文";
  const std::string utf8Doc = "title\n" + longUtf8 + "\n# short\n";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"utf8", utf8Doc}, {"cp932", Utf8ToCp932(utf8Doc)}, {"cp932 odd", Utf8ToCp932("title\n#" + longUtf8.substr(2) + "\n# short\n")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutlineModel m;
    m.FixedLineNumber = 1;
    testing::RecordingMessages messages;
    const Document doc = Document::FromBytes(c.bytes);
    ASSERT_EQ(RunExtraction(m, {"header", "^#"}, doc, messages), ExtractionResult::Completed);
    ASSERT_EQ(m.OutlineItemCount, 3);
    const std::string& cut = m.ItemTexts()[2];
    const std::string utf8 = doc.encoding() == Document::Encoding::kUtf8 ? m.Utf8ItemTexts[2] : Cp932ToUtf8(cut);
    EXPECT_LE(doc.encoding() == Document::Encoding::kUtf8 ? utf8.size() : cut.size(), kMaxHeadingBytes);
    EXPECT_GT(utf8.size(), kMaxHeadingBytes / 2);
    EXPECT_EQ(Utf8ToCp932(utf8), cut);
    // Whole characters: valid UTF-8, no replacement character, its last one
    // a character of the line.
    EXPECT_TRUE(IsStrictUtf8Document(utf8));
    EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_NE(std::string("見出しと本文").find(utf8.substr(utf8.size() - 3)), std::string::npos);
    EXPECT_EQ(Cp932ToUtf8(m.ItemTexts()[3]), "# short");
  }
}

}  // namespace
}  // namespace kivra
