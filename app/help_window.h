// Kivra's own help window: shows the help file (Markdown text, UTF-8).
#pragma once

#include <QDialog>
#include <string>

class QTextBrowser;

namespace kivra {

// The help file's fixed location, chosen when the program is built.
std::string HelpFilePath();

class THelpWindow : public QDialog {
  Q_OBJECT
 public:
  explicit THelpWindow(QWidget* parent = nullptr);
  // Loads the file; false when it cannot be read.
  bool LoadHelpFile(const std::string& path);
  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

}  // namespace kivra
