// Which files are taken as the system file, and that an operation reads it
// once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/kivra_error.h"
#include "config/styles.h"
#include "config/system_file.h"
#include "config/system_file_bytes.h"
#include "config/system_file_snapshot.h"
#include "config/target_keys.h"
#include "config/wait_time.h"
#include "tests/config/sys_fixture.h"

namespace kivra {
namespace {

namespace fs = std::filesystem;
using testing::RecordingMessages;
using testing::Sj;
using testing::SjList;
using testing::SysBytes;

// Stands for a foreign owner: it is neither root nor the user 1000 of the first test, and the case
// that runs only as root gives a file away to it.
constexpr uid_t kNobody = 65534;
constexpr gid_t kUsersGroup = 100;

// Holds a wait time and one closed style, so a refusal in these tests points to the file's kind,
// owner or mode rather than to its text.
const std::string kGood = SysBytes({"[待ち時間(msec)]", "700", "表題:S", "^x", "終了:"});

// The owner, the mode, the current user and the private-group flag are all passed in, so these
// cases need no real files and give the same result whoever runs them. An empty reason means the
// file is accepted.
TEST(UntrustedSystemFileReason, OnlyItsOwnerOrRootMayWriteIt) {
  const uid_t self = 1000;
  struct Case {
    const char* what;
    uid_t owner;
    mode_t mode;
    std::string reason;
    bool privateGroup = false;  // the file's group is the owner's alone
  };
  const std::string others = Sj("はほかのユーザーも書き換えられるため");
  const std::string owner = Sj("の所有者がこのユーザーでも root でもないため");
  // The write bits for group and others decide here: 0664 & 0022 leaves 0020 and 0646 & 0022
  // leaves 0002. A private group excuses the first but not the second, so 0666 is refused even
  // with one. A foreign owner is refused even at 0600, since that owner can still write the file.
  const Case cases[] = {
      {"own file 0644", self, 0644, ""},
      {"own file 0600", self, 0600, ""},
      {"own file read-only", self, 0444, ""},
      {"root's file 0644 (the installed sample)", 0, 0644, ""},
      {"own file group-writable", self, 0664, others},
      {"own file writable by the owner's private group (umask 002)", self, 0664, "", true},
      {"own file other-writable, private group", self, 0666, others, true},
      {"own file other-writable", self, 0646, others},
      {"root's file other-writable", 0, 0666, others},
      {"another user's file 0644", kNobody, 0644, owner},
      {"another user's file 0600", 1001, 0600, owner},
  };
  for (const Case& c : cases) {
    const std::string reason = UntrustedSystemFileReason(c.owner, c.mode, self, c.privateGroup);
    // An empty reason needs its own exact check: starts_with("") is true of any string, so an
    // unexpected refusal would pass in the other branch.
    if (c.reason.empty()) {
      EXPECT_EQ(reason, "") << c.what;
    } else {
      EXPECT_TRUE(reason.starts_with(c.reason)) << c.what;
    }
  }
}

class ReadSystemFileBytesTest : public testing::SysDirTest {
 protected:
  // Unlike WriteSys, takes the file name and the mode, so that one test can put good and refused
  // files side by side.
  std::string Write(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    const std::string path = Dir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    // A new file gets 0666 less the umask, which is 0644 under 022, so the group-writable cases
    // need the mode set afterwards. The temporary stream has closed the file by then.
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    return path;
  }
  // Gives the file a group others share (Debian's "users") where this user
  // may, so that its group write bit lets other users write it.
  static std::string Shared(const std::string& path) {
    if (geteuid() == 0) {
      // An owner of -1 tells chown to leave the owner as it is; only the group changes, so a
      // refusal cannot come from the owner check.
      EXPECT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), kUsersGroup), 0);
    }
    return path;
  }
};

TEST(GroupIsOwnersAlone, APrivateUserGroupOnlyNotASharedOne) {
  // root's primary group is "root" with no members; "users" is shared.
  EXPECT_TRUE(GroupIsOwnersAlone(0, 0));
  EXPECT_FALSE(GroupIsOwnersAlone(0, kUsersGroup));
  // The group has to belong to the user asked about: group 0 is root's alone, yet it is not
  // private to kNobody.
  EXPECT_FALSE(GroupIsOwnersAlone(kNobody, 0));
  // Equal numbers are not enough; without a user entry the answer is no.
  EXPECT_FALSE(GroupIsOwnersAlone(4000000, 4000000));  // no such user
}

// Every kind of file in the system file's place: accepted with its bytes, or
// refused with a message that names the path and says why.
TEST_F(ReadSystemFileBytesTest, OnlyAPlainFileOfModestSizeThatOnlyItsOwnerMayWrite) {
  // A comment line of nearly the whole cap, then a style.
  const std::string hugeLine =
      std::string(kSystemFileMaxBytes - 64, 'x') + "\r\n" + SysBytes({"表題:S", "^x", "終了:"});
  // Each make runs in the loop below, just before its file is read. The lambdas hold the locals by
  // reference, which works because the loop is in the same function.
  struct Case {
    const char* what;
    std::function<std::string()> make;  // the path
    std::string bytes;                  // when accepted
    std::string reason;                 // when refused: the text after the path
  };
  const std::string notRegular = Sj(" 通常のファイルではないため使えません");
  const std::string writable = Sj(" はほかのユーザーも書き換えられるため使えません");
  const std::string tooLarge = Sj(" は大きすぎるため使えません（4 MBまで）");
  std::vector<Case> cases = {
      {"own plain file", [&] { return Write("good.sys", kGood); }, kGood, ""},
      {"a link to a good file is followed",
       [&] {
         const std::string target = Write("target.sys", kGood);
         fs::create_symlink(target, Dir() + "link.sys");
         return Dir() + "link.sys";
       },
       kGood, ""},
      {"a huge line under the cap", [&] { return Write("huge.sys", hugeLine); }, hugeLine, ""},
      {"missing", [&] { return Dir() + "none.sys"; }, "", Sj(" ファイルがありません")},
      {"a folder",
       [&] {
         fs::create_directory(Dir() + "folder.sys");
         return Dir() + "folder.sys";
       },
       "", Sj(" フォルダです")},
      {"a FIFO does not block the read",
       [&] {
         const std::string path = Dir() + "fifo.sys";
         // Mode 0600 passes the permission check, which leaves the kind of file as the reason. A
         // plain blocking open for reading would wait here for a writer that never comes, and hang
         // the test.
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         return path;
       },
       "", notRegular},
      {"a device", [] { return std::string("/dev/zero"); }, "", notRegular},
      {"one byte over the cap",
       [&] { return Write("over.sys", std::string(kSystemFileMaxBytes + 1, '\n')); }, "",
       tooLarge},
      {"a 1 GB file is refused unread",
       [&] {
         const std::string path = Write("sparse.sys", "");
         // Growing the empty file sets its size to 2^30 = 1073741824 bytes without writing them,
         // so the case is quick and the size alone has to cause the refusal.
         fs::resize_file(path, uintmax_t{1} << 30);
         return path;
       },
       "", tooLarge},
      {"group-writable, a shared group", [&] { return Shared(Write("group.sys", kGood, 0664)); },
       "", writable},
      {"other-writable", [&] { return Write("other.sys", kGood, 0646); }, "", writable},
      {"a link to a group-writable file",
       [&] {
         // The target's 0620 is what gets judged. A symbolic link on Linux shows mode 0777 itself,
         // so a check of the link would refuse the good link above as well.
         const std::string target = Shared(Write("gtarget.sys", kGood, 0620));
         fs::create_symlink(target, Dir() + "glink.sys");
         return Dir() + "glink.sys";
       },
       "", writable},
  };
  // Asks about the effective ids because the files made here belong to them; elsewhere the group
  // write bit would let other users in and the case would not hold.
  if (GroupIsOwnersAlone(geteuid(), getegid())) {
    // A umask of 002 with a private user group: nobody else is in the group.
    cases.push_back({"group-writable, the owner's private group",
                     [&] { return Write("private.sys", kGood, 0664); }, kGood, ""});
  }
  if (geteuid() == 0) {
    // Only root can give a file away.
    cases.push_back({"owned by another user",
                     [&] {
                       const std::string path = Write("nobody.sys", kGood);
                       EXPECT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
                       return path;
                     },
                     "", Sj(" の所有者がこのユーザーでも root でもないため使えません")});
  }
  for (const Case& c : cases) {
    const std::string path = c.make();
    try {
      const std::string bytes = ReadSystemFileBytes(path);
      // Both outcomes look at the expected reason, so a file wrongly accepted fails here and one
      // wrongly refused fails in the handler.
      EXPECT_TRUE(c.reason.empty()) << c.what << ": accepted";
      EXPECT_EQ(bytes, c.bytes) << c.what;
    } catch (const FileError& e) {
      EXPECT_FALSE(c.reason.empty()) << c.what << ": refused";
      EXPECT_TRUE(e.message().starts_with(path + c.reason)) << c.what << ": " << e.message();
    }
  }
}

TEST_F(ReadSystemFileBytesTest, AHugeLineUnderTheCapIsListedAfter) {
  // The 64 bytes held back leave room for the line end (2 bytes) and the three style lines (8 + 4
  // + 7 = 19 bytes), so the file stays 43 bytes under the cap.
  const std::string bytes = std::string(kSystemFileMaxBytes - 64, ' ') + "\r\n" +
                            SysBytes({"表題:S", "^x", "終了:"});
  EXPECT_EQ(ListSystemFile(ReadSystemFileBytes(Write("huge.sys", bytes))).styles, SjList({"S"}));
}

// LoadSystemFile hands the refusal back in fatalMessage, where ReadSystemFileBytes throws a
// FileError.
TEST_F(ReadSystemFileBytesTest, AtStartUpARefusedFileEndsTheProgramWithItsReason) {
  ASSERT_EQ(mkfifo(SysPath().c_str(), 0600), 0);
  const LoadSystemFileResult r = LoadSystemFile(Dir());
  EXPECT_EQ(r.fatalMessage, SysPath() + Sj(" 通常のファイルではないため使えません"));

  // The FIFO has to go first: opening it for writing would block until something read from it.
  fs::remove(SysPath());
  Write("kivra.sys", kGood, 0666);
  EXPECT_TRUE(LoadSystemFile(Dir()).fatalMessage.starts_with(
      SysPath() + Sj(" はほかのユーザーも書き換えられるため使えません")));
}

// Every reader goes through the same check.
TEST_F(ReadSystemFileBytesTest, EveryReaderRefusesAnUnsafeFile) {
  const std::string path = Write("kivra.sys", kGood, 0666);
  RecordingMessages messages;
  StyleState st;
  st.SelectedStyleIndex = 0;
  EXPECT_THROW(ReadWaitTime(path), FileError);
  EXPECT_THROW(ReadTargetKeys(path, "A", {"open:"}), FileError);
  EXPECT_THROW(ReadStyleBlock(st, path, messages), FileError);
}

// The two texts differ in the wait time (700, 800), the search script (^f, ^g) and the style line
// (^old, ^new), so the result of any of the three readers tells which text it came from.
class SnapshotTest : public testing::SysDirTest {
 protected:
  const std::string before =
      SysBytes({"[待ち時間(msec)]", "700", "[飛び先指定]", "対象:E", "検索:^f", "終了:",
                "[飛び先指定終了]", "表題:S", "^old", "終了:"});
  const std::string after =
      SysBytes({"[待ち時間(msec)]", "800", "[飛び先指定]", "対象:E", "検索:^g", "終了:",
                "[飛び先指定終了]", "表題:S", "^new", "終了:"});
  // Starts from a fresh StyleState at each call, so a line from an earlier reading cannot be
  // mistaken for a new one. Memo1[1] is the style's first line; "" means that none was read.
  std::string StyleMark() {
    StyleState st;
    st.SelectedStyleIndex = 0;
    ReadStyleBlock(st, SysPath(), messages_);
    return st.Memo1.size() > 1 ? st.Memo1[1] : "";
  }
  std::string SearchScript() { return ReadTargetKeys(SysPath(), Sj("E"), SjList({"検索:"}))[0]; }
  RecordingMessages messages_;
};

TEST_F(SnapshotTest, AnOperationReadsTheFileOnceAndTheNextSeesTheEdit) {
  WriteSys(before);
  {
    // The readers are given only the path, not this object; they share its reading for as long as
    // it lives, so the braces mark the extent of one operation.
    const SystemFileSnapshot oneReading(SysPath());
    EXPECT_EQ(StyleMark(), "^old");
    WriteSys(after);  // saved by the user halfway through
    EXPECT_EQ(ReadWaitTime(SysPath()), 700);
    EXPECT_EQ(SearchScript(), "^f");
    fs::remove(SysPath());  // not opened again
    EXPECT_EQ(SearchScript(), "^f");
  }
  // The file is still deleted, so the throw shows that the kept bytes went away with the snapshot.
  EXPECT_THROW(ReadWaitTime(SysPath()), FileError);
  WriteSys(after);
  const SystemFileSnapshot next(SysPath());
  EXPECT_EQ(StyleMark(), "^new");
  EXPECT_EQ(ReadWaitTime(SysPath()), 800);
}

TEST_F(SnapshotTest, NothingIsReadUntilAReaderAsks) {
  // An operation that needs no system file does not fail on a missing one;
  // the first reader reads the file as it is by then.
  const SystemFileSnapshot oneReading(SysPath());
  WriteSys(after);
  EXPECT_EQ(SearchScript(), "^g");
}

TEST_F(SnapshotTest, AnotherPathAndAnInnerOperationReadTheirOwn) {
  WriteSys(before);
  const SystemFileSnapshot outer(SysPath());
  // This call has to come before the file is rewritten: the snapshot reads at the first request,
  // and without it outer would pick up the new text.
  EXPECT_EQ(SearchScript(), "^f");
  WriteSys(after);
  {
    const SystemFileSnapshot other(Dir() + "other.sys");
    EXPECT_EQ(SearchScript(), "^f") << "the outer snapshot still serves its path";
    const SystemFileSnapshot inner(SysPath());
    EXPECT_EQ(SearchScript(), "^g") << "an operation begun meanwhile reads anew";
  }
  // Once the inner snapshot is gone, the outer one serves the path again with ^f, although the
  // file on disk now says ^g.
  EXPECT_EQ(SearchScript(), "^f");
}

}  // namespace
}  // namespace kivra
