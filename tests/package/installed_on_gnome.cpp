// The installed package on headless GNOME Shell (run by
// installed_package_test.sh once the package is installed): the package's
// own extension enabled for the session's ordinary user, who starts the
// installed Kivra with no DISPLAY, as a native Wayland client. Kivra reads
// the document from Mousepad, jumps to a heading and to the second of two
// identical headings, and the user's clipboard text is back afterwards.
//
// The user's hand is the keyboard: keys of Mutter's RemoteDesktop on a bus
// connection of the test's own. Which control has the focus is set over the
// accessibility bus as a screen reader sets it (tests/package/atspi_act.py),
// the list and Mousepad's caret are read there too, and windows are brought
// forward through the installed extension, as the user would click them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/gnome_session.h"
#include "tests/support/x11_session.h"

namespace kivra {
namespace {

using gnomesession::CallExtension;
using gnomesession::GnomeSession;
using testing::ReadFile;
using testing::WaitUntil;

constexpr const char* kUuid = "kivra@kivra.org";
const std::string kUserText = "the user's own text: 利用者の文";
// Every heading at the first level of the sample's first style (記号見出し).
const std::string kDocument = "● 第一章\n本文\n● 準備\n一つ目\n● 使い方\n● 準備\n二つ目\n";

GnomeSession* session = nullptr;
std::string skipReason, setupError, docPath;
// --without-extension: the package's extension installed but not enabled.
bool withoutExtension = false;

std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A script of tests/package or tests/support run by the session's user.
std::string Script(const std::string& name, const std::string& args) {
  return Capture(session->InSession("python3 " + session->Home() + "/" + name + " " + args +
                                    " 2>/dev/null"));
}

// The keysyms the user types.
constexpr uint32_t kSpace = 0x20, kDown = 0xff54, kTab = 0xff09, kShift = 0xffe1, kEscape = 0xff1b;

// The keyboard of the test's own: Mutter's RemoteDesktop on a connection
// that is not Kivra's.
class Keyboard {
 public:
  // A session of Mutter's RemoteDesktop, which answers a moment after the
  // shell's name is on the bus.
  bool Open(const std::string& busAddress) {
    QDBusConnection::disconnectFromBus(kName);
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(busAddress), kName);
    if (!bus.isConnected()) return false;
    const QDBusMessage created = bus.call(QDBusMessage::createMethodCall(
        kService, "/org/gnome/Mutter/RemoteDesktop", kService, "CreateSession"));
    if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty()) return false;
    session_ = created.arguments().front().value<QDBusObjectPath>().path();
    if (!Call("Start", {})) return false;
    // The seat gets a keyboard with the first key; windows take it up a
    // moment later, and a key before that reaches nobody.
    if (!Tap(kShift)) return false;
    WaitUntil([] { return false; }, 1000);
    return true;
  }
  ~Keyboard() {
    if (!session_.isEmpty()) Call("Stop", {});
    QDBusConnection::disconnectFromBus(kName);
  }
  // Press and release apart, as a hand types: IBus, which the shell runs,
  // loses keys that come in one burst.
  bool Tap(uint32_t keysym) {
    if (!Call("NotifyKeyboardKeysym", {keysym, true})) return false;
    WaitUntil([] { return false; }, kKeyApartMs);
    return Call("NotifyKeyboardKeysym", {keysym, false});
  }

 private:
  static constexpr const char* kService = "org.gnome.Mutter.RemoteDesktop";
  static constexpr int kKeyApartMs = 40;
  static inline const QString kName = QStringLiteral("kivra-package-test-keyboard");
  bool Call(const char* method, const QList<QVariant>& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, session_, "org.gnome.Mutter.RemoteDesktop.Session", method);
    call.setArguments(args);
    return QDBusConnection(kName).call(call).type() == QDBusMessage::ReplyMessage;
  }
  QString session_;
};
Keyboard* keyboard = nullptr;

// The extension's id of the window whose title matches `title`; 0 if none.
uint64_t WindowId(const std::string& title) {
  const std::string listed = CallExtension(*session, "ListWindows");
  // GVariant text names the type of the first entry's id only.
  static const std::regex entry(R"(\((?:uint64 )?(\d+), '((?:[^'\\]|\\.)*)')");
  for (auto it = std::sregex_iterator(listed.begin(), listed.end(), entry);
       it != std::sregex_iterator(); ++it)
    if (std::regex_match((*it)[2].str(), std::regex(title))) return std::stoull((*it)[1].str());
  return 0;
}

// The window brought forward, as the user's click on it would. A window
// that has just been shown may still be taking the focus itself, and the
// later request wins: the user then clicks again, and so does this.
bool BringForward(const std::string& title) {
  const uint64_t id = WindowId(title);
  if (id == 0) return false;
  const std::string wanted = "(uint64 " + std::to_string(id) + ",)";
  std::string active;
  for (int attempt = 0; attempt < 3; ++attempt) {
    CallExtension(*session, "Activate", {std::to_string(id)});
    if (WaitUntil([&] { return (active = CallExtension(*session, "ActiveWindow")) == wanted; }, 1500))
      return true;
  }
  std::fprintf(stderr, "%s did not come forward; the active window is %s of %s\n", title.c_str(),
               active.c_str(), CallExtension(*session, "ListWindows").c_str());
  return false;
}

// The rows of Kivra's outline list, top to bottom; *selected (if given)
// the selected one's index, or -1.
std::vector<std::string> OutlineRows(int* selected = nullptr) {
  struct Row {
    int y;
    std::string text;
    bool selected;
  };
  std::vector<Row> rows;
  const std::string lines = Script("atspi_widgets.py", "kivra");
  for (size_t start = 0, end; start < lines.size(); start = end + 1) {
    end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    std::vector<std::string> f;
    size_t at = start;
    for (size_t tab; (tab = lines.find('\t', at)) < end; at = tab + 1) f.push_back(lines.substr(at, tab - at));
    f.push_back(lines.substr(at, end - at));
    if (f.size() == 8 && f[0] == "list item" && f[6] == "Kivra９５" && std::stoi(f[3]) >= 88)
      rows.push_back({std::stoi(f[3]), f[1], f[7] == "selected"});
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.y < b.y; });
  std::vector<std::string> out;
  if (selected != nullptr) *selected = -1;
  for (const Row& r : rows) {
    if (r.selected && selected != nullptr) *selected = static_cast<int>(out.size());
    out.push_back(r.text);
  }
  return out;
}

// What Kivra's message boxes say, for a failure's message.
std::string KivraSays() {
  std::string says;
  const std::string lines = Script("atspi_widgets.py", "kivra");
  for (size_t start = 0, end; start < lines.size(); start = end + 1) {
    end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(start, end - start);
    if (line.rfind("label\t", 0) == 0 && line.find("\tKivra９５") == std::string::npos)
      says += "[" + line + "] ";
  }
  return says;
}

int CaretLine() {
  const std::string out = Script("atspi_caret.py", "mousepad");
  return out.empty() ? -1 : std::atoi(out.c_str());
}

std::string ClipboardSeenByOthers() {
  return Capture(session->InSession("wl-paste --no-newline 2>/dev/null"));
}

void PutUserTextOnClipboard() {
  session->Launch({"wl-copy", "--foreground", kUserText});
  ASSERT_TRUE(WaitUntil([] { return ClipboardSeenByOthers() == kUserText; }, 15000));
}

const char* const kKivraTitle = "Kivra９５";

// The installed program, or another build of it for a developer's run.
std::string KivraProgram() {
  const char* other = std::getenv("KIVRA_PROGRAM");
  return other != nullptr && *other != '\0' ? other : "/usr/bin/kivra";
}

class InstalledOnGnome : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!skipReason.empty()) {
      if (gnomesession::GnomeRequired()) FAIL() << skipReason;
      GTEST_SKIP() << skipReason;
    }
    ASSERT_EQ(setupError, "");
  }
  // The list gets the focus as the user gives it with the keyboard: Tab
  // from Start until it is there.
  void FocusTheList() {
    ASSERT_TRUE(BringForward(kKivraTitle));
    std::string focused;
    ASSERT_TRUE(WaitUntil([&] {
      Script("atspi_act.py", "kivra focus-button 開始");
      return (focused = Script("atspi_act.py", "kivra focused -")) == "push button\t開始";
    }, 15000)) << focused;
    for (int tabs = 0; tabs < 8 && focused.rfind("list", 0) != 0; ++tabs) {
      ASSERT_TRUE(keyboard->Tap(kTab));
      WaitUntil([&] { return (focused = Script("atspi_act.py", "kivra focused -")).rfind("list", 0) == 0; }, 500);
    }
    ASSERT_EQ(focused.rfind("list", 0), 0u) << focused;
  }
};

TEST_F(InstalledOnGnome, ReadsTheDocumentFromMousepad) {
  ASSERT_TRUE(BringForward(kKivraTitle));
  // The focus on Start once Kivra's window is active for Qt as well.
  std::string focused;
  ASSERT_TRUE(WaitUntil([&] {
    Script("atspi_act.py", "kivra focus-button 開始");
    return (focused = Script("atspi_act.py", "kivra focused -")) == "push button\t開始";
  }, 15000)) << focused;
  ASSERT_TRUE(keyboard->Tap(kSpace));
  std::vector<std::string> rows;
  EXPECT_TRUE(WaitUntil([&] { return (rows = OutlineRows()).size() == 4; }, 20000))
      << "Kivra says: " << KivraSays();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_NE(rows[0].find("第一章"), std::string::npos) << rows[0];
  EXPECT_NE(rows[2].find("使い方"), std::string::npos) << rows[2];
}

// The document's line of each row of the outline.
const int kLineOfRow[] = {0, 2, 4, 5};

// With the keyboard, as a user without a pointer goes through the headings:
// Down selects the next row, and a row the user selects is jumped to. Each
// jump is checked where it lands, with the user's text on the clipboard
// before and back once Kivra is in front again, down to the last row: the
// heading "使い方" and the second of two "準備".
TEST_F(InstalledOnGnome, JumpsDownTheListToEachHeading) {
  FocusTheList();
  int row = -1;
  OutlineRows(&row);
  std::vector<int> landed;
  while (row < 3 && !HasFatalFailure()) {
    PutUserTextOnClipboard();
    const int before = row;
    ASSERT_TRUE(keyboard->Tap(kDown));
    ASSERT_TRUE(WaitUntil([&] { OutlineRows(&row); return row != before; }, 10000));
    SCOPED_TRACE("row " + std::to_string(row));
    ASSERT_GE(row, 0);
    if (WaitUntil([&] { return CaretLine() == kLineOfRow[row]; }, 10000)) landed.push_back(row);
    else ADD_FAILURE() << "caret on " << CaretLine() << "; Kivra says: " << KivraSays();
    // Back in Kivra by the keyboard, and the user's first key there: the
    // user's clipboard is back.
    ASSERT_TRUE(BringForward(kKivraTitle));
    ASSERT_TRUE(keyboard->Tap(kShift));
    EXPECT_TRUE(WaitUntil([] { return ClipboardSeenByOthers() == kUserText; }, 10000))
        << "others see: " << ClipboardSeenByOthers();
  }
  EXPECT_NE(std::find(landed.begin(), landed.end(), 2), landed.end()) << "使い方";
  EXPECT_NE(std::find(landed.begin(), landed.end(), 3), landed.end()) << "the second 準備";
}

// The extension installed but not turned on: a Start from the editor tells
// the user the exact command, and that GNOME loads a newly installed
// extension at the next login.
TEST_F(InstalledOnGnome, WithoutTheExtensionTellsWhatToDo) {
  // The shell starts in its overview; Escape leaves it for Kivra's window.
  ASSERT_TRUE(keyboard->Tap(kEscape));
  std::string focused;
  ASSERT_TRUE(WaitUntil([&] {
    Script("atspi_act.py", "kivra focus-button 開始");
    return (focused = Script("atspi_act.py", "kivra focused -")) == "push button\t開始";
  }, 15000)) << focused;
  ASSERT_TRUE(keyboard->Tap(kSpace));
  std::string says;
  EXPECT_TRUE(WaitUntil([&] {
    says = KivraSays();
    return says.find("gnome-extensions enable kivra@kivra.org") != std::string::npos;
  }, 10000)) << "Kivra says: " << says;
  EXPECT_NE(says.find("次にログインしたとき"), std::string::npos) << says;
}

}  // namespace
}  // namespace kivra

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using namespace kivra;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--without-extension") withoutExtension = true;
  ::testing::GTEST_FLAG(filter) = withoutExtension ? "*WithoutTheExtension*" : "-*WithoutTheExtension*";
  QCoreApplication app(argc, argv);
  skipReason = GnomeSession::MissingTools(
      {"gnome-shell", "gdbus", "gsettings", "dbus-daemon", "mousepad", "wl-copy", "wl-paste",
       "python3", "setpriv"});
  if (skipReason.empty() && !std::filesystem::exists("/usr/bin/kivra"))
    skipReason = "the package is not installed: no /usr/bin/kivra";
  if (skipReason.empty() && !std::filesystem::exists(std::string("/usr/share/gnome-shell/extensions/") +
                                                     kUuid + "/metadata.json"))
    skipReason = "the package's extension is not installed";
  std::unique_ptr<GnomeSession> owned;
  Keyboard keys;
  if (skipReason.empty()) {
    owned = std::make_unique<GnomeSession>();
    session = owned.get();
    gnomesession::Options options;
    options.installedUuid = kUuid;
    options.enableExtension = !withoutExtension;
    if (!session->Start(options)) {
      setupError = "GNOME session: " + session->Error();
    } else if (!WaitUntil([&] { return keys.Open(session->BusAddress()); }, 10000)) {
      setupError = "Mutter refused the test a keyboard";
    } else {
      keyboard = &keys;
      for (const char* script : {KIVRA_PACKAGE_TEST_DIR "atspi_widgets.py",
                                 KIVRA_PACKAGE_TEST_DIR "atspi_act.py",
                                 KIVRA_SUPPORT_DIR "atspi_caret.py"}) {
        const std::string path = script;
        session->WriteUserFile(session->Home() + path.substr(path.rfind('/')), ReadFile(path));
      }
      docPath = session->Home() + "/見出し.txt";
      session->WriteUserFile(docPath, kDocument);
      Capture(session->InSession("gsettings set org.xfce.mousepad.preferences.file session-restore never"));
      // Without the extension Kivra stays the only window, so that the
      // shell gives it the focus (nothing else could bring it forward).
      if (!withoutExtension) session->Launch({"mousepad", "--disable-server", docPath});
      // As the user starts it: no DISPLAY, Qt's platform its own choice; Qt
      // offers its controls to the accessibility bus when asked to.
      // Its messages go to a file, shown when a check failed.
      session->Launch({"sh", "-c",
                       "exec env -u QT_QPA_PLATFORM -u DISPLAY QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \"$0\" "
                       "2>\"$HOME/kivra.err\"",
                       KivraProgram()});
      // Without the extension nobody lists windows: Kivra's controls on
      // the accessibility bus say that its window is up.
      const bool up = withoutExtension || WaitUntil([] {
        return WindowId(".* - Mousepad") != 0 && WindowId(kKivraTitle) != 0;
      }, 30000);
      if (!up) {
        setupError = "Mousepad's and Kivra's windows did not come: " + CallExtension(*session, "ListWindows");
      } else if (!WaitUntil([] {
                   return Script("atspi_widgets.py", "kivra").find("開始") != std::string::npos;
                 }, 30000)) {
        setupError = "Kivra's controls are not on the accessibility bus";
      }
    }
  }
  if (!skipReason.empty() && !gnomesession::GnomeRequired())
    return gnomesession::NoGnomeSession(skipReason);
  const int result = RUN_ALL_TESTS();
  if (result != 0 && session != nullptr)
    std::fprintf(stderr, "Kivra's messages:\n%s\n", ReadFile(session->Home() + "/kivra.err").c_str());
  keyboard = nullptr;
  owned.reset();
  return result;
}
