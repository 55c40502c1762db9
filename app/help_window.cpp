#include "app/help_window.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/fonts.h"
#include "config/system_file.h"
#include "userfiles/system_file_search.h"

namespace kivra {

// Beside the program after a build or in a portable copy, else the installed
// one: found from where the program is, so a relocated prefix works.
std::string HelpFilePath() { return FindHelpFile(ProgramDir()); }

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("Kivra ヘルプ"));
  setModal(false);
  resize(640, 560);
  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("HelpText"));
  browser_->setOpenExternalLinks(false);
  browser_->setFont(PGothicFont(14));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
}

bool THelpWindow::LoadHelpFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  browser_->setMarkdown(QString::fromUtf8(file.readAll()));
  return true;
}

}  // namespace kivra
