// The system file's search order, over described environments and over a
// real tree of files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "userfiles/system_file_search.h"

namespace kivra {
namespace {

namespace fs = std::filesystem;

// An environment of the given variables only.
UserEnvironment Env(const std::map<std::string, std::string>& variables) {
  return UserEnvironment::FromLookup([&](const char* name) {
    const auto it = variables.find(name);
    // An unset variable reads as an empty string, so a case sees only what it lists, whatever is
    // set on the machine that runs the test.
    return it == variables.end() ? std::string() : it->second;
  });
}


TEST(SystemFileCandidates, OrderAndDefaults) {
  struct Case {
    const char* what;
    UserEnvironment env;
    std::vector<std::string> expected;
  };
  // In the third case ":x:/a::/a:/etc/xdg" splits into "", "x", "/a", "", "/a" and "/etc/xdg". The
  // empty and relative entries drop out and the second "/a" is a repeat, which leaves "/a" and
  // "/etc/xdg" in that order.
  const std::vector<Case> cases = {
      {"defaults from HOME",
       Env({{"HOME", "/home/u"}}),
       {"/opt/k/bin/kivra.sys", "/home/u/.config/kivra/kivra.sys", "/etc/xdg/kivra/kivra.sys",
        "/opt/k/share/kivra/kivra.sys"}},
      {"XDG variables win over the defaults, every config dir in order",
       Env({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_CONFIG_DIRS", "/a:/b/"}}),
       {"/opt/k/bin/kivra.sys", "/cfg/kivra/kivra.sys", "/a/kivra/kivra.sys",
        "/b/kivra/kivra.sys", "/opt/k/share/kivra/kivra.sys"}},
      {"relative and empty entries are ignored, repeats listed once",
       Env({{"HOME", "/home/u"},
            {"XDG_CONFIG_HOME", "rel"},
            {"XDG_CONFIG_DIRS", ":x:/a::/a:/etc/xdg"}}),
       {"/opt/k/bin/kivra.sys", "/home/u/.config/kivra/kivra.sys", "/a/kivra/kivra.sys",
        "/etc/xdg/kivra/kivra.sys", "/opt/k/share/kivra/kivra.sys"}},
      {"no HOME and no XDG_CONFIG_HOME: no user place",
       Env({}),
       {"/opt/k/bin/kivra.sys", "/etc/xdg/kivra/kivra.sys", "/opt/k/share/kivra/kivra.sys"}},
  };
  // Whole lists are compared, so a missing place, an extra one or a changed order each fail.
  for (const Case& c : cases)
    EXPECT_EQ(SystemFileCandidates("/opt/k/bin/", c.env), c.expected) << c.what;
}

// The last "bin/" of the program's directory gives way to "share/kivra/", whatever stands before
// it.
TEST(SystemFileCandidates, InstalledSampleFollowsTheProgramsPrefix) {
  // A relocated prefix finds its own sample; nothing of the build is in it.
  EXPECT_EQ(InstalledDataDir("/usr/bin/"), "/usr/share/kivra/");
  EXPECT_EQ(InstalledDataDir("/home/u/apps/kivra/bin/"), "/home/u/apps/kivra/share/kivra/");
}

class SearchTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's trees.
    root = fs::path(::testing::TempDir()) / ("kivra_search_" + std::to_string(getpid()));
    fs::remove_all(root);
    env.home = (root / "home").string();
    // A colon joins the two, as in XDG_CONFIG_DIRS, and etc1 comes first, so it must win over
    // etc2.
    env.xdgConfigDirs = (root / "etc1").string() + ":" + (root / "etc2").string();
    // The closing slash is kept, the form in which the other tests pass the program's directory
    // too. Only this directory is made here; Put makes the rest as a test needs them.
    programDir = (root / "prefix/bin/").string();
    fs::create_directories(programDir);
  }
  void TearDown() override { fs::remove_all(root); }
  // `relative` must not start with a slash, or operator/ would drop root and the file would land
  // outside the tree that TearDown removes.
  std::string Put(const fs::path& relative) {
    const fs::path p = root / relative;
    fs::create_directories(p.parent_path());
    // The unnamed stream closes at the end of this statement, so the file is complete before a
    // search looks for it.
    std::ofstream(p) << "x";
    return p.string();
  }
  // The place the start-up takes: the first candidate that is a file.
  std::string Found() {
    for (const std::string& place : SystemFileCandidates(programDir, env))
      if (fs::is_regular_file(place)) return place;
    return "";
  }

  fs::path root;
  UserEnvironment env;
  std::string programDir;
};

// Files are added from the last place to the first and none is removed. Each step therefore shows
// that the new place wins over all the lower ones still filled.
TEST_F(SearchTree, EachPlaceIsTakenOnlyWhenTheEarlierOnesHaveNone) {
  EXPECT_EQ(Found(), "") << "nothing anywhere";
  const std::string sample = Put("prefix/share/kivra/kivra.sys");
  EXPECT_EQ(Found(), sample);
  const std::string second = Put("etc2/kivra/kivra.sys");
  EXPECT_EQ(Found(), second);
  const std::string first = Put("etc1/kivra/kivra.sys");
  EXPECT_EQ(Found(), first);
  const std::string user = Put("home/.config/kivra/kivra.sys");
  EXPECT_EQ(Found(), user);
  const std::string beside = Put("prefix/bin/kivra.sys");
  EXPECT_EQ(Found(), beside) << "a portable copy keeps its own file";
}

// The folder sits at the user's place, ahead of the sample, so a search that asked only whether
// the path exists would stop there.
TEST_F(SearchTree, AFolderNamedLikeTheFileIsPassedOver) {
  fs::create_directories(root / "home/.config/kivra/kivra.sys");
  const std::string sample = Put("prefix/share/kivra/kivra.sys");
  EXPECT_EQ(Found(), sample);
}

TEST_F(SearchTree, HelpFileBesideTheProgramElseTheInstalledOne) {
  // No help file exists yet: the installed path is the answer even when nothing is there, so a
  // caller can't take the result as proof of a file.
  EXPECT_EQ(FindHelpFile(programDir), (root / "prefix/share/kivra/KIVRA.hlp").string());
  const std::string beside = Put("prefix/bin/KIVRA.hlp");
  EXPECT_EQ(FindHelpFile(programDir), beside);
}

}  // namespace
}  // namespace kivra
