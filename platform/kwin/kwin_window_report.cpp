/*
 * Turns the JSON text into a WindowReport in one pass, all or nothing: a wrong outer shape or a
 * single bad window entry discards the whole report, while other missing or mistyped fields fall
 * back to defaults.
 */
#include "platform/kwin/kwin_window_report.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kivra::kwin {

std::optional<WindowReport> ParseWindowReport(std::string_view json) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(
      QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  if (!o.value("seq").isDouble() || !o.value("windows").isArray()) return std::nullopt;
  WindowReport report;
  report.seq = static_cast<int64_t>(o.value("seq").toDouble());
  report.ok = o.value("ok").toBool();
  report.active = o.value("active").toString().toStdString();
  for (const QJsonValue& v : o.value("windows").toArray()) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject w = v.toObject();
    KWinWindow window;
    window.id = w.value("id").toString().toStdString();
    // Also catches an id that is absent or not a string, since toString() then gives "".
    if (window.id.empty()) return std::nullopt;
    window.caption = w.value("caption").toString().toStdString();
    window.resourceClass = w.value("resourceClass").toString().toStdString();
    window.desktopFile = w.value("desktopFile").toString().toStdString();
    const double pid = w.value("pid").toDouble();
    // The range is tested before the cast, which is undefined for a double that uint32_t cannot
    // hold: 4294967295 is kept, while 4294967296, -1 and a missing pid become 0.
    window.pid = pid > 0 && pid < 4294967296.0 ? static_cast<uint32_t>(pid) : 0;
    window.active = w.value("active").toBool();
    window.minimized = w.value("minimized").toBool();
    window.keepAbove = w.value("keepAbove").toBool();
    report.windows.push_back(std::move(window));
  }
  return report;
}

}  // namespace kivra::kwin
