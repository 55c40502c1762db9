// The installed package on headless GNOME Shell (run by
// installed_package_test.sh once the package is installed): the package's
// own extension enabled for the session's ordinary user, who starts the
// installed Kivra with no DISPLAY, as a native Wayland client. Kivra reads
// the document from Mousepad, jumps to a heading and to the second of two
// identical headings, and the user's clipboard text is back afterwards.
// Run with --without-extension, the extension is installed but not
// enabled, and a Start from the editor gives the message with the steps.
//
// The user's hand is the keyboard: keys of Mutter's RemoteDesktop on a bus
// connection of the test's own. Which control has the focus is set over the
// accessibility bus as a screen reader sets it (tests/package/atspi_act.py),
// the list and Mousepad's caret are read there too, and windows are brought
// forward through the installed extension, as the user would click them.
// The user's clipboard is a GTK window of the test's own
// (tests/support/gnome_clipboard_hand.py), as in the end-to-end rows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <algorithm>
#include <cstdio>
#include <functional>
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
using testing::Shell;
using testing::WaitUntil;

constexpr const char* kUuid = "kivra@kivra.org";
const std::string kUserText = "the user's own text: 利用者の文";
// The clipboard window gives up after 5 s without the focus.
constexpr int kHandMs = 8000;
// Between the user's key in Kivra and the switch to another window.
constexpr int kUserPaceMs = 300;
// Every heading at the first level of the sample's first style (記号見出し).
const std::string kDocument = "● 第一章\n本文\n● 準備\n一つ目\n● 使い方\n● 準備\n二つ目\n";

GnomeSession* session = nullptr;
std::string skipReason, setupError, docPath;
// --without-extension: the package's extension installed but not enabled.
bool withoutExtension = false;

// A script of tests/package or tests/support run by the session's user;
// *status (if given) its exit status.
std::string Script(const std::string& name, const std::string& args, int* status = nullptr) {
  return Shell(session->InSession("python3 " + session->Home() + "/" + name + " " + args +
                                  " 2>/dev/null"),
               status);
}

// The keysyms the user types.
constexpr uint32_t kSpace = 0x20, kDown = 0xff54, kShift = 0xffe1, kEscape = 0xff1b,
                   kTab = 0xff09;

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

// Whether Mousepad's caret is on `line` and its text has the keyboard focus
// again: the jump's last key (Escape, closing the search bar) is in.
bool JumpEndedOnLine(int line) {
  const std::string out = Script("atspi_caret.py", "mousepad");
  return !out.empty() && std::atoi(out.c_str()) == line &&
         out.find(" focused") != std::string::npos;
}

// The user's clipboard is a small window of the test's own
// (tests/support/gnome_clipboard_hand.py): Mutter has no data-control
// protocol, and a window that opens while another has the focus opens
// behind it, so wl-copy and wl-paste wait for ever there. The window is
// brought forward through the extension, as the user's switch to another
// program would; again until it has acted, since the shell may list it
// before it can take the focus.
void FocusHandWindow() {
  const uint64_t id = WindowId("kivra-clipboard-hand");
  if (id != 0) CallExtension(*session, "Activate", {std::to_string(id)});
}

// Runs `command` in the background, bringing the hand's window forward
// until `done` is true or the hand has given up.
template <class Done>
bool WhileFocusingHand(Done done) {
  return WaitUntil([&] {
    WaitUntil([] { return false; }, 100);
    FocusHandWindow();
    return done();
  }, kHandMs);
}

std::string Hand() { return "python3 " + session->Home() + "/gnome_clipboard_hand.py"; }

// Until the shell no longer lists the hand's window (hidden after a copy,
// gone after a paste): a window that goes while the user works elsewhere
// must not take the focus along.
void HandWindowGone() {
  if (!WaitUntil([] { return WindowId("kivra-clipboard-hand") == 0; }, kHandMs))
    std::fprintf(stderr, "the clipboard window is still listed: %s\n",
                 CallExtension(*session, "ListWindows").c_str());
}

std::string ClipboardSeenByOthers() {
  const std::string out = session->Home() + "/pasted";
  const std::string finished = out + ".done";
  std::remove(out.c_str());
  std::remove(finished.c_str());
  session->Launch({"sh", "-c", Hand() + " paste > " + out + " 2>/dev/null; touch " + finished});
  WhileFocusingHand([&] { return std::filesystem::exists(finished); });
  HandWindowGone();
  return ReadFile(out);
}

// The user's copy of kUserText, in the hand's window, which goes on
// serving it until the next copy.
pid_t copier = -1;
int copies = 0;
void PutUserTextOnClipboard() {
  if (copier > 0) session->Stop(copier);
  const std::string done = session->Home() + "/copied-" + std::to_string(++copies);
  // The text in $1: it has a quote of its own.
  copier = session->Launch({"sh", "-c", Hand() + " copy \"$1\" > " + done, "sh", kUserText});
  ASSERT_TRUE(WhileFocusingHand([&] { return ReadFile(done) == "copied\n"; }))
      << "the clipboard window did not get the focus";
  HandWindowGone();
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
  // A control of Kivra's gets the keyboard focus as a screen reader gives
  // it (over the accessibility bus), and the user presses `key` there; again
  // until `happened`, as a user presses again when nothing came of it. The
  // result tells, not the accessibility bus's focus state: Qt can call its
  // window inactive for a while although it has the keyboard (a focus
  // change it lost), and keys still reach the control then.
  bool Press(const std::string& focusAction, uint32_t key, const std::function<bool()>& happened) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!withoutExtension && !BringForward(kKivraTitle)) continue;
      if (!Focus(focusAction)) continue;
      if (!keyboard->Tap(key)) return false;
      if (WaitUntil(happened, 20000)) return true;
      std::fprintf(stderr, "press %d (%s) came to nothing; Kivra says: %s; active: %s of %s\n",
                   attempt + 1, focusAction.c_str(), KivraSays().c_str(),
                   CallExtension(*session, "ActiveWindow").c_str(),
                   CallExtension(*session, "ListWindows").c_str());
    }
    return false;
  }
  // The control in `focusAction` has the focus: given over the
  // accessibility bus where the control takes it so (a button), else by
  // the user's Tab through the window until it has it (Qt's list offers no
  // focus action).
  bool Focus(const std::string& focusAction) {
    for (int tabs = 0; tabs <= kMostTabs; ++tabs) {
      int status = 0;
      Script("atspi_act.py", "kivra " + focusAction, &status);
      if (status == 0) return true;
      if (status != 3 || !keyboard->Tap(kTab)) break;
    }
    std::fprintf(stderr, "%s: the control never took the focus\n", focusAction.c_str());
    return false;
  }
  static constexpr int kMostTabs = 30;  // more than the window has controls
};

TEST_F(InstalledOnGnome, ReadsTheDocumentFromMousepad) {
  // The shell starts in its overview, as after a login; Escape leaves it.
  ASSERT_TRUE(keyboard->Tap(kEscape));
  std::vector<std::string> rows;
  EXPECT_TRUE(Press("focus-button 開始", kSpace, [&] { return (rows = OutlineRows()).size() == 4; }))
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
  int row = -1;
  OutlineRows(&row);
  std::vector<int> landed;
  while (row < 3 && !HasFatalFailure()) {
    PutUserTextOnClipboard();
    // Back in Kivra, the list's focus, Down.
    const int before = row;
    ASSERT_TRUE(Press("focus-list -", kDown, [&] {
      OutlineRows(&row);
      return row != before;
    }));
    SCOPED_TRACE("row " + std::to_string(row));
    ASSERT_GE(row, 0);
    // The user goes back to Kivra once the jump has ended: a window that
    // comes to the front before the jump's last key stops it.
    if (WaitUntil([&] { return JumpEndedOnLine(kLineOfRow[row]); }, 10000)) landed.push_back(row);
    else ADD_FAILURE() << "caret on " << CaretLine() << "; Kivra says: " << KivraSays();
    // Back in Kivra by the keyboard, and the user's first key there: the
    // user's clipboard is back.
    ASSERT_TRUE(BringForward(kKivraTitle));
    ASSERT_TRUE(keyboard->Tap(kShift));
    // A user looks elsewhere a moment after the key, not within the
    // milliseconds Kivra takes to handle it: a window that takes the focus
    // before Kivra has made its change gets it refused by the shell.
    WaitUntil([] { return false; }, kUserPaceMs);
    EXPECT_TRUE(WaitUntil([] { return ClipboardSeenByOthers() == kUserText; }, 10000))
        << "others see: " << ClipboardSeenByOthers();
    EXPECT_EQ(KivraSays(), "") << "a message box from Kivra";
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
  std::string says;
  EXPECT_TRUE(Press("focus-button 開始", kSpace, [&] {
    says = KivraSays();
    return says.find("gnome-extensions enable kivra@kivra.org") != std::string::npos;
  })) << "Kivra says: " << says;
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
      {"gnome-shell", "gdbus", "gsettings", "dbus-daemon", "mousepad", "python3", "setpriv"});
  // A developer's run may give another build of the program and of the
  // extension (KIVRA_PROGRAM, KIVRA_GNOME_EXTENSION: the built extension's
  // folder, copied into the user's extensions).
  const char* builtExtension = std::getenv("KIVRA_GNOME_EXTENSION");
  const std::string extensionDir = builtExtension != nullptr ? builtExtension : "";
  if (skipReason.empty() && !std::filesystem::exists(KivraProgram()))
    skipReason = "the package is not installed: no " + KivraProgram();
  if (skipReason.empty() &&
      !std::filesystem::exists((extensionDir.empty() ? "/usr/share/gnome-shell/extensions/" + std::string(kUuid)
                                                     : extensionDir) + "/metadata.json"))
    skipReason = "the package's extension is not installed";
  std::unique_ptr<GnomeSession> owned;
  Keyboard keys;
  if (skipReason.empty()) {
    owned = std::make_unique<GnomeSession>();
    session = owned.get();
    gnomesession::Options options;
    options.installedUuid = kUuid;
    options.extensionDir = extensionDir;
    options.enableExtension = !withoutExtension;
    if (!session->Start(options)) {
      setupError = "GNOME session: " + session->Error();
    } else if (!WaitUntil([&] { return keys.Open(session->BusAddress()); }, 10000)) {
      setupError = "Mutter refused the test a keyboard";
    } else {
      keyboard = &keys;
      for (const char* script : {KIVRA_PACKAGE_TEST_DIR "atspi_widgets.py",
                                 KIVRA_PACKAGE_TEST_DIR "atspi_act.py",
                                 KIVRA_SUPPORT_DIR "atspi_caret.py",
                                 KIVRA_SUPPORT_DIR "gnome_clipboard_hand.py"}) {
        const std::string path = script;
        session->WriteUserFile(session->Home() + path.substr(path.rfind('/')), ReadFile(path));
      }
      docPath = session->Home() + "/見出し.txt";
      session->WriteUserFile(docPath, kDocument);
      Shell(session->InSession("gsettings set org.xfce.mousepad.preferences.file session-restore never"));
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
