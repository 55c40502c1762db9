// What a user waits for on X11, per editor of the end-to-end table
// (tests/e2e/editor_rows.h), on a private Xvfb + openbox: Kivra's own code
// (the X11 desktop, the Qt clipboard and waits, the reading, the jump)
// drives the real editor through its block of the built sample kivra.sys.
//
//   kivra_latency_bench [--editor=NAME[,NAME…]] [--runs=N] [--big-runs=N]
//                       [--row=N] [--sizes=10k,1m,10m] [--no-reading] [--no-jumps]
//
// For every editor it prints min / median / max over the runs that landed:
// - from the click to the editor's window being active (_NET_ACTIVE_WINDOW);
// - from the click to the caret on the heading's line, for the first, the
//   second and the third occurrence of a repeated heading;
// - from the click on Start to the outline extracted (the reading by
//   select-all and copy, the clipboard wait, the extraction) for documents of
//   about 10 KB, 1 MB and 10 MB;
// and how many jumps in a row (--row, 50) landed. Nothing is asserted.
//
// The caret is watched by observers that ask the editor nothing while it
// works: AT-SPI caret events for the GTK editors (caret_watch.py, their
// accessibility bridge turned on); for gVim and Emacs, which have none, the
// window title, which their startup files in the private HOME make show the
// line; for the Qt editors the answer to a ping sent after the last key, the
// line then read from a copy of the text up to the caret.
#include <QGuiApplication>
#include <QRasterWindow>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <chrono>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "acquire/acquire_document.h"
#include "acquire/application/read_from_application.h"
#include "bench/latency/x_watch.h"
#include "config/styles.h"
#include "config/system_file.h"
#include "jString/codec.h"
#include "jump/jump_to_heading.h"
#include "outline/document.h"
#include "outline/extraction.h"
#include "platform/desktop/x11_desktop.h"
#include "platform/qt/qt_ports.h"
#include "tests/e2e/editor_rows.h"
#include "tests/support/recording_messages.h"
#include "tests/support/x11_session.h"
#include "userfiles/private_temp_dir.h"
#include "vbfunc/activate_app_window.h"

namespace kivra::bench {
namespace {

using testing::X11Session;
using testing::WriteFile;
using Messages = testing::RecordingMessages;

struct Options {
  std::vector<std::string> editors;
  int runs = 20;
  int bigRuns = -1;  // runs of the 10 MB reading; -1: as --runs
  int row = 50;
  std::vector<std::string> sizes = {"10k", "1m", "10m"};
  bool reading = true, jumps = true;
};

// The jump document: "## 準備" on lines 2, 5 and 8.
const char* const kJumpDocument =
    "# 取扱説明書\n"
    "本文。\n"
    "## 準備\n"
    "一つ目の準備。\n"
    "## 使い方\n"
    "## 準備\n"
    "二つ目の準備。\n"
    "# 付録\n"
    "## 準備\n"
    "三つ目の準備。\n"
    "## 東京～大阪－京都\n"
    "## 索引\n"
    "最後の行。\n";

// ---------------------------------------------------------------- figures

struct Series {
  std::vector<double> ms;  // landed runs only
  int tried = 0, landed = 0;
  void Add(std::optional<double> v, bool ok) {
    ++tried;
    if (ok) ++landed;
    if (ok && v) ms.push_back(*v);
  }
  std::string Figures() const {
    if (ms.empty()) return "   -  /   -  /   -  ";
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    char buf[96];
    std::snprintf(buf, sizeof buf, "%5.0f / %5.0f / %5.0f", s.front(), s[(s.size() - 1) / 2], s.back());
    return buf;
  }
};

struct EditorFigures {
  std::string editor;
  std::list<std::pair<std::string, Series>> rows;  // references stay valid
  std::string note;
  Series& Row(const std::string& what) {
    for (auto& [name, s] : rows)
      if (name == what) return s;
    rows.push_back({what, {}});
    return rows.back().second;
  }
};

void PrintTable(const std::vector<EditorFigures>& all) {
  std::printf("\n%-11s %-34s %-23s %s\n", "editor", "from the click to …", "min / median / max ms",
              "landed");
  for (const EditorFigures& e : all) {
    for (const auto& [what, s] : e.rows)
      std::printf("%-11s %-34s %-23s %d/%d\n", e.editor.c_str(), what.c_str(), s.Figures().c_str(),
                  s.landed, s.tried);
    if (!e.note.empty()) std::printf("%-11s note: %s\n", e.editor.c_str(), e.note.c_str());
  }
  std::fflush(stdout);
}

// ---------------------------------------------------------------- world

struct World {
  Options options;
  std::unique_ptr<X11Session> session;
  std::unique_ptr<QGuiApplication> app;
  std::unique_ptr<QRasterWindow> kivraWindow;
  std::unique_ptr<IDesktop> desktop;
  std::unique_ptr<IClipboard> clipboard;
  std::unique_ptr<PrivateTempDir> tempDir;
  QtWaiter waiter;
  std::unique_ptr<XWatch> watch;  // stopped before the session
  Display* hand = nullptr;  // the user's hand: XTest clicks
  std::string sysPath;
  StyleState markdown;
};
World* g = nullptr;

std::string Replace(std::string text, const std::string& key, const std::string& value) {
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

// Waits with Kivra's events running (the clipboard it owns is served).
bool WaitFor(const std::function<bool()>& ready, int timeoutMs) {
  const double end = NowMs() + timeoutMs;
  while (!ready()) {
    if (NowMs() >= end) return false;
    g->waiter.Wait(2);
  }
  return true;
}

// The editor's top-level window showing `fileName`: its class names the
// editor and its title holds the file's name; 0 when it does not come.
WindowId WaitForEditorWindow(const std::string& editor, const std::string& fileName, int timeoutMs) {
  WindowId found = 0;
  std::string lowerEditor = editor;
  WaitFor([&] {
    for (WindowId w : g->desktop->WindowsTopDown()) {
      std::string cls = g->desktop->WindowClass(w);
      std::transform(cls.begin(), cls.end(), cls.begin(), ::tolower);
      const std::string title = Cp932ToUtf8(g->desktop->WindowTitle(w));
      if (cls.find(lowerEditor) != std::string::npos && title.find(fileName) != std::string::npos)
        found = w;
    }
    return found != 0;
  }, timeoutMs);
  return found;
}

// The user clicks in Kivra's window (it comes to the front first), as
// before a Start or a jump: Qt stamps its clipboard ownership with the time
// of the last event it saw.
bool ClickKivra() {
  const auto kivra = static_cast<WindowId>(g->kivraWindow->winId());
  bool inFront = false;
  for (int attempt = 0; attempt < 3 && !inFront; ++attempt) {
    if (attempt > 0) g->waiter.Wait(300);
    inFront = static_cast<bool>(ActivateWindow(*g->desktop, kivra));
  }
  if (!inFront) return false;
  Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(g->hand, static_cast<Window>(kivra), DefaultRootWindow(g->hand), 20, 20, &x,
                        &y, &child);
  XTestFakeMotionEvent(g->hand, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(g->hand, 1, True, CurrentTime);
  XTestFakeButtonEvent(g->hand, 1, False, CurrentTime);
  XSync(g->hand, False);
  g->waiter.Wait(30);
  return true;
}

std::string S(const std::string& utf8) { return Utf8ToCp932(utf8); }

void ExtractInto(OutlineModel& m, const Document& document) {
  Messages messages;
  m = OutlineModel{};
  m.FixedLineNumber = g->markdown.FixedLineNumber;
  RunExtraction(m, g->markdown.Memo1, document, messages);
}

// A command's exit status, run while Kivra's events keep flowing.
int RunPumping(const std::string& command) {
  auto result = std::async(std::launch::async, [command] { return std::system(command.c_str()); });
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) g->waiter.Wait(5);
  return result.get();
}

// Pings `window` (_NET_WM_PING) through the user's connection: a Qt
// application answers once it has handled every event sent to it before.
// The time of the answer, or nothing.
std::optional<double> PingAnswered(WindowId window) {
  static long token = 0x20000000L;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = static_cast<Window>(window);
  e.xclient.message_type = XInternAtom(g->hand, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(g->hand, "_NET_WM_PING", False));
  e.xclient.data.l[1] = ++token;
  e.xclient.data.l[2] = static_cast<long>(window);
  XSendEvent(g->hand, static_cast<Window>(window), False, NoEventMask, &e);
  XFlush(g->hand);
  double at = 0;
  WaitFor([&] { return (at = g->watch->PongAt(e.xclient.data.l[1])) != 0; }, 3000);
  if (at == 0) return std::nullopt;
  return at;
}

// ---------------------------------------------------------------- caret observers

class CaretObserver {
 public:
  virtual ~CaretObserver() = default;
  // The 0-based caret line seen at or after `ms`, each with its time.
  virtual std::vector<std::pair<double, int>> Since(double ms) = 0;
  virtual int LineNow() = 0;
};

// caret_watch.py, fed by the editor's AT-SPI caret events.
class AtspiCaret : public CaretObserver {
 public:
  static std::unique_ptr<AtspiCaret> Start(const std::string& app) {
    auto c = std::unique_ptr<AtspiCaret>(new AtspiCaret);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return nullptr;
    c->pid_ = fork();
    if (c->pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execl("/usr/bin/python3", "python3", KIVRA_BENCH_LATENCY_DIR "caret_watch.py", app.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    c->toWatch_ = in[1];
    c->fromWatch_ = out[0];
    c->reader_ = std::thread([raw = c.get()] { raw->Read(); });
    if (!WaitFor([&] { return c->ready_.load(); }, 30000)) return nullptr;
    return c;
  }
  ~AtspiCaret() override {
    if (toWatch_ >= 0) close(toWatch_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
    if (fromWatch_ >= 0) close(fromWatch_);
  }

  std::vector<std::pair<double, int>> Since(double ms) override {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<double, int>> out;
    for (const auto& e : events_)
      if (e.first >= ms) out.push_back(e);
    return out;
  }

  int LineNow() override {
    answer_ = -2;
    (void)!write(toWatch_, "?\n", 2);
    WaitFor([&] { return answer_.load() != -2; }, 3000);
    return answer_;
  }

 private:
  void Read() {
    std::string line;
    char c;
    while (read(fromWatch_, &c, 1) == 1) {
      if (c != '\n') {
        line += c;
        continue;
      }
      if (line.rfind("ready", 0) == 0) {
        ready_ = true;
      } else if (line.rfind("line ", 0) == 0) {
        answer_ = std::atoi(line.c_str() + 5);
      } else {
        double ms = 0;
        int l = 0;
        if (std::sscanf(line.c_str(), "%lf %d", &ms, &l) == 2) {
          std::lock_guard lock(mutex_);
          events_.push_back({ms, l});
        }
      }
      line.clear();
    }
  }

  pid_t pid_ = -1;
  int toWatch_ = -1, fromWatch_ = -1;
  std::thread reader_;
  std::atomic<bool> ready_{false};
  std::atomic<int> answer_{-2};
  std::mutex mutex_;
  std::vector<std::pair<double, int>> events_;
};

// The line the editor's title shows (" L<n> - "), 1-based there.
class TitleCaret : public CaretObserver {
 public:
  explicit TitleCaret(WindowId window) { g->watch->FollowTitle(window); }
  std::vector<std::pair<double, int>> Since(double ms) override {
    std::vector<std::pair<double, int>> out;
    for (const XWatch::Title& t : g->watch->TitlesSince(ms)) {
      const int line = LineOf(t.title);
      if (line >= 0) out.push_back({t.ms, line});
    }
    return out;
  }
  int LineNow() override { return LineOf(g->watch->LastTitle()); }

 private:
  static int LineOf(const std::string& title) {
    static const std::regex line(" L([0-9]+) - ");
    std::smatch m;
    return std::regex_search(title, m, line) ? std::stoi(m[1]) - 1 : -1;
  }
};

// ---------------------------------------------------------------- editors

const e2e::EditorRow* RowNamed(const std::string& name) {
  for (const e2e::EditorRow& row : e2e::EditorRows())
    if (row.name == name) return &row;
  return nullptr;
}

bool CaretByTitle(const std::string& editor) { return editor == "gvim" || editor == "emacs"; }
// The Qt editors: the time is when the editor answers a ping sent after the
// last key (Qt handles its events in order); the line is read from a copy.
bool CaretByPing(const std::string& editor) {
  return editor == "kwrite" || editor == "kate" || editor == "featherpad";
}

// The editor on `path`; with its accessibility bridge on for the jumps
// (the session turns it off for everything else).
pid_t LaunchEditor(const e2e::EditorRow& row, const std::string& path, bool accessible) {
  std::vector<std::string> argv;
  if (accessible) argv = {"env", "-u", "NO_AT_BRIDGE", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"};
  for (const std::string& a : row.command) argv.push_back(Replace(a, "{file}", path));
  return g->session->Launch(argv);
}

// A Markdown document of about `bytes` bytes: a level-1 heading every 1000
// lines, a level-2 heading every 25; *headings is their number.
std::string ReadingDocument(size_t bytes, int* headings) {
  std::string text;
  text.reserve(bytes + 256);
  *headings = 0;
  for (int line = 0; text.size() < bytes; ++line) {
    if (line % 1000 == 0) {
      text += "# 第" + std::to_string(line / 1000 + 1) + "章 見出しの行\n";
      ++*headings;
    } else if (line % 25 == 0) {
      text += "## 節 " + std::to_string(line) + " の見出し\n";
      ++*headings;
    } else {
      text += "本文の行です。日本語の文書を読み込む速さを測ります。行番号 " + std::to_string(line) + "\n";
    }
  }
  return text;
}

size_t SizeBytes(const std::string& size) {
  const size_t n = std::strtoul(size.c_str(), nullptr, 10);
  const char unit = size.empty() ? 'k' : static_cast<char>(std::tolower(size.back()));
  return unit == 'm' ? n * 1000 * 1000 : n * 1000;
}

// One Start: the reading (select-all and copy), the clipboard wait, the
// extraction. The headings found, or -1 when the reading failed.
int OneReading(const std::string& target, Messages& messages) {
  RunState run;
  int32_t waitTime = 0;
  AcquireContext acquire{*g->clipboard, g->waiter, messages, [](bool) {}, {}, {}, g->tempDir.get(), {}};
  acquire.readFromApplication = [&](const std::string& name, const std::string& title) {
    AppReadContext app{*g->desktop, *g->clipboard, g->waiter, messages, [](bool) {}, g->sysPath, {},
                       [] { return std::string(); }};
    return ReadFromApplication(app, name, title);
  };
  if (AcquireDocument(acquire, run, DocumentSource::Application, JumpTargetNamed(target), waitTime) !=
      AcquireResult::Ready)
    return -1;
  OutlineModel m;
  ExtractInto(m, Document::Open(run.TempFilePath));
  g->tempDir->RemoveFiles();
  return m.OutlineItemCount;
}

void MeasureReadings(const e2e::EditorRow& row, EditorFigures& fig) {
  const std::string target = S(row.target);
  for (const std::string& size : g->options.sizes) {
    int headings = 0;
    const std::string name = "reading-" + size + ".txt";
    const std::string path = g->session->Home() + "/" + name;
    WriteFile(path, ReadingDocument(SizeBytes(size), &headings));
    const pid_t editor = LaunchEditor(row, path, false);
    Series& series = fig.Row("Start → outline, " + size);
    if (WaitForEditorWindow(row.name, name, 60000) == 0) {
      fig.note += "no window for " + name + "; ";
      g->session->Stop(editor);
      continue;
    }
    // Until the editor has the whole file (some load it after showing the
    // window): untimed readings, up to a minute.
    Messages messages;
    const double loadEnd = NowMs() + 60000;
    int found = -1;
    while (found != headings && NowMs() < loadEnd) {
      if (!ClickKivra()) break;
      found = OneReading(target, messages);
      if (found != headings) g->waiter.Wait(500);
    }
    const int runs = size == "10m" && g->options.bigRuns >= 0 ? g->options.bigRuns : g->options.runs;
    for (int i = 0; i < runs && found == headings; ++i) {
      if (!ClickKivra()) break;
      messages.shown.clear();
      const double t0 = NowMs();
      const int got = OneReading(target, messages);
      const double t1 = NowMs();
      series.Add(t1 - t0, got == headings);
      if (got != headings)
        std::printf("  %s %s run %d: %d headings of %d%s%s\n", row.name.c_str(), size.c_str(), i, got,
                    headings, messages.shown.empty() ? "" : ": ",
                    messages.shown.empty() ? "" : messages.shown[0].utf8.c_str());
    }
    if (found != headings) fig.note += "reading " + size + " never complete; ";
    std::printf("  %s %s: %s (%d/%d)\n", row.name.c_str(), size.c_str(), series.Figures().c_str(),
                series.landed, series.tried);
    std::fflush(stdout);
    g->session->Stop(editor);
    std::remove(path.c_str());
  }
}

struct JumpOutcome {
  bool landed = false;
  std::optional<double> activeMs, caretMs;
  int line = -1;
};

// Where the caret of a Qt editor is, read back without changing the
// document: xdotool selects from the caret to the top and copies, and the
// lines of the copy are counted. (Their AT-SPI bridge, once listened to,
// slowed KWrite until its keys went astray; a marker typed at the caret, as
// the end-to-end suite does it, broke a heading of the document within 50
// jumps.) The next jump's to-the-top script ends the selection.
int CopiedLine() {
  g->clipboard->Clear();
  if (RunPumping("xdotool key --clearmodifiers ctrl+shift+Home ctrl+c") != 0) return -1;
  std::string text;
  WaitFor([&] {
    if (g->clipboard->OwnerStamp() == 0 || !g->clipboard->HasText()) return false;
    text = g->clipboard->TextUtf8();
    return true;
  }, 5000);
  if (text.empty()) return -1;
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

JumpOutcome OneJump(const OutlineModel& model, int listRow, int expectedLine, WindowId editorWindow,
                    CaretObserver* caret, const std::string& target) {
  JumpOutcome out;
  std::vector<int32_t> items;
  for (int k = 1; k <= model.OutlineItemCount; ++k) items.push_back(k);
  if (!ClickKivra()) return out;
  // The heading stays on the clipboard after a jump; emptied, the jump has
  // no clipboard of the user's to give back, and ends with its last key.
  g->clipboard->Clear();
  g->waiter.Wait(5);
  Messages messages;
  JumpContext ctx{*g->desktop, *g->clipboard, g->waiter, messages, g->sysPath, 1000};
  const double t0 = NowMs();
  JumpToHeading(ctx, ShownRows(model, items, false), listRow, JumpTargetNamed(target), target);
  if (caret == nullptr) {
    // The keys are handled, the search included, once the editor answers.
    if (const std::optional<double> at = PingAnswered(editorWindow)) out.caretMs = *at - t0;
    for (const XWatch::Active& a : g->watch->ActiveSince(t0))
      if (a.window == editorWindow && !out.activeMs) out.activeMs = a.ms - t0;
    out.line = CopiedLine();
    out.landed = out.line == expectedLine && messages.shown.empty();
    if (!out.landed)
      std::printf("    copied up to line %d%s%s\n", out.line, messages.shown.empty() ? "" : "; message: ",
                  messages.shown.empty() ? "" : messages.shown[0].utf8.c_str());
    return out;
  }
  CaretObserver& caretRef = *caret;
  // The editor may still be taking the pasted heading: Kivra keeps serving.
  WaitFor([&] {
    for (const auto& [ms, line] : caretRef.Since(t0))
      if (line == expectedLine) return true;
    return false;
  }, 3000);
  // Settled: no caret move for 300 ms.
  double last = t0;
  WaitFor([&] {
    const auto seen = caretRef.Since(t0);
    if (!seen.empty()) last = seen.back().first;
    return NowMs() - last > 300;
  }, 3000);
  for (const auto& [ms, line] : caretRef.Since(t0))
    if (line == expectedLine && !out.caretMs) out.caretMs = ms - t0;
  for (const XWatch::Active& a : g->watch->ActiveSince(t0))
    if (a.window == editorWindow && !out.activeMs) out.activeMs = a.ms - t0;
  out.line = caretRef.LineNow();
  out.landed = out.line == expectedLine && messages.shown.empty();
  if (!out.landed) {
    std::string seen;
    for (const auto& [ms, line] : caretRef.Since(t0))
      seen += " " + std::to_string(static_cast<int>(ms - t0)) + "ms:" + std::to_string(line);
    std::printf("    caret seen:%s; now on %d%s%s\n", seen.c_str(), out.line,
                messages.shown.empty() ? "" : "; message: ",
                messages.shown.empty() ? "" : messages.shown[0].utf8.c_str());
  }
  return out;
}

void MeasureJumps(const e2e::EditorRow& row, EditorFigures& fig) {
  const std::string name = "jump.md";
  const std::string path = g->session->Home() + "/" + name;
  WriteFile(path, kJumpDocument);
  const bool byTitle = CaretByTitle(row.name);
  const bool byPing = CaretByPing(row.name);
  const pid_t editor = LaunchEditor(row, path, !byTitle && !byPing);
  const WindowId window = WaitForEditorWindow(row.name, name, 30000);
  if (window == 0) {
    fig.note += "no window for the jump document; ";
    g->session->Stop(editor);
    return;
  }
  std::unique_ptr<CaretObserver> caret;
  if (byTitle)
    caret = std::make_unique<TitleCaret>(window);
  else if (!byPing)
    caret = AtspiCaret::Start(row.name);
  if (caret == nullptr && !byPing) {
    fig.note += "no AT-SPI view; ";
    g->session->Stop(editor);
    return;
  }
  OutlineModel model;
  ExtractInto(model, Document::FromBytes(ClipboardTextToDocument(kJumpDocument)));
  const std::string target = S(row.target);
  // List rows: 1, 3 and 5 are the three "## 準備" (lines 2, 5, 8).
  struct Case {
    const char* what;
    int listRow, line;
  };
  const Case cases[] = {{"caret, 1st occurrence", 1, 2},
                        {"caret, 2nd occurrence", 3, 5},
                        {"caret, 3rd occurrence", 5, 8}};
  Series& active = fig.Row("editor active");
  for (const Case& c : cases) fig.Row(c.what);
  for (int i = 0; i < g->options.runs; ++i) {
    for (const Case& c : cases) {
      const JumpOutcome o = OneJump(model, c.listRow, c.line, window, caret.get(), target);
      fig.Row(c.what).Add(o.caretMs, o.landed);
      active.Add(o.activeMs, o.activeMs.has_value());
      if (!o.landed) std::printf("  %s %s run %d: caret on line %d\n", row.name.c_str(), c.what, i, o.line);
    }
  }
  for (const Case& c : cases)
    std::printf("  %s %s: %s (%d/%d)\n", row.name.c_str(), c.what, fig.Row(c.what).Figures().c_str(),
                fig.Row(c.what).landed, fig.Row(c.what).tried);
  // Jumps in a row over every heading but the first line's, each checked.
  const Case rowCases[] = {{"", 1, 2}, {"", 2, 4}, {"", 5, 8}, {"", 3, 5},
                           {"", 6, 10}, {"", 4, 7}, {"", 7, 11}};
  Series& inARow = fig.Row("jumps in a row (caret)");
  for (int i = 0; i < g->options.row; ++i) {
    const Case& c = rowCases[i % std::size(rowCases)];
    const JumpOutcome o = OneJump(model, c.listRow, c.line, window, caret.get(), target);
    inARow.Add(o.caretMs, o.landed);
    if (!o.landed) std::printf("  %s in a row %d: line %d, caret on line %d\n", row.name.c_str(), i, c.line, o.line);
  }
  std::printf("  %s in a row: %d/%d landed\n", row.name.c_str(), inARow.landed, inARow.tried);
  std::fflush(stdout);
  caret.reset();
  g->session->Stop(editor);
}

// The startup files that make gVim and Emacs show the caret's line in
// their title; the rest of their defaults stay.
void WriteEditorStartupFiles(const std::string& home) {
  WriteFile(home + "/.vimrc",
            "source $VIMRUNTIME/defaults.vim\n"
            "set title titlestring=%t\\ L%l\\ -\\ VIM\n");
  WriteFile(home + "/.emacs",
            "(setq large-file-warning-threshold nil)\n"  // the 10 MB reading opens unasked
            "(add-hook 'post-command-hook\n"
            "  (lambda () (when (< (buffer-size) 100000)\n"
            "    (set-frame-parameter nil 'title\n"
            "      (format \"%s L%d - GNU Emacs\" (buffer-name) (line-number-at-pos))))))\n");
}

std::string Argument(int argc, char** argv, const std::string& name) {
  const std::string prefix = "--" + name + "=";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) return argv[i] + prefix.size();
  return {};
}
bool Flag(int argc, char** argv, const std::string& name) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == "--" + name) return true;
  return false;
}
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

}  // namespace
}  // namespace kivra::bench

int main(int argc, char** argv) {
  using namespace kivra;
  using namespace kivra::bench;
  World world;
  g = &world;
  Options& o = world.options;
  o.editors = Split(Argument(argc, argv, "editor"));
  if (o.editors.empty()) o.editors = {"mousepad", "gedit", "kwrite", "pluma", "gvim", "emacs", "featherpad"};
  if (!Argument(argc, argv, "runs").empty()) o.runs = std::max(1, std::atoi(Argument(argc, argv, "runs").c_str()));
  if (!Argument(argc, argv, "big-runs").empty()) o.bigRuns = std::max(0, std::atoi(Argument(argc, argv, "big-runs").c_str()));
  if (!Argument(argc, argv, "row").empty()) o.row = std::max(0, std::atoi(Argument(argc, argv, "row").c_str()));
  if (!Argument(argc, argv, "sizes").empty()) o.sizes = Split(Argument(argc, argv, "sizes"));
  o.reading = !Flag(argc, argv, "no-reading");
  o.jumps = !Flag(argc, argv, "no-jumps");
  for (const std::string& e : o.editors)
    if (RowNamed(e) == nullptr) {
      std::fprintf(stderr,
                   "usage: %s [--editor=NAME,…] [--runs=N] [--big-runs=N] [--row=N] "
                   "[--sizes=10k,1m,10m] [--no-reading] [--no-jumps]\nunknown editor %s\n",
                   argv[0], e.c_str());
      return 2;
    }

  const std::string missing = X11Session::MissingTools({"Xvfb", "openbox", "dbus-daemon"});
  if (!missing.empty()) {
    std::fprintf(stderr, "%s\n", missing.c_str());
    return 1;
  }
  world.session = std::make_unique<X11Session>();
  if (!world.session->Start(true)) {
    std::fprintf(stderr, "X session: %s\n", world.session->Error().c_str());
    return 1;
  }
  world.session->ExportToThisProcess();
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  static int qtArgc = 1;
  static char qtName[] = "kivra-latency-bench";
  static char* qtArgv[] = {qtName, nullptr};
  world.app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
  world.clipboard = std::make_unique<QtClipboard>();
  world.kivraWindow = std::make_unique<QRasterWindow>();
  world.kivraWindow->setTitle(QString::fromUtf8("Kivra９５"));
  world.kivraWindow->resize(240, 320);
  world.kivraWindow->show();
  world.desktop =
      CreateX11Desktop([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
  world.watch = std::make_unique<XWatch>();
  world.hand = XOpenDisplay(world.session->DisplayName().c_str());
  if (world.desktop == nullptr || world.hand == nullptr || !world.watch->Start(world.session->DisplayName())) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  world.tempDir = std::make_unique<PrivateTempDir>(UserEnvironment::FromProcess());
  world.sysPath = std::string(KIVRA_BENCH_BIN_DIR) + "kivra.sys";
  {
    Messages messages;
    const LoadSystemFileResult loaded = LoadSystemFile(KIVRA_BENCH_BIN_DIR);
    int index = -1;
    for (size_t i = 0; i < loaded.lists.styles.size(); ++i)
      if (loaded.lists.styles[i] == "Markdown") index = static_cast<int>(i);
    if (!loaded.fatalMessage.empty() || index < 0) {
      std::fprintf(stderr, "no Markdown style in %s\n", world.sysPath.c_str());
      return 1;
    }
    SelectStyle(world.markdown, index, "Markdown", world.sysPath, "", messages);
  }
  WriteEditorStartupFiles(world.session->Home());
  WaitFor([] { return g->kivraWindow->isExposed(); }, 3000);

  std::vector<EditorFigures> all;
  for (const std::string& name : o.editors) {
    const e2e::EditorRow& row = *RowNamed(name);
    EditorFigures fig;
    fig.editor = name;
    const std::string notInstalled = X11Session::MissingTools(row.programs);
    if (!notInstalled.empty()) {
      fig.note = notInstalled;
    } else {
      std::printf("== %s\n", name.c_str());
      std::fflush(stdout);
      if (o.jumps) MeasureJumps(row, fig);
      if (o.reading) MeasureReadings(row, fig);
    }
    all.push_back(std::move(fig));
  }
  PrintTable(all);

  XCloseDisplay(world.hand);
  world.watch.reset();
  world.tempDir.reset();
  world.desktop.reset();
  world.kivraWindow.reset();
  world.app.reset();
  world.session.reset();
  return 0;
}
