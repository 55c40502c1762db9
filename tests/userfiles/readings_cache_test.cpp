// The readings cache: a typeable place, a new name for every reading, and the
// pruning rule.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "common/kivra_error.h"
#include "userfiles/readings_cache.h"

namespace kivra {
namespace {

namespace fs = std::filesystem;
// An environment of the given variables only.
UserEnvironment Env(const std::map<std::string, std::string>& variables) {
  return UserEnvironment::FromLookup([&](const char* name) {
    const auto it = variables.find(name);
    return it == variables.end() ? std::string() : it->second;
  });
}

constexpr std::time_t kDay = 24 * 60 * 60;
constexpr std::time_t kNow = 1'800'000'000;

TEST(ReadingsDir, CacheWhenTypeableElseRuntimeElseNone) {
  struct Case {
    const char* what;
    UserEnvironment env;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"default cache", Env({{"HOME", "/home/u"}}), "/home/u/.cache/kivra"},
      {"XDG_CACHE_HOME", Env({{"HOME", "/home/u"}, {"XDG_CACHE_HOME", "/c/"}}), "/c/kivra"},
      {"relative XDG_CACHE_HOME ignored", Env({{"HOME", "/home/u"}, {"XDG_CACHE_HOME", "c"}}),
       "/home/u/.cache/kivra"},
      {"Japanese home: the runtime dir",
       Env({{"HOME", "/home/山田"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}}),
       "/run/user/1000/kivra-readings"},
      {"accented cache, no runtime dir", Env({{"XDG_CACHE_HOME", "/home/José/.cache"}}), ""},
      {"a tab is not typed as itself", Env({{"HOME", "/home/a\tb"}}), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadingsDir(c.env), c.expected) << c.what;
}

TEST(ReadingsToPrune, KeepsTheNewestTwentyAndAnythingYoungerThanAWeek) {
  std::vector<ReadingFile> files;
  // 30 readings, one a day, the newest today.
  for (int i = 0; i < 30; ++i)
    files.push_back({"reading-" + std::to_string(100 + i) + ".txt", kNow - i * kDay});
  // Not ours: never pruned, however old.
  files.push_back({"notes.txt", kNow - 400 * kDay});
  files.push_back({"reading-1.txt~", kNow - 400 * kDay});
  const std::vector<std::string> pruned = ReadingsToPrune(files, kNow);
  // The 21st to 30th newest are 20..29 days old: all beyond a week.
  std::set<std::string> expected;
  for (int i = 20; i < 30; ++i) expected.insert("reading-" + std::to_string(100 + i) + ".txt");
  EXPECT_EQ(std::set<std::string>(pruned.begin(), pruned.end()), expected);
}

TEST(ReadingsToPrune, ManyYoungReadingsAreAllKept) {
  std::vector<ReadingFile> files;
  for (int i = 0; i < 100; ++i)
    files.push_back({"reading-" + std::to_string(i) + ".txt", kNow - i * 60});
  EXPECT_TRUE(ReadingsToPrune(files, kNow).empty());
}

TEST(ReadingsToPrune, FewOldReadingsAreAllKept) {
  std::vector<ReadingFile> files;
  for (int i = 0; i < 20; ++i)
    files.push_back({"reading-" + std::to_string(i) + ".txt", kNow - 365 * kDay});
  EXPECT_TRUE(ReadingsToPrune(files, kNow).empty());
  files.push_back({"reading-x.txt", kNow - 365 * kDay - 1});
  EXPECT_EQ(ReadingsToPrune(files, kNow), std::vector<std::string>{"reading-x.txt"});
}

class ReadingsOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(::testing::TempDir()) / ("kivra_readings_" + std::to_string(getpid()));
    fs::remove_all(root);
    env.home = (root / "home").string();
    dir = root / "home/.cache/kivra";
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
  fs::path dir;
  UserEnvironment env;
};

TEST_F(ReadingsOnDisk, EveryReadingGetsANewNameInAPrivateDirectory) {
  const std::string first = NewReadingPath(env, kNow);
  EXPECT_EQ(fs::path(first).parent_path(), dir);
  EXPECT_FALSE(fs::exists(first)) << "the editor's save dialog creates it";
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  std::ofstream(first) << "saved by the editor";
  const std::string second = NewReadingPath(env, kNow);  // the same second
  EXPECT_NE(second, first);
  std::ofstream(second) << "again";
  const std::string third = NewReadingPath(env, kNow);
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
  EXPECT_TRUE(TypeableOnAnyLayout(third));
}

TEST_F(ReadingsOnDisk, OldReadingsArePrunedWhenTheNextIsMade) {
  fs::create_directories(dir);
  for (int i = 0; i < 25; ++i) {
    const fs::path p = dir / ("reading-old" + std::to_string(i) + ".txt");
    std::ofstream(p) << i;
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(24 * (30 + i)));
  }
  std::ofstream(dir / "mine.txt") << "the user's";
  NewReadingPath(env, std::time(nullptr));
  size_t readings = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with("reading-")) ++readings;
  EXPECT_EQ(readings, kReadingsKeptNewest);
  EXPECT_TRUE(fs::exists(dir / "reading-old0.txt")) << "the newest are kept";
  EXPECT_FALSE(fs::exists(dir / "reading-old24.txt"));
  EXPECT_TRUE(fs::exists(dir / "mine.txt"));
}

TEST_F(ReadingsOnDisk, NoTypeablePlaceIsRefusedWithAMessage) {
  env.home = (root / "ホーム").string();
  try {
    NewReadingPath(env, kNow);
    FAIL() << "a path the keyboard may not type was accepted";
  } catch (const FileError& e) {
    EXPECT_FALSE(e.message().empty());
  }
  EXPECT_FALSE(fs::exists(root / "ホーム")) << "nothing is made before refusing";
}

}  // namespace
}  // namespace kivra
