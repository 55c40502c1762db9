// A document file rewritten in place while the extraction reads it: each
// line handed out is made of bytes that were in the file, whichever version
// each read met.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "grep/tgrep.h"
#include "outline/document.h"

namespace kivra {
namespace {

namespace fs = std::filesystem;

// 2 MB of 'x' whose first line end is at `firstEnd`, and a few more after
// it: the first line is always longer than a read buffer.
std::string Version(size_t firstEnd) {
  std::string s(size_t{2} << 20, 'x');
  s[firstEnd] = '\n';
  for (size_t at = firstEnd + 100000; at < s.size(); at += 100000) s[at] = '\n';
  return s;
}

TEST(DocumentRewritten, LinesReadWhileTheFileChangesHoldOnlyItsBytes) {
  const fs::path path = fs::path(::testing::TempDir()) / "kivra_rewritten.txt";
  const std::string versions[] = {Version(300000), Version(1500000), Version(700000)};
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, versions[0].data(), versions[0].size()),
              static_cast<ssize_t>(versions[0].size()));
    ::close(fd);
  }
  std::atomic<bool> stop{false};
  std::atomic<int> rewrites{0};
  std::thread writer([&] {
    const int fd = ::open(path.c_str(), O_WRONLY);
    for (size_t i = 1; fd >= 0 && !stop; ++i) {
      const std::string& v = versions[i % std::size(versions)];
      if (::pwrite(fd, v.data(), v.size(), 0) != static_cast<ssize_t>(v.size())) break;
      ++rewrites;
    }
    if (fd >= 0) ::close(fd);
  });

  TGrepSet set({"x"});
  int runs = 0;
  int badLines = 0;
  // Enough runs that reads meet rewrites many times over.
  for (; runs < 60 && badLines == 0; ++runs) {
    const Document doc = Document::Open(path.string());
    set.RunLines(doc, GrepScanOptions{}, [&](int32_t, std::string_view line, uint32_t) {
      if (!std::all_of(line.begin(), line.end(), [](char c) { return c == 'x'; })) ++badLines;
    });
  }
  stop = true;
  writer.join();
  fs::remove(path);
  EXPECT_EQ(badLines, 0) << "after " << runs << " runs";
  EXPECT_GT(rewrites.load(), 0);
}

}  // namespace
}  // namespace kivra
