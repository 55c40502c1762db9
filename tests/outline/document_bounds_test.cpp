// What bounds the memory a document takes: a stream is held up to a cap,
// and a heading keeps at most kMaxHeadingChars characters of its line.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "common/kivra_error.h"
#include "jString/codec.h"
#include "jString/jstring.h"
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

// A heading line longer than the bound keeps its first kMaxHeadingChars
// characters, whole ones, in either encoding: a UTF-8 document and its CP932
// conversion give the same heading (stray bytes and characters outside
// CP932 included).
TEST(HeadingBound, LongHeadingsKeepTheirFirstCharacters) {
  const std::string tails[] = {"見出しと本文", "ab", "a見", "\xF0\x9F\x98\x80և", "本文見出し\xFF〜"};
  for (const std::string& tail : tails) {
    SCOPED_TRACE(Cp932ToUtf8(Utf8ToCp932(tail)));
    std::string heading = "#";
    while (heading.size() < 3000) heading += tail;
    const std::string utf8Doc = "題名\n" + heading + "\n# short\n";
    std::vector<std::string> texts;
    for (const std::string& bytes : {utf8Doc, DocumentToCp932(utf8Doc)}) {
      OutlineModel m;
      m.FixedLineNumber = 1;
      testing::RecordingMessages messages;
      const Document doc = Document::FromBytes(bytes);
      ASSERT_EQ(RunExtraction(m, {"header", "^#"}, doc, messages), ExtractionResult::Completed);
      ASSERT_EQ(m.OutlineItemCount, 3);
      EXPECT_EQ(Cp932ToUtf8(m.ItemTexts()[3]), "# short");
      texts.push_back(m.ItemTexts()[2]);
      if (doc.encoding() == Document::Encoding::kUtf8) {
        const std::string& asWritten = m.Utf8ItemTexts[2];
        EXPECT_TRUE(heading.starts_with(asWritten));
        EXPECT_EQ(Utf8ToCp932(asWritten), m.ItemTexts()[2]);
      }
    }
    ASSERT_EQ(texts[0], texts[1]);
    EXPECT_EQ(static_cast<size_t>(CharLength(texts[0])), kMaxHeadingChars);
    EXPECT_TRUE(DocumentToCp932(heading).starts_with(texts[0]));
  }
}

}  // namespace
}  // namespace kivra
