// The readings cache: a typeable place, a new name for every reading, and the
// pruning rule.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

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

TEST(ReadingsToPrune, KeepsTheNewestTwentyAnythingYoungerThanAWeekAndAnythingChanged) {
  std::vector<ReadingFile> files;
  // 30 readings, one a day, the newest today; the user saved into two.
  for (int i = 0; i < 30; ++i)
    files.push_back({"reading-" + std::to_string(100 + i) + ".txt", kNow - i * kDay,
                     i != 25 && i != 29});
  // Not ours: never pruned, however old.
  files.push_back({"notes.txt", kNow - 400 * kDay, true});
  files.push_back({"reading-1.txt~", kNow - 400 * kDay, true});
  const std::vector<std::string> pruned = ReadingsToPrune(files, kNow);
  // The 21st to 30th newest are 20..29 days old: all beyond a week.
  std::set<std::string> expected;
  for (int i = 20; i < 29; ++i)
    if (i != 25) expected.insert("reading-" + std::to_string(100 + i) + ".txt");
  EXPECT_EQ(std::set<std::string>(pruned.begin(), pruned.end()), expected);
}

TEST(ReadingsToPrune, ManyYoungReadingsAreAllKept) {
  std::vector<ReadingFile> files;
  for (int i = 0; i < 100; ++i)
    files.push_back({"reading-" + std::to_string(i) + ".txt", kNow - i * 60, true});
  EXPECT_TRUE(ReadingsToPrune(files, kNow).empty());
}

TEST(ReadingsToPrune, FewOldReadingsAreAllKept) {
  std::vector<ReadingFile> files;
  for (int i = 0; i < 20; ++i)
    files.push_back({"reading-" + std::to_string(i) + ".txt", kNow - 365 * kDay, true});
  EXPECT_TRUE(ReadingsToPrune(files, kNow).empty());
  files.push_back({"reading-x.txt", kNow - 365 * kDay - 1, true});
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
  // One clock reading for all: the names of one second.
  const std::time_t now = std::time(nullptr);
  const std::string first = NewReadingPath(env, now);
  EXPECT_EQ(fs::path(first).parent_path(), dir);
  EXPECT_FALSE(fs::exists(first)) << "the editor's save dialog would ask to replace it";
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The same second, the editor not having saved yet: the name is taken.
  const std::string second = NewReadingPath(env, now);
  EXPECT_NE(second, first);
  std::ofstream(second) << "saved by the editor";
  const std::string third = NewReadingPath(env, now);
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
  EXPECT_TRUE(TypeableOnAnyLayout(third));
}

TEST_F(ReadingsOnDisk, InstancesAskingAtOnceNeverShareAName) {
  const std::time_t now = std::time(nullptr);
  constexpr int kInstances = 8, kEach = 25;
  std::vector<std::vector<std::string>> paths(kInstances);
  {
    std::vector<std::jthread> instances;
    for (int i = 0; i < kInstances; ++i)
      instances.emplace_back([&, i] {
        for (int n = 0; n < kEach; ++n) paths[i].push_back(NewReadingPath(env, now));
      });
  }
  std::set<std::string> all;
  for (const auto& some : paths) all.insert(some.begin(), some.end());
  EXPECT_EQ(all.size(), size_t{kInstances * kEach});
}

TEST_F(ReadingsOnDisk, AnOldCopyIsDeletedOnlyWhileItIsAsRead) {
  const auto age = [](const fs::path& p, int days) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(24 * days));
  };
  // Made first and aged afterwards, so that no name is pruned (and handed
  // out again) while the scene is set up.
  std::vector<std::pair<fs::path, int>> made;
  const auto reading = [&](int days, const std::string& text) {
    const fs::path p = NewReadingPath(env, std::time(nullptr));
    std::ofstream(p) << text;
    made.emplace_back(p, days);
    return p;
  };
  // 25 copies as read, 30 to 54 days old: the oldest five go.
  std::vector<fs::path> asRead;
  for (int i = 0; i < 25; ++i) asRead.push_back(reading(30 + i, "as read"));
  // Older still, but the user saved into them after the reading (one of
  // them with the same size), or read by a Kivra that noted nothing.
  const fs::path edited = reading(60, "as read");
  const fs::path sameSize = reading(61, "abc");
  for (const auto& [p, days] : made) {
    age(p, days);
    RecordReadingAsRead(p);
  }
  std::ofstream(edited, std::ios::app) << " and edited";
  age(edited, 60);
  std::ofstream(sameSize) << "xyz";
  age(sameSize, 61);
  std::vector<fs::path> kept = {edited, sameSize, dir / "reading-19990101-000000.txt",
                                dir / "mine.txt"};
  std::ofstream(kept[2]) << "no note";
  age(kept[2], 70);
  std::ofstream(kept[3]) << "the user's";
  age(kept[3], 400);
  // A name reserved a month ago whose copy never came, and one reserved by
  // another instance just now.
  const fs::path staleClaim = dir / ".reading-20000101-000000.claim";
  std::ofstream(staleClaim) << "";
  age(staleClaim, 30);
  const std::string pending = NewReadingPath(env, std::time(nullptr));
  EXPECT_EQ(fs::exists(asRead[24]), false) << "pruned by that call already";

  NewReadingPath(env, std::time(nullptr));
  for (int i = 0; i < 25; ++i) EXPECT_EQ(fs::exists(asRead[i]), i < 20) << i;
  for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_FALSE(fs::exists(staleClaim));
  const std::string pendingClaim =
      (dir / ("." + fs::path(pending).stem().string() + ".claim")).string();
  EXPECT_TRUE(fs::exists(pendingClaim)) << "another instance's name stays reserved";
  size_t claims = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".claim") ++claims;
  EXPECT_EQ(claims, 20u + 2 + 2) << "a deleted copy takes its claim with it";
}

TEST_F(ReadingsOnDisk, OnlyAReadingCopyIsNoted) {
  fs::create_directories(dir);
  const fs::path other = dir / "notes.txt";
  std::ofstream(other) << "the user's";
  RecordReadingAsRead(other.string());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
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
