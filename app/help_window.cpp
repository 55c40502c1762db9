#include "app/help_window.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/fonts.h"

#ifndef KIVRA_HELP_FILE
#error "KIVRA_HELP_FILE must name the help file's absolute path"
#endif

namespace kivra {

std::string HelpFilePath() { return KIVRA_HELP_FILE; }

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
