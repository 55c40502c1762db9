#include "platform/kwin/kwin_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/kwin/kwin_script_text.h"

namespace kivra::kwin {
namespace {

constexpr const char* kKWinService = "org.kde.KWin";
constexpr const char* kScriptingPath = "/Scripting";
constexpr const char* kScriptingInterface = "org.kde.kwin.Scripting";
constexpr const char* kOwnPath = "/KWinWindows";
constexpr const char* kOwnInterface = "org.kivra.KWinWindows";
constexpr const char* kServicePlaceholder = "@KIVRA_SERVICE@";

// KWin waits 25 s for an answer before it drops the script's call (and with
// it the chain of calls): an idle answer comes well before.
constexpr int kIdleAnswerMs = 15000;
// A started script calls within milliseconds; KWin 5.27 reads the file on
// a worker thread first.
constexpr int kFirstCallWaitMs = 5000;
// A command's report comes back in a few milliseconds; a script that does
// not answer in this time is gone.
constexpr int kReportWaitMs = 1000;
// How long a call that should be waiting already may still take to come.
constexpr int kCallWaitMs = 500;
constexpr int kDBusTimeoutMs = 5000;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A folder only this user can enter, for the filled-in script.
std::string PrivateFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string pattern = std::string(runtime != nullptr && *runtime ? runtime : "/tmp") +
                        "/kivra-kwin-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;  // mkdtemp makes it 0700
}

bool WriteNewFile(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return close(fd) == 0 && done == text.size();
}

}  // namespace

// The D-Bus side: the script's calls are held until there is a command.
class CallHolder : public QDBusVirtualObject {
 public:
  explicit CallHolder(KWinScript::State& state) : state_(state) {}
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"org.kivra.KWinWindows\">"
        "<method name=\"Next\"><arg name=\"result\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"command\" type=\"s\" direction=\"out\"/></method>"
        "</interface>");
  }

 private:
  KWinScript::State& state_;
};

struct KWinScript::State {
  std::function<void()> pump;
  QDBusConnection bus{QString()};
  QString connectionName;
  QString service;
  QString kwinOwner;  // KWin's unique name on the bus: only its calls count
  std::string pluginName;
  std::string folder, scriptPath;
  std::unique_ptr<CallHolder> holder;
  QTimer idle;
  std::optional<QDBusMessage> heldCall;
  std::optional<WindowReport> lastReport;
  int64_t seq = 0;
  int calls = 0;  // calls received, to see a loaded script come alive

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  // Also on a load that failed half-way: the bus must not keep a pointer to
  // the holder, nor KWin a script of ours.
  ~State() {
    idle.stop();
    if (heldCall) Answer(QJsonObject{{"op", "quit"}});
    if (!scriptPath.empty() && bus.isConnected()) Unload();
    if (holder) bus.unregisterObject(kOwnPath);
    if (!service.isEmpty()) bus.unregisterService(service);
    if (!folder.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
    if (!connectionName.isEmpty()) QDBusConnection::disconnectFromBus(connectionName);
  }

  bool Answer(const QJsonObject& command) {
    if (!heldCall) return false;
    const QString text = QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
    const bool sent = bus.send(heldCall->createReply(text));
    heldCall.reset();
    idle.stop();
    return sent;
  }

  template <typename Done>
  bool WaitFor(int ms, Done done) {
    const int64_t until = NowMs() + ms;
    while (!done()) {
      if (NowMs() >= until) return false;
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  QDBusMessage CallScripting(const char* method, const QList<QVariant>& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(kKWinService, kScriptingPath,
                                                       kScriptingInterface, method);
    call.setArguments(args);
    return bus.call(call, QDBus::Block, kDBusTimeoutMs);
  }

  void Unload() {
    CallScripting("unloadScript", {QString::fromStdString(pluginName)});
  }

  // Loads and starts the script; true once it has called.
  bool LoadAndStart(std::string* error) {
    // KWin's name has a new owner after KWin restarted.
    kwinOwner = bus.interface()->serviceOwner(kKWinService).value();
    Unload();  // a script of ours left from before (a restart)
    const QDBusMessage loaded = CallScripting(
        "loadScript", {QString::fromStdString(scriptPath), QString::fromStdString(pluginName)});
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty() ||
        loaded.arguments().first().toInt() < 0) {
      if (error != nullptr)
        *error = "KWin did not load the script: " + loaded.errorMessage().toStdString();
      return false;
    }
    const int before = calls;
    CallScripting("start", {});
    if (!WaitFor(kFirstCallWaitMs, [&] { return calls > before; })) {
      if (error != nullptr) *error = "the KWin script did not call back";
      return false;
    }
    return true;
  }
};

bool CallHolder::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
  if (message.interface() != kOwnInterface || message.member() != "Next") return false;
  // Any program on the session bus can call us; a report of another's
  // could name a window as active that is not, and open the gate for keys.
  if (message.service() != state_.kwinOwner) {
    state_.bus.send(message.createErrorReply(QDBusError::AccessDenied, "only KWin's script calls"));
    return true;
  }
  const QList<QVariant> args = message.arguments();
  if (args.size() != 1) return false;
  const std::string result = args.first().toString().toStdString();
  if (!result.empty())
    if (auto report = ParseWindowReport(result)) state_.lastReport = std::move(report);
  // A call still held belongs to a script that was loaded again.
  if (state_.heldCall) state_.Answer(QJsonObject{{"op", "quit"}});
  message.setDelayedReply(true);
  state_.heldCall = message;
  ++state_.calls;
  state_.idle.start(kIdleAnswerMs);
  return true;
}

KWinScript::KWinScript(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<KWinScript> KWinScript::Load(std::function<void()> pump, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return nullptr;
  };
  if (QCoreApplication::instance() == nullptr) return fail("no Qt application");
  auto state = std::make_unique<State>();
  State& s = *state;
  s.pump = std::move(pump);
  const std::string pid = std::to_string(getpid());
  s.pluginName = "kivra-" + pid;
  // A connection of our own, so that the object and name below are ours
  // alone and go with it.
  s.connectionName = QString::fromStdString("kivra-kwin-" + pid);
  s.bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, s.connectionName);
  if (!s.bus.isConnected()) return fail("no session bus");
  if (!s.bus.interface()->isServiceRegistered(kKWinService)) return fail("KWin is not on the session bus");
  const QString service = QString::fromStdString("org.kivra.Kivra.KWinWindows.p" + pid);
  if (!s.bus.registerService(service)) return fail("cannot take the bus name " + service.toStdString());
  s.service = service;
  s.holder = std::make_unique<CallHolder>(s);
  if (!s.bus.registerVirtualObject(kOwnPath, s.holder.get())) {
    s.holder.reset();
    return fail("cannot register the object for the script");
  }
  s.idle.setSingleShot(true);
  QObject::connect(&s.idle, &QTimer::timeout, [&s] { s.Answer(QJsonObject{{"op", "idle"}}); });

  s.folder = PrivateFolder();
  if (s.folder.empty()) return fail("cannot make a private folder for the script");
  s.scriptPath = s.folder + "/kivra_windows.js";
  std::string text(kWindowsScript);
  const size_t at = text.find(kServicePlaceholder);
  if (at != std::string::npos)
    text.replace(at, std::string_view(kServicePlaceholder).size(), s.service.toStdString());
  auto script = std::unique_ptr<KWinScript>(new KWinScript(std::move(state)));
  if (!WriteNewFile(script->state_->scriptPath, text)) return fail("cannot write the script");
  if (!script->state_->LoadAndStart(error)) return nullptr;
  return script;
}

KWinScript::~KWinScript() = default;

const std::string& KWinScript::PluginName() const { return state_->pluginName; }

std::optional<WindowReport> KWinScript::Run(const ScriptCommand& command) {
  State& s = *state_;
  // A held call may belong to a script KWin dropped meanwhile (KWin's
  // scripting restarted, a user unloaded it), and a chain of calls breaks
  // when our events do not run for longer than KWin waits: then the script
  // is loaded again, once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0 && !s.LoadAndStart(nullptr)) return std::nullopt;
    if (!s.heldCall && !s.WaitFor(kCallWaitMs, [&] { return s.heldCall.has_value(); })) continue;
    const int64_t seq = ++s.seq;
    QJsonObject json{{"seq", static_cast<double>(seq)}, {"op", QString::fromStdString(command.op)}};
    if (!command.id.empty()) json["id"] = QString::fromStdString(command.id);
    if (command.op == "above") {
      json["pid"] = static_cast<double>(command.pid);
      json["on"] = command.on;
    }
    if (!s.Answer(json)) continue;
    if (s.WaitFor(kReportWaitMs, [&] { return s.lastReport && s.lastReport->seq == seq; }))
      return s.lastReport;
  }
  return std::nullopt;
}

}  // namespace kivra::kwin
