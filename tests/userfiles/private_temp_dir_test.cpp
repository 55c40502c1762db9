// The private temporary directory on the real file system: where it goes,
// its modes, a planted link refused, one directory per holder, nothing left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/kivra_error.h"
#include "userfiles/private_temp_dir.h"

namespace kivra {
namespace {

namespace fs = std::filesystem;

// lstat looks at the entry itself, so a link is not mistaken for what it points to. The mask drops
// the file type and keeps the permission bits.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PrivateTemp : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid separates test processes running at once. Pids are reused, so whatever an earlier
    // run left under this name is removed first.
    base = fs::path(::testing::TempDir()) / ("kivra_private_" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "runtime");
    fs::create_directories(base / "tmp");
    env.xdgRuntimeDir = (base / "runtime").string();
    env.tmpDir = (base / "tmp").string();
  }
  void TearDown() override { fs::remove_all(base); }
  fs::path base;
  UserEnvironment env;
};

TEST_F(PrivateTemp, RuntimeDirGetsKivraPidWithPrivateModes) {
  // Declared outside the block so that the paths can still be checked after the holder is
  // destroyed.
  std::string dir, file;
  {
    PrivateTempDir temp(env);
    dir = temp.Path();
    EXPECT_EQ(dir, env.xdgRuntimeDir + "/kivra-" + std::to_string(getpid()));
    EXPECT_EQ(ModeOf(dir), 0700u);
    const mode_t old = umask(0);  // a lax umask must not make the file readable
    file = temp.WriteNewFile("document.txt", "text\r\n");
    umask(old);
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(Slurp(file), "text\r\n");
    temp.RemoveFiles();
    EXPECT_FALSE(fs::exists(file)) << "removed once read";
    EXPECT_TRUE(fs::is_directory(dir));
    // Leaves a file behind on purpose: the destructor has to remove a directory that is not empty.
    temp.WriteNewFile("again.txt", "x");
  }
  EXPECT_FALSE(fs::exists(dir)) << "the directory goes with its holder";
}

TEST_F(PrivateTemp, WithoutRuntimeDirAFreshDirectoryUnderTmpdir) {
  env.xdgRuntimeDir.clear();
  PrivateTempDir temp(env);
  const std::string dir = temp.Path();
  // Only the beginning is checked, as the rest of the name is not fixed.
  EXPECT_EQ(dir.rfind(env.tmpDir + "/kivra-", 0), 0u) << dir;
  EXPECT_EQ(ModeOf(dir), 0700u);
}

TEST_F(PrivateTemp, TwoHoldersNeverShareADirectory) {
  // Both holders have the same pid and environment, so the plain kivra-<pid> name can serve only
  // one of them.
  PrivateTempDir first(env), second(env);
  ASSERT_NE(first.Path(), second.Path());
  first.WriteNewFile("document.txt", "one");
  second.WriteNewFile("document.txt", "two");
  EXPECT_EQ(Slurp(first.Path() + "/document.txt"), "one");
  EXPECT_EQ(Slurp(second.Path() + "/document.txt"), "two");
  EXPECT_EQ(ModeOf(second.Path()), 0700u);
}

TEST_F(PrivateTemp, PlantedSymlinkForTheFileIsRefusedAndItsTargetUntouched) {
  PrivateTempDir temp(env);
  const std::string victim = (base / "victim.txt").string();
  std::ofstream(victim) << "precious";
  // The link needs the holder's directory to exist, so it is made after the holder and before the
  // write that must refuse it.
  fs::create_symlink(victim, temp.Path() + "/document.txt");
  EXPECT_THROW(temp.WriteNewFile("document.txt", "clipboard text"), FileError);
  EXPECT_EQ(Slurp(victim), "precious");
}

TEST_F(PrivateTemp, PlantedSymlinkForTheDirectoryIsNotUsed) {
  // Someone expects the next Kivra's pid and plants its directory name as a
  // link to a directory they can read.
  const fs::path theirs = base / "theirs";
  fs::create_directories(theirs);
  // Made before the holder, so the name it would choose first is already taken.
  fs::create_directory_symlink(theirs,
                               fs::path(env.xdgRuntimeDir) / ("kivra-" + std::to_string(getpid())));
  PrivateTempDir temp(env);
  temp.WriteNewFile("document.txt", "clipboard text");
  EXPECT_NE(fs::canonical(temp.Path()), fs::canonical(theirs));
  EXPECT_TRUE(fs::is_empty(theirs));
  EXPECT_EQ(ModeOf(temp.Path()), 0700u);
}

TEST_F(PrivateTemp, UnusableRuntimeDirFallsBackToTmpdir) {
  env.xdgRuntimeDir = (base / "missing").string();
  PrivateTempDir temp(env);
  EXPECT_EQ(temp.Path().rfind(env.tmpDir + "/kivra-", 0), 0u) << temp.Path();
}

TEST_F(PrivateTemp, NameWithASlashIsRefused) {
  PrivateTempDir temp(env);
  // Followed literally, this name would lead to escape.txt in the runtime directory, one level
  // above the holder's own. That is where the next line looks.
  EXPECT_THROW(temp.WriteNewFile("../escape.txt", "x"), FileError);
  EXPECT_FALSE(fs::exists(fs::path(env.xdgRuntimeDir) / "escape.txt"));
}

// A process that has ended: its number is free (until the system reuses it).
pid_t EndedProcess() {
  // waitpid matters beyond tidiness: until it is called the ended child keeps its pid and could
  // still pass for a live process. _exit keeps the child from running the test program's exit
  // handlers.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// What a killed holder left is removed at the next start; a live process's
// directory, a link and names of other forms stay.
TEST_F(PrivateTemp, DirectoriesOfEndedHoldersAreRemovedAtTheNextStart) {
  const fs::path runtime = base / "runtime";
  const pid_t ended = EndedProcess();
  const fs::path stale = runtime / ("kivra-" + std::to_string(ended));
  const fs::path staleSuffixed = runtime / ("kivra-" + std::to_string(ended) + "-Ab12Cd");
  // The parent is certainly another process than this one, and its pid is in use while the test
  // runs.
  const fs::path live = runtime / ("kivra-" + std::to_string(getppid()));
  // Named after an ended process, so its number does not protect it: it must stay because it is a
  // link.
  const fs::path link = runtime / ("kivra-" + std::to_string(EndedProcess()));
  // What follows "kivra-" is no number, so it names no holder.
  const fs::path other = runtime / "kivra-keyboard-0";
  for (const fs::path& d : {stale, staleSuffixed, live, other}) {
    fs::create_directory(d);
    // Sets mode 0700 whatever the umask, the same as a holder's own directory has.
    fs::permissions(d, fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(d / "clipboard.txt") << "the user's text";
  }
  fs::create_directory_symlink(live, link);

  // Constructing a holder is what triggers the removal; the checks need no further call.
  PrivateTempDir next(env);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(staleSuffixed));
  // Looks for the file rather than the directory, to show that the contents were not emptied
  // either, for instance through the link.
  EXPECT_TRUE(fs::exists(live / "clipboard.txt"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(other / "clipboard.txt"));
}

}  // namespace
}  // namespace kivra
